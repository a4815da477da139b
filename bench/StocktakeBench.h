#pragma once

#include <QSqlDatabase>
#include <QString>

namespace tevaro::bench {

struct StocktakeResult
{
    qint64 listRows = 0;    // stock rows listed
    qint64 countLines = 0;  // approved count lines entered before each update
    int runs = 0;
    double buildMs = 0;     // median: building the list (the service's act)
    double updateMs = 0;    // median: the update, uncounted goods to 0 (the service's act)
    double plainMs = 0;     // median: the same update as one INSERT … SELECT and one UPDATE … FROM, rolled back
    double beforeMb = 0;    // resident memory before the acts
    double buildPeakMb = 0; // the process's peak resident memory during a build (largest of the runs)
    double updatePeakMb = 0;
    double longestGapMs = 0; // longest time without a progress report during an update (median)
    bool sameChanges = false; // the update and the plain statements recorded and corrected alike
};

// The stocktake on a whole account set, as 建立盘点清单 and 实盘数据入账 run
// it: each run builds the list, enters approved count documents (one per
// warehouse, counting every other stock row at one more than its book
// quantity, the other half on the next run; not timed), times the update written plainly (rolled back) and
// then the update itself with "uncounted goods to 0", so every stock row that
// holds stock is corrected. It changes the account set's stock: run it on a
// copy.
class StocktakeBench
{
public:
    StocktakeBench(QSqlDatabase db, int runs) : m_db(std::move(db)), m_runs(runs) {}
    bool run(StocktakeResult *out, QString *error);

private:
    bool enterCounts(int run, qint64 *lines, QString *error);
    // The plain update in a transaction rolled back: its time, and the
    // changes it made (rows recorded, sum of differences, sum of stock after).
    bool plainUpdate(double *ms, QString *changes, QString *error);
    QString changes(QString *error);

    QSqlDatabase m_db;
    int m_runs;
};

} // namespace tevaro::bench
