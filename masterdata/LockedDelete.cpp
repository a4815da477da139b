/*
 * Runs one delete plan inside a transaction: an optional table lock, the in-use checks, the
 * dependent statements, then the record's own delete and the commit, returning at the first
 * refusal with its outcome. run repeats the whole attempt through BusyRetry for as long as it ends
 * Busy, and failed records the error text and kind that error() and errorKind() report afterwards.
 */
#include "LockedDelete.h"

#include "BusyRetry.h"
#include "CachedStatement.h"
#include "Connections.h"
#include "Dialect.h"
#include "Prompt.h"

#include <QSqlError>
#include <QSqlQuery>

namespace tevaro {

LockedDelete::LockedDelete(QSqlDatabase db, Plan plan) : m_db(std::move(db)), m_plan(std::move(plan)) {}

LockedDelete::Outcome LockedDelete::failed(DbErrorKind kind, const QString &text)
{
    // A failure is never recorded as None, so errorKind() always tells a failure apart from
    // success.
    m_errorKind = kind == DbErrorKind::None ? DbErrorKind::Other : kind;
    m_error = text;
    if (m_errorKind == DbErrorKind::Busy)
        return Outcome::Busy;
    // The database's own reference check refused the delete.
    return m_errorKind == DbErrorKind::Reference ? Outcome::InUse : Outcome::Failed;
}

LockedDelete::Outcome LockedDelete::attempt()
{
    // Each attempt starts clean; an in-use finding returns without calling failed, so error()
    // stays empty for it.
    m_error.clear();
    m_errorKind = DbErrorKind::None;
    const Dialect &dialect = Dialect::of(m_db);
    const auto refused = [&](const QSqlError &e) { return failed(classifyError(e, dialect.backend()), errorText(e)); };
    Transaction tx(m_db);
    if (!tx.begun())
        return failed(tx.errorKind(), tx.error());
    // An empty lock statement means the dialect needs no lock, and the step is skipped.
    if (const QString lock = dialect.lockAgainstWriters(m_plan.closedTables); !lock.isEmpty()) {
        QSqlQuery q(m_db); // a table lock is not prepared: nothing is left to free
        if (!q.exec(lock))
            return refused(q.lastError());
    }
    for (const Statement &s : m_plan.inUseWhenRow) {
        CachedStatement q(m_db, s.sql, true);
        if (!q.exec(s.params))
            return refused(q.query().lastError());
        if (q.query().next())
            return Outcome::InUse;
    }
    for (const Statement &s : m_plan.takeAlong) {
        CachedStatement q(m_db, s.sql);
        if (!q.exec(s.params))
            return refused(q.query().lastError());
    }
    int deleted = 0;
    {
        CachedStatement q(m_db, m_plan.remove.sql);
        if (!q.exec(m_plan.remove.params))
            return refused(q.query().lastError());
        deleted = q.query().numRowsAffected();
    }
    // With nothingDeletedIsInUse set, zero affected rows means the delete's own condition refused
    // the record.
    if (deleted == 0 && m_plan.nothingDeletedIsInUse)
        return Outcome::InUse;
    if (!tx.commit())
        return failed(tx.errorKind(), tx.error());
    return Outcome::Deleted;
}

LockedDelete::Outcome LockedDelete::run()
{
    Outcome outcome = Outcome::Failed;
    BusyRetry::run([&] {
        outcome = attempt();
        return outcome == Outcome::Busy ? DbErrorKind::Busy : DbErrorKind::None;
    });
    return outcome;
}

void LockedDelete::tellRefused(Prompt &prompt, QWidget *parent, bool busy)
{
    if (busy)
        prompt.error(parent, BusyRetry::message());
    else
        prompt.warn(parent, QStringLiteral("某些档案正在使用中,不能删除."));
}

} // namespace tevaro
