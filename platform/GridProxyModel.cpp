/*
 * Presents a flat source model to the grid as a tree of data rows that are filtered, sorted and
 * optionally grouped under nested group rows carrying counts and sums, with an optional footer row
 * per group. When passThrough() holds, source rows map one to one and may be shown a batch at a
 * time. Otherwise rebuild() makes a node tree, either in memory from the kept rows or from the
 * groups a database-grouping source reports. A source implementing DatabaseArranged gets the sort
 * keys and filters handed to it, and its own reset then rebuilds this proxy. Indexes carry their
 * parent node in the upper bits of the internal id.
 */
#include "GridProxyModel.h"

#include "DatabaseArranged.h"
#include "Decimal.h"
#include "KeysetOrder.h"

#include <QCollator>
#include <QFont>
#include <QDateTime>
#include <QSet>
#include <algorithm>
#include <functional>
#include <numeric>

namespace tevaro {

namespace {

// Ranks a value for comparison: 0 empty, 1 number (Decimal, the integer and floating types, bool),
// 2 date or time, 3 anything else, compared as text.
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
    // Floating values go through Decimal::fromDouble; every other numeric kind, bool included,
    // goes through its integer value.
    if (v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float)
        return Decimal::fromDouble(v.toDouble());
    return Decimal(v.toLongLong());
}

const QCollator &collator()
{
    // Built once, on first use. With numeric mode off, "10" sorts before "9", character by
    // character.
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
    // Empty values sort before every other value and equal to each other: only a empty gives 0 - 1
    // = -1.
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
    // Mixed kinds, such as a number against a date, fall back to comparing their texts.
    const int c = collator().compare(a.toString(), b.toString());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

GridProxyModel::GridProxyModel(QObject *parent) : QAbstractItemModel(parent) {}

// Drops everything tied to the previous source inside one reset: its connections, sort keys,
// filters, groups, tree and cached values.
void GridProxyModel::setSourceModel(QAbstractItemModel *source)
{
    beginResetModel();
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_source = source;
    // Set only when the source also implements DatabaseArranged; every arranging method then hands
    // the work to it.
    m_arranged = dynamic_cast<DatabaseArranged *>(source);
    m_sort.clear();
    m_filters.clear();
    m_groups.clear();
    m_nodes.clear();
    m_order.clear();
    m_positionOf.clear();
    m_leafFirst.clear();
    m_leafId.clear();
    m_byDatabase = false;
    m_shownValues.clear();
    connectSource();
    endResetModel();
    Q_EMIT arrangementChanged();
}

void GridProxyModel::connectSource()
{
    if (!m_source)
        return;
    // Layout changes, column changes and arranged insertions or removals all rebuild the tree
    // within a reset.
    auto reset = [this] {
        m_shownValues.clear();
        // Rows the source adds while this proxy asks it for its groups (its
        // count becomes known) are part of what is being built.
        if (m_rebuilding)
            return;
        beginResetModel();
        rebuild();
        endResetModel();
    };
    // A source reset is bracketed by this proxy's own reset, and the tree is rebuilt only once the
    // source holds its new rows.
    m_connections << connect(m_source, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        m_shownValues.clear();
        beginResetModel();
    });
    m_connections << connect(m_source, &QAbstractItemModel::modelReset, this, [this] {
        rebuild();
        endResetModel();
    });
    m_connections << connect(m_source, &QAbstractItemModel::layoutChanged, this, reset);
    // Rows appear or go: pass them through, or arrange everything again.
    // Shown in batches, rows added past the rows shown wait for the view to
    // reach them.
    m_connections << connect(m_source, &QAbstractItemModel::rowsAboutToBeInserted, this,
                             [this](const QModelIndex &p, int first, int last) {
                                 // m_insertShown records whether beginInsertRows() was issued
                                 // here, so rowsInserted ends only an insertion that was begun.
                                 m_insertShown = passThrough() && !p.isValid()
                                                 && (m_rowBatch <= 0 || first < m_rowsShown);
                                 if (m_insertShown)
                                     beginInsertRows({}, first, m_rowBatch > 0 ? std::min(last, m_rowsShown - 1) : last);
                             });
    m_connections << connect(m_source, &QAbstractItemModel::rowsInserted, this, [this, reset](const QModelIndex &p) {
        if (p.isValid())
            return;
        if (passThrough()) {
            if (m_insertShown)
                endInsertRows();
            m_insertShown = false;
        } else {
            // In an arranged tree new rows may land in any group, so the whole tree is rebuilt.
            reset();
        }
    });
    // Shown in batches, rows going shift others into view: shown anew.
    m_connections << connect(m_source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                             [this](const QModelIndex &p, int first, int last) {
                                 if (!passThrough() || p.isValid())
                                     return;
                                 if (m_rowBatch > 0)
                                     beginResetModel();
                                 else
                                     beginRemoveRows({}, first, last);
                             });
    m_connections << connect(m_source, &QAbstractItemModel::rowsRemoved, this, [this, reset](const QModelIndex &p) {
        if (p.isValid())
            return;
        if (!passThrough()) {
            reset();
        } else if (m_rowBatch > 0) {
            // Ends the reset begun in rowsAboutToBeRemoved; rebuild() sets the shown count back to
            // one batch.
            rebuild();
            endResetModel();
        } else {
            endRemoveRows();
        }
    });
    m_connections << connect(m_source, &QAbstractItemModel::columnsInserted, this, reset);
    m_connections << connect(m_source, &QAbstractItemModel::columnsRemoved, this, reset);
    m_connections << connect(m_source, &QAbstractItemModel::dataChanged, this,
                             [this](const QModelIndex &tl, const QModelIndex &br, const QList<int> &roles) {
                                 // The cached values of the changed rows are dropped before the
                                 // views are told, so the views read fresh data.
                                 m_shownValues.forgetRows(tl.row(), br.row());
                                 // Each row is mapped on its own, because rows next to each other
                                 // in the source may lie in different groups or out of sight; rows
                                 // that are not shown are skipped.
                                 for (int r = tl.row(); r <= br.row(); ++r) {
                                     const QModelIndex a = mapFromSource(m_source->index(r, tl.column()));
                                     const QModelIndex b = mapFromSource(m_source->index(r, br.column()));
                                     if (a.isValid() && b.isValid())
                                         Q_EMIT dataChanged(a, b, roles);
                                 }
                             });
    m_connections << connect(m_source, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
}

void GridProxyModel::sortBy(int column, bool additive)
{
    QList<SortKey> keys = m_sort;
    int at = -1;
    for (int i = 0; i < keys.size(); ++i)
        if (keys[i].column == column)
            at = i;
    // A plain click makes the column the only key: ascending, or descending if it was already the
    // single ascending key. With additive, an existing key flips its order and a new column joins
    // last, ascending. Example: [A asc], plain click on A gives [A desc], and again [A asc]; an
    // additive click on B gives [A asc, B asc].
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
    setSortKeys(keys);
}

void GridProxyModel::setRowBatch(int rows)
{
    beginResetModel();
    // Zero or a negative count turns batching off; the shown count starts again at one batch.
    m_rowBatch = std::max(0, rows);
    m_rowsShown = m_rowBatch;
    endResetModel();
}

int GridProxyModel::shownRows() const
{
    const int all = m_source ? m_source->rowCount() : 0;
    return m_rowBatch > 0 ? std::min(all, m_rowsShown) : all;
}

bool GridProxyModel::hasMoreRows() const
{
    if (!m_source || !passThrough())
        return false;
    // Rows the source already holds beyond the shown count come first; a fetch from the source is
    // offered only while it holds fewer rows than the shown count, or always without batching.
    if (m_rowBatch > 0 && m_source->rowCount() > m_rowsShown)
        return true;
    return m_source->canFetchMore({}) && (m_rowBatch <= 0 || m_source->rowCount() < m_rowsShown);
}

void GridProxyModel::growShownRows(int rows)
{
    const int before = shownRows();
    const int after = std::min(m_source->rowCount(), rows);
    // Without new rows in the source only the target is raised, so rows fetched later fall within
    // it. Otherwise the gap is announced as inserted: 50 shown, 120 in the source and a target of
    // 100 insert rows 50..99.
    if (after <= before) {
        m_rowsShown = std::max(m_rowsShown, rows);
        return;
    }
    beginInsertRows({}, before, after - 1);
    m_rowsShown = rows;
    endInsertRows();
}

void GridProxyModel::showMoreRows()
{
    if (!hasMoreRows())
        return;
    // Rows the source already holds are shown a batch at a time, and the source is asked to fetch
    // only when none are left.
    if (m_rowBatch > 0 && m_source->rowCount() > m_rowsShown)
        growShownRows(m_rowsShown + m_rowBatch);
    else
        m_source->fetchMore({});
}

void GridProxyModel::showRowsUpTo(int sourceRow)
{
    // Rounds up to whole batches holding the row: with a batch of 50, row 120 gives (120 / 50 + 1)
    // * 50 = 150 rows shown.
    if (hasMoreRows() && sourceRow >= m_rowsShown)
        growShownRows((sourceRow / m_rowBatch + 1) * m_rowBatch);
}

bool GridProxyModel::databaseGroups() const
{
    return m_arranged && m_arranged->groupsInDatabase();
}

QList<GridProxyModel::SortKey> GridProxyModel::groupKeys() const
{
    // Groups order by their values, ascending unless the column is a sort key.
    QList<SortKey> keys;
    for (int g : m_groups) {
        SortKey k{g, Qt::AscendingOrder};
        for (const SortKey &s : m_sort)
            if (s.column == g)
                k.order = s.order;
        keys.append(k);
    }
    return keys;
}

QList<int> GridProxyModel::sumColumns() const
{
    // The group sum columns first, then each summary column not already among them, so no column
    // is summed twice.
    QList<int> columns = m_groupSums;
    for (const GroupSummary &s : m_summaries)
        if (!columns.contains(s.column))
            columns << s.column;
    return columns;
}

bool GridProxyModel::arrangeInDatabase()
{
    // Answers false, doing nothing, for a source that does not arrange in the database.
    if (!m_arranged)
        return false;
    DatabaseArranged::SortColumns sort;
    // With groups in the database the group columns lead the order. The sort keys follow, skipping
    // duplicates and any group column, whose order groupKeys() already carries.
    QList<SortKey> keys = databaseGroups() ? groupKeys() : QList<SortKey>();
    for (const SortKey &k : m_sort)
        if (!keys.contains(k) && !(databaseGroups() && m_groups.contains(k.column)))
            keys.append(k);
    for (const SortKey &k : keys)
        sort.append({k.column, k.order});
    // The source resets itself; its reset arranges this proxy again.
    if (databaseGroups() && !m_groups.isEmpty())
        m_arranged->arrangeForGroups(sort, m_filters);
    else
        m_arranged->arrange(sort, m_filters);
    Q_EMIT arrangementChanged();
    return true;
}

void GridProxyModel::setSortKeys(const QList<SortKey> &keys)
{
    // A database source resets itself, so no reset is begun here; the stored keys are read when
    // that reset rebuilds this proxy.
    if (m_arranged) {
        m_sort = keys;
        arrangeInDatabase();
        return;
    }
    beginResetModel();
    m_sort = keys;
    rebuild();
    endResetModel();
    Q_EMIT arrangementChanged();
}

void GridProxyModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0)
        setSortKeys({});
    else
        setSortKeys({{column, order}});
}

