#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QVector>

#include <functional>

namespace tevaro {

struct GridSortKey
{
    int column = 0;
    Qt::SortOrder order = Qt::AscendingOrder;
    bool operator==(const GridSortKey &o) const { return column == o.column && order == o.order; }
};

// Compares two cell values the way a grid orders them: empty first, numbers
// and dates by value, text by the user's locale.
int compareGridValues(const QVariant &a, const QVariant &b);

// Which rows of a flat table model a grid keeps and in which order: header
// filters (a column equal to one shown value) and several sort keys. Rows
// arranged in memory are read whole, each once, in the source's order.
class GridSortFilter
{
public:
    using SortKey = GridSortKey;

    const QList<SortKey> &keys() const { return m_sort; }
    void setKeys(const QList<SortKey> &keys) { m_sort = keys; }
    // The keys after a click on a column: a plain click sorts by the one
    // column (a second click turns the order), an additive click adds the
    // column as a further key or turns its order when it is a key already.
    QList<SortKey> clicked(int column, bool additive) const;

    const QHash<int, QString> &filters() const { return m_filters; }
    void setFilter(int column, const QString &text) { m_filters.insert(column, text); }
    void removeFilter(int column) { m_filters.remove(column); }
    void clearFilters() { m_filters.clear(); }
    // Neither a filter nor a sort key.
    bool isEmpty() const { return m_filters.isEmpty() && m_sort.isEmpty(); }
    void clear();

    static QString shownText(const QAbstractItemModel *source, int row, int column);
    // Every row of the source (read to its end) that the filters keep, but
    // the filter of `skipFilterColumn`; a source that filters itself keeps all.
    QVector<int> keptRows(QAbstractItemModel *source, bool sourceFilters, int skipFilterColumn = -1) const;
    // The distinct texts shown in `column` over the rows the other filters
    // keep, in order.
    QStringList distinctTexts(QAbstractItemModel *source, int column) const;
    // The rows in the order of `keys`, ties in the source's order: the
    // indexes into `rows`, in the order shown. Each row's key values are
    // read once, in the source's order, and `alsoRead(index, row)` is
    // called right after them for what else is wanted of the row.
    static QVector<qsizetype> ordered(const QAbstractItemModel *source, const QVector<int> &rows,
                                      const QList<SortKey> &keys,
                                      const std::function<void(qsizetype, int)> &alsoRead);

private:
    QList<SortKey> m_sort;
    QHash<int, QString> m_filters;
};

} // namespace tevaro
