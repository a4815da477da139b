#pragma once

#include "BlockSource.h"
#include "KeysetOrder.h"
#include "QueryRowsModel.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

class QSqlQuery;

namespace tevaro {

// The statements a block model runs over its row source: which rows (the
// source's condition, the filter, the header filters) in which order, and
// the SELECT, COUNT, SUM, DISTINCT and GROUP BY texts over them. Values are
// only bound: each builder appends the values of its '?' to *params in the
// order they stand in the text.
class BlockQuerySql
{
public:
    using Column = QueryRowsModel::Column;

    // The source (key columns lower-cased; the order and key columns added
    // to the fields read, as keyset paging needs them) and its order.
    void setSource(const QSqlDatabase &db, BlockSource source, const QList<KeysetOrder::Term> &order);
    // Orders by these terms (the key appended as tie-break); their columns
    // are read with every row.
    void setOrder(const QList<KeysetOrder::Term> &terms);
    void setFilter(const QString &condition, const QVariantList &params);
    // The header filters' condition (see headerCondition()) and the columns it names.
    void setHeaderFilter(const QString &condition, const QVariantList &params, const QStringList &fields);

    // Rows found by their number: a numbered source, unfiltered, in its
    // default order (see BlockSource::numbered).
    bool readsByNumber() const;
    bool hasSource() const { return m_db.isValid() && !m_source.from.isEmpty(); }
    const QSqlDatabase &db() const { return m_db; }
    const BlockSource &source() const { return m_source; }
    const KeysetOrder &order() const { return m_order; }
    bool sameHeaderFilter(const QString &condition, const QVariantList &params) const
    {
        return condition == m_headerFilter && params == m_headerFilterParams;
    }

    // The columns read: the source's fields, or "*".
    QString select() const;
    // " FROM … WHERE …" over `from` with every condition and `extra`.
    QString fromWhere(QVariantList *params, const QString &extra = {}, const QVariantList &extraParams = {}) const;
    // "SELECT <fields> FROM … WHERE … ORDER BY <order>" with `extra` and,
    // when `limit` is positive, LIMIT and OFFSET (an offset of 0 left out).
    QString rows(QVariantList *params, const QString &extra = {}, const QVariantList &extraParams = {},
                 int limit = 0, qint64 offset = 0) const;
    // The same rows read from the end of the order: the `limit` rows that
    // precede the last `fromEnd` rows (of those `extra` keeps), last first.
    QString rowsFromEnd(QVariantList *params, int limit, qint64 fromEnd, const QString &extra = {},
                        const QVariantList &extraParams = {}) const;
    // COUNT(*) and the SUM of each of `sums`, in that order.
    QString count(const QStringList &sums, QVariantList *params) const;
    QString sum(const QString &field, QVariantList *params) const;
    // The distinct values of `field` in order, at most `limit`, over the
    // rows `headerCondition` keeps in place of the header filters set.
    QString distinct(const QString &field, const QString &headerCondition, const QVariantList &headerParams,
                     int limit, QVariantList *params) const;
    // Values of `by`, COUNT(*) and `aggregates` per group, in the order of `by`.
    QString groups(const QList<KeysetOrder::Term> &by, const QStringList &aggregates, const QStringList &named,
                   QVariantList *params) const;
    // The condition keeping the rows whose shown text in each filtered
    // column equals the filter's text (skipping `skipColumn`).
    QString headerCondition(const QList<Column> &columns, const QHash<int, QString> &filters, int skipColumn,
                            QVariantList *params) const;

    // "column = ?" for each column, "column IS NULL" where its value is NULL
    // (a missing value counts as NULL); the values bound go to `params`.
    static QStringList equalTo(const QStringList &columns, const QVariantList &values, QVariantList *params);
    // Prepares `sql` forward-only on q's connection, binds `params` and runs it.
    static bool run(QSqlQuery &q, const QString &sql, const QVariantList &params);

private:
    QString fromWhere(const QString &from, const QString &headerFilter, const QVariantList &headerParams,
                      QVariantList *params, const QString &extra, const QVariantList &extraParams) const;
    // fromWhere() over the source's aggregateFrom when it has these fields
    // and the header filters' columns, else over `from`.
    QString aggregateFromWhere(QVariantList *params, const QStringList &fields) const;
    bool aggregateHas(const QStringList &fields) const;
    void readWith(const QList<KeysetOrder::Term> &terms);

    QSqlDatabase m_db;
    BlockSource m_source;
    KeysetOrder m_order;
    QString m_filter;
    QVariantList m_filterParams;
    QString m_headerFilter;
    QVariantList m_headerFilterParams;
    QStringList m_headerFilterFields;
    // The columns of aggregateFrom, lower case, read once per connection and text.
    mutable QStringList m_aggregateColumns;
    mutable QString m_aggregateColumnsOf;
};

} // namespace tevaro
