/*
 * Maps a flat source table model onto the rows a grid view shows: either source rows passed
 * straight through (optionally a batch at a time), or a tree of group rows, data rows and footer
 * rows built from a GridSortFilter's kept and ordered rows and a GridGrouping's nodes. Every
 * change to sort keys, filters or groups goes through rearrange(), which either hands the change
 * to a DatabaseArranged source (whose own reset then calls rebuild()) or resets this model around
 * rebuild() directly. Source signals are relayed as matching insert and remove notifications while
 * rows pass through, and otherwise as a full reset and rebuild. Each index's internal id carries
 * its parent node's id shifted left four bits, which lets kindOf() find the parent node and tell
 * group, data and footer rows apart. Values read for rows arranged in memory are cached in
 * m_shownValues, which every source change clears.
 */
#include "GridProxyModel.h"

#include "DatabaseArranged.h"

#include <algorithm>

namespace tevaro {

GridProxyModel::GridProxyModel(QObject *parent) : QAbstractItemModel(parent) {}

void GridProxyModel::setSourceModel(QAbstractItemModel *source)
{
    // The reset encloses the whole swap, so no view sees the old rows mapped through the new
    // state; old connections go first so the previous source's signals no longer reach this proxy.
    beginResetModel();
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_source = source;
    // Null when the source is not a DatabaseArranged; passThrough(), rearrange() and
    // distinctTexts() branch on this.
    m_arranged = dynamic_cast<DatabaseArranged *>(source);
    m_sortFilter.clear();
    // Sort keys, filters and group columns all start empty for the new source.
    m_grouping.setColumns({});
    m_grouping.clear();
    m_order.clear();
    m_positionOf.clear();
    m_shownValues.clear();
    connectSource();
    endResetModel();
    Q_EMIT arrangementChanged();
}

void GridProxyModel::connectSource()
{
    // Without a source nothing is connected, and the counts and lookups answer empty.
    if (!m_source)
        return;
    // Used for layout and column changes, and for row changes whenever rows do not pass through:
    // everything is arranged again.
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
    // A source reset is split over its two signals so this proxy's begin/end pair encloses the
    // source's change, and rebuild() runs only once the source holds its new rows.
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
                                 // Top-level inserts are announced only as far as they fall within
                                 // the shown rows. Example: batch 100 with 100 shown; a source
                                 // insert of 95..120 is announced as 95..99, and one of 150..160
                                 // is not announced, those rows waiting for showMoreRows(). The
                                 // decision is kept so rowsInserted ends only what was begun.
                                 m_insertShown = passThrough() && !p.isValid()
                                                 && (m_rowBatch <= 0 || first < m_rowsShown);
                                 if (m_insertShown)
                                     beginInsertRows({}, first, m_rowBatch > 0 ? std::min(last, m_rowsShown - 1) : last);
                             });
    m_connections << connect(m_source, &QAbstractItemModel::rowsInserted, this, [this, reset](const QModelIndex &p) {
        if (p.isValid())
            return;
        if (passThrough()) {
            // Ended only if begun, so an unannounced insert changes nothing the view knows of.
            if (m_insertShown)
                endInsertRows();
            m_insertShown = false;
        } else {
            reset();
        }
    });
    // Shown in batches, rows going shift others into view: shown anew.
    m_connections << connect(m_source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                             [this](const QModelIndex &p, int first, int last) {
                                 if (!passThrough() || p.isValid())
                                     return;
                                 // With batches, a removal shifts rows from past the shown limit
                                 // into view, which a remove notification cannot express; the
                                 // reset is closed after rebuild(), which also restarts at the
                                 // first batch.
                                 if (m_rowBatch > 0)
                                     beginResetModel();
                                 else
                                     beginRemoveRows({}, first, last);
                             });
    m_connections << connect(m_source, &QAbstractItemModel::rowsRemoved, this, [this, reset](const QModelIndex &p) {
        if (p.isValid())
            return;
        // When not passing through, nothing was begun before the removal; the rows are arranged
        // again afterwards.
        if (!passThrough()) {
            reset();
        } else if (m_rowBatch > 0) {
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
                                 // The changed rows' cached values are dropped before the view
                                 // reads them again. Rows are mapped one at a time because
                                 // consecutive source rows may land at unrelated positions or
                                 // under different groups; filtered-out or not-yet-shown rows map
                                 // to invalid indexes and are not announced.
                                 m_shownValues.forgetRows(tl.row(), br.row());
                                 for (int r = tl.row(); r <= br.row(); ++r) {
                                     const QModelIndex a = mapFromSource(m_source->index(r, tl.column()));
                                     const QModelIndex b = mapFromSource(m_source->index(r, br.column()));
                                     if (a.isValid() && b.isValid())
                                         Q_EMIT dataChanged(a, b, roles);
                                 }
                             });
    // Columns map one to one, so header changes are forwarded as they are.
    m_connections << connect(m_source, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
}

void GridProxyModel::sortBy(int column, bool additive)
{
    // m_sortFilter works out the new key list from the click (plain or additive).
    setSortKeys(m_sortFilter.clicked(column, additive));
}

void GridProxyModel::setRowBatch(int rows)
{
    beginResetModel();
    // A negative batch counts as zero, meaning no batches; the reset lets the view take the new
    // row count.
    m_rowBatch = std::max(0, rows);
    m_rowsShown = m_rowBatch;
    endResetModel();
}

int GridProxyModel::shownRows() const
{
    const int all = m_source ? m_source->rowCount() : 0;
    // Example: batch 100 and limit 200 give 150 rows when the source has read 150, and 200 when it
    // has read 1000.
    return m_rowBatch > 0 ? std::min(all, m_rowsShown) : all;
}

bool GridProxyModel::hasMoreRows() const
{
    if (!m_source || !passThrough())
        return false;
    // Rows already read but past the limit come first.
    if (m_rowBatch > 0 && m_source->rowCount() > m_rowsShown)
        return true;
    // Otherwise more rows exist only if the source can read more and, with batches, its rows have
    // not yet reached the limit; beyond that the limit has to grow first.
    return m_source->canFetchMore({}) && (m_rowBatch <= 0 || m_source->rowCount() < m_rowsShown);
}

void GridProxyModel::growShownRows(int rows)
{
    const int before = shownRows();
    // Capped at the rows the source holds, since the limit may run ahead of them.
    const int after = std::min(m_source->rowCount(), rows);
    // Nothing new would appear: only the limit is raised (never lowered), so rows the source reads
    // later within it are announced by rowsAboutToBeInserted.
    if (after <= before) {
        m_rowsShown = std::max(m_rowsShown, rows);
        return;
    }
    // Example: 100 shown, 250 read, rows 200: rows 100..199 are announced.
    beginInsertRows({}, before, after - 1);
    m_rowsShown = rows;
    endInsertRows();
}

void GridProxyModel::showMoreRows()
{
    if (!hasMoreRows())
        return;
    // Rows already read are shown by raising the limit one batch; otherwise the source is asked to
    // read, and its rowsInserted signals announce the rows within the limit.
    if (m_rowBatch > 0 && m_source->rowCount() > m_rowsShown)
        growShownRows(m_rowsShown + m_rowBatch);
    else
        m_source->fetchMore({});
}

void GridProxyModel::showRowsUpTo(int sourceRow)
{
    // Without batches every row the source has read is shown already; rows
    // it has yet to read come as the view reaches them.
    if (m_rowBatch > 0 && hasMoreRows() && sourceRow >= m_rowsShown)
        growShownRows((sourceRow / m_rowBatch + 1) * m_rowBatch);
}

bool GridProxyModel::databaseGroups() const
{
    return m_arranged && m_arranged->groupsInDatabase();
}

bool GridProxyModel::arrangeInDatabase()
{
    if (!m_arranged)
        return false;
    // When the database groups, the grouping keys lead the sort; sort keys already among them, or
    // naming a grouping column, are not added again.
    DatabaseArranged::SortColumns sort;
    QList<SortKey> keys = databaseGroups() ? m_grouping.keys(sortKeys()) : QList<SortKey>();
    for (const SortKey &k : sortKeys())
        if (!keys.contains(k) && !(databaseGroups() && m_grouping.contains(k.column)))
            keys.append(k);
    for (const SortKey &k : keys)
        sort.append({k.column, k.order});
    // The source resets itself; its reset arranges this proxy again.
    if (databaseGroups() && !m_grouping.isEmpty())
        m_arranged->arrangeForGroups(sort, m_sortFilter.filters());
    else
        m_arranged->arrange(sort, m_sortFilter.filters());
    // Emitted now, though the rows change only when the source's reset arrives.
    Q_EMIT arrangementChanged();
    return true;
}

void GridProxyModel::rearrange(bool inDatabase, const std::function<void()> &change)
{
    // In the database the change is made without a reset here, the source's reset enclosing the
    // rebuild; in memory the change is made inside this model's reset so the view never sees new
    // settings over old rows.
    if (inDatabase) {
        change();
        arrangeInDatabase();
        return;
    }
    beginResetModel();
    change();
    rebuild();
    endResetModel();
    Q_EMIT arrangementChanged();
}

void GridProxyModel::setSortKeys(const QList<SortKey> &keys)
{
    // Any DatabaseArranged source takes the sorts and filters, even when groups are built in
    // memory.
    rearrange(m_arranged != nullptr, [&] { m_sortFilter.setKeys(keys); });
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
    rearrange(m_arranged != nullptr, [&] { m_sortFilter.setFilter(column, text); });
}

void GridProxyModel::clearFilter(int column)
{
    // Skips a reset, and an arrangement in the database, when there is nothing to remove.
    if (!hasFilter(column))
        return;
    rearrange(m_arranged != nullptr, [&] { m_sortFilter.removeFilter(column); });
}

void GridProxyModel::clearFilters()
{
    rearrange(m_arranged != nullptr, [&] { m_sortFilter.clearFilters(); });
}

void GridProxyModel::setGroupColumns(const QList<int> &columns)
{
    // Duplicates are dropped, the first kept: {2, 0, 2} becomes {2, 0}.
    QList<int> groups;
    for (int c : columns)
        if (!groups.contains(c))
            groups.append(c);
    // Grouped by the database, the source orders by the groups first and
    // its reset builds them.
    rearrange(databaseGroups(), [&] { m_grouping.setColumns(groups); });
}

void GridProxyModel::setGroupSums(const QList<int> &columns)
{
    beginResetModel();
    // Sums change the figures read per row, so the groups are built again.
    m_grouping.setSums(columns);
    rebuild();
    endResetModel();
}

void GridProxyModel::setGroupSummaries(const QList<GroupSummary> &summaries)
{
    beginResetModel();
    m_grouping.setSummaries(summaries);
    rebuild();
    endResetModel();
}

void GridProxyModel::setGroupFooters(bool on)
{
    beginResetModel();
    // No rebuild: footers are extra rows drawn from the nodes already built.
    m_grouping.setFooters(on);
    endResetModel();
}

QString GridProxyModel::formatSummary(const QString &format, const Decimal &sum)
{
    return GridGrouping::formatSummary(format, sum);
}

void GridProxyModel::addGroupColumn(int column)
{
    // A column already grouped causes no rearrangement.
    if (m_grouping.contains(column))
        return;
    QList<int> g = groupColumns();
    g.append(column);
    setGroupColumns(g);
}

void GridProxyModel::removeGroupColumn(int column)
{
    QList<int> g = groupColumns();
    g.removeAll(column);
    setGroupColumns(g);
}

void GridProxyModel::rebuild()
{
    // Everything derived is cleared first, so a pass-through arrangement is left with an empty
    // tree and no order.
    m_shownValues.clear();
    m_rowsShown = m_rowBatch; // arranged anew: from the first batch again
    m_grouping.clear();
    m_order.clear();
    m_positionOf.clear();
    if (!m_source || passThrough())
        return;
    // While set, the reset lambda ignores source signals that this build's own reads provoke.
    m_rebuilding = true;
    if (databaseGroups())
        m_grouping.buildFromDatabase(m_arranged, sortKeys(), MemberBatch);
    else
        buildInMemory();
    m_rebuilding = false;
    // Run after the tree is complete; mapFromSource() finds a position's group through leafOf().
    m_grouping.indexLeaves();
}

void GridProxyModel::buildInMemory()
{
    // The rows the filters keep, in source order.
    const QVector<int> rows = m_sortFilter.keptRows(m_source, m_arranged);
    // Groups order first, then the sort keys; ties keep the source order.
    QList<SortKey> keys = m_grouping.keys(sortKeys());
    for (const SortKey &s : sortKeys())
        if (!m_grouping.contains(s.column))
            keys.append(s);
    // What the arrangement needs of a row (its key values, the texts it is
    // grouped by, the figures its groups add up) is read once, in the
    // source's order.
    GridGrouping::RowFigures figures = m_grouping.figuresFor(rows.size());
    // ordered() returns positions into `rows`; the callback reads each kept row's figures once, as
    // k-th kept row r.
    const QVector<qsizetype> shown = GridSortFilter::ordered(m_source, rows, keys, [&](qsizetype k, int r) {
        m_grouping.readFigures(&figures, m_source, k, r);
    });
    // Example: rows {3, 5, 9} and shown {2, 0, 1} give m_order {9, 3, 5}, and m_positionOf 0 for
    // row 9, 1 for row 3, 2 for row 5.
    m_order.resize(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        m_order[i] = rows[shown[i]];
    // Sized to every source row, so filtered-out rows keep -1.
    m_positionOf = QVector<int>(m_source->rowCount(), -1);
    for (int i = 0; i < m_order.size(); ++i)
        m_positionOf[m_order[i]] = i;
    m_grouping.buildInMemory(figures, shown, m_order.size());
}

QStringList GridProxyModel::distinctTexts(int column) const
{
    if (!m_source)
        return {};
    // A DatabaseArranged source lists the texts itself, under the current filters.
    if (m_arranged)
        return m_arranged->distinctShownTexts(column, m_sortFilter.filters());
    return m_sortFilter.distinctTexts(m_source, column);
}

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
    // Drops the four row bits that internalIdFor() added, leaving the parent node; top-level rows
    // give 0, the root.
    return qint64(index.internalId() >> 4);
}

GridProxyModel::RowKind GridProxyModel::kindOf(const QModelIndex &index, int *parentId, int *nodeId) const
{
    // A parent id out of range, as from an index made before a rebuild, makes the row None.
    if (!index.isValid() || passThrough() || index.model() != this)
        return RowKind::None;
    const qint64 parent = parentIdOf(index);
    if (parent < 0 || parent >= m_grouping.nodeCount())
        return RowKind::None;
    const Node &p = m_grouping.node(parent);
    if (parentId)
        *parentId = int(parent);
    // Rows below the parent's content rows are its child groups, or data rows when it has none;
    // the row just after them is the footer if the group has one. Example: content 3 with a
    // footer: rows 0..2 content, row 3 footer.
    const int content = m_grouping.contentRows(p);
    if (index.row() < content) {
        if (p.children.isEmpty())
            return RowKind::Data;
        if (nodeId)
            *nodeId = p.children[index.row()];
        return RowKind::Group;
    }
    if (index.row() == content && m_grouping.hasFooter(int(parent)))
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
    if (passThrough())
        return index.row();
    int parent = -1;
    if (kindOf(index, &parent) != RowKind::Data)
        return -1;
    // A node's `first` is the position of its first data row in the shown order; grouped by the
    // database that position is the source row itself.
    const qint64 position = m_grouping.node(parent).first + index.row();
    if (m_grouping.byDatabase())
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
    // Rows past the shown limit have no proxy index yet.
    if (passThrough())
        return sourceIndex.row() < shownRows() ? createIndex(sourceIndex.row(), sourceIndex.column(), internalIdFor(0, sourceIndex.row()))
                                               : QModelIndex();
    const qint64 position = m_grouping.byDatabase() ? sourceIndex.row() : m_positionOf.value(sourceIndex.row(), -1);
    const int leaf = m_grouping.leafOf(position);
    if (leaf < 0)
        return {};
    // Example: a group whose first position is 40 and that shows 256 rows maps position 45 to row
    // 5.
    const qint64 row = position - m_grouping.node(leaf).first;
    if (row >= m_grouping.node(leaf).shown)
        return {}; // not shown yet
    return createIndex(int(row), sourceIndex.column(), internalIdFor(leaf, int(row)));
}

QVector<int> GridProxyModel::dataRowsInOrder() const
{
    QVector<int> out;
    if (!m_source)
        return out;
    if (passThrough() || m_grouping.byDatabase()) {
        // Reads every row the source can provide first, so the list is complete, however long that
        // takes.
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
    // Node 0 is the root, whose data row count covers every group.
    return m_grouping.hasTree() ? int(m_grouping.node(0).dataRows) : 0;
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
    // Top-level rows hang under the root, node 0; a data or footer parent gives -1 and therefore
    // no index.
    const int parentId = parent.isValid() ? nodeIdOf(parent) : 0;
    if (parentId < 0 || parentId >= m_grouping.nodeCount() || row >= rowCount(parent))
        return {};
    return createIndex(row, column, internalIdFor(parentId, row));
}

QModelIndex GridProxyModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || passThrough())
        return {};
    const qint64 parentId = parentIdOf(child);
    // Children of the root (id 0) are top-level and have no parent index.
    if (parentId <= 0 || parentId >= m_grouping.nodeCount())
        return {};
    const Node &p = m_grouping.node(parentId);
    // Built from the parent node's own row and parent, so it equals the index index() made for
    // that group row.
    return createIndex(p.row, 0, internalIdFor(p.parent, p.row));
}

