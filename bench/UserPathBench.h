#pragma once

#include "StatementTrace.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace tevaro::bench {

struct UserPathResult;

// What a step of the user path must meet, declared with the step, so a step
// added or renamed keeps its target.
struct UserPathTarget
{
    // The larger account set's time may differ from the smaller's by this
    // share of it.
    static constexpr double kGrowth = 0.2;

    double ms = 50;             // median at most
    double addedMb = -1;        // resident memory the first run added, at most (-1: no limit)
    double residentMb = -1;     // resident memory of the process after the first run, at most (-1: no limit)
    bool sameAsSmaller = false; // the larger size within kGrowth of the smaller

    // "<= 100 ms, <= 30 MB added"
    QString goal() const;
    // "met", or "MISSED: " and why; `smaller`: the same step on the smaller
    // account set, when one was measured.
    QString judge(const UserPathResult &r, const UserPathResult *smaller) const;
};

// One step a user waits for, measured through the real windows (offscreen).
struct UserPathResult
{
    QString step;
    UserPathTarget target;
    int runs = 0;
    double ms = 0;        // median, from the click to what the user waits for
    double addedMb = 0;   // resident memory added by the first run (kept while open)
    double residentMb = 0; // resident memory of the process after the first run
    StatementTrace::Figures sql; // what its traced runs asked of the database (medians)

    // One line of text, for the process that measured it to hand it on.
    QString toLine() const;
    static bool fromLine(const QString &line, UserPathResult *out);
};

// The windows a user works with as the books grow: opening the purchase
// receipt window, approving a receipt through its approve dialog with and
// without the immediate payment (click to the success message), opening the
// goods picker and the find dialog (click to their first rows painted),
// opening the goods list and sorting it by name from its header, and a
// grid over the whole stock view. Approvals post unposted receipts of the
// account set, a different one each run. Each step runs a few more times
// with its statements traced, after the timed runs (TracedRuns), to tell
// its SQL from the rest.
class UserPathBench
{
public:
    UserPathBench(const QString &accountSet, QSqlDatabase db, int runs);
    // Called before every measured run: a bench taking turns with the same
    // steps on another account set waits there for its turn.
    void setAwaitTurn(std::function<void()> awaitTurn) { m_awaitTurn = std::move(awaitTurn); }
    bool run(QList<UserPathResult> *results, QString *error);

private:
    QString m_accountSet;
    QSqlDatabase m_db;
    int m_runs;
    std::function<void()> m_awaitTurn;
};

} // namespace tevaro::bench
