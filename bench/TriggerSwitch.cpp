/*
 * Suspends triggers per table and restores them. On Postgres the tables' user triggers are
 * disabled; on SQLite the triggers are dropped after their CREATE text is saved. Each table or
 * trigger is recorded only after its statement succeeds, so resume(), which the destructor also
 * calls, undoes exactly what was done, even after a failure partway.
 */
#include "TriggerSwitch.h"

#include "Dialect.h"
#include "SqliteGuards.h"

#include <QSqlError>
#include <QSqlQuery>

namespace tevaro::bench {

TriggerSwitch::TriggerSwitch(QSqlDatabase db) : m_db(std::move(db)) {}

TriggerSwitch::~TriggerSwitch()
{
    QString ignored;
    resume(&ignored);
}

bool TriggerSwitch::suspend(const QStringList &tables, QString *error, Guards guards)
{
    QSqlQuery q(m_db);
    if (Dialect::of(m_db).backend() == Backend::Postgres) {
        for (const QString &t : tables) {
            // Table names come from the benchmark's own constant lists.
            if (!q.exec(QStringLiteral("ALTER TABLE %1 DISABLE TRIGGER USER").arg(t))) {
                *error = q.lastError().text();
                return false;
            }
            m_tables << t;
        }
        return true;
    }
    // Table names match without regard to case. With Guards::Keep the guard triggers are left off
    // the list and stay in place.
    for (const QString &t : tables) {
        q.prepare(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' "
                                 "AND tbl_name = ? COLLATE NOCASE ORDER BY name"));
        q.addBindValue(t);
        if (!q.exec()) {
            *error = q.lastError().text();
            return false;
        }
        QList<QPair<QString, QString>> found;
        while (q.next())
            if (guards == Guards::Suspend || !SqliteGuards::isGuard(q.value(0).toString()))
                found << qMakePair(q.value(0).toString(), q.value(1).toString());
        // All names are read and the select is finished before the first DROP, so the schema does
        // not change while that statement is still open.
        q.finish();
        for (const auto &[name, sql] : found) {
            if (!q.exec(QStringLiteral("DROP TRIGGER \"%1\"").arg(name))) {
                *error = q.lastError().text();
                return false;
            }
            m_dropped << qMakePair(name, sql);
        }
    }
    return true;
}

bool TriggerSwitch::resume(QString *error)
{
    QSqlQuery q(m_db);
    bool ok = true;
    // A failure does not stop the rest: error keeps the last failure's text, and both lists are
    // cleared either way.
    for (const QString &t : std::as_const(m_tables))
        if (!q.exec(QStringLiteral("ALTER TABLE %1 ENABLE TRIGGER USER").arg(t))) {
            *error = q.lastError().text();
            ok = false;
        }
    m_tables.clear();
    for (const auto &[name, sql] : std::as_const(m_dropped))
        if (!q.exec(sql)) {
            *error = q.lastError().text();
            ok = false;
        }
    m_dropped.clear();
    return ok;
}

} // namespace tevaro::bench