void GridProxyModel::setFilter(int column, const QString &text)
{
    if (m_arranged) {
        m_filters.insert(column, text);
        arrangeInDatabase();
        return;
    }
    beginResetModel();
    m_filters.insert(column, text);
    rebuild();
    endResetModel();
    Q_EMIT arrangementChanged();
}

void GridProxyModel::clearFilter(int column)
{
    // A column without a filter changes nothing, so no reset or database query follows.
    if (!m_filters.contains(column))
        return;
    if (m_arranged) {
        m_filters.remove(column);
        arrangeInDatabase();
        return;
    }
    beginResetModel();
    m_filters.remove(column);
    rebuild();
    endResetModel();
    Q_EMIT arrangementChanged();
}

void GridProxyModel::clearFilters()
{
    if (m_arranged) {
        m_filters.clear();
        arrangeInDatabase();
        return;
    }
    beginResetModel();
    m_filters.clear();
    rebuild();
    endResetModel();
    Q_EMIT arrangementChanged();
}

void GridProxyModel::setGroupColumns(const QList<int> &columns)
{
    QList<int> groups;
    // Duplicates are dropped and the first place of each column is kept: [2, 5, 2] groups by 2,
    // then by 5.
    for (int c : columns)
        if (!groups.contains(c))
            groups.append(c);
    if (databaseGroups()) {
        // The source orders by the groups first; its reset builds them.
        m_groups = groups;
        arrangeInDatabase();
        return;
    }
    beginResetModel();
    m_groups = groups;
    rebuild();
    endResetModel();
    Q_EMIT arrangementChanged();
}

