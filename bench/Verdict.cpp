/*
 * Turns measured figures into one verdict string per cell: met() when the figure is within its
 * bound, otherwise "MISSED: " and a reason built only from the figures passed in. time() sums the
 * plain parts into a floor and divides the measured time by it. That ratio decides whether the
 * miss is put on the plain work, on the window's own cost above it, or on both. The other verdicts
 * each choose one reason the same way, and all() merges several verdicts of one cell into one.
 */
#include "Verdict.h"

#include <QStringList>
#include <algorithm>

namespace tevaro::bench {

namespace {

// Every miss goes through here, and all() strips exactly this prefix back off, so the two texts
// must stay the same.
QString missed(const QString &reason)
{
    return QStringLiteral("MISSED: ") + reason;
}

// Two decimals and a trailing " x": a ratio of 1.5 prints as "1.50 x".
QString times(double ratio)
{
    return QString::number(ratio, 'f', 2) + QStringLiteral(" x");
}

// Whole megabytes: 12.6 prints as "13 MB".
QString mb(double v)
{
    return QString::number(v, 'f', 0) + QStringLiteral(" MB");
}

// "COUNT/SUM 640 ms", with what it was made of when known.
QString told(const Verdict::Part &p)
{
    QString text = QStringLiteral("%1 %2 ms").arg(p.name, Verdict::ms(p.plainMs));
    return p.detail.isEmpty() ? text : text + QStringLiteral(" (%1)").arg(p.detail);
}

} // namespace

// Precision switches at 10: 9.876 prints as "9.88", 640.4 as "640".
QString Verdict::ms(double v)
{
    return QString::number(v, 'f', v < 10 ? 2 : 0);
}

QString Verdict::time(double ms, double limitMs, Bound bound, const QList<Part> &plain)
{
    // Below misses at exactly the limit and AtMost meets it: 500 ms against a limit of 500 misses
    // only under Below.
    if (bound == Bound::Below ? ms < limitMs : ms <= limitMs)
        return met();
    const QString limit = QString::number(limitMs) + QStringLiteral(" ms");
    double floor = 0;
    for (const Part &p : plain)
        floor += p.plainMs;
    // With no plain parts, or a sum of zero or less, there is no floor to divide by, so the miss
    // gives only the measured time.
    if (plain.isEmpty() || floor <= 0)
        return missed(Verdict::ms(ms) + QStringLiteral(" ms, nothing plain measured to compare"));
    const double ratio = ms / floor;

    // The plain work over the limit: the part that is over on its own, or
    // the parts adding up to more.
    QString floorOver;
    // floorOver stays empty unless the plain work alone reaches the limit.
    if (floor >= limitMs) {
        const Part &worst = *std::max_element(plain.begin(), plain.end(),
                                              [](const Part &a, const Part &b) { return a.plainMs < b.plainMs; });
        // A part at or over the limit is named alone. Otherwise every part is listed: parts of 300
        // and 250 ms against a limit of 500 give "plain A 300 ms + B 250 ms = 550 ms > 500 ms".
        if (worst.plainMs >= limitMs || plain.size() == 1) {
            floorOver = QStringLiteral("plain %1 > %2").arg(told(worst), limit);
        } else {
            QStringList terms;
            for (const Part &p : plain)
                terms << told(p);
            floorOver = QStringLiteral("plain %1 = %2 ms > %3")
                            .arg(terms.join(QStringLiteral(" + ")), Verdict::ms(floor), limit);
        }
    }
    // At or below kWindowCost the window adds little over the plain work. For example, 600 ms over
    // a 500 ms floor is 1.20 x, so the miss is told through the plain parts and not the window.
    if (ratio <= kWindowCost) {
        if (!floorOver.isEmpty())
            return missed(floorOver + QStringLiteral(" (window %1 plain)").arg(times(ratio)));
        QStringList terms;
        for (const Part &p : plain)
            terms << told(p);
        const QString sum = plain.size() > 1 ? QStringLiteral(" = %1 ms").arg(Verdict::ms(floor)) : QString();
        return missed(QStringLiteral("window %1 plain (%2%3, within %4)")
                          .arg(times(ratio), terms.join(QStringLiteral(" + ")), sum, limit));
    }

    // The window is the cost: name the part it spends most on above its plain one.
    QString where;
    double most = 0;
    // Only parts whose window time was told apart (windowMs >= 0) can be named. The largest excess
    // of window over plain time wins, and an excess of zero or less never does, because most
    // starts at 0.
    for (const Part &p : plain)
        if (p.windowMs >= 0 && p.windowMs - p.plainMs > most) {
            most = p.windowMs - p.plainMs;
            where = QStringLiteral("%1 %2 ms, plain %3 ms").arg(p.name, Verdict::ms(p.windowMs), Verdict::ms(p.plainMs));
        }
    // No part had a positive excess, so every plain part is listed instead.
    if (where.isEmpty()) {
        QStringList terms;
        for (const Part &p : plain)
            terms << told(p);
        where = QStringLiteral("plain ") + terms.join(QStringLiteral(" + "));
    }
    QString reason = QStringLiteral("window %1 plain (%2)").arg(times(ratio), where);
    // When the plain work alone is also over the limit, both causes are reported.
    if (!floorOver.isEmpty())
        reason += QStringLiteral("; and ") + floorOver;
    return missed(reason);
}

QString Verdict::memory(double mbNow, double limitMb, Bound bound, const QString &before, double beforeMb)
{
    if (bound == Bound::Below ? mbNow < limitMb : mbNow <= limitMb)
        return met();
    // If memory was already over the limit before the act, the act is not blamed. Otherwise the
    // reason gives what it added: 180 MB before and 260 MB now reads "80 MB added to reach 260
    // MB".
    if (bound == Bound::Below ? beforeMb >= limitMb : beforeMb > limitMb)
        return missed(QStringLiteral("%1 resident %2, over %3 already").arg(mb(beforeMb), before, mb(limitMb)));
    return missed(QStringLiteral("%1 resident %2, %3 added to reach %4")
                      .arg(mb(beforeMb), before, mb(mbNow - beforeMb), mb(mbNow)));
}

QString Verdict::added(double mbAdded, double limitMb, const QString &read)
{
    // Always an at-most bound: adding exactly the limit meets.
    if (mbAdded <= limitMb)
        return met();
    return missed(QStringLiteral("%1 added > %2 while reading %3").arg(mb(mbAdded), mb(limitMb), read));
}

QString Verdict::ratio(double ratio, double limit, double q1, double q3, double ms, double floorMs)
{
    if (ratio <= limit)
        return met();
    const QString spread = QStringLiteral("rounds q1-q3 %1-%2").arg(QString::number(q1, 'f', 2), QString::number(q3, 'f', 2));
    // If even the lower quartile is within the limit, the miss may be round-to-round spread. Only
    // when q1 is over it too is the extra time per act over the plain median reported.
    if (q1 <= limit)
        return missed(QStringLiteral("within the spread: %1 take in %2").arg(spread, QString::number(limit, 'f', 2)));
    return missed(QStringLiteral("%1 ms more per act than plain %2 ms, in every quarter of the rounds (%3)")
                      .arg(QString::number(ms - floorMs, 'f', 3), QString::number(floorMs, 'f', 3), spread));
}

QString Verdict::growth(double smallMs, double largeMs, double within, const Part &smallSql, const Part &largeSql)
{
    // A smaller time of zero or less cannot be compared and counts as met. Otherwise the gap is
    // judged against the larger time: 100 and 120 ms with within 0.2 give 20 <= 24, which is met.
    if (smallMs <= 0 || std::abs(largeMs - smallMs) <= within * largeMs)
        return met();
    QString reason = QStringLiteral("%1 ms = %2 the smaller set's %3 ms")
                         .arg(ms(largeMs), times(largeMs / smallMs), ms(smallMs));
    // When either size has SQL time, each time is split into its SQL and the rest, with the rest
    // clamped at zero.
    if (smallSql.plainMs > 0 || largeSql.plainMs > 0) {
        reason += QStringLiteral("; %1 against %2, the rest %3 against %4 ms")
                      .arg(told(largeSql), told(smallSql),
                           ms(std::max(0.0, largeMs - largeSql.plainMs)), ms(std::max(0.0, smallMs - smallSql.plainMs)));
    }
    return missed(reason);
}

QString Verdict::all(const QList<QString> &verdicts)
{
    QStringList reasons;
    for (const QString &v : verdicts)
        if (!isMet(v))
            reasons << v.mid(int(QStringLiteral("MISSED: ").size()));
    return reasons.isEmpty() ? met() : missed(reasons.join(QStringLiteral("; ")));
}

} // namespace tevaro::bench