int GridProxyModel::rowCount(const QModelIndex &parent) const
{
    if (!m_source)
        return 0;
    if (passThrough())
        return parent.isValid() ? 0 : shownRows();
    // Only column 0 of a group row has children.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const int id = parent.isValid() ? nodeIdOf(parent) : 0;
    if (id < 0 || id >= m_grouping.nodeCount())
        return 0;
    return m_grouping.contentRows(m_grouping.node(id)) + (m_grouping.hasFooter(id) ? 1 : 0);
}

int GridProxyModel::columnCount(const QModelIndex &) const
{
    return m_source ? m_source->columnCount() : 0;
}

bool GridProxyModel::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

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
            return m_grouping.groupRowText(m_source, m_grouping.node(node));
        return {};
    case RowKind::Footer:
        if (role == GroupFooterRole)
            return true;
        if (role == GroupRowRole)
            return false;
        return m_grouping.footerData(m_grouping.node(parent), index.column(), role);
    case RowKind::Data:
    case RowKind::None:
        break;
    }
    if (role == GroupRowRole || role == GroupFooterRole)
        return false;
    // Pass-through and database-grouped rows read the source directly; rows arranged in memory are
    // cached per source row, column and role.
    if (passThrough() || m_grouping.byDatabase())
        return mapToSource(index).data(role);
    const int row = sourceRow(index);
    if (row < 0)
        return {};
    if (const QVariant *kept = m_shownValues.find(row, index.column(), role))
        return *kept;
    const QVariant value = m_source->index(row, index.column()).data(role);
    m_shownValues.keep(row, index.column(), role, value);
    return value;
}