void GridProxyModel::setGroupSums(const QList<int> &columns)
{
    beginResetModel();
    m_groupSums = columns;
    rebuild();
    endResetModel();
}

void GridProxyModel::setGroupSummaries(const QList<GroupSummary> &summaries)
{
    beginResetModel();
    m_summaries = summaries;
    rebuild();
    endResetModel();
}

void GridProxyModel::setGroupFooters(bool on)
{
    // Only a reset, with no rebuild: the nodes and their sums stay as they are, and only the rows
    // the view reads change.
    beginResetModel();
    m_footers = on;
    endResetModel();
}

namespace {

// Where the number pattern of a summary format is ("0", optionally ".0…0")
// and how many decimals it asks for; at is -1 without one.
struct NumberPattern
{
    qsizetype at = -1;
    qsizetype length = 0;
    int decimals = 2;
};

NumberPattern numberPattern(const QString &format)
{
    NumberPattern p;
    // The first '0' starts the pattern; a '.' right after it that is followed by at least one '0'
    // sets the decimals to that many. Example: "Total 0.00" gives at 6, decimals 2, length 4. "0."
    // gives decimals 0 and length 1, and the '.' stays in the text. Without any '0' the decimals
    // stay at 2.
    p.at = format.indexOf(QLatin1Char('0'));
    if (p.at < 0)
        return p;
    qsizetype end = p.at + 1;
    p.decimals = 0;
    if (end < format.size() && format[end] == QLatin1Char('.')) {
        qsizetype d = end + 1;
        while (d < format.size() && format[d] == QLatin1Char('0'))
            ++d;
        if (d > end + 1) {
            p.decimals = int(d - end - 1);
            end = d;
        }
    }
    p.length = end - p.at;
    return p;
}

} // namespace

