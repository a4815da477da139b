#pragma once

#include "Decimal.h"
#include "GridGrouping.h"
#include "GridSortFilter.h"
#include "ShownValueCache.h"

#include <QAbstractItemModel>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVector>

#include <functional>

namespace tevaro {

class DatabaseArranged;

// What a data grid shows of a flat table model: rows kept by header filters
// (a column equal to one shown value), ordered by several sort columns, and
// grouped by the values of one or more columns into group rows (each with its
// row count and sums, optionally a summary text and a footer row).
//
// With no filter, sort or grouping the rows pass straight through, so a model
// that fetches its rows in blocks is only read where the view looks. Filters,
// sorts and groups read every row of the columns they name, once, when they
// are set or the source changes; a source that arranges its rows in the
// database (DatabaseArranged) is handed the sorts and filters instead, and
// its rows still pass through unless they are grouped. A source that groups
// in the database too is sorted by the grouping columns first and asked for
// its groups; no member row is read for that, and a group's members are shown
// a batch at a time (showMoreMembers()) as the view reaches them. Rows
// arranged in memory answer the view from the values it asked of them last
// (a bounded number of rows), until the source tells of a change.
//
// What is kept and in which order is a GridSortFilter's, the groups and
// their figures a GridGrouping's; this model maps them to the view's rows.
class GridProxyModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    using SortKey = GridSortKey;
    // Role of a row: true for group rows.
    static constexpr int GroupRowRole = Qt::UserRole + 0x4701;
    // Role of a row: true for the footer row that closes a group.
    static constexpr int GroupFooterRole = Qt::UserRole + 0x4702;
    // A group row's summary of a column (see GridGroupSummary).
    using GroupSummary = GridGroupSummary;
    // Member rows a group of a database-grouped source shows at first and
    // adds per showMoreMembers().
    static constexpr int MemberBatch = 256;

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
    const QList<SortKey> &sortKeys() const { return m_sortFilter.keys(); }

    // Keeps only rows whose shown text in `column` equals `text` (an empty
    // text keeps the rows whose cell shows nothing).
    void setFilter(int column, const QString &text);
    void clearFilter(int column);
    void clearFilters();
    bool hasFilter(int column) const { return m_sortFilter.filters().contains(column); }
    QString filterText(int column) const { return m_sortFilter.filters().value(column); }
    // The distinct texts shown in `column` over the rows the other filters
    // keep, in order.
    QStringList distinctTexts(int column) const;

    // Columns whose values each group row adds up (exactly, as Decimal).
    void setGroupSums(const QList<int> &columns);
    // Group rows read "caption : value" followed by these summaries (instead
    // of the row count and the sums of setGroupSums()).
    void setGroupSummaries(const QList<GroupSummary> &summaries);
    // Every group ends with a footer row showing its summaries' sums.
    void setGroupFooters(bool on);
    static QString formatSummary(const QString &format, const Decimal &sum);
    void setGroupColumns(const QList<int> &columns);
    void addGroupColumn(int column);
    void removeGroupColumn(int column);
    const QList<int> &groupColumns() const { return m_grouping.columns(); }

    bool isGroupRow(const QModelIndex &index) const;
    bool isGroupFooter(const QModelIndex &index) const;
    // True while the groups come from the database (members read as shown).
    bool groupsInDatabase() const { return m_grouping.byDatabase(); }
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
    // A group of a database-grouped source with members not shown yet, and
    // the next batch of them shown. (Not fetchMore(): a tree view fetches on
    // every layout of an open group, which would show every member at once.)
    bool hasMoreMembers(const QModelIndex &group) const;
    void showMoreMembers(const QModelIndex &group);
    // Rows passing straight through are shown this many at a time, the next
    // batch when the view reaches the last (0, the default: all at once). A
    // tree view lays out every row it is given, which over millions of rows
    // costs tens of megabytes and a pause at every sort. For sources that
    // only ever add rows at their end (a block model counting).
    // More rows to show: the next batch, or (no batch left) the next rows
    // the source can read. The view itself is never offered the source's
    // fetch (canFetchMore() is false): a tree view fetches once on every
    // layout, and a block of a grouped source costs as much as the first.
    void setRowBatch(int rows);
    bool hasMoreRows() const;
    void showMoreRows();
    // Shows rows passing through up to this source row.
    void showRowsUpTo(int sourceRow);

Q_SIGNALS:
    // Filters, sort keys or groups changed (headers repaint their marks).
    void arrangementChanged();

private:
    using Node = GridGrouping::Node;
    enum class RowKind { None, Group, Data, Footer };

    // Rows passing through that are shown now.
    int shownRows() const;
    void growShownRows(int rows);
    bool passThrough() const
    {
        return m_grouping.isEmpty() && (m_arranged || m_sortFilter.isEmpty());
    }
    bool databaseGroups() const;
    // Hands sorts (after the grouping columns, when the source groups) and
    // filters to a source that arranges in the database; false when the
    // source does not.
    bool arrangeInDatabase();
    // Makes a change to the sorts, filters or groups and arranges the rows
    // anew: by the source (`inDatabase`, whose reset follows) or here.
    void rearrange(bool inDatabase, const std::function<void()> &change);
    void rebuild();
    void buildInMemory();
    // What the row at `index` is, its parent node and (groups) its own node.
    RowKind kindOf(const QModelIndex &index, int *parentId = nullptr, int *nodeId = nullptr) const;
    int nodeIdOf(const QModelIndex &index) const;
    // An index's internal id: its parent's node, with bits of its row.
    static quintptr internalIdFor(int parentId, int row);
    static qint64 parentIdOf(const QModelIndex &index);
    void connectSource();

    QPointer<QAbstractItemModel> m_source;
    DatabaseArranged *m_arranged = nullptr;
    QList<QMetaObject::Connection> m_connections;
    GridSortFilter m_sortFilter;
    GridGrouping m_grouping;
    bool m_rebuilding = false;
    int m_rowBatch = 0;
    int m_rowsShown = 0;        // with a batch: the limit of rows passing through shown
    bool m_insertShown = false; // rows being added by the source are shown
    // In memory: source rows in the order shown, and each source row's
    // position there (-1: filtered out). Grouped by the database the
    // position is the source row.
    QVector<int> m_order;
    QVector<int> m_positionOf;
    // Arranged in memory: what the view asked of the source rows it shows,
    // so a repaint reads no block of a source read in blocks again; forgotten
    // on every change the source tells.
    mutable ShownValueCache m_shownValues;
};

} // namespace tevaro
