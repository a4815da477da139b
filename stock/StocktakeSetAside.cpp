/*
 * Lets the embedded engine's stocktake batches rewrite the result and stock tables without their
 * per-row guards. setAside records and drops the named rounding and exact-figure triggers and the
 * statement-made SPKCDA indexes that hold kcsl, along with those indexes' planner statistics, then
 * makes the connection ignore CHECK constraints. While they are away, checkFigures runs after each
 * batch write and looks for rows that SqliteGuards::inexactFigure flags among the rows just
 * written. putBack rebuilds indexes, statistics and triggers from the recorded SQL and restores
 * the CHECK setting; the destructor restores only that setting, so it comes back however the
 * caller leaves.
 */
#include "StocktakeSetAside.h"

#include "Dialect.h"
#include "SchemaSource.h"
#include "SqliteGuards.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace tevaro {

namespace {

bool fail(const QSqlQuery &q, const QSqlDatabase &db, QString *error, DbErrorKind *kind)
{
    *error = errorText(q.lastError());
    *kind = classifyError(q.lastError(), Dialect::of(db).backend());
    return false;
}

} // namespace

StocktakeSetAside::~StocktakeSetAside()
{
    // The error is dropped because a destructor cannot report it; restoreChecks does nothing when
    // suspendChecks never succeeded or putBack already restored.
    QString error;
    DbErrorKind kind = DbErrorKind::None;
    restoreChecks(&error, &kind);
}

bool StocktakeSetAside::suspendChecks(QString *error, DbErrorKind *kind)
{
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("PRAGMA ignore_check_constraints")) || !q.next())
        return fail(q, m_db, error, kind);
    const bool checked = !q.value(0).toBool();
    // Ends the read before the same query object runs the setting.
    q.finish();
    if (!q.exec(QStringLiteral("PRAGMA ignore_check_constraints = 1")))
        return fail(q, m_db, error, kind);
    // Stored only after the switch succeeded, so a failure above leaves restoreChecks nothing to
    // undo.
    m_checked = checked;
    return true;
}

bool StocktakeSetAside::restoreChecks(QString *error, DbErrorKind *kind)
{
    if (!m_checked)
        return true;
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("PRAGMA ignore_check_constraints = %1").arg(*m_checked ? 0 : 1)))
        return fail(q, m_db, error, kind);
    m_checked.reset();
    return true;
}

bool StocktakeSetAside::setAside(QString *error, DbErrorKind *kind)
{
    // Cleared first, so a second setAside on the same object records only what it drops now.
    m_triggers.clear();
    m_indexes.clear();
    {
        QSqlQuery q(m_db);
        // Only guard triggers that exist come back; a missing one is not recorded, and
        // checkFigures then skips its table and event.
        q.prepare(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' "
                                 "AND name IN (?, ?, ?, ?) ORDER BY name"));
        q.addBindValue(SqliteGuards::roundingGuard(QStringLiteral("pdykb"), true));
        q.addBindValue(SqliteGuards::roundingGuard(QStringLiteral("SPKCDA"), false));
        q.addBindValue(SqliteGuards::exactGuard(QStringLiteral("pdykb"), true));
        q.addBindValue(SqliteGuards::exactGuard(QStringLiteral("SPKCDA"), false));
        if (!q.exec())
            return fail(q, m_db, error, kind);
        while (q.next())
            m_triggers.append({q.value(0).toString(), q.value(1).toString(), {}});
    }
    QList<Object> indexes;
    {
        // Indexes made by a statement (not those of the key constraint) that
        // hold the quantity.
        QSqlQuery q(m_db);
        if (!q.exec(QStringLiteral("SELECT m.name, m.sql FROM sqlite_master m WHERE m.type = 'index' "
                                   "AND m.tbl_name = 'SPKCDA' AND m.sql IS NOT NULL AND EXISTS "
                                   "(SELECT 1 FROM pragma_index_info(m.name) i WHERE i.name = 'kcsl' COLLATE NOCASE) "
                                   "ORDER BY m.name")))
            return fail(q, m_db, error, kind);
        while (q.next())
            indexes.append({q.value(0).toString(), q.value(1).toString(), {}});
    }
    // sqlite_stat1 exists only once the database has been analysed; without it there are no
    // statistics to keep, and querying it would fail.
    const bool analysed = [&] {
        QSqlQuery q(m_db);
        return q.exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'sqlite_stat1'"))
               && q.next();
    }();
    for (Object &index : indexes) {
        if (analysed) {
            QSqlQuery q(m_db);
            q.prepare(QStringLiteral("SELECT tbl, idx, stat FROM sqlite_stat1 WHERE idx = ?"));
            q.addBindValue(index.name);
            if (!q.exec())
                return fail(q, m_db, error, kind);
            while (q.next())
                index.statistics.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
        }
        QSqlQuery drop(m_db);
        // Only indexes actually dropped are recorded, so putBack never recreates one that is still
        // there.
        if (drop.exec(QStringLiteral("DROP INDEX %1").arg(index.name)))
            m_indexes.append(index);
        // Refused: the statement alone was undone; the index stays.
    }
    for (const Object &trigger : std::as_const(m_triggers)) {
        QSqlQuery q(m_db);
        // Unlike a refused index drop, a refused trigger drop fails the whole set-aside.
        if (!q.exec(QStringLiteral("DROP TRIGGER %1").arg(trigger.name)))
            return fail(q, m_db, error, kind);
    }
    return suspendChecks(error, kind);
}

