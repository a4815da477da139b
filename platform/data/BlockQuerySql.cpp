/*
 * Builds the SQL text and the bound parameter lists for reading a block source: the column list, a
 * FROM and WHERE joining the source's condition, the filter, the header filters and an extra
 * condition, the ORDER BY of a KeysetOrder, and the count, sum, distinct and group statements.
 * setSource() must come first, as it fixes the lowered key columns, the fields read and m_order.
 * setFilter() and setHeaderFilter() only store conditions, which every later statement joins.
 * Parameters are appended in the order their placeholders appear, and run() binds them by position
 * on a forward-only query.
 */
#include "BlockQuerySql.h"

#include "Decimal.h"
#include "Dialect.h"
#include "SqlDate.h"

#include <QDate>
#include <QSqlQuery>
#include <QSqlRecord>

namespace tevaro {

// A new source drops the filter. The order's columns go in before the keys, so a source with a
// field list also selects every column the ORDER BY compares and every key, whose values a read by
// key needs from each row. Keys are lowered first, so KeysetOrder gets them lowered.
void BlockQuerySql::setSource(const QSqlDatabase &db, BlockSource source, const QList<KeysetOrder::Term> &order)
{
    m_db = db;
    m_source = std::move(source);
    for (QString &k : m_source.keyColumns)
        k = k.toLower();
    m_filter.clear();
    m_filterParams.clear();
    readWith(order);
    if (!m_source.fields.isEmpty())
        for (const QString &k : m_source.keyColumns)
            if (!m_source.fields.contains(k, Qt::CaseInsensitive))
                m_source.fields << k;
    m_order = KeysetOrder(Dialect::of(m_db).backend(), order, m_source.keyColumns, m_source.keyMayBeNull);
}

// The filter is kept. Fields only grow: a column added for an earlier order stays selected.
void BlockQuerySql::setOrder(const QList<KeysetOrder::Term> &terms)
{
    readWith(terms);
    m_order = KeysetOrder(Dialect::of(m_db).backend(), terms, m_source.keyColumns, m_source.keyMayBeNull);
}

// An empty field list means SELECT *, which already holds every column.
void BlockQuerySql::readWith(const QList<KeysetOrder::Term> &terms)
{
    if (m_source.fields.isEmpty())
        return; // every column is read
    for (const KeysetOrder::Term &t : terms)
        if (!m_source.fields.contains(t.column, Qt::CaseInsensitive))
            m_source.fields << t.column;
}

void BlockQuerySql::setFilter(const QString &condition, const QVariantList &params)
{
    m_filter = condition;
    m_filterParams = params;
}

void BlockQuerySql::setHeaderFilter(const QString &condition, const QVariantList &params, const QStringList &fields)
{
    m_headerFilter = condition;
    m_headerFilterParams = params;
    m_headerFilterFields = fields;
}

// True only with a numbered source, a single key, no condition of any kind (source, filter or
// header filter) and an order by the key alone that is not descending on its first term.
bool BlockQuerySql::readsByNumber() const
{
    return m_source.numbered && m_source.keyColumns.size() == 1 && m_source.where.isEmpty() && m_filter.isEmpty()
           && m_headerFilter.isEmpty() && m_order.byKeyAlone() && !m_order.terms().value(0).descending;
}

QString BlockQuerySql::select() const
{
    return m_source.fields.isEmpty() ? QStringLiteral("*") : m_source.fields.join(QLatin1String(", "));
}

QString BlockQuerySql::fromWhere(QVariantList *params, const QString &extra, const QVariantList &extraParams) const
{
    return fromWhere(m_source.from, m_headerFilter, m_headerFilterParams, params, extra, extraParams);
}

// The FROM's own parameters go first, as its placeholders come before the WHERE's. Each condition
// is parenthesised so an OR inside it stays within it. For example, where "a = ? OR b = ?" and
// filter "c = ?" give " WHERE (a = ? OR b = ?) AND (c = ?)", with the where's two values and then
// the filter's one.
QString BlockQuerySql::fromWhere(const QString &from, const QString &headerFilter, const QVariantList &headerParams,
                                 QVariantList *params, const QString &extra, const QVariantList &extraParams) const
{
    QString sql = QLatin1String(" FROM ") + from;
    *params += m_source.fromParams;
    QStringList conditions;
    const auto add = [&](const QString &condition, const QVariantList &values) {
        if (condition.isEmpty())
            return;
        conditions << QLatin1Char('(') + condition + QLatin1Char(')');
        *params += values;
    };
    add(m_source.where, m_source.whereParams);
    add(m_filter, m_filterParams);
    add(headerFilter, headerParams);
    add(extra, extraParams);
    if (!conditions.isEmpty())
        sql += QLatin1String(" WHERE ") + conditions.join(QLatin1String(" AND "));
    return sql;
}

// aggregateFrom is used only when aggregateHas() finds every asked field and every header-filter
// field in it; otherwise the plain source is used.
QString BlockQuerySql::aggregateFromWhere(QVariantList *params, const QStringList &fields) const
{
    return fromWhere(aggregateHas(fields) ? m_source.aggregateFrom : m_source.from, m_headerFilter,
                     m_headerFilterParams, params, {}, {});
}

// The probe is cached per connection name and aggregateFrom text, so it runs once for each pair. A
// failed probe leaves the list empty, which is kept until the pair changes. Names are compared
// lower-cased on both sides.
bool BlockQuerySql::aggregateHas(const QStringList &fields) const
{
    if (m_source.aggregateFrom.isEmpty() || !m_db.isValid())
        return false;
    const QString of = m_db.connectionName() + QLatin1Char('|') + m_source.aggregateFrom;
    if (m_aggregateColumnsOf != of) {
        // Its columns, read once (planned only: no row is read). An account
        // set made before a view of it existed has not got it: `from` serves.
        m_aggregateColumnsOf = of;
        m_aggregateColumns.clear();
        QSqlQuery q(m_db);
        if (run(q, QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(m_source.aggregateFrom), m_source.fromParams)) {
            const QSqlRecord r = q.record();
            for (int i = 0; i < r.count(); ++i)
                m_aggregateColumns << r.fieldName(i).toLower();
        }
    }
    if (m_aggregateColumns.isEmpty())
        return false;
    for (const QStringList *named : {&fields, &m_headerFilterFields})
        for (const QString &f : *named)
            if (!m_aggregateColumns.contains(f.toLower()))
                return false;
    return true;
}

// A limit of 0 or less reads every row; OFFSET is added only when positive. For example, limit 256
// with offset 512 reads rows 512 to 767 of the order.
QString BlockQuerySql::rows(QVariantList *params, const QString &extra, const QVariantList &extraParams, int limit,
                            qint64 offset) const
{
    QString sql = QLatin1String("SELECT ") + select() + fromWhere(params, extra, extraParams)
                  + QLatin1String(" ORDER BY ") + m_order.orderBy();
    if (limit > 0)
        sql += QStringLiteral(" LIMIT %1").arg(limit) + (offset > 0 ? QStringLiteral(" OFFSET %1").arg(offset) : QString());
    return sql;
}

// The order is reversed, so rows come from the last one backwards. For example, limit 256 with
// fromEnd 0 gives the last 256 rows, last first; fromEnd 256 gives the 256 before those.
QString BlockQuerySql::rowsFromEnd(QVariantList *params, int limit, qint64 fromEnd, const QString &extra,
                                   const QVariantList &extraParams) const
{
    QString sql = QLatin1String("SELECT ") + select() + fromWhere(params, extra, extraParams) + QLatin1String(" ORDER BY ")
                  + m_order.reversed().orderBy() + QStringLiteral(" LIMIT %1").arg(limit);
    if (fromEnd > 0)
        sql += QStringLiteral(" OFFSET %1").arg(fromEnd);
    return sql;
}

// Only with no condition at all and no sums is countFrom counted, with nothing bound. Otherwise
// one statement returns the count followed by one SUM per field, in the order of `sums`.
QString BlockQuerySql::count(const QStringList &sums, QVariantList *params) const
{
    const bool unfiltered = m_source.where.isEmpty() && m_filter.isEmpty() && m_headerFilter.isEmpty();
    if (unfiltered && !m_source.countFrom.isEmpty() && sums.isEmpty())
        return QLatin1String("SELECT COUNT(*) FROM ") + m_source.countFrom;
    QString select = QStringLiteral("SELECT COUNT(*)");
    for (const QString &f : sums)
        select += QStringLiteral(", SUM(%1)").arg(f);
    return select + aggregateFromWhere(params, sums);
}

QString BlockQuerySql::sum(const QString &field, QVariantList *params) const
{
    return QStringLiteral("SELECT SUM(%1)").arg(field.toLower()) + aggregateFromWhere(params, {field});
}

QString BlockQuerySql::distinct(const QString &field, const QString &headerCondition, const QVariantList &headerParams,
                                int limit, QVariantList *params) const
{
    const QString from = aggregateHas({field}) ? m_source.aggregateFrom : m_source.from;
    return QStringLiteral("SELECT DISTINCT %1").arg(field) + fromWhere(from, headerCondition, headerParams, params, {}, {})
           + QStringLiteral(" ORDER BY %1 LIMIT %2").arg(field).arg(limit);
}

// The order is built with no key columns, so no tie-break is added and the grouped columns alone
// order the groups. `named` lists the fields that decide whether aggregateFrom can serve.
QString BlockQuerySql::groups(const QList<KeysetOrder::Term> &by, const QStringList &aggregates,
                              const QStringList &named, QVariantList *params) const
{
    // The groups in the order the rows take (the same NULL placement), so
    // each group's rows follow those of the group before it.
    const KeysetOrder groupOrder(Dialect::of(m_db).backend(), by, {});
    QStringList columns;
    for (const KeysetOrder::Term &t : by)
        columns << t.column;
    const QString fields = columns.join(QLatin1String(", "));
    return QLatin1String("SELECT ") + fields + QLatin1String(", COUNT(*)")
           + (aggregates.isEmpty() ? QString() : QLatin1String(", ") + aggregates.join(QLatin1String(", ")))
           + aggregateFromWhere(params, named) + QLatin1String(" GROUP BY ") + fields + QLatin1String(" ORDER BY ")
           + groupOrder.orderBy();
}

// A NULL value becomes IS NULL, as "= NULL" matches no row. Only non-NULL values add a parameter,
// so placeholders and parameters stay aligned.
QStringList BlockQuerySql::equalTo(const QStringList &columns, const QVariantList &values, QVariantList *params)
{
    QStringList conditions;
    for (int i = 0; i < columns.size(); ++i) {
        const QVariant v = values.value(i);
        if (v.isNull()) {
            conditions << columns[i] + QLatin1String(" IS NULL");
        } else {
            conditions << columns[i] + QLatin1String(" = ?");
            *params << KeysetOrder::bindable(v);
        }
    }
    return conditions;
}

// Returns false if prepare or exec fails; the query then holds the error.
bool BlockQuerySql::run(QSqlQuery &q, const QString &sql, const QVariantList &params)
{
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        return false;
    for (const QVariant &p : params)
        q.addBindValue(p);
    return q.exec();
}

// A filter on skipColumn, or on an index outside the columns, adds no condition. The conditions
// are joined with AND, and their values are appended to params in the same order.
QString BlockQuerySql::headerCondition(const QList<Column> &columns, const QHash<int, QString> &filters,
                                       int skipColumn, QVariantList *params) const
{
    const bool exact = Dialect::of(m_db).bindsExactDecimals();
    QStringList conditions;
    for (auto it = filters.cbegin(); it != filters.cend(); ++it) {
        if (it.key() == skipColumn || it.key() < 0 || it.key() >= columns.size())
            continue;
        const Column &c = columns[it.key()];
        const QString f = c.field.toLower();
        const QString &text = it.value();
        switch (c.kind) {
        case Column::Kind::Check:
            break; // a check box shows no text: every row shows ""
        case Column::Kind::Number: {
            const auto d = Decimal::parse(text);
            // An empty filter matches NULL. Text that does not parse matches no row. Otherwise the
            // value is compared after rounding to the column's scale: with scale 2 and "3.5", a
            // stored 3.499 matches.
            if (text.isEmpty()) {
                conditions << f + QLatin1String(" IS NULL");
            } else if (!d) {
                conditions << QStringLiteral("1 = 0");
            } else {
                conditions << QStringLiteral("ROUND(%1, %2) = ?").arg(f).arg(c.scale);
                *params << d->toBindValue(exact, c.scale);
            }
            break;
        }
        case Column::Kind::Date: {
            // A half-open range from the day to the next day matches any stored time within that
            // day.
            const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
            if (text.isEmpty()) {
                conditions << f + QLatin1String(" IS NULL");
            } else if (!day.isValid()) {
                conditions << QStringLiteral("1 = 0");
            } else {
                conditions << QStringLiteral("(%1 >= ? AND %1 < ?)").arg(f);
                *params << SqlDate::bindDate(day) << SqlDate::bindDate(day.addDays(1));
            }
            break;
        }
        case Column::Kind::Time:
            // The time of day as shown: the stored text's time on SQLite, the
            // timestamp formatted on PostgreSQL.
            if (text.isEmpty()) {
                conditions << f + QLatin1String(" IS NULL");
            } else {
                // On SQLite the stored text's characters 12 to 19 are compared, the eight that
                // follow a "yyyy-MM-dd " prefix.
                conditions << (Dialect::of(m_db).backend() == Backend::Postgres
                                   ? QStringLiteral("to_char(%1, 'HH24:MI:SS') = ?").arg(f)
                                   : QStringLiteral("substr(%1, 12, 8) = ?").arg(f));
                *params << text;
            }
            break;
        case Column::Kind::Text:
            // An empty filter matches both NULL and the empty string, as either one shows as
            // blank.
            if (text.isEmpty()) {
                conditions << QStringLiteral("(%1 IS NULL OR %1 = '')").arg(f);
            } else {
                conditions << f + QLatin1String(" = ?");
                *params << text;
            }
            break;
        }
    }
    return conditions.join(QLatin1String(" AND "));
}

} // namespace tevaro