QString GridProxyModel::formatSummary(const QString &format, const Decimal &sum)
{
    const NumberPattern p = numberPattern(format);
    const QString figure = sum.rounded(p.decimals).toString(p.decimals);
    // Without a pattern the figure is appended to the format. With one it replaces the pattern:
    // "Sum 0.0" and 12.5 give "Sum 12.5".
    if (p.at < 0)
        return format + figure;
    return format.left(p.at) + figure + format.mid(p.at + p.length);
}

void GridProxyModel::addGroupColumn(int column)
{
    // A column already grouped changes nothing and causes no reset.
    if (m_groups.contains(column))
        return;
    QList<int> g = m_groups;
    g.append(column);
    setGroupColumns(g);
}

void GridProxyModel::removeGroupColumn(int column)
{
    QList<int> g = m_groups;
    g.removeAll(column);
    setGroupColumns(g);
}

QString GridProxyModel::shownText(int sourceRow, int column) const
{
    return m_source->index(sourceRow, column).data(Qt::DisplayRole).toString();
}

// Keeps the rows whose shown text equals each filter's text exactly. skipFilterColumn leaves one
// column's filter out, so that column's list of texts offers everything the other filters allow.
QVector<int> GridProxyModel::keptRows(int skipFilterColumn) const
{
    QVector<int> rows;
    if (!m_source)
        return rows;
    // Reads the whole source first, since arranging in memory needs every row.
    while (m_source->canFetchMore({}))
        m_source->fetchMore({});
    const int n = m_source->rowCount();
    rows.reserve(n);
    for (int r = 0; r < n; ++r) {
        bool keep = true;
        // A source arranged in the database has filtered already.
        for (auto it = m_filters.cbegin(); keep && !m_arranged && it != m_filters.cend(); ++it)
            if (it.key() != skipFilterColumn && shownText(r, it.key()) != it.value())
                keep = false;
        if (keep)
            rows.append(r);
    }
    return rows;
}

// Appends a child node and records its parent and its row among the parent's children; ids are
// indexes into m_nodes, and the root is 0.
int GridProxyModel::addNode(int parent, Node n)
{
    n.parent = parent;
    n.row = int(m_nodes[parent].children.size());
    m_nodes.append(n);
    const int id = int(m_nodes.size()) - 1;
    m_nodes[parent].children.append(id);
    return id;
}

void GridProxyModel::rebuild()
{
    m_shownValues.clear();
    m_rowsShown = m_rowBatch; // arranged anew: from the first batch again
    m_nodes.clear();
    m_order.clear();
    m_positionOf.clear();
    m_leafFirst.clear();
    m_leafId.clear();
    m_byDatabase = false;
    if (!m_source || passThrough())
        return;
    // While set, source resets and insertions raised as the groups are read start no reset of
    // their own. indexLeaves() has to follow either build, because mapFromSource() searches the
    // lists it fills.
    m_rebuilding = true;
    if (databaseGroups())
        buildFromDatabase();
    else
        buildInMemory();
    m_rebuilding = false;
    indexLeaves();
}

void GridProxyModel::buildFromDatabase()
{
    // Positions are source rows here: the source reports each group as a run of consecutive rows
    // in its own order, with a value and text per level, a row count and sums.
    m_byDatabase = true;
    m_nodes.append(Node{}); // root
    const QList<SortKey> keys = groupKeys();
    DatabaseArranged::SortColumns columns;
    for (const SortKey &k : keys)
        columns.append({k.column, k.order});
    const QList<int> sums = sumColumns();
    const std::optional<QList<DatabaseArranged::Group>> groups = m_arranged->groups(columns, sums);
    // With no groups reported only the root remains, and it holds no rows.
    if (!groups)
        return;
    const int levels = int(m_groups.size());
    QVector<int> open(levels, -1);
    qint64 position = 0;
    for (const DatabaseArranged::Group &g : *groups) {
        int parent = 0;
        for (int level = 0; level < levels; ++level) {
            const QVariant value = g.values.value(level);
            // One outer group there though spelt apart: character columns
            // group without regard to case, and each group brings the
            // spelling of one of its rows ("N1" and "n1").
            if (open[level] < 0 || !KeysetOrder::sameValue(m_nodes[open[level]].groupValue, value)) {
                Node n;
                n.groupColumn = m_groups[level];
                n.groupText = g.texts.value(level);
                n.groupValue = value;
                n.first = position;
                open[level] = addNode(parent, n);
                for (int deeper = level + 1; deeper < levels; ++deeper)
                    open[deeper] = -1;
            }
            parent = open[level];
            Node &n = m_nodes[parent];
            // Counts and sums add up along the whole path, so an outer group carries the totals of
            // all its inner groups.
            n.dataRows += g.rows;
            for (auto it = g.sums.cbegin(); it != g.sums.cend(); ++it)
                n.sums[it.key()] += it.value();
        }
        // The innermost group shows at most MemberBatch rows at first; showMoreMembers() adds the
        // rest as the view reaches them.
        m_nodes[parent].shown = std::min<qint64>(g.rows, MemberBatch);
        position += g.rows;
    }
    // The root's total is the sum of the row counts of every reported group.
    m_nodes[0].dataRows = position;
}

