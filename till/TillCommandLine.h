#pragma once

#include <QStringList>
#include <QTextStream>
#include <functional>

namespace tevaro {

// The demo till: rings up sales and reads the till set-up from the command
// line (see usage()). Passwords are read from standard input, never from the
// arguments, and never echoed or printed.
class TillCommandLine
{
public:
    using PasswordReader = std::function<QString()>;

    TillCommandLine(QTextStream &out, QTextStream &err, PasswordReader readPassword);
    // Exit status: 0 done, 1 a figure beyond what the tables hold, 2 any other refusal.
    int run(const QStringList &arguments);

    static QString usage();

private:
    int runCommand(const QStringList &arguments);
    int fail(const QString &line);
    int outOfRange();

    QTextStream &m_out;
    QTextStream &m_err;
    PasswordReader m_readPassword;
};

} // namespace tevaro
