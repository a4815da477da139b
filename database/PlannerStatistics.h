#pragma once

#include <QSqlDatabase>
#include <QStringList>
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

    // A table that grew by this many rows and at least doubled since its
    // statistics were taken, or that has an index without statistics (added
    // by a later version), is planned from figures that no longer hold.
    static constexpr qint64 kMinimumGrowth = 1000;

    // Gathers the statistics again for the tables whose figures no longer
    // hold, in an account set that has statistics (one that never reached the
    // size to get them is left as it is). Deciding reads only the ends of each
    // table's rows (and counts a table only when those suggest it grew), so
    // it costs little at every opening; a table found stale is analysed
    // whole, as sampling a few rows per index misjudges columns with few
    // values (twenty warehouses over two million stock rows looked like two
    // thousand). Best effort as gatherIfMissing(). Returns the tables analysed.
    static QStringList refreshStale(QSqlDatabase db);
};

} // namespace tevaro
