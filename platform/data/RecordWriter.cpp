/*
 * Builds and runs the INSERT, UPDATE and DELETE statements for one row of a RecordTable's table.
 * Values are bound through the table, and the table's run and fail record any refusal. Update and
 * delete share writeByKey, which matches the key columns and then the guard. Any write that meets
 * no row sets the stale flag, which stays set until clearStale.
 */
#include "RecordWriter.h"

#include "CachedStatement.h"
#include "Dialect.h"

#include <QSqlQuery>

namespace tevaro {

RecordWriter::RecordWriter(const RecordTable &table) : m_t(table) {}

// Walks the table's columns in table order, so the names and the bound values line up. Names in
// `changed` that are not table columns are ignored.
QStringList RecordWriter::columnsToWrite(const Row &row, const QSet<QString> &changed, QVariantList *params) const
{
    QStringList cols;
    for (const QString &c : m_t.columns())
        if (changed.contains(c) && !m_t.config().protectedColumns.contains(c)) {
            cols << c;
            if (params)
                *params << m_t.bindValue(c, row[m_t.columnIndex(c)]);
        }
    return cols;
}

bool RecordWriter::hasChanges(const QSet<QString> &changed) const
{
    // The empty row is never indexed, because with null params no value is bound.
    return !columnsToWrite({}, changed, nullptr).isEmpty();
}

bool RecordWriter::insert(const Row &row, const QSet<QString> &changed, const RecordGuard &guard, QVariant *identity)
{
    const QString &table = m_t.config().table;
    QVariantList params;
    const QStringList cols = columnsToWrite(row, changed, &params);
    const ColumnDef *ident = m_t.def().identityColumn();
    QString sql;
    // With neither columns nor guard, the database fills every column. A guard without columns
    // would leave the SELECT with nothing to select, so that case fails.
    if (cols.isEmpty() && guard.condition.isEmpty()) {
        sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table);
    } else if (cols.isEmpty()) {
        m_t.fail(QStringLiteral("nothing to insert"));
        return false;
    } else {
        QStringList marks;
        // Only the guarded SELECT form takes the dialect's typed placeholder, built from each
        // column's definition.
        for (const QString &c : cols)
            marks << (guard.condition.isEmpty() ? QStringLiteral("?")
                                                : Dialect::of(m_t.database()).typedPlaceholder(*m_t.def().column(c)));
        // A guarded insert is an INSERT ... SELECT that inserts nothing when
        // the guard fails.
        sql = guard.condition.isEmpty()
                  ? QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(table, cols.join(QLatin1String(", ")), marks.join(QLatin1String(", ")))
                  : QStringLiteral("INSERT INTO %1 (%2) SELECT %3 WHERE %4")
                        .arg(table, cols.join(QLatin1String(", ")), marks.join(QLatin1String(", ")), guard.condition);
        // Guard parameters come last, because the WHERE follows the selected values.
        params += guard.params;
    }
    // Postgres hands the identity back through RETURNING; other backends use lastInsertId.
    const bool returning = ident && Dialect::of(m_t.database()).backend() == Backend::Postgres;
    if (returning)
        sql += QLatin1String(" RETURNING ") + ident->name;
    CachedStatement st(m_t.database(), sql);
    if (!m_t.run(st, params))
        return false;
    QSqlQuery &q = st.query();
    // Only a guarded insert is checked for meeting nothing.
    if (!guard.condition.isEmpty() && q.numRowsAffected() == 0) {
        m_stale = true;
        m_t.fail(QStringLiteral("stale"));
        return false;
    }
    // With RETURNING and no row, the identity is an invalid QVariant; `identity` must be non-null
    // whenever the table has an identity column.
    if (ident)
        *identity = returning ? (q.next() ? q.value(0) : QVariant()) : q.lastInsertId();
    return true;
}

bool RecordWriter::update(const QVariantList &key, const Row &row, const QSet<QString> &changed,
                          const RecordGuard &guard, Row *returned, DetailRows *detail)
{
    QVariantList params;
    QStringList sets;
    for (const QString &c : columnsToWrite(row, changed, &params))
        sets << c + QLatin1String(" = ?");
    // Bound order is SET values, then key, then guard, matching the placeholders writeByKey adds.
    return writeByKey(QStringLiteral("UPDATE %1 SET %2").arg(m_t.config().table, sets.join(QLatin1String(", "))),
                      params, key, guard, returned, detail);
}

