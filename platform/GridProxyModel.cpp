#include "GridProxyModel.h"

#include "DatabaseArranged.h"
#include "Decimal.h"

#include <QCollator>
#include <QDateTime>
#include <QSet>
#include <algorithm>
#include <functional>

namespace tevaro {

namespace {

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
    if (v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float)
        return Decimal::fromDouble(v.toDouble());
    return Decimal(v.toLongLong());
}

const QCollator &collator()
{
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
    const int c = collator().compare(a.toString(), b.toString());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

GridProxyModel::GridProxyModel(QObject *parent) : QAbstractItemModel(parent) {}

void GridProxyModel::setSourceModel(QAbstractItemModel *source)
{
    beginResetModel();
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_source = source;
    m_arranged = dynamic_cast<DatabaseArranged *>(source);
    m_sort.clear();
    m_filters.clear();
    m_groups.clear();
    m_nodes.clear();
    m_nodeOfSourceRow.clear();
    connectSource();
    endResetModel();
    Q_EMIT arrangementChanged();
}

void GridProxyModel::connectSource()
{
    if (!m_source)
        return;
    auto reset = [this] {
        beginResetModel();
        rebuild();
        endResetModel();
    };
    m_connections << connect(m_source, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        beginResetModel();
    });
    m_connections << connect(m_source, &QAbstractItemModel::modelReset, this, [this] {
        rebuild();
        endResetModel();
    });
    m_connections << connect(m_source, &QAbstractItemModel::layoutChanged, this, reset);
    // Rows appear or go: pass them through, or arrange everything again.
    m_connections << connect(m_source, &QAbstractItemModel::rowsAboutToBeInserted, this,
                             [this](const QModelIndex &p, int first, int last) {
                                 if (passThrough() && !p.isValid())
                                     beginInsertRows({}, first, last);
                             });
    m_connections << connect(m_source, &QAbstractItemModel::rowsInserted, this, [this, reset](const QModelIndex &p) {
        if (p.isValid())
            return;
        if (passThrough())
            endInsertRows();
        else
            reset();
    });
    m_connections << connect(m_source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                             [this](const QModelIndex &p, int first, int last) {
                                 if (passThrough() && !p.isValid())
                                     beginRemoveRows({}, first, last);
                             });
    m_connections << connect(m_source, &QAbstractItemModel::rowsRemoved, this, [this, reset](const QModelIndex &p) {
        if (p.isValid())
            return;
        if (passThrough())
            endRemoveRows();
        else
            reset();
    });
    m_connections << connect(m_source, &QAbstractItemModel::columnsInserted, this, reset);
    m_connections << connect(m_source, &QAbstractItemModel::columnsRemoved, this, reset);
    m_connections << connect(m_source, &QAbstractItemModel::dataChanged, this,
                             [this](const QModelIndex &tl, const QModelIndex &br, const QList<int> &roles) {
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

bool GridProxyModel::arrangeInDatabase()
{
    if (!m_arranged)
        return false;
    QList<QPair<int, Qt::SortOrder>> sort;
    for (const SortKey &k : m_sort)
        sort.append({k.column, k.order});
    // The source resets itself; its reset arranges this proxy again.
    m_arranged->arrange(sort, m_filters);
    Q_EMIT arrangementChanged();
    return true;
}

void GridProxyModel::setSortKeys(const QList<SortKey> &keys)
{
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
    beginResetModel();
    m_groups.clear();
    for (int c : columns)
        if (!m_groups.contains(c))
            m_groups.append(c);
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

void GridProxyModel::addGroupColumn(int column)
{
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

QVector<int> GridProxyModel::keptRows(int skipFilterColumn) const
{
    QVector<int> rows;
    if (!m_source)
        return rows;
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

void GridProxyModel::rebuild()
{
    m_nodes.clear();
    m_nodeOfSourceRow.clear();
    if (!m_source || passThrough())
        return;
    QVector<int> rows = keptRows();
    // Groups order first (by their values, ascending unless the column is a sort
    // key), then the sort keys; ties keep the source order.
    QList<SortKey> keys;
    for (int g : m_groups) {
        SortKey k{g, Qt::AscendingOrder};
        for (const SortKey &s : m_sort)
            if (s.column == g)
                k.order = s.order;
        keys.append(k);
    }
    for (const SortKey &s : m_sort)
        if (!m_groups.contains(s.column))
            keys.append(s);
    if (!keys.isEmpty()) {
        // Read the key values once: comparing through the model would ask it
        // for every value many times over.
        QVector<QVariantList> values(m_source->rowCount());
        for (int r : rows)
            for (const SortKey &k : keys)
                values[r].append(m_source->index(r, k.column).data(Qt::EditRole));
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
            for (int i = 0; i < keys.size(); ++i) {
                int c = compareGridValues(values[a][i], values[b][i]);
                if (c != 0)
                    return keys[i].order == Qt::AscendingOrder ? c < 0 : c > 0;
            }
            return false;
        });
    }
    m_nodes.append(Node{}); // root
    auto addChild = [this](int parent, Node n) {
        n.parent = parent;
        n.row = m_nodes[parent].children.size();
        m_nodes.append(n);
        const int id = m_nodes.size() - 1;
        m_nodes[parent].children.append(id);
        return id;
    };
    QVector<int> open(m_groups.size(), -1); // open group node per level
    QStringList openText(m_groups.size());
    for (int r : rows) {
        int parent = 0;
        for (int level = 0; level < m_groups.size(); ++level) {
            const QString text = shownText(r, m_groups[level]);
            if (open[level] < 0 || openText[level] != text) {
                Node g;
                g.groupColumn = m_groups[level];
                g.groupText = text;
                open[level] = addChild(parent, g);
                openText[level] = text;
                for (int deeper = level + 1; deeper < m_groups.size(); ++deeper)
                    open[deeper] = -1;
            }
            parent = open[level];
            ++m_nodes[parent].dataRows;
            for (int c : m_groupSums) {
                const QVariant v = m_source->index(r, c).data(Qt::EditRole);
                const std::optional<Decimal> d = v.metaType() == QMetaType::fromType<Decimal>()
                                                     ? std::optional<Decimal>(v.value<Decimal>())
                                                     : Decimal::fromVariant(v);
                if (d)
                    m_nodes[parent].sums[c] += *d;
            }
        }
        Node d;
        d.sourceRow = r;
        const int id = addChild(parent, d);
        m_nodeOfSourceRow.insert(r, id);
    }
}

QStringList GridProxyModel::distinctTexts(int column) const
{
    QStringList out;
    if (!m_source)
        return out;
    if (m_arranged)
        return m_arranged->distinctShownTexts(column, m_filters);
    QSet<QString> seen;
    QVector<QVariant> firstValue;
    QList<QPair<QVariant, QString>> pairs;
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

const GridProxyModel::Node *GridProxyModel::nodeOf(const QModelIndex &index) const
{
    const int id = nodeIdOf(index);
    return id > 0 ? &m_nodes[id] : nullptr;
}

int GridProxyModel::nodeIdOf(const QModelIndex &index) const
{
    if (!index.isValid() || passThrough())
        return -1;
    const int parent = int(index.internalId());
    if (parent < 0 || parent >= m_nodes.size() || index.row() >= m_nodes[parent].children.size())
        return -1;
    return m_nodes[parent].children[index.row()];
}

bool GridProxyModel::isGroupRow(const QModelIndex &index) const
{
    const Node *n = nodeOf(index);
    return n && n->sourceRow < 0;
}

int GridProxyModel::sourceRow(const QModelIndex &index) const
{
    if (!index.isValid() || !m_source)
        return -1;
    if (passThrough())
        return index.row();
    const Node *n = nodeOf(index);
    return n ? n->sourceRow : -1;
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
        return createIndex(sourceIndex.row(), sourceIndex.column(), quintptr(0));
    const int id = m_nodeOfSourceRow.value(sourceIndex.row(), -1);
    if (id < 0)
        return {};
    const Node &n = m_nodes[id];
    return createIndex(n.row, sourceIndex.column(), quintptr(n.parent));
}

QVector<int> GridProxyModel::dataRowsInOrder() const
{
    QVector<int> out;
    if (!m_source)
        return out;
    if (passThrough()) {
        while (m_source->canFetchMore({}))
            m_source->fetchMore({});
        const int n = m_source->rowCount();
        out.reserve(n);
        for (int r = 0; r < n; ++r)
            out.append(r);
        return out;
    }
    std::function<void(int)> walk = [&](int id) {
        for (int c : m_nodes[id].children) {
            if (m_nodes[c].sourceRow >= 0)
                out.append(m_nodes[c].sourceRow);
            else
                walk(c);
        }
    };
    if (!m_nodes.isEmpty())
        walk(0);
    return out;
}

int GridProxyModel::dataRowCount() const
{
    if (!m_source)
        return 0;
    if (passThrough())
        return m_source->rowCount();
    return m_nodeOfSourceRow.size();
}

QModelIndex GridProxyModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!m_source || row < 0 || column < 0 || column >= columnCount())
        return {};
    if (passThrough()) {
        if (parent.isValid() || row >= m_source->rowCount())
            return {};
        return createIndex(row, column, quintptr(0));
    }
    const int parentId = parent.isValid() ? nodeIdOf(parent) : 0;
    if (parentId < 0 || parentId >= m_nodes.size() || row >= m_nodes[parentId].children.size())
        return {};
    return createIndex(row, column, quintptr(parentId));
}

QModelIndex GridProxyModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || passThrough())
        return {};
    const int parentId = int(child.internalId());
    if (parentId <= 0 || parentId >= m_nodes.size())
        return {};
    const Node &p = m_nodes[parentId];
    return createIndex(p.row, 0, quintptr(p.parent));
}

int GridProxyModel::rowCount(const QModelIndex &parent) const
{
    if (!m_source)
        return 0;
    if (passThrough())
        return parent.isValid() ? 0 : m_source->rowCount();
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const int id = parent.isValid() ? nodeIdOf(parent) : 0;
    if (id < 0 || id >= m_nodes.size())
        return 0;
    return m_nodes[id].children.size();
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
    const Node *n = nodeOf(index);
    if (n && n->sourceRow < 0) {
        if (role == GroupRowRole)
            return true;
        if (role == Qt::DisplayRole && index.column() == 0) {
            const QString caption = m_source->headerData(n->groupColumn, Qt::Horizontal, Qt::DisplayRole).toString();
            QString text = QStringLiteral("%1 : %2 (%3)").arg(caption, n->groupText).arg(n->dataRows);
            for (int c : m_groupSums)
                text += QStringLiteral("  %1合计: %2")
                            .arg(m_source->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(),
                                 n->sums.value(c).toString(2));
            return text;
        }
        return {};
    }
    if (role == GroupRowRole)
        return false;
    return mapToSource(index).data(role);
}

bool GridProxyModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const QModelIndex s = mapToSource(index);
    return s.isValid() && m_source->setData(s, value, role);
}

Qt::ItemFlags GridProxyModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (isGroupRow(index))
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return m_source->flags(mapToSource(index));
}

QVariant GridProxyModel::headerData(int section, Qt::Orientation o, int role) const
{
    return m_source ? m_source->headerData(section, o, role) : QVariant();
}

bool GridProxyModel::canFetchMore(const QModelIndex &parent) const
{
    return m_source && passThrough() && !parent.isValid() && m_source->canFetchMore({});
}

void GridProxyModel::fetchMore(const QModelIndex &parent)
{
    if (canFetchMore(parent))
        m_source->fetchMore({});
}

} // namespace tevaro
