#pragma once

#include <QSqlDatabase>
#include <QtGlobal>

namespace tevaro {

// The embedded engine plans joins from statistics that only ANALYZE gathers;
// without them it guesses every table alike and, on a large account set,
// reads the stock views' first rows by sorting all of them (over a second at
// two million stock rows instead of a few milliseconds). The server gathers
// its own statistics as tables change, so this concerns the embedded engine
// only.
class PlannerStatistics
{
public:
    // Below this size the guessed plans are as good as measured ones, so a
    // small account set is never written to for them.
    static constexpr qint64 kMinimumBytes = 64LL * 1024 * 1024;

    // Gathers the statistics of an account set that has none and is at least
    // `minimumBytes` large. Best effort: when another connection writes at
    // the moment (or the file cannot be written) nothing is gathered and the
    // next opening tries again. Returns true when statistics were gathered.
    static bool gatherIfMissing(QSqlDatabase db, qint64 minimumBytes = kMinimumBytes);
};

} // namespace tevaro
