/*
 * Helpers that let concurrency tests observe real lock waits: a count of lock-waiting sessions on
 * the server, a sleep-based poll, and a scoped SQLite busy handler. BusyWatch swaps the
 * connection's busy timeout for its own handler on construction and restores that timeout on
 * destruction.
 */
#include "LockWaits.h"

#include "Dialect.h"
#include "NativeHandle.h"

#include <QSqlQuery>
#include <QThread>

#include <sqlite3.h>

namespace tevaro::test {

int sessionsWaitingForLocks(const QSqlDatabase &probe)
{
    QSqlQuery q(probe);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                               "AND wait_event_type = 'Lock'"))
        || !q.next())
        return -1;
    return q.value(0).toInt();
}

bool pollUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        // Checking before the deadline means a condition that becomes true on the last round still
        // counts as success.
        if (done())
            return true;
        if (waited.elapsed() > timeoutMs)
            return false;
        QThread::msleep(5);
    }
}

BusyWatch::BusyWatch(const QSqlDatabase &db, std::function<void()> onWait) : m_onWait(std::move(onWait))
{
    // Only SQLite can install a handler; on other backends m_handle stays null, so the destructor
    // does nothing.
    if (Dialect::of(db).backend() != Backend::Sqlite)
        return;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA busy_timeout")) || !q.next())
        return;
    m_timeoutMs = q.value(0).toInt();
    m_handle = nativeHandle(db);
    // Installing a busy handler clears the busy timeout, which is why the destructor sets it again
    // from m_timeoutMs.
    if (m_handle)
        sqlite3_busy_handler(static_cast<sqlite3 *>(m_handle), &BusyWatch::busy, this);
}

BusyWatch::~BusyWatch()
{
    if (m_handle)
        sqlite3_busy_timeout(static_cast<sqlite3 *>(m_handle), m_timeoutMs);
}

int BusyWatch::busy(void *watch, int count)
{
    auto *self = static_cast<BusyWatch *>(watch);
    // A count of zero marks the first call of a new wait, so the timer restarts and onWait fires
    // once per wait. With a timeout of 0, that first call already returns 0.
    if (count == 0) {
        self->m_waiting.start();
        if (self->m_onWait)
            self->m_onWait();
    }
    if (self->m_waiting.elapsed() >= self->m_timeoutMs)
        return 0; // the statement reports the database busy, as after its timeout
    sqlite3_sleep(5);
    return 1;
}

} // namespace tevaro::test