void GridProxyModel::buildInMemory()
{
    const QVector<int> rows = keptRows();
    // Groups order first, then the sort keys; ties keep the source order.
    QList<SortKey> keys = groupKeys();
    for (const SortKey &s : m_sort)
        if (!m_groups.contains(s.column))
            keys.append(s);
    const int levels = int(m_groups.size());
    const QList<int> sums = levels > 0 ? sumColumns() : QList<int>(); // only groups add up
    const qsizetype kept = rows.size();
    // What the arrangement needs of a row (its key values, the texts it is
    // grouped by, the figures its groups add up) is read once, in the
    // source's order. Comparing through the model would ask it for every
    // value many times over; and a source reading its rows in blocks, a few
    // of them kept, read in the order shown would read a whole block for
    // nearly every row (seconds over a list of 20,000 goods).
    QVector<QVariant> keyValues(kept * keys.size());
    QVector<QString> groupTexts(kept * levels);
    QVector<std::optional<Decimal>> sumValues(kept * sums.size());
    for (qsizetype k = 0; k < kept; ++k) {
        const int r = rows[k];
        for (qsizetype i = 0; i < keys.size(); ++i)
            keyValues[k * keys.size() + i] = m_source->index(r, keys[i].column).data(Qt::EditRole);
        for (int level = 0; level < levels; ++level)
            groupTexts[k * levels + level] = shownText(r, m_groups[level]);
        for (qsizetype i = 0; i < sums.size(); ++i) {
            const QVariant v = m_source->index(r, sums[i]).data(Qt::EditRole);
            // A Decimal is taken as it is; any other value goes through Decimal::fromVariant, and
            // a value that yields no number adds nothing to the sums.
            sumValues[k * sums.size() + i] = v.metaType() == QMetaType::fromType<Decimal>()
                                                 ? std::optional<Decimal>(v.value<Decimal>())
                                                 : Decimal::fromVariant(v);
        }
    }
    // Kept rows by their index among the kept, in the order shown.
    QVector<qsizetype> shown(kept);
    // shown holds indexes into the kept rows; stable_sort keeps the source order among rows whose
    // keys are equal.
    std::iota(shown.begin(), shown.end(), qsizetype(0));
    if (!keys.isEmpty()) {
        std::stable_sort(shown.begin(), shown.end(), [&](qsizetype a, qsizetype b) {
            for (qsizetype i = 0; i < keys.size(); ++i) {
                // Keys are compared in order until one differs; a descending key reverses only its
                // own comparison.
                int c = compareGridValues(keyValues[a * keys.size() + i], keyValues[b * keys.size() + i]);
                if (c != 0)
                    return keys[i].order == Qt::AscendingOrder ? c < 0 : c > 0;
            }
            return false;
        });
    }
    m_order.resize(kept);
    for (qsizetype i = 0; i < kept; ++i)
        m_order[i] = rows[shown[i]];
    // Maps each source row to its place in m_order, or -1 for a row the filters drop, which is
    // what mapFromSource() reads.
    m_positionOf = QVector<int>(m_source->rowCount(), -1);
    for (int i = 0; i < m_order.size(); ++i)
        m_positionOf[m_order[i]] = i;
    m_nodes.append(Node{}); // root
    m_nodes[0].dataRows = m_order.size();
    // Without groups the root holds the data rows itself; with groups its shown count stays 0 and
    // each innermost group counts its own rows.
    m_nodes[0].shown = m_groups.isEmpty() ? m_order.size() : 0;
    QVector<int> open(levels, -1); // open group node per level
    for (int i = 0; i < m_order.size() && levels > 0; ++i) {
        const qsizetype k = shown[i];
        int parent = 0;
        for (int level = 0; level < levels; ++level) {
            const QString &text = groupTexts[k * levels + level];
            // A new node opens at a level whenever the shown text differs from the one open there,
            // and every deeper level closes. Example: the texts A/x, A/y, B/y give A with x and y,
            // then B with y.
            if (open[level] < 0 || m_nodes[open[level]].groupText != text) {
                Node g;
                g.groupColumn = m_groups[level];
                g.groupText = text;
                // first is the position in m_order of the group's first row, so a data row's
                // position is first plus its row within the group.
                g.first = i;
                open[level] = addNode(parent, g);
                for (int deeper = level + 1; deeper < levels; ++deeper)
                    open[deeper] = -1;
            }
            parent = open[level];
            ++m_nodes[parent].dataRows;
            for (qsizetype c = 0; c < sums.size(); ++c)
                if (const std::optional<Decimal> &d = sumValues[k * sums.size() + c])
                    m_nodes[parent].sums[sums[c]] += *d;
        }
        // In memory every member is shown at once: the innermost group counts each of its rows.
        ++m_nodes[parent].shown;
    }
}

