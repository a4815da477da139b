#include "KeyPositions.h"

#include "BlockQuerySql.h"
#include "CachedStatement.h"
#include "DbError.h"
#include "Dialect.h"

#include <QSqlError>
#include <QSqlQuery>

namespace tevaro {

namespace {

QString likeEscaped(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

} // namespace

KeyPositions::KeyPositions(const BlockQuerySql &sql, QString *error) : m_sql(sql), m_error(error)
{
}

int KeyPositions::rowOfKey(const QVariantList &key) const
{
    const QStringList &keyColumns = m_sql.source().keyColumns;
    if (key.size() != keyColumns.size())
        return -1;
    const KeysetOrder &order = m_sql.order();
    const QSqlDatabase &db = m_sql.db();
    QVariantList keyParams;
    const QString isKey = BlockQuerySql::equalTo(keyColumns, key, &keyParams).join(QLatin1String(" AND "));
    QVariantList params;
    if (order.byKeyAlone()) {
        // Ordered by the key alone: whether its row is there and how many rows
        // come before it, in one read.
        QVariantList beforeParams;
        const QString before = order.before(key, &beforeParams);
        // One after the other: the values are bound in the order the two
        // conditions are written (the operands of + are evaluated in any order).
        const QString whereKey = m_sql.fromWhere(&params, isKey, keyParams);
        const QString whereBefore = m_sql.fromWhere(&params, before, beforeParams);
        const QString sql = QLatin1String("SELECT (SELECT COUNT(*)") + whereKey + QLatin1String("), (SELECT COUNT(*)")
                            + whereBefore + QLatin1Char(')');
        CachedStatement st(db, sql, true);
        if (!st.exec(params) || !st.query().next()) {
            fail(errorText(st.query().lastError()));
            return -1;
        }
        return st.query().value(0).toInt() > 0 ? st.query().value(1).toInt() : -1;
    }
    const QStringList columns = order.columns();
    const QString sql = QLatin1String("SELECT ") + columns.join(QLatin1String(", "))
                        + m_sql.fromWhere(&params, isKey, keyParams);
    // Kept prepared: a lookup editor asks this for every document it shows.
    CachedStatement row(db, sql, true);
    if (!row.exec(params)) {
        fail(errorText(row.query().lastError()));
        return -1;
    }
    QSqlQuery &q = row.query();
    if (!q.next())
        return -1;
    QVariantList values;
    for (int i = 0; i < columns.size(); ++i)
        values << q.value(i);
    return rowsBefore(values);
}

int KeyPositions::rowsBefore(const QVariantList &orderValues) const
{
    QVariantList beforeParams;
    const QString before = m_sql.order().before(orderValues, &beforeParams);
    QVariantList params;
    const QString count = QLatin1String("SELECT COUNT(*)") + m_sql.fromWhere(&params, before, beforeParams);
    CachedStatement c(m_sql.db(), count, true);
    if (!c.exec(params) || !c.query().next()) {
        fail(errorText(c.query().lastError()));
        return -1;
    }
    return c.query().value(0).toInt();
}

int KeyPositions::locate(const QString &field, const QString &text, bool prefix) const
{
    if (!m_sql.hasSource())
        return -1;
    // Without regard to case on both engines, whatever the column's type.
    const bool pg = Dialect::of(m_sql.db()).backend() == Backend::Postgres;
    const QString condition = field.toLower() + (pg ? QLatin1String(" ILIKE ?") : QLatin1String(" LIKE ?"))
                              + QLatin1String(" ESCAPE '\\'");
    const QString pattern = likeEscaped(text) + (prefix ? QStringLiteral("%") : QString());
    // The first match's place in the order (its order values, the key among
    // them) is read at once: looking it up again by its key would cost a
    // round trip more on every keystroke of a search.
    const QStringList columns = m_sql.order().columns();
    QVariantList params;
    const QString sql = QLatin1String("SELECT ") + columns.join(QLatin1String(", "))
                        + m_sql.fromWhere(&params, condition, {pattern}) + QLatin1String(" ORDER BY ")
                        + m_sql.order().orderBy() + QLatin1String(" LIMIT 1");
    QSqlQuery q(m_sql.db());
    if (!BlockQuerySql::run(q, sql, params)) {
        fail(errorText(q.lastError()));
        return -1;
    }
    if (!q.next())
        return -1;
    QVariantList values;
    for (int i = 0; i < columns.size(); ++i)
        values << q.value(i);
    return rowsBefore(values);
}

} // namespace tevaro