bool RecordWriter::remove(const QVariantList &key, const RecordGuard &guard)
{
    // A delete binds no SET values and asks for no returned row or detail.
    return writeByKey(QStringLiteral("DELETE FROM %1").arg(m_t.config().table), {}, key, guard);
}

RecordWriter::Row RecordWriter::readBack(const QVariantList &key, const Row &written) const
{
    Row fresh;
    // A missing row and a read error both give back `written`, so the caller cannot tell them
    // apart.
    if (!m_t.readRow(key, &fresh))
        fresh = written;
    return fresh;
}

bool RecordWriter::writeByKey(const QString &statement, const QVariantList &params, const QVariantList &key,
                              const RecordGuard &guard, Row *returned, DetailRows *detail)
{
    const QStringList &keyColumns = m_t.config().keyColumns;
    QStringList conditions;
    // One term per key column; `key[i]` is bound to `keyColumns[i]`. The guard is parenthesised so
    // that an OR inside it cannot escape the AND.
    for (const QString &k : keyColumns)
        conditions << k + QLatin1String(" = ?");
    if (!guard.condition.isEmpty())
        conditions << QLatin1Char('(') + guard.condition + QLatin1Char(')');
    QVariantList values = params;
    for (int i = 0; i < key.size(); ++i)
        values << m_t.bindValue(keyColumns[i], key[i]);
    values += guard.params;
    // Example: key column id with guard "version = ?" gives "UPDATE t SET a = ? WHERE id = ? AND
    // (version = ?)" with values [a, id, version].
    QString sql = statement + QLatin1String(" WHERE ") + conditions.join(QLatin1String(" AND "));
    if (returned)
        sql += QLatin1String(" RETURNING ") + m_t.columns().join(QLatin1String(", "));
    // The detail rows join the written row, numbered in their own order (a
    // detail set without rows still leaves the written row, with NULLs).
    const RecordTable *d = detail && detail->table && returned && Dialect::of(m_t.database()).writesInWith()
                                   && detail->table->hasMaster() && !detail->table->masterValue().isNull()
                               ? detail->table
                               : nullptr;
    // Detail rows are read only when the written row is returned, the dialect writes inside WITH,
    // and the detail set has a non-NULL master value.
    if (d) {
        QStringList shown;
        for (const QString &c : d->columns())
            shown << QLatin1String("d.") + c;
        // ON 1 = 1 pairs the written row with every detail row, so each result row holds the
        // written columns, then the detail columns, then n_. selectFrom appends its parameters
        // after the write's, matching the text order.
        sql = QStringLiteral("WITH w AS (%1) SELECT w.*, %2, d.n_ FROM w LEFT JOIN (%3) d ON 1 = 1 ORDER BY d.n_")
                  .arg(sql, shown.join(QLatin1String(", ")),
                       d->selectFrom(d->columns().join(QLatin1String(", ")) + QLatin1String(", ROW_NUMBER() OVER (ORDER BY ")
                                         + d->order().orderBy() + QLatin1String(") AS n_"),
                                     &values));
    }
    CachedStatement st(m_t.database(), sql);
    if (!m_t.run(st, values))
        return false;
    QSqlQuery &q = st.query();
    // The key is unique: the row returned is the one written, none means none was.
    const bool written = returned ? q.next() : q.numRowsAffected() != 0;
    if (written && returned)
        *returned = m_t.rowFrom(q);
    if (written && d) {
        detail->rows.clear();
        // Example: 3 table columns and 2 detail columns put n_ at index 5, which is NULL only when
        // the LEFT JOIN found no detail row.
        const int at = int(m_t.columns().size());
        const int n = int(d->columns().size());
        // A do-while, because the first row was already reached by the q.next() above.
        do {
            if (q.value(at + n).isNull())
                continue; // no detail row
            detail->rows << QVariantList(d->rowFrom(q, at));
        } while (q.next());
        detail->read = true;
    }
    // No row met key and guard: someone else changed (or posted) it first.
    if (!written) {
        // The flag stays set until clearStale, so the caller can tell a stale write from another
        // failure.
        m_stale = true;
        m_t.fail(QStringLiteral("stale"), DbErrorKind::Other);
        return false;
    }
    return true;
}

} // namespace tevaro
