#include "CommandLine.h"
#include "StartWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication::setOrganizationName(QStringLiteral("Tevaro"));
    QCoreApplication::setApplicationName(QStringLiteral("tevaro"));

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    if (tevaro::CommandLine::wantsCommandLine(arguments)) {
        QCoreApplication app(argc, argv);
        QTextStream out(stdout);
        QTextStream err(stderr);
        return tevaro::CommandLine::run(arguments, out, err);
    }

    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("【Tevaro软件】"));
    tevaro::StartWindow window;
    window.show();
    return app.exec();
}
