#pragma once

#include <QList>
#include <QString>

namespace tevaro::bench {

// A measured figure judged against its target: "met", or "MISSED: " and the
// reason, told from figures the same run measured. Every bench table judges
// through here, so a miss always says whether the plain work (the same rows
// or statements without the window: a floor no window beats) already misses,
// or the window's own cost above that work does.
class Verdict
{
public:
    // The same work done plainly, whole or in parts (first block, the
    // aggregate), measured in the same run.
    struct Part
    {
        QString name;         // "first block", "COUNT/SUM", "SQL"
        double plainMs = 0;
        double windowMs = -1; // the window's own time for this part; -1: not told apart
        QString detail;       // what it was made of: "23 statements, 812 rows"
    };
    enum class Bound { Below, AtMost }; // < limit, <= limit

    // Above this ratio of the window to its plain work the window is the
    // cost; at or below it the figure is the plain work and the spread of
    // measuring.
    static constexpr double kWindowCost = 1.3;

    static QString time(double ms, double limitMs, Bound bound, const QList<Part> &plain);
    // Resident memory against its limit, beside what was resident before
    // the measured act (`before`: "before 查询").
    static QString memory(double mb, double limitMb, Bound bound, const QString &before, double beforeMb);
    // MB a step added against its limit; `read` says what it read ("99,000 rows").
    static QString added(double mb, double limitMb, const QString &read);
    // A ratio against its limit, with the spread of per-round ratios
    // (quartiles) and the two medians it was taken from.
    static QString ratio(double ratio, double limit, double q1, double q3, double ms, double floorMs);
    // The larger size's time within `within` (0.2 = 20%) of the smaller's,
    // each with its SQL (the part that grows with the rows, or not).
    static QString growth(double smallMs, double largeMs, double within, const Part &smallSql, const Part &largeSql);

    static bool isMet(const QString &verdict) { return verdict == met(); }
    static QString met() { return QStringLiteral("met"); }
    // The verdicts of a table counted as they are judged, for its last line.
    struct Tally
    {
        int judged = 0;
        int missed = 0;
        QString operator()(const QString &verdict)
        {
            ++judged;
            missed += isMet(verdict) ? 0 : 1;
            return verdict;
        }
    };

    // Several targets of one figure in one cell: "met" only when all are.
    static QString all(const QList<QString> &verdicts);
    // A time as the tables print it (2 decimals below 10 ms).
    static QString ms(double v);
};

} // namespace tevaro::bench
