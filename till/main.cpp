#include "ProcessHeap.h"
#include "SqlDate.h"
#include "TillCommandLine.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

namespace {

// First line of standard input; echo is off while a terminal types it.
QString readPassword()
{
    const bool tty = isatty(STDIN_FILENO);
    termios saved{};
    if (tty) {
        std::fputs("password: ", stderr);
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    int c;
    while ((c = std::getchar()) != EOF && c != '\n')
        line.push_back(static_cast<char>(c));
    if (tty) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::fputs("\n", stderr);
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    const QString password = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
    // The bytes typed are not left behind in freed memory.
    explicit_bzero(line.data(), line.size());
    return password;
}

} // namespace

int main(int argc, char *argv[])
{
    // A till posts every sale line into the stock as the program posts its
    // documents, and keeps its heap the same way.
    tevaro::ProcessHeap::keepFreedMemory();
    tevaro::SqlDate::pinLocalTimeZone();
    // A cashier's password passes through this process: no core file may
    // keep it.
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
    prctl(PR_SET_DUMPABLE, 0);
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tevaro"));
    QCoreApplication::setApplicationName(QStringLiteral("tevaro"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    tevaro::TillCommandLine cli(out, err, readPassword);
    return cli.run(QCoreApplication::arguments());
}
