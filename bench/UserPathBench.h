#pragma once

#include "StatementTrace.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace tevaro::bench {

// One step a user waits for, measured through the real windows (offscreen).
struct UserPathResult
{
    QString step;
    int runs = 0;
    double ms = 0;        // median, from the click to what the user waits for
    double addedMb = 0;   // resident memory added by the first run (kept while open)
    double residentMb = 0; // resident memory of the process after the first run
    StatementTrace::Figures sql; // what one more run, traced, asked of the database
};

// The windows a user works with as the books grow: opening the purchase
// receipt window, approving a receipt through its approve dialog with and
// without the immediate payment (click to the success message), opening the
// goods picker and the find dialog (click to their first rows painted),
// opening the goods list and sorting it by name from its header, and a
// grid over the whole stock view. Approvals post unposted receipts of the
// account set, a different one each run. Each step runs once more with its
// statements traced, outside the timed runs, to tell its SQL from the rest.
class UserPathBench
{
public:
    UserPathBench(const QString &accountSet, QSqlDatabase db, int runs);
    bool run(QList<UserPathResult> *results, QString *error);

    // Resident memory of this process in MB.
    static double residentMb();

private:
    QString m_accountSet;
    QSqlDatabase m_db;
    int m_runs;
};

} // namespace tevaro::bench
