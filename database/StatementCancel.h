#pragma once

#include <QSqlDatabase>

struct pg_cancel;
struct sqlite3;

namespace tevaro {

// Stops the statement a connection is running, from another thread: on
// PostgreSQL by the server's cancel request, on SQLite by interrupting the
// connection. The statement then fails and the connection is free for the
// next one. Made on the connection's own thread, and kept no longer than the
// connection stays open.
class StatementCancel
{
public:
    explicit StatementCancel(const QSqlDatabase &db);
    ~StatementCancel();
    StatementCancel(const StatementCancel &) = delete;
    StatementCancel &operator=(const StatementCancel &) = delete;

    // Asks the statement running now to stop; callable from any thread. A
    // request reaching the connection between two statements is lost.
    void cancel();

private:
    pg_cancel *m_server = nullptr;
    sqlite3 *m_file = nullptr;
};

} // namespace tevaro
