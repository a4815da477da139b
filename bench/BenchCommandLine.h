#pragma once

#include "Backend.h"

#include <QStringList>
#include <QTextStream>

namespace tevaro {
class AccountSetStore;
}

namespace tevaro::bench {

// tevaro-bench generate | approve | query | userpath | querywindows | windows | stocktake: see usage().
class BenchCommandLine
{
public:
    BenchCommandLine(QTextStream &out, QTextStream &err) : m_out(out), m_err(err) {}
    int run(const QStringList &arguments);
    static QString usage();

private:
    int fail(const QString &line);
    // Runs the user path on each size in a child process and prints them side by side.
    int userPath(const QStringList &arguments, Backend backend, const QString &name, const QString &against);
    // Runs the stocktake on each account set and prints the table.
    int stocktake(AccountSetStore &store, const QStringList &sets, int runs);
    // Runs each query window in a child process on each account set and
    // prints the tables, with the growth from set to set when there are several.
    int queryWindows(const QStringList &arguments, const QString &engine, const QStringList &windows,
                     const QStringList &sets);

    QTextStream &m_out;
    QTextStream &m_err;
};

} // namespace tevaro::bench