bool GridProxyModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const QModelIndex s = mapToSource(index);
    // Group and footer rows map to no source index, so editing them fails.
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
    // Data rows take the source's flags.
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

void GridProxyModel::fetchMore(const QModelIndex &)
{
}

bool GridProxyModel::hasMoreMembers(const QModelIndex &group) const
{
    // Only database grouping shows members in batches.
    if (!m_source || !m_grouping.byDatabase() || !group.isValid())
        return false;
    const int id = nodeIdOf(group);
    // Rejects invalid, data and footer rows (-1) and the root (0).
    if (id <= 0)
        return false;
    const Node &n = m_grouping.node(id);
    // Only a group holding data rows, not child groups, has members to show.
    return n.children.isEmpty() && n.shown < n.dataRows;
}

void GridProxyModel::showMoreMembers(const QModelIndex &group)
{
    if (!hasMoreMembers(group))
        return;
    // The next batch, before the group's footer.
    const int id = nodeIdOf(group);
    const Node &n = m_grouping.node(id);
    // Example: 600 members with 512 shown give 88 more, inserted as rows 512..599 ahead of the
    // footer.
    const int more = int(std::min<qint64>(MemberBatch, n.dataRows - n.shown));
    beginInsertRows(group, int(n.shown), int(n.shown) + more - 1);
    m_grouping.showMore(id, more);
    endInsertRows();
}

} // namespace tevaro