void GridProxyModel::indexLeaves()
{
    // Leaves are the nodes whose children are data rows: the innermost groups, or the root when
    // nothing is grouped. m_leafFirst holds their first positions for the binary search in
    // mapFromSource(), and m_leafId holds their ids.
    for (int id = 0; id < m_nodes.size(); ++id) {
        if (!m_nodes[id].children.isEmpty() || (id == 0 && !m_groups.isEmpty()))
            continue;
        m_leafFirst.append(m_nodes[id].first);
        m_leafId.append(id);
    }
    // Nodes are made in the order of their rows, so leaves are in position order.
}

// Lists each text once, ordered by the underlying value rather than by the text, so numbers and
// dates come in numeric and time order; a database source answers on its own.
QStringList GridProxyModel::distinctTexts(int column) const
{
    QStringList out;
    if (!m_source)
        return out;
    if (m_arranged)
        return m_arranged->distinctShownTexts(column, m_filters);
    QSet<QString> seen;
    QList<QPair<QVariant, QString>> pairs;
    // Uses the rows that every other filter keeps, so the column's own filter does not hide the
    // other choices.
    for (int r : keptRows(column)) {
        const QString t = shownText(r, column);
        if (seen.contains(t))
            continue;
        seen.insert(t);
        pairs.append({m_source->index(r, column).data(Qt::EditRole), t});
    }
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto &a, const auto &b) {
        return compareGridValues(a.first, b.first) < 0;
    });
    for (const auto &p : pairs)
        out << p.second;
    return out;
}

// Example: row 17 under node 3 gives (3 << 4) | (17 & 0xF) = 48 | 1 = 49; parentIdOf() shifts it
// back to 3.
quintptr GridProxyModel::internalIdFor(int parentId, int row)
{
    // The parent's node with the row's lowest bits: a model index hashes as
    // (row << 4) + column + internal id, so siblings with the parent alone
    // would share their lowest four bits and crowd a sixteenth of the buckets
    // of the views' sets of open and spanned groups; over thousands of groups
    // opening and closing them all then took seconds per thousand.
    return (quintptr(parentId) << 4) | quintptr(row & 0xF);
}

qint64 GridProxyModel::parentIdOf(const QModelIndex &index)
{
    // Drops the row bits and answers the parent node; top-level rows have the root, 0, as parent.
    return qint64(index.internalId() >> 4);
}

// Classifies a row by its parent node. Rows within the parent's contentRows() are groups when the
// parent has child nodes and data rows when it has none. The row right after is the footer when
// hasFooter() holds. Foreign indexes, pass-through rows and unknown parents are None.
GridProxyModel::RowKind GridProxyModel::kindOf(const QModelIndex &index, int *parentId, int *nodeId) const
{
    if (!index.isValid() || passThrough() || index.model() != this)
        return RowKind::None;
    const qint64 parent = parentIdOf(index);
    if (parent < 0 || parent >= m_nodes.size())
        return RowKind::None;
    const Node &p = m_nodes[parent];
    if (parentId)
        *parentId = int(parent);
    const int content = contentRows(p);
    if (index.row() < content) {
        if (p.children.isEmpty())
            return RowKind::Data;
        if (nodeId)
            *nodeId = p.children[index.row()];
        return RowKind::Group;
    }
    if (index.row() == content && hasFooter(int(parent)))
        return RowKind::Footer;
    return RowKind::None;
}

int GridProxyModel::nodeIdOf(const QModelIndex &index) const
{
    int id = -1;
    return kindOf(index, nullptr, &id) == RowKind::Group ? id : -1;
}

bool GridProxyModel::isGroupRow(const QModelIndex &index) const
{
    return kindOf(index) == RowKind::Group;
}

bool GridProxyModel::isGroupFooter(const QModelIndex &index) const
{
    return kindOf(index) == RowKind::Footer;
}

int GridProxyModel::sourceRow(const QModelIndex &index) const
{
    if (!index.isValid() || !m_source)
        return -1;
    // Pass-through rows are source rows one to one.
    if (passThrough())
        return index.row();
    int parent = -1;
    if (kindOf(index, &parent) != RowKind::Data)
        return -1;
    // Example: a group whose first position is 40 and row 3 give position 43, which is the source
    // row itself with database groups and m_order[43] in memory. Group and footer rows answer -1.
    const qint64 position = m_nodes[parent].first + index.row();
    if (m_byDatabase)
        return int(position);
    return position < m_order.size() ? m_order[position] : -1;
}

