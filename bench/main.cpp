#include "BenchCommandLine.h"
#include "SqlDate.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    tevaro::SqlDate::pinLocalTimeZone();
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return tevaro::bench::BenchCommandLine(out, err).run(QCoreApplication::arguments());
}
