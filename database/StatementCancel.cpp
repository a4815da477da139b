/*
 * Builds the backend's cancel handle on the connection's thread: a libpq cancel object for
 * PostgreSQL, or the raw sqlite3 pointer otherwise. cancel() later uses whichever one was set.
 */
#include "StatementCancel.h"

#include "Dialect.h"
#include "NativeHandle.h"

#include <libpq-fe.h>
#include <sqlite3.h>

namespace tevaro {

StatementCancel::StatementCancel(const QSqlDatabase &db)
{
    void *handle = db.isOpen() ? nativeHandle(db) : nullptr;
    // A closed connection, or one with no native handle, leaves both pointers null, and cancel()
    // then does nothing.
    if (!handle)
        return;
    if (Dialect::of(db).backend() == Backend::Postgres)
        m_server = PQgetCancel(static_cast<PGconn *>(handle));
    else
        m_file = static_cast<sqlite3 *>(handle);
}

StatementCancel::~StatementCancel()
{
    if (m_server)
        PQfreeCancel(m_server);
}

void StatementCancel::cancel()
{
    if (m_server) {
        char error[256];
        PQcancel(m_server, error, int(sizeof error)); // a refused request leaves the statement to end by itself
    } else if (m_file) {
        sqlite3_interrupt(m_file);
    }
}

} // namespace tevaro