QModelIndex GridProxyModel::mapToSource(const QModelIndex &index) const
{
    const int r = sourceRow(index);
    return r < 0 ? QModelIndex() : m_source->index(r, index.column());
}

QModelIndex GridProxyModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid() || !m_source)
        return {};
    if (passThrough())
        return sourceIndex.row() < shownRows() ? createIndex(sourceIndex.row(), sourceIndex.column(), internalIdFor(0, sourceIndex.row()))
                                               : QModelIndex();
    // The row's position in the shown order: the source row itself with database groups, otherwise
    // from m_positionOf, which gives -1 for filtered-out rows.
    const qint64 position = m_byDatabase ? sourceIndex.row() : m_positionOf.value(sourceIndex.row(), -1);
    if (position < 0 || m_leafFirst.isEmpty())
        return {};
    // upper_bound finds the first leaf that starts after the position, and the leaf before it
    // holds the row. Leaves starting at 0, 40 and 90 with position 43: upper_bound points at 90,
    // so the leaf is the one at 40 and the row is 3.
    const auto it = std::upper_bound(m_leafFirst.cbegin(), m_leafFirst.cend(), position);
    if (it == m_leafFirst.cbegin())
        return {};
    const int leaf = m_leafId[int(it - m_leafFirst.cbegin()) - 1];
    const qint64 row = position - m_nodes[leaf].first;
    if (row >= m_nodes[leaf].shown)
        return {}; // not shown yet
    return createIndex(int(row), sourceIndex.column(), internalIdFor(leaf, int(row)));
}

QVector<int> GridProxyModel::dataRowsInOrder() const
{
    QVector<int> out;
    if (!m_source)
        return out;
    // In pass-through and database-grouped modes the source's own order is the shown order, so
    // every source row is fetched and listed.
    if (passThrough() || m_byDatabase) {
        while (m_source->canFetchMore({}))
            m_source->fetchMore({});
        const int n = m_source->rowCount();
        out.reserve(n);
        for (int r = 0; r < n; ++r)
            out.append(r);
        return out;
    }
    return m_order;
}

int GridProxyModel::dataRowCount() const
{
    if (!m_source)
        return 0;
    if (passThrough())
        return m_source->rowCount();
    // The root's data row count, which excludes group and footer rows and the rows the filters
    // drop.
    return m_nodes.isEmpty() ? 0 : int(m_nodes[0].dataRows);
}

QModelIndex GridProxyModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!m_source || row < 0 || column < 0 || column >= columnCount())
        return {};
    if (passThrough()) {
        if (parent.isValid() || row >= shownRows())
            return {};
        return createIndex(row, column, internalIdFor(0, row));
    }
    // Top-level rows hang under the root, 0. A valid parent has to be a group row; otherwise
    // nodeIdOf() answers -1 and no index is made.
    const int parentId = parent.isValid() ? nodeIdOf(parent) : 0;
    if (parentId < 0 || parentId >= m_nodes.size() || row >= rowCount(parent))
        return {};
    return createIndex(row, column, internalIdFor(parentId, row));
}

QModelIndex GridProxyModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || passThrough())
        return {};
    const qint64 parentId = parentIdOf(child);
    // Children of the root have no parent index; otherwise the parent group's own index is built
    // from its node's row and parent.
    if (parentId <= 0 || parentId >= m_nodes.size())
        return {};
    const Node &p = m_nodes[parentId];
    return createIndex(p.row, 0, internalIdFor(p.parent, p.row));
}

int GridProxyModel::rowCount(const QModelIndex &parent) const
{
    if (!m_source)
        return 0;
    if (passThrough())
        return parent.isValid() ? 0 : shownRows();
    // Only column 0 has children, which matches where the tree view draws them.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const int id = parent.isValid() ? nodeIdOf(parent) : 0;
    if (id < 0 || id >= m_nodes.size())
        return 0;
    return contentRows(m_nodes[id]) + (hasFooter(id) ? 1 : 0);
}

int GridProxyModel::columnCount(const QModelIndex &) const
{
    return m_source ? m_source->columnCount() : 0;
}

bool GridProxyModel::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

