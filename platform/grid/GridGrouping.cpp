/*
 * Builds the group tree a grouped grid shows and formats its group captions and summary figures.
 * Nodes live in m_nodes, node 0 being the root. Each node holds its parent, its children's ids,
 * its first row position, its data-row count, its shown rows and its per-column sums. The tree is
 * built either from the database's group results or in memory from per-row figures read beforehand
 * through figuresFor and readFigures. indexLeaves then lists each leaf's first position so leafOf
 * can binary-search a row position.
 */
#include "GridGrouping.h"

#include "DatabaseArranged.h"
#include "KeysetOrder.h"

#include <QFont>
#include <algorithm>

namespace tevaro {

namespace {

// Where the number pattern of a summary format is ("0", optionally ".0…0")
// and how many decimals it asks for; at is -1 without one.
struct NumberPattern
{
    qsizetype at = -1;
    qsizetype length = 0;
    int decimals = 2;
};

// For "Sum 0.00 kg", at is 4, decimals is 2 and length is 4; for "0." the dot stays text, with
// decimals 0 and length 1; a format without '0' keeps at -1 and decimals 2.
NumberPattern numberPattern(const QString &format)
{
    NumberPattern p;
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

QString GridGrouping::formatSummary(const QString &format, const Decimal &sum)
{
    const NumberPattern p = numberPattern(format);
    const QString figure = sum.rounded(p.decimals).toString(p.decimals);
    // Without a pattern, the figure is appended after the whole format.
    if (p.at < 0)
        return format + figure;
    return format.left(p.at) + figure + format.mid(p.at + p.length);
}

QList<GridGrouping::SortKey> GridGrouping::keys(const QList<SortKey> &sort) const
{
    // There is one key per group column in group order, ascending unless `sort` lists that column;
    // if it is listed twice, the later entry wins.
    QList<SortKey> keys;
    for (int g : m_groups) {
        SortKey k{g, Qt::AscendingOrder};
        for (const SortKey &s : sort)
            if (s.column == g)
                k.order = s.order;
        keys.append(k);
    }
    return keys;
}

QList<int> GridGrouping::sumColumns() const
{
    // The group-sum columns come first, then each summary column not already listed, so no column
    // is summed twice.
    QList<int> columns = m_groupSums;
    for (const GridGroupSummary &s : m_summaries)
        if (!columns.contains(s.column))
            columns << s.column;
    return columns;
}

void GridGrouping::clear()
{
    m_nodes.clear();
    m_leafFirst.clear();
    m_leafId.clear();
    m_byDatabase = false;
}

int GridGrouping::addNode(int parent, Node n)
{
    // row is the node's index among its siblings; the parent is reached again by index after the
    // append.
    n.parent = parent;
    n.row = int(m_nodes[parent].children.size());
    m_nodes.append(n);
    const int id = int(m_nodes.size()) - 1;
    m_nodes[parent].children.append(id);
    return id;
}

void GridGrouping::buildFromDatabase(DatabaseArranged *arranged, const QList<SortKey> &sort, qint64 memberBatch)
{
    m_byDatabase = true;
    // This becomes node 0 only when m_nodes is empty, as clear() leaves it.
    m_nodes.append(Node{}); // root
    DatabaseArranged::SortColumns columns;
    for (const SortKey &k : keys(sort))
        columns.append({k.column, k.order});
    const QList<int> sums = sumColumns();
    const std::optional<QList<DatabaseArranged::Group>> groups = arranged->groups(columns, sums);
    // With no group result the tree is the root alone, with dataRows 0.
    if (!groups)
        return;
    const int levels = int(m_groups.size());
    // open[level] is the node id of the group being filled at that level; opening a new group
    // resets every deeper level, so the same inner value under a new outer group starts a new
    // node.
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
            // Counts and sums are added at every level on the path, so each outer group totals the
            // groups inside it.
            n.dataRows += g.rows;
            for (auto it = g.sums.cbegin(); it != g.sums.cend(); ++it)
                n.sums[it.key()] += it.value();
        }
        // The innermost node shows at most memberBatch rows: a group of 5000 with a batch of 1000
        // shows 1000.
        m_nodes[parent].shown = std::min<qint64>(g.rows, memberBatch);
        position += g.rows;
    }
    m_nodes[0].dataRows = position;
}

GridGrouping::RowFigures GridGrouping::figuresFor(qsizetype rows) const
{
    RowFigures f;
    f.levels = int(m_groups.size());
    // Without group levels the list stays empty, so no sums are read.
    if (f.levels > 0)
        f.sumColumns = sumColumns(); // only groups add up
    // The texts are stored flat at index * levels + level: with 2 levels, row index 3 at level 1
    // sits at 7.
    f.texts.resize(rows * f.levels);
    f.sums.resize(rows * f.sumColumns.size());
    return f;
}

void GridGrouping::readFigures(RowFigures *f, const QAbstractItemModel *source, qsizetype index, int row) const
{
    for (int level = 0; level < f->levels; ++level)
        f->texts[index * f->levels + level] = GridSortFilter::shownText(source, row, m_groups[level]);
    const QList<int> &sums = f->sumColumns;
    for (qsizetype i = 0; i < sums.size(); ++i) {
        const QVariant v = source->index(row, sums[i]).data(Qt::EditRole);
        // Decimal values are taken as they are; anything else goes through Decimal::fromVariant.
        f->sums[index * sums.size() + i] = v.metaType() == QMetaType::fromType<Decimal>()
                                               ? std::optional<Decimal>(v.value<Decimal>())
                                               : Decimal::fromVariant(v);
    }
}

void GridGrouping::buildInMemory(const RowFigures &f, const QVector<qsizetype> &shown, qint64 count)
{
    const int levels = f.levels;
    const QList<int> &sums = f.sumColumns;
    m_nodes.append(Node{}); // root
    m_nodes[0].dataRows = count;
    // Without groups the root is the one leaf and shows every row; with groups its rows lie under
    // the leaves.
    m_nodes[0].shown = m_groups.isEmpty() ? count : 0;
    QVector<int> open(levels, -1); // open group node per level
    // Only consecutive shown rows with equal text share a node: texts A, B, A make three groups.
    for (int i = 0; i < count && levels > 0; ++i) {
        const qsizetype k = shown[i];
        int parent = 0;
        for (int level = 0; level < levels; ++level) {
            const QString &text = f.texts[k * levels + level];
            // The texts are compared exactly here, unlike the value comparison in
            // buildFromDatabase.
            if (open[level] < 0 || m_nodes[open[level]].groupText != text) {
                Node g;
                g.groupColumn = m_groups[level];
                g.groupText = text;
                g.first = i;
                open[level] = addNode(parent, g);
                for (int deeper = level + 1; deeper < levels; ++deeper)
                    open[deeper] = -1;
            }
            parent = open[level];
            ++m_nodes[parent].dataRows;
            for (qsizetype c = 0; c < sums.size(); ++c)
                if (const std::optional<Decimal> &d = f.sums[k * sums.size() + c])
                    m_nodes[parent].sums[sums[c]] += *d;
        }
        // Only the innermost node counts the row as shown.
        ++m_nodes[parent].shown;
    }
}

void GridGrouping::indexLeaves()
{
    for (int id = 0; id < m_nodes.size(); ++id) {
        // The leaves are the childless nodes, plus the root when there are no groups; with no
        // groups m_leafFirst is [0].
        if (!m_nodes[id].children.isEmpty() || (id == 0 && !m_groups.isEmpty()))
            continue;
        m_leafFirst.append(m_nodes[id].first);
        m_leafId.append(id);
    }
    // Nodes are made in the order of their rows, so leaves are in position order.
}

int GridGrouping::leafOf(qint64 position) const
{
    if (position < 0 || m_leafFirst.isEmpty())
        return -1;
    // With m_leafFirst [0, 4, 9], position 5 finds 9 at index 2, so the leaf is the one at index
    // 1, whose first row is 4; a position before the first leaf gives -1.
    const auto it = std::upper_bound(m_leafFirst.cbegin(), m_leafFirst.cend(), position);
    if (it == m_leafFirst.cbegin())
        return -1;
    return m_leafId[int(it - m_leafFirst.cbegin()) - 1];
}

QString GridGrouping::groupRowText(const QAbstractItemModel *source, const Node &n) const
{
    const QString caption = source->headerData(n.groupColumn, Qt::Horizontal, Qt::DisplayRole).toString();
    // With summaries the caption is "column : value" followed by each formatted summary, and the
    // row count is left out.
    if (!m_summaries.isEmpty()) {
        QString text = QStringLiteral("%1 : %2").arg(caption, n.groupText);
        for (const GridGroupSummary &s : m_summaries)
            text += QLatin1Char(' ') + formatSummary(s.format, n.sums.value(s.column));
        return text;
    }
    // Otherwise the row count follows in brackets, then each group-sum column's total with 2
    // decimals.
    QString text = QStringLiteral("%1 : %2 (%3)").arg(caption, n.groupText).arg(n.dataRows);
    for (int c : m_groupSums)
        text += QStringLiteral("  %1合计: %2")
                    .arg(source->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), n.sums.value(c).toString(2));
    return text;
}

QVariant GridGrouping::footerData(const Node &n, int column, int role) const
{
    // Footer cells are always right-aligned and bold, whatever the column.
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
    for (const GridGroupSummary &s : m_summaries)
        if (s.column == column) {
            // A column listed in the summaries uses their decimals even when it is also a
            // group-sum column.
            const int decimals = numberPattern(s.format).decimals;
            return n.sums.value(column).rounded(decimals).toString(decimals);
        }
    if (m_groupSums.contains(column))
        return n.sums.value(column).toString(2);
    return {};
}

} // namespace tevaro
