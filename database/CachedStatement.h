#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <memory>

namespace tevaro {

// A statement prepared once per connection and kept for the next use of the
// same SQL text. Preparing costs most of a short statement: SQLite compiles
// the statement and every trigger program it may fire, and Qt's PostgreSQL
// driver spends a round trip on PREPARE and one on DEALLOCATE around each
// EXECUTE. A kept statement is only executed again.
//
// The handle borrows the statement while it lives (a second handle on the
// same text meanwhile prepares its own) and gives it back, finished (so it
// holds no rows, locks or snapshot), when it goes. A statement that failed is
// not kept: the next use prepares afresh. The kept statements of a connection
// go with it: when the connection layer closes or replaces it (forget()), when
// its driver is destroyed, when it was closed and opened again in place (seen
// as a finalised SQLite statement or a statement the server no longer knows,
// which is then prepared afresh and run once more), and past a bound, the
// least recently used first.
//
// Statements that run inside a write transaction with parameters are prepared
// here, not on a QSqlQuery of their own: the server refuses to free a
// statement inside a transaction that a failure has ended, and then keeps it
// for the rest of the session. One let go here inside a transaction is freed
// after the transaction's end, whatever order its handle and the Transaction
// were declared in. (SQL run as plain text, QSqlQuery::exec(sql), is not
// prepared and leaves nothing to free.)
class CachedStatement
{
public:
    CachedStatement(const QSqlDatabase &db, const QString &sql, bool forwardOnly = false);
    ~CachedStatement();
    CachedStatement(const CachedStatement &) = delete;
    CachedStatement &operator=(const CachedStatement &) = delete;

    // False when the statement could not be prepared (query().lastError() says why).
    bool prepared() const { return m_prepared; }
    // Binds `params` by position and runs the statement.
    bool exec(const QVariantList &params = {});
    // The statement, for next(), value(), numRowsAffected() and lastError().
    QSqlQuery &query() { return *m_query; }

    // Drops what a connection kept (before it is closed or opened anew).
    static void forget(const QString &connectionName);
    // The connection's write transaction began or ended (Transaction says
    // so). Statements let go in between are freed on the server only after
    // its end: in a failed transaction the server refuses to, and then keeps
    // them for the rest of the session.
    static void transactionBegun(const QSqlDatabase &db);
    static void transactionEnded(const QSqlDatabase &db);
    // The first failure of a statement run here since the connection's write
    // transaction began (no error when none failed), whatever its caller made
    // of it: the transaction's work is then not whole.
    static QSqlError failureInTransaction(const QSqlDatabase &db);
    // How many statements a connection keeps (for tests).
    static int keptCount(const QSqlDatabase &db);
    // The most statements kept per connection.
    static constexpr int Capacity = 128;

private:
    void prepare();

    QSqlDatabase m_db;
    QString m_sql;
    bool m_forwardOnly;
    std::unique_ptr<QSqlQuery> m_query;
    bool m_prepared = true;  // false: preparing failed
    bool m_reused = false;   // taken from the kept statements
    bool m_failed = false;
};

} // namespace tevaro
