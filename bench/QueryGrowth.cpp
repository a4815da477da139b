/*
 * Prints a table of how each query window's timings grow across account sets each ten times
 * larger, and judges each step against a growth limit. printQueryGrowth gathers each window's row
 * counts and times per size, formats every series with its step ratios, and passes the series to
 * judged, which builds a met or missed verdict through a Verdict::Tally shared by the whole table.
 * The tally's missed and judged counts give the closing line.
 */
#include "QueryGrowth.h"

#include "TextTable.h"
#include "Verdict.h"

namespace tevaro::bench {

namespace {

// Below this both times are the event loop's and the timer's grain, not the
// reading: their ratio says nothing of growth.
constexpr double kGrainMs = 5;

// A value below zero prints as "-", as it marks a figure that was not measured.
QString ms(double v)
{
    return v < 0 ? QStringLiteral("-") : Verdict::ms(v);
}

// Each size's figure and the growth from the size before, "a / b / c (x2.1, x9.8)".
QString figures(const QList<double> &values)
{
    QStringList shown, steps;
    for (int i = 0; i < values.size(); ++i) {
        shown << ms(values[i]);
        // A step ratio is shown only when the earlier value is above zero and the later one not
        // negative; 2.0 then 19.6 gives "x9.8".
        if (i > 0)
            steps << (values[i - 1] > 0 && values[i] >= 0 ? QStringLiteral("x") + QString::number(values[i] / values[i - 1], 'f', 1)
                                                           : QStringLiteral("-"));
    }
    // With a single size there are no steps, so the bracketed part is left out.
    return shown.join(QLatin1String(" / ")) + (steps.isEmpty() ? QString() : QLatin1String(" (") + steps.join(QLatin1String(", ")) + QLatin1Char(')'));
}

// Every step from one size to the next within `limit` times. A step over
// it names how the same rows' single pass (`floor`, when measured) grew
// alongside: grown as much, the engine's plain work is what grows.
QString judged(const QString &what, const QList<double> &values, double limit, Verdict::Tally &judge,
               const QList<double> &floor = {})
{
    QStringList over;
    for (int i = 1; i < values.size(); ++i) {
        const double a = values[i - 1], b = values[i];
        // A step is skipped when either side is unmeasured, when both are under kGrainMs, or when
        // b stays within limit times a, with a raised to kGrainMs first; 1 ms to 12 ms at limit
        // 1.5 compares 12 with 7.5, so it is missed and shown as x2.4.
        if (a < 0 || b < 0 || (a < kGrainMs && b < kGrainMs) || b <= limit * std::max(a, kGrainMs))
            continue;
        QString step = QStringLiteral("%1 %2 -> %3 ms (x%4)").arg(what, Verdict::ms(a), Verdict::ms(b),
                                                                  QString::number(b / std::max(a, kGrainMs), 'f', 1));
        // The single pass's growth is added only where both of its sizes were measured above zero,
        // so it can be set beside the window's step.
        if (i < floor.size() && floor[i - 1] > 0 && floor[i] > 0)
            step += QStringLiteral(", its single pass %1 -> %2 ms (x%3)")
                        .arg(Verdict::ms(floor[i - 1]), Verdict::ms(floor[i]), QString::number(floor[i] / floor[i - 1], 'f', 1));
        over << step;
    }
    // The verdict goes through judge, whose missed and judged counts the summary line prints.
    return judge(over.isEmpty() ? Verdict::met()
                                : QStringLiteral("MISSED: ") + over.join(QLatin1String("; "))
                                      + QStringLiteral(" > x%1 per tenfold data").arg(limit, 0, 'f', 1));
}

} // namespace

void printQueryGrowth(QTextStream &out, const QString &engine, const QStringList &sizes, const QList<QueryGrowthRow> &rows)
{
    Verdict::Tally judge;
    out << "Growth of the query windows on " << engine << " over the account sets " << sizes.join(QLatin1String(", "))
        << " (each ten times the one before): the largest result's first screen with its sums (at most x10 per\n"
           "tenfold data), a scroll by one block and the jump to its last row (at most x1.5); steps where both\n"
           "times are under "
        << kGrainMs << " ms are not judged (the event loop's grain)." << Qt::endl;
    TextTable t({QStringLiteral("window"), QStringLiteral("rows"), QStringLiteral("first screen ms"),
                 QStringLiteral("single pass ms"), QStringLiteral("next block ms"), QStringLiteral("to end ms"),
                 QStringLiteral("first screen <= x10"), QStringLiteral("blocks <= x1.5")});
    t.alignLeft(6);
    t.alignLeft(7);
    for (const QueryGrowthRow &r : rows) {
        QStringList counts;
        QList<double> first, floor, next, end;
        for (const QueryWindowResult &s : r.bySize) {
            counts << QString::number(s.largestRows);
            first << s.largestSumsMs;
            floor << s.floorMs;
            next << s.nextBlockMs;
            end << s.endMs;
        }
        // Both block series are judged at 1.5 and shown in one cell; the first screen is judged at
        // 10, with the single-pass series passed as its comparison.
        const QString blocks = Verdict::all({judged(QStringLiteral("next block"), next, 1.5, judge),
                                             judged(QStringLiteral("to end"), end, 1.5, judge)});
        t.add({r.window, counts.join(QLatin1String(" / ")), figures(first), figures(floor), figures(next), figures(end),
               judged(QStringLiteral("first screen"), first, 10, judge, floor), blocks});
    }
    t.print(out);
    out << Qt::endl
        << (judge.missed ? QStringLiteral("%1 of %2 growth targets MISSED, each with its reason above").arg(judge.missed).arg(judge.judged)
                         : QStringLiteral("every growth target met (%1)").arg(judge.judged))
        << Qt::endl;
}

} // namespace tevaro::bench
