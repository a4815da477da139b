#pragma once

#include "Decimal.h"
#include "GridSortFilter.h"

#include <QHash>
#include <QList>
#include <QVariant>
#include <QVector>

#include <optional>

namespace tevaro {

class DatabaseArranged;

// A group row's summary of a column: the format's text with its number
// pattern ("0.00": two decimals) replaced by the group's sum, so
// "(合计=0.00)" shows as "(合计=12.50)".
struct GridGroupSummary
{
    int column = 0;
    QString format;
};

// The rows a grid shows arranged as a tree of groups by the values of one or
// more columns, each group with its row count and sums (and optionally a
// summary text and a footer row); ungrouped, the root alone holds the rows.
// The groups come from the rows read in memory, or from a source that groups
// in the database (its members then shown a batch at a time).
class GridGrouping
{
public:
    using SortKey = GridSortKey;

    // A group (or the root). Its rows are its group children or, when it has
    // none (a leaf), data rows: positions first .. first + shown - 1 of the
    // arranged order; a group's last row is its footer when footers are on.
    struct Node
    {
        int parent = -1;      // node id, 0 is the root
        int row = 0;          // row under its parent
        int groupColumn = -1;
        QString groupText;
        QVariant groupValue;
        qint64 first = 0;     // position of its first data row
        qint64 dataRows = 0;  // data rows below it
        qint64 shown = 0;     // leaves: data rows shown so far
        QHash<int, Decimal> sums; // by column, over those rows
        QVector<int> children;
    };

    // What the groups need of each row arranged in memory: the texts it is
    // grouped by and the figures its groups add up.
    struct RowFigures
    {
        int levels = 0;
        QList<int> sumColumns;
        QVector<QString> texts;
        QVector<std::optional<Decimal>> sums;
    };

    const QList<int> &columns() const { return m_groups; }
    void setColumns(const QList<int> &columns) { m_groups = columns; }
    bool isEmpty() const { return m_groups.isEmpty(); }
    bool contains(int column) const { return m_groups.contains(column); }
    void setSums(const QList<int> &columns) { m_groupSums = columns; }
    void setSummaries(const QList<GridGroupSummary> &summaries) { m_summaries = summaries; }
    void setFooters(bool on) { m_footers = on; }
    static QString formatSummary(const QString &format, const Decimal &sum);

    // Groups order by their values, ascending unless the column is a sort key.
    QList<SortKey> keys(const QList<SortKey> &sort) const;

    // The tree forgotten: nothing is mapped.
    void clear();
    // From a source that groups in the database, its members shown up to
    // `memberBatch` a group.
    void buildFromDatabase(DatabaseArranged *arranged, const QList<SortKey> &sort, qint64 memberBatch);
    RowFigures figuresFor(qsizetype rows) const;
    void readFigures(RowFigures *figures, const QAbstractItemModel *source, qsizetype index, int row) const;
    // From `count` rows arranged in memory: `shown` gives, for each position
    // in the order shown, the row's index into the figures.
    void buildInMemory(const RowFigures &figures, const QVector<qsizetype> &shown, qint64 count);
    // Leaves by their first position, for finding a position's leaf.
    void indexLeaves();

    bool byDatabase() const { return m_byDatabase; }
    bool hasTree() const { return !m_nodes.isEmpty(); }
    int nodeCount() const { return int(m_nodes.size()); }
    const Node &node(int id) const { return m_nodes[id]; }
    // The leaf holding this position of the order shown; -1 when none does.
    int leafOf(qint64 position) const;
    int contentRows(const Node &n) const { return n.children.isEmpty() ? int(n.shown) : int(n.children.size()); }
    bool hasFooter(int nodeId) const { return m_footers && nodeId > 0; }
    // A leaf of the database's groups shows `more` members more.
    void showMore(int nodeId, qint64 more) { m_nodes[nodeId].shown += more; }

    QString groupRowText(const QAbstractItemModel *source, const Node &n) const;
    QVariant footerData(const Node &n, int column, int role) const;

private:
    QList<int> sumColumns() const;
    int addNode(int parent, Node n);

    QList<int> m_groups;
    QList<int> m_groupSums;
    QList<GridGroupSummary> m_summaries;
    bool m_footers = false;
    bool m_byDatabase = false;
    // Nodes, 0 the root.
    QVector<Node> m_nodes;
    QVector<qint64> m_leafFirst;
    QVector<int> m_leafId;
};

} // namespace tevaro