// With summaries the text is the caption, the value and each formatted summary. Without them it is
// the caption, the value and the row count, followed by each group sum with two decimals. Example:
// caption Region, text North and 12 rows give "Region : North (12)".
QString GridProxyModel::groupRowText(const Node &n) const
{
    const QString caption = m_source->headerData(n.groupColumn, Qt::Horizontal, Qt::DisplayRole).toString();
    if (!m_summaries.isEmpty()) {
        QString text = QStringLiteral("%1 : %2").arg(caption, n.groupText);
        for (const GroupSummary &s : m_summaries)
            text += QLatin1Char(' ') + formatSummary(s.format, n.sums.value(s.column));
        return text;
    }
    QString text = QStringLiteral("%1 : %2 (%3)").arg(caption, n.groupText).arg(n.dataRows);
    for (int c : m_groupSums)
        text += QStringLiteral("  %1合计: %2")
                    .arg(m_source->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), n.sums.value(c).toString(2));
    return text;
}

// Footer cells are bold and right-aligned in every column. The text is the column's summary figure
// in that summary's decimals, otherwise its group sum with two decimals, otherwise nothing.
QVariant GridProxyModel::footerData(const Node &n, int column, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::FontRole) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    if (role != Qt::DisplayRole)
        return {};
    // The figure of the column's summary alone, in its decimals.
    for (const GroupSummary &s : m_summaries)
        if (s.column == column) {
            const int decimals = numberPattern(s.format).decimals;
            return n.sums.value(column).rounded(decimals).toString(decimals);
        }
    if (m_groupSums.contains(column))
        return n.sums.value(column).toString(2);
    return {};
}

// Group rows answer their text only in column 0 and true for GroupRowRole. Footers answer true for
// GroupFooterRole. Every other row answers false for both roles and reads its data from the
// source.
QVariant GridProxyModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_source)
        return {};
    int parent = -1, node = -1;
    switch (kindOf(index, &parent, &node)) {
    case RowKind::Group:
        if (role == GroupRowRole)
            return true;
        if (role == Qt::DisplayRole && index.column() == 0)
            return groupRowText(m_nodes[node]);
        return {};
    case RowKind::Footer:
        if (role == GroupFooterRole)
            return true;
        if (role == GroupRowRole)
            return false;
        return footerData(m_nodes[parent], index.column(), role);
    case RowKind::Data:
    case RowKind::None:
        break;
    }
    if (role == GroupRowRole || role == GroupFooterRole)
        return false;
    // Pass-through and database rows map straight to the source without going through the cache.
    if (passThrough() || m_byDatabase)
        return mapToSource(index).data(role);
    const int row = sourceRow(index);
    if (row < 0)
        return {};
    // m_shownValues caches values by source row, column and role; source resets, layout changes
    // and data changes clear it or trim it.
    if (const QVariant *kept = m_shownValues.find(row, index.column(), role))
        return *kept;
    const QVariant value = m_source->index(row, index.column()).data(role);
    m_shownValues.keep(row, index.column(), role, value);
    return value;
}

bool GridProxyModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only data rows map to a valid source index, so edits on group and footer rows are refused.
    const QModelIndex s = mapToSource(index);
    return s.isValid() && m_source->setData(s, value, role);
}

Qt::ItemFlags GridProxyModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const RowKind kind = kindOf(index);
    if (kind == RowKind::Group)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Rows of the source and footers never open: saying so spares the view,
    // which lays out every row when the rows change, asking each for its
    // children and looking each up among the indexes it keeps.
    if (kind == RowKind::Footer)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // Data rows take the source's flags, editability included; rows that map to nothing take the
    // source's answer for an invalid index.
    return m_source->flags(mapToSource(index)) | Qt::ItemNeverHasChildren;
}

QVariant GridProxyModel::headerData(int section, Qt::Orientation o, int role) const
{
    return m_source ? m_source->headerData(section, o, role) : QVariant();
}

bool GridProxyModel::canFetchMore(const QModelIndex &) const
{
    // The grid asks for the source's next rows when its last rows come in
    // sight (showMoreRows()), not the view on each layout.
    return false;
}

// Nothing to do, because canFetchMore() always answers false.
void GridProxyModel::fetchMore(const QModelIndex &)
{
}

bool GridProxyModel::hasMoreMembers(const QModelIndex &group) const
{
    // Only innermost groups built from the database hold members in batches; the root and groups
    // with subgroups never do.
    if (!m_source || !m_byDatabase || !group.isValid())
        return false;
    const int id = nodeIdOf(group);
    if (id <= 0)
        return false;
    const Node &n = m_nodes[id];
    return n.children.isEmpty() && n.shown < n.dataRows;
}

void GridProxyModel::showMoreMembers(const QModelIndex &group)
{
    if (!hasMoreMembers(group))
        return;
    // The next batch, before the group's footer.
    Node &n = m_nodes[nodeIdOf(group)];
    // Inserts up to MemberBatch more rows at the end of the shown members, which is just before
    // the group's footer row.
    const int more = int(std::min<qint64>(MemberBatch, n.dataRows - n.shown));
    beginInsertRows(group, int(n.shown), int(n.shown) + more - 1);
    n.shown += more;
    endInsertRows();
}

} // namespace tevaro
