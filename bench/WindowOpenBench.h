#pragma once

#include "StatementTrace.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace tevaro::bench {

// One window opened as a user opens it, measured over the runs.
struct WindowOpenResult
{
    QString step;
    int rows = 0;         // documents of the window's kind in the account set
    int runs = 0;
    double ms = 0;        // median, from the command to the first frame painted
    double maxMs = 0;     // the slowest run
    double addedMb = 0;   // resident memory added by the first run
    StatementTrace::Figures sql; // what a round more, traced, asked of the database
};

// Opening every document window and its find dialog (offscreen), each one
// once per round, the rounds repeated, so a change of the machine's load
// weighs on every window alike; one round more with the statements traced
// tells each window's SQL from the rest. Only reads: the shared account sets
// serve.
class WindowOpenBench
{
public:
    // `only`: the window of that name alone (empty: every one).
    WindowOpenBench(const QString &accountSet, QSqlDatabase db, int runs, const QString &only = {});
    bool run(QList<WindowOpenResult> *results, QString *error);

private:
    QString m_accountSet;
    QSqlDatabase m_db;
    int m_runs;
    QString m_only;
};

} // namespace tevaro::bench
