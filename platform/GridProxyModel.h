#pragma once

#include "Decimal.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVector>

namespace tevaro {

class DatabaseArranged;

// What a data grid shows of a flat table model: rows kept by header filters
// (a column equal to one shown value), ordered by several sort columns, and
// grouped by the values of one or more columns into group rows.
//
// With no filter, sort or grouping the rows pass straight through, so a model
// that fetches its rows in blocks is only read where the view looks. Filters,
// sorts and groups read every row of the columns they name, once, when they
// are set or the source changes; a source that arranges its rows in the
// database (DatabaseArranged) is handed the sorts and filters instead, and
// its rows still pass through unless they are grouped.
class GridProxyModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    struct SortKey
    {
        int column = 0;
        Qt::SortOrder order = Qt::AscendingOrder;
        bool operator==(const SortKey &o) const { return column == o.column && order == o.order; }
    };
    // Role of a row: true for group rows.
    static constexpr int GroupRowRole = Qt::UserRole + 0x4701;

    explicit GridProxyModel(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *source);
    QAbstractItemModel *sourceModel() const { return m_source; }

    // Sorting: a plain click sorts by the one column (a second click turns the
    // order), an additive click adds the column as a further key or turns its
    // order when it is a key already.
    void sortBy(int column, bool additive);
    void setSortKeys(const QList<SortKey> &keys);
    // One sort column (a negative column: the source's order).
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    const QList<SortKey> &sortKeys() const { return m_sort; }

    // Keeps only rows whose shown text in `column` equals `text` (an empty
    // text keeps the rows whose cell shows nothing).
    void setFilter(int column, const QString &text);
    void clearFilter(int column);
    void clearFilters();
    bool hasFilter(int column) const { return m_filters.contains(column); }
    QString filterText(int column) const { return m_filters.value(column); }
    // The distinct texts shown in `column` over the rows the other filters
    // keep, in order.
    QStringList distinctTexts(int column) const;

    // Columns whose values each group row adds up (exactly, as Decimal).
    void setGroupSums(const QList<int> &columns);
    void setGroupColumns(const QList<int> &columns);
    void addGroupColumn(int column);
    void removeGroupColumn(int column);
    const QList<int> &groupColumns() const { return m_groups; }

    bool isGroupRow(const QModelIndex &index) const;
    // Source row of a data row; -1 for a group row or an invalid index.
    int sourceRow(const QModelIndex &index) const;
    QModelIndex mapToSource(const QModelIndex &index) const;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const;
    // Every data row in the order shown (group rows left out, collapsed or
    // not), as source rows.
    QVector<int> dataRowsInOrder() const;
    int dataRowCount() const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

Q_SIGNALS:
    // Filters, sort keys or groups changed (headers repaint their marks).
    void arrangementChanged();

private:
    struct Node
    {
        int parent = -1;      // node id, 0 is the root
        int row = 0;          // row under its parent
        int sourceRow = -1;   // -1: a group row
        int groupColumn = -1;
        QString groupText;
        int dataRows = 0;     // data rows below a group row
        QHash<int, Decimal> sums; // by column, over those rows
        QVector<int> children;
    };

    bool passThrough() const { return m_groups.isEmpty() && (m_arranged || (m_filters.isEmpty() && m_sort.isEmpty())); }
    // Hands sorts and filters to a source that arranges in the database;
    // false when the source does not.
    bool arrangeInDatabase();
    void rebuild();
    QVector<int> keptRows(int skipFilterColumn = -1) const;
    QString shownText(int sourceRow, int column) const;
    const Node *nodeOf(const QModelIndex &index) const;
    int nodeIdOf(const QModelIndex &index) const;
    void connectSource();

    QPointer<QAbstractItemModel> m_source;
    DatabaseArranged *m_arranged = nullptr;
    QList<QMetaObject::Connection> m_connections;
    QList<SortKey> m_sort;
    QHash<int, QString> m_filters;
    QList<int> m_groups;
    QList<int> m_groupSums;
    // Mapped (not passing through): nodes, 0 the root. Ungrouped: the root's
    // children are the data rows.
    QVector<Node> m_nodes;
    mutable QHash<int, int> m_nodeOfSourceRow;
};

// Compares two cell values the way a grid orders them: empty first, numbers
// and dates by value, text by the user's locale.
int compareGridValues(const QVariant &a, const QVariant &b);

} // namespace tevaro
