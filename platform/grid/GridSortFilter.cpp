/*
 * Decides which rows of a flat table model a grid keeps and in which order. compareGridValues
 * ranks two cells first by kind (empty, then number, then date or time, then anything else) and
 * within a kind by value or by collated text; distinctTexts and ordered both sort through it.
 * keptRows reads the source to its end and keeps rows whose shown text equals every header
 * filter's text, and distinctTexts builds on it while skipping the asked column's own filter.
 * ordered reads each row's key values once, in the source's order, and returns a permutation of
 * indexes into the rows it was given.
 */
#include "GridSortFilter.h"

#include "Decimal.h"

#include <QCollator>
#include <QDateTime>
#include <QSet>
#include <algorithm>
#include <numeric>

namespace tevaro {

namespace {

// Kinds rank in this order: 0 empty or invalid, 1 number (Decimal, integer, floating or Bool), 2
// date or time, 3 anything else.
int kindOf(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return 0;
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return 1;
    switch (v.metaType().id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Bool: case QMetaType::Short:
    case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
        return 1;
    case QMetaType::QDateTime: case QMetaType::QDate: case QMetaType::QTime:
        return 2;
    default:
        return 3;
    }
}

Decimal numberOf(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>();
    // Floating values go through Decimal::fromDouble; every other numeric kind, Bool included, is
    // taken as a whole number via toLongLong.
    if (v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float)
        return Decimal::fromDouble(v.toDouble());
    return Decimal(v.toLongLong());
}

const QCollator &collator()
{
    // Built once on first use, with the default locale in effect then. Numeric mode is off, so the
    // texts "10" and "9" compare character by character and "10" comes first.
    static const QCollator c = [] {
        QCollator k;
        k.setNumericMode(false);
        k.setCaseSensitivity(Qt::CaseInsensitive);
        return k;
    }();
    return c;
}

} // namespace

int compareGridValues(const QVariant &a, const QVariant &b)
{
    const int ka = kindOf(a), kb = kindOf(b);
    // An empty value sorts before any other and two empties are equal; a null against 5 gives 0 -
    // 1 = -1.
    if (ka == 0 || kb == 0)
        return (ka == 0 ? 0 : 1) - (kb == 0 ? 0 : 1);
    if (ka == 1 && kb == 1) {
        const auto c = numberOf(a) <=> numberOf(b);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (ka == 2 && kb == 2) {
        const QDateTime da = a.toDateTime(), db = b.toDateTime();
        return da < db ? -1 : (db < da ? 1 : 0);
    }
    // Two values of differing kinds (a number against text, or a date against a number) fall
    // through to this collated text comparison.
    const int c = collator().compare(a.toString(), b.toString());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

QList<GridSortFilter::SortKey> GridSortFilter::clicked(int column, bool additive) const
{
    QList<SortKey> keys = m_sort;
    int at = -1;
    // A column listed twice resolves to its last entry.
    for (int i = 0; i < keys.size(); ++i)
        if (keys[i].column == column)
            at = i;
    // Only a column that is the single key and ascending flips to descending: [(2,Asc)] clicked on
    // 2 gives [(2,Desc)], then [(2,Asc)] again. [(1,Asc),(2,Asc)] clicked plainly on 2 gives
    // [(2,Asc)].
    if (!additive) {
        const Qt::SortOrder order = (at >= 0 && keys.size() == 1 && keys[0].order == Qt::AscendingOrder)
                                        ? Qt::DescendingOrder
                                        : Qt::AscendingOrder;
        keys = {{column, order}};
    } else if (at >= 0) {
        keys[at].order = keys[at].order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    } else {
        keys.append({column, Qt::AscendingOrder});
    }
    return keys;
}

void GridSortFilter::clear()
{
    m_sort.clear();
    m_filters.clear();
}

QString GridSortFilter::shownText(const QAbstractItemModel *source, int row, int column)
{
    return source->index(row, column).data(Qt::DisplayRole).toString();
}

QVector<int> GridSortFilter::keptRows(QAbstractItemModel *source, bool sourceFilters, int skipFilterColumn) const
{
    QVector<int> rows;
    if (!source)
        return rows;
    // Every block is fetched first, so rowCount and the row numbers returned cover the whole
    // source.
    while (source->canFetchMore({}))
        source->fetchMore({});
    const int n = source->rowCount();
    rows.reserve(n);
    for (int r = 0; r < n; ++r) {
        bool keep = true;
        // A source arranged in the database has filtered already.
        for (auto it = m_filters.cbegin(); keep && !sourceFilters && it != m_filters.cend(); ++it)
            if (it.key() != skipFilterColumn && shownText(source, r, it.key()) != it.value())
                keep = false;
        if (keep)
            rows.append(r);
    }
    return rows;
}

QStringList GridSortFilter::distinctTexts(QAbstractItemModel *source, int column) const
{
    QStringList out;
    QSet<QString> seen;
    QList<QPair<QVariant, QString>> pairs;
    // The first row showing a text supplies its EditRole value as the sort value. The stable sort
    // keeps first-seen order among values that compare equal, such as texts that differ only in
    // case.
    for (int r : keptRows(source, false, column)) {
        const QString t = shownText(source, r, column);
        if (seen.contains(t))
            continue;
        seen.insert(t);
        pairs.append({source->index(r, column).data(Qt::EditRole), t});
    }
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto &a, const auto &b) {
        return compareGridValues(a.first, b.first) < 0;
    });
    for (const auto &p : pairs)
        out << p.second;
    return out;
}

QVector<qsizetype> GridSortFilter::ordered(const QAbstractItemModel *source, const QVector<int> &rows,
                                           const QList<SortKey> &keys,
                                           const std::function<void(qsizetype, int)> &alsoRead)
{
    const qsizetype kept = rows.size();
    // Comparing through the model would ask it for every value many times
    // over; and a source reading its rows in blocks, a few of them kept, read
    // in the order shown would read a whole block for nearly every row
    // (seconds over a list of 20,000 goods).
    QVector<QVariant> keyValues(kept * keys.size());
    // keyValues holds one entry per key for each kept row, row after row: with two keys, row 3's
    // second key sits at 3 * 2 + 1 = 7.
    for (qsizetype k = 0; k < kept; ++k) {
        const int r = rows[k];
        for (qsizetype i = 0; i < keys.size(); ++i)
            keyValues[k * keys.size() + i] = source->index(r, keys[i].column).data(Qt::EditRole);
        if (alsoRead)
            alsoRead(k, r);
    }
    QVector<qsizetype> shown(kept);
    // With no keys the identity 0, 1, …, kept-1 is returned, which keeps the source's order.
    std::iota(shown.begin(), shown.end(), qsizetype(0));
    if (!keys.isEmpty()) {
        std::stable_sort(shown.begin(), shown.end(), [&](qsizetype a, qsizetype b) {
            for (qsizetype i = 0; i < keys.size(); ++i) {
                int c = compareGridValues(keyValues[a * keys.size() + i], keyValues[b * keys.size() + i]);
                if (c != 0)
                    return keys[i].order == Qt::AscendingOrder ? c < 0 : c > 0;
            }
            return false;
        });
    }
    return shown;
}

} // namespace tevaro
