#include "SqlDate.h"
#include "TillCommandLine.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <string>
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
    return QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
}

} // namespace

int main(int argc, char *argv[])
{
    tevaro::SqlDate::pinLocalTimeZone();
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tevaro"));
    QCoreApplication::setApplicationName(QStringLiteral("tevaro"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    tevaro::TillCommandLine cli(out, err, readPassword);
    return cli.run(QCoreApplication::arguments());
}
