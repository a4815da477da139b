#pragma once

#include <QElapsedTimer>
#include <QSqlDatabase>

#include <functional>

namespace tevaro::test {

// What a concurrency test needs to know that one side really waited for the
// other, instead of hoping two sides started close enough together.

// On the server: how many sessions of the account set `probe` is connected to
// wait for a lock at this moment. `probe` must not be inside a transaction:
// the server shows a transaction one picture of its sessions.
int sessionsWaitingForLocks(const QSqlDatabase &probe);

// Asks `done` every few milliseconds, without running the event loop (so it
// may be called from any thread, also in the middle of an act), until it says
// true or `timeoutMs` have passed; says whether it did.
bool pollUntil(const std::function<bool()> &done, int timeoutMs = 10000);

// On the embedded engine: calls `onWait` whenever a statement of `db` finds
// the database locked by another connection and begins to wait, and then waits
// as the connection's busy timeout would have. Made and ended in the thread
// that uses `db`; its end puts the busy timeout back. Does nothing on the
// server.
class BusyWatch
{
public:
    BusyWatch(const QSqlDatabase &db, std::function<void()> onWait);
    ~BusyWatch();
    BusyWatch(const BusyWatch &) = delete;
    BusyWatch &operator=(const BusyWatch &) = delete;

private:
    static int busy(void *watch, int count);

    void *m_handle = nullptr;
    std::function<void()> m_onWait;
    int m_timeoutMs = 0;
    QElapsedTimer m_waiting;
};

} // namespace tevaro::test
