#include "BenchCommandLine.h"
#include "SqlDate.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTextStream>
#include <memory>

int main(int argc, char *argv[])
{
    tevaro::SqlDate::pinLocalTimeZone();
    // The user-path and query-window benchmarks drive real windows (offscreen unless a display
    // platform is named); the others need no GUI.
    const bool windows = argc > 1
                         && (QByteArray(argv[1]).startsWith("userpath") || QByteArray(argv[1]) == "windows"
                             || QByteArray(argv[1]).startsWith("querywindows"));
    if (windows && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app(windows ? new QApplication(argc, argv) : new QCoreApplication(argc, argv));
    QTextStream out(stdout);
    QTextStream err(stderr);
    return tevaro::bench::BenchCommandLine(out, err).run(QCoreApplication::arguments());
}
