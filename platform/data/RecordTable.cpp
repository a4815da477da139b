/*
 * Holds one table's definition, connection and ordering, and builds and runs the statements a
 * record set reads through: ordered pages of order tuples, counts, single rows by key, rows for a
 * list of keys, and all rows. Row and order values pass through normalise, so they hold Decimal,
 * QDateTime, int, double, bytes or text according to the column type; bindValue turns such values
 * back into what the driver binds. selectWhere joins the master condition, the configured where
 * and a caller's condition with AND, appending their parameters in that same order. A failed
 * statement records its message and kind in mutable fields, which callers read after a false or
 * empty result.
 */
#include "RecordTable.h"

#include "CachedStatement.h"
#include "Decimal.h"
#include "Dialect.h"
#include "SchemaSource.h"
#include "SqlDate.h"

#include <QSqlError>
#include <QSqlQuery>

namespace tevaro {

RecordTable::RecordTable(QSqlDatabase db, RecordSetConfig config)
    : m_db(std::move(db)), m_config(std::move(config))
{
    // An unknown table, or an order on an unknown column, ends the program, so later code can rely
    // on m_table being set.
    m_table = SchemaSource::accountSet().table(m_config.table);
    if (!m_table)
        qFatal("RecordSet: unknown table %s", qPrintable(m_config.table));
    // Column names, key columns and protected columns are lowered once, so columnIndex lowers only
    // the field it is asked for.
    for (const ColumnDef &c : m_table->columns)
        m_columns << c.name.toLower();
    for (QString &k : m_config.keyColumns)
        k = k.toLower();
    for (QString &p : m_config.protectedColumns)
        p = p.toLower();
    // Without an explicit order, the key columns in their listed order are used; for example, keys
    // [doc, line] order by "doc, line".
    const QList<KeysetOrder::Term> terms =
        KeysetOrder::parse(m_config.orderBy.isEmpty() ? m_config.keyColumns.join(QLatin1String(", ")) : m_config.orderBy);
    m_order = KeysetOrder(Dialect::of(m_db).backend(), terms, m_config.keyColumns);
    const QStringList orderColumns = m_order.columns();
    for (const QString &c : orderColumns) {
        if (columnIndex(c) < 0)
            qFatal("RecordSet: %s orders by an unknown column %s", qPrintable(m_config.table), qPrintable(c));
        m_orderColumns << columnIndex(c);
    }
    // m_keyInOrder gives each key column's position in the order tuple; keyOfOrder, orderOfKey and
    // orderHoldsKey index through it.
    for (const QString &k : m_config.keyColumns)
        m_keyInOrder << int(orderColumns.indexOf(k));
    m_orderIsKey = orderColumns.size() == m_config.keyColumns.size();
    m_reverse = m_order.reversed();
}

int RecordTable::columnIndex(const QString &field) const
{
    // Returns -1 for a field the table lacks.
    return m_columns.indexOf(field.toLower());
}

void RecordTable::fail(const QString &message, DbErrorKind kind) const
{
    // The error fields are mutable so const reads can record why they failed; the error stays
    // until the next fail or clearError.
    m_error = message;
    m_errorKind = kind;
}

void RecordTable::clearError() const
{
    m_error.clear();
    m_errorKind = DbErrorKind::None;
}

void RecordTable::setMaster(const QString &field, const QVariant &value)
{
    // From now on every selectWhere adds "field = ?" with this value. A null value binds as NULL,
    // which equals nothing in SQL, so such a set matches no row.
    m_hasMaster = true;
    m_masterField = field.toLower();
    m_masterValue = value;
}

QVariant RecordTable::normalise(const ColumnDef *col, const QVariant &v) const
{
    // An invalid or null value, or an unknown column, becomes a null QVariant whatever the type.
    if (!col || !v.isValid() || v.isNull())
        return QVariant();
    switch (col->type) {
    case ColumnDef::Type::Numeric:
    case ColumnDef::Type::Money: {
        // Text is parsed as a decimal and other variants are converted; a value that neither path
        // accepts becomes null.
        std::optional<Decimal> d = v.metaType() == QMetaType::fromType<QString>()
                                       ? Decimal::parse(v.toString())
                                       : Decimal::fromVariant(v);
        if (!d)
            return QVariant();
        // A stored value beyond what the column declares (the embedded engine
        // keeps any double) is shown as it is rather than ending the program.
        if (d->scale() < col->writeScale() && !d->fits(38, col->writeScale()))
            return QVariant::fromValue(*d);
        // Every other decimal is rounded to the column's write scale.
        return QVariant::fromValue(d->rounded(col->writeScale()));
    }
    case ColumnDef::Type::DateTime: {
        // A plain date becomes the start of that day, so date and date-time inputs end up in the
        // same form.
        if (v.metaType().id() == QMetaType::QDate)
            return SqlDate::startOfDay(v.toDate());
        const QDateTime dt = SqlDate::read(v);
        // An unreadable date-time becomes null rather than an invalid QDateTime.
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case ColumnDef::Type::Bit:
    case ColumnDef::Type::Int:
        return v.toInt();
    case ColumnDef::Type::Float:
        return v.toDouble();
    case ColumnDef::Type::Image:
        return v.toByteArray();
    case ColumnDef::Type::Varchar:
        return v.toString();
    }
    return v;
}

QVariant RecordTable::bindValue(const QString &field, const QVariant &value) const
{
    const ColumnDef *col = m_table->column(field);
    const QVariant v = normalise(col, value);
    // A value that normalises to null binds as a null QVariant; only non-null values reach the
    // typed branches below, which use col.
    if (v.isNull())
        return QVariant();
    // Decimals are converted at the column's write scale, exactly or not according to what the
    // dialect reports it can bind.
    if (col->isDecimal())
        return v.value<Decimal>().toBindValue(Dialect::of(m_db).bindsExactDecimals(), col->writeScale());
    if (col->type == ColumnDef::Type::DateTime)
        return SqlDate::bind(v.toDateTime());
    if (col->type == ColumnDef::Type::Varchar && m_table->isKeyColumn(col->name))
        return withoutTrailingBlanks(v.toString());
    return v;
}

RecordTable::Row RecordTable::rowFrom(const QSqlQuery &q, int at) const
{
    // `at` is the query column that holds the table's first column. Each column is normalised by
    // its own definition, in the table's column order.
    Row row(m_columns.size());
    for (int i = 0; i < m_columns.size(); ++i)
        row[i] = normalise(&m_table->columns[i], q.value(at + i));
    return row;
}

QString RecordTable::selectFrom(const QString &columns, QVariantList *params) const
{
    return selectWhere(columns, QString(), {}, params);
}

QString RecordTable::selectWhere(const QString &columns, const QString &condition, const QVariantList &conditionParams,
                                 QVariantList *params) const
{
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(columns, m_config.table);
    QStringList conditions;
    if (m_hasMaster) {
        conditions << m_masterField + QLatin1String(" = ?");
        *params << bindValue(m_masterField, m_masterValue);
    }
    if (!m_config.where.isEmpty()) {
        // Each extra condition is wrapped in parentheses, so an OR inside it cannot escape the
        // surrounding AND.
        conditions << QLatin1Char('(') + m_config.where + QLatin1Char(')');
        *params += m_config.whereParams;
    }
    if (!condition.isEmpty()) {
        conditions << QLatin1Char('(') + condition + QLatin1Char(')');
        *params += conditionParams;
    }
    if (!conditions.isEmpty())
        sql += QLatin1String(" WHERE ") + conditions.join(QLatin1String(" AND "));
    return sql;
}

QString RecordTable::keyText(const QVariantList &key)
{
    // Built directly: a grid asks for it on every cell it shows or measures.
    if (key.size() == 1)
        return key.first().toString();
    // A key with several parts joins their text with one separator character; for example, [7,
    // "A"] gives "7", the separator, then "A".
    QString out;
    for (int i = 0; i < key.size(); ++i) {
        if (i > 0)
            out += QChar(0x1f);
        out += key[i].toString();
    }
    return out;
}

QVariantList RecordTable::keyOf(const Row &row) const
{
    // Values come in key-column order. A key column that is missing from the table yields an
    // invalid entry through QList::value.
    QVariantList out;
    for (const QString &k : m_config.keyColumns)
        out << row.value(columnIndex(k));
    return out;
}

QVariantList RecordTable::orderOf(const Row &row) const
{
    QVariantList out;
    for (int i : m_orderColumns)
        out << row.value(i);
    return out;
}

QVariantList RecordTable::keyOfOrder(const QVariantList &order) const
{
    QVariantList out;
    for (int i : m_keyInOrder)
        out << order.value(i);
    return out;
}

QVariantList RecordTable::orderOfKey(const QVariantList &key) const
{
    // Puts each key value at its column's position in the order tuple.
    QVariantList order(m_keyInOrder.size());
    for (int i = 0; i < m_keyInOrder.size(); ++i)
        order[m_keyInOrder[i]] = key.value(i);
    return order;
}

bool RecordTable::orderHoldsKey(const QVariantList &order, const QVariantList &key) const
{
    // True when every key column's value in the order tuple equals the key's value, compared as
    // QVariants.
    for (int i = 0; i < m_keyInOrder.size(); ++i)
        if (order.value(m_keyInOrder[i]) != key.value(i))
            return false;
    return true;
}

int RecordTable::compareOrder(const QVariantList &a, const QVariantList &b) const
{
    const bool nullsLargest = false; // as KeysetOrder orders them on both engines
    const QList<KeysetOrder::Term> &terms = m_order.terms();
    for (int i = 0; i < terms.size(); ++i) {
        const QVariant &x = a.value(i);
        const QVariant &y = b.value(i);
        int c = 0;
        if (x.isNull() || y.isNull()) {
            // Two nulls are equal, and a null sorts before any value because nullsLargest is
            // false.
            c = x.isNull() == y.isNull() ? 0 : (x.isNull() == nullsLargest ? 1 : -1);
        } else if (x.metaType() == QMetaType::fromType<Decimal>()) {
            const Decimal dx = x.value<Decimal>(), dy = y.value<Decimal>();
            c = dx < dy ? -1 : (dy < dx ? 1 : 0);
        } else if (x.metaType().id() == QMetaType::QDateTime) {
            c = x.toDateTime() < y.toDateTime() ? -1 : (y.toDateTime() < x.toDateTime() ? 1 : 0);
        } else if (x.metaType().id() == QMetaType::Int || x.metaType().id() == QMetaType::Double) {
            c = x.toDouble() < y.toDouble() ? -1 : (y.toDouble() < x.toDouble() ? 1 : 0);
        } else {
            // Character columns compare as the engines order them.
            c = KeysetOrder::compareText(x.toString(), y.toString());
        }
        if (terms[i].descending)
            c = -c;
        if (c != 0)
            return c;
    }
    return 0;
}

QVariantList RecordTable::bindableOrder(const QVariantList &order) const
{
    QVariantList out;
    // Each order column's value is passed through bindValue by its column name, in order-column
    // order.
    for (int i = 0; i < m_orderColumns.size(); ++i)
        out << bindValue(m_columns[m_orderColumns[i]], order.value(i));
    return out;
}

bool RecordTable::readOrders(const QString &condition, const QVariantList &conditionParams, bool reverse, int limit,
                             QVector<QVariantList> *out, int offset, bool typed) const
{
    QStringList columns;
    for (int i : m_orderColumns)
        columns << m_columns[i];
    QVariantList params;
    QString sql = selectWhere(columns.join(QLatin1String(", ")), condition, conditionParams, &params)
                  + QLatin1String(" ORDER BY ") + (reverse ? m_reverse : m_order).orderBy();
    // Bound, so that one statement serves every page.
    if (limit >= 0) {
        sql += QLatin1String(" LIMIT ?");
        params << limit;
    }
    if (offset > 0) {
        sql += QLatin1String(" OFFSET ?");
        params << offset;
    }
    auto read = [&](QSqlQuery &q) {
        const int n = int(m_orderColumns.size());
        while (q.next()) {
            QVariantList order;
            order.reserve(n);
            for (int i = 0; i < n; ++i)
                order << normalise(&m_table->columns[m_orderColumns[i]], q.value(i));
            out->append(order);
        }
    };
    if (typed) {
        // Prepared afresh: a typed pattern is planned for what it is.
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        q.prepare(sql);
        for (const QVariant &p : params)
            q.addBindValue(p);
        if (!q.exec()) {
            fail(errorText(q.lastError()), classifyError(q.lastError(), Dialect::of(m_db).backend()));
            return false;
        }
        read(q);
        return true;
    }
    CachedStatement st(m_db, sql, true);
    // run records the error when the statement fails.
    if (!run(st, params))
        return false;
    read(st.query());
    return true;
}

std::optional<int> RecordTable::countRows(const QString &condition, const QVariantList &conditionParams) const
{
    QVariantList params;
    CachedStatement st(m_db, selectWhere(QStringLiteral("COUNT(*)"), condition, conditionParams, &params));
    // Null when the statement fails or returns no row.
    if (!run(st, params) || !st.query().next())
        return std::nullopt;
    return st.query().value(0).toInt();
}

bool RecordTable::readRow(const QVariantList &keyValues, Row *row, bool ownConditions, bool *error) const
{
    if (error)
        *error = false;
    QStringList conditions;
    QVariantList params;
    QString sql;
    if (ownConditions) {
        sql = selectFrom(m_columns.join(QLatin1String(", ")), &params);
        // The key conditions are joined with AND when the built select already has a WHERE.
        sql += sql.contains(QLatin1String(" WHERE ")) ? QLatin1String(" AND ") : QLatin1String(" WHERE ");
    } else {
        sql = QStringLiteral("SELECT %1 FROM %2 WHERE ").arg(m_columns.join(QLatin1String(", ")), m_config.table);
    }
    for (const QString &k : m_config.keyColumns)
        conditions << k + QLatin1String(" = ?");
    // Binds only as many key values as both the key and the key-column list hold.
    for (int i = 0; i < keyValues.size() && i < m_config.keyColumns.size(); ++i)
        params << bindValue(m_config.keyColumns[i], keyValues[i]);
    CachedStatement st(m_db, sql + conditions.join(QLatin1String(" AND ")));
    if (!run(st, params)) {
        if (error)
            *error = true;
        return false;
    }
    QSqlQuery &q = st.query();
    // Here *error stays false, so the caller sees a row that is gone rather than a failure.
    if (!q.next())
        return false;
    *row = rowFrom(q);
    return true;
}

QList<RecordTable::Row> RecordTable::readRows(const QList<QVariantList> &keys) const
{
    QList<Row> out;
    if (keys.isEmpty())
        return out;
    QStringList alternatives;
    QVariantList params;
    for (const QVariantList &key : keys) {
        QStringList conditions;
        for (int i = 0; i < m_config.keyColumns.size(); ++i) {
            conditions << m_config.keyColumns[i] + QLatin1String(" = ?");
            params << bindValue(m_config.keyColumns[i], key.value(i));
        }
        alternatives << QLatin1Char('(') + conditions.join(QLatin1String(" AND ")) + QLatin1Char(')');
    }
    CachedStatement st(m_db,
                       QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                           .arg(m_columns.join(QLatin1String(", ")), m_config.table, alternatives.join(QLatin1String(" OR "))),
                       true);
    if (!run(st, params))
        return out;
    QSqlQuery &q = st.query();
    while (q.next())
        out << rowFrom(q);
    return out;
}

bool RecordTable::readAllRows(QList<Row> *out) const
{
    QVariantList params;
    const QString sql = selectFrom(m_columns.join(QLatin1String(", ")), &params) + QLatin1String(" ORDER BY ") + m_order.orderBy();
    CachedStatement st(m_db, sql, true);
    if (!run(st, params))
        return false;
    QSqlQuery &q = st.query();
    while (q.next())
        *out << rowFrom(q);
    return true;
}

bool RecordTable::run(CachedStatement &st, const QVariantList &params) const
{
    if (st.exec(params))
        return true;
    const QSqlError e = st.query().lastError();
    fail(errorText(e), classifyError(e, Dialect::of(m_db).backend()));
    return false;
}

} // namespace tevaro