bool StocktakeSetAside::checkFigures(const QString &table, bool onInsert, const QString &rows, const QString &alias,
                                     QString *error, DbErrorKind *kind) const
{
    const QString guard = SqliteGuards::exactGuard(table, onInsert);
    // Checks run only where the exact guard for this table and event was really dropped; otherwise
    // nothing was taken away for this check to stand in for.
    const bool setAside = std::any_of(m_triggers.cbegin(), m_triggers.cend(),
                                      [&guard](const Object &t) { return t.name == guard; });
    const TableDef *def = SchemaSource::accountSet().table(table);
    if (!setAside || !def)
        return true;
    QSqlQuery q(m_db);
    // rows is a FROM clause that already ends in a WHERE condition, so the guard's condition is
    // joined with AND; a single matching row fails with a Range error.
    if (!q.exec(QStringLiteral("SELECT 1 FROM %1 AND (%2) LIMIT 1").arg(rows, SqliteGuards::inexactFigure(*def, alias))))
        return fail(q, m_db, error, kind);
    if (!q.next())
        return true;
    *kind = DbErrorKind::Range;
    *error = kindMessage(*kind);
    return false;
}

bool StocktakeSetAside::putBack(QString *error, DbErrorKind *kind)
{
    // Restoring the setting first means it is back even when a recreate below fails.
    if (!restoreChecks(error, kind))
        return false;
    bool statistics = false;
    for (const Object &index : std::as_const(m_indexes)) {
        QSqlQuery q(m_db);
        if (!q.exec(index.sql))
            return fail(q, m_db, error, kind);
        for (const QStringList &row : index.statistics) {
            QSqlQuery s(m_db);
            s.prepare(QStringLiteral("INSERT INTO sqlite_stat1 (tbl, idx, stat) VALUES (?, ?, ?)"));
            for (const QString &v : row)
                s.addBindValue(v);
            if (!s.exec())
                return fail(s, m_db, error, kind);
            statistics = true;
        }
    }
    for (const Object &trigger : std::as_const(m_triggers)) {
        QSqlQuery q(m_db);
        if (!q.exec(trigger.sql))
            return fail(q, m_db, error, kind);
    }
    // This connection plans with the statistics put back, as every other
    // one will once it reads the committed schema.
    if (statistics) {
        QSqlQuery q(m_db);
        if (!q.exec(QStringLiteral("ANALYZE sqlite_schema")))
            return fail(q, m_db, error, kind);
    }
    // Cleared only after every index, statistic and trigger has been recreated.
    m_indexes.clear();
    m_triggers.clear();
    return true;
}

} // namespace tevaro
