#pragma once

#include "DbError.h"
#include "ServerConfig.h"

#include <QSqlDatabase>

namespace tevaro {

// Opens configured connections: the catalog or an account set, with the
// per-connection set-up of the dialect already run.
class Connections
{
public:
    // `database` is a server database name or, for the embedded engine, a file
    // path inside the data folder. On failure `error` gets the worded reason
    // and `kind`, when given, what kind of failure it was.
    static QSqlDatabase open(const ServerConfig &config, const QString &database, const QString &connectionName,
                             QString *error, DbErrorKind *kind = nullptr);
    static void close(const QString &connectionName);
    // Closes every connection whose name starts with `prefix`.
    static void closeAll(const QString &prefix);

    // Whether the server has ended the session of `db` (stopped, restarted,
    // the network cut). No round trip: libpq's state, and an idle session's
    // socket looked at without waiting (a session the server ended has its
    // last words or the end of the stream waiting there). Never on the
    // embedded engine.
    static bool lost(const QSqlDatabase &db);

    // What recoverLost() found among the connections opened through open()
    // in the program's main thread.
    struct Recovery
    {
        // Sessions found ended before any act had failed on them (nor on
        // another session found ended with them): the user has not yet heard
        // of it.
        bool unnoticed = false;
        // Sessions that could not be opened again (the server is still down).
        bool unreachable = false;
    };
    // Opens again, in place and under the same name, every such connection
    // whose session is lost; its background readers and kept statements go
    // with the old session. Run before the next act, so that an act never
    // runs on a session the server has ended.
    static Recovery recoverLost();
};

// Runs work as one write transaction: begun the way the dialect wants, rolled
// back unless commit() succeeded (also when the scope is left early).
// commit() fails, and rolls back, when a statement of the work failed: any
// statement on the server, which fails the whole transaction then, and on
// both engines one run through CachedStatement (its error is reported).
class Transaction
{
public:
    explicit Transaction(QSqlDatabase db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    bool begun() const { return m_active; }
    const QString &error() const { return m_error; }
    // What the failed begin or commit means (busy: try the act again); never
    // None once one failed, so callers pass it on as it is.
    DbErrorKind errorKind() const { return m_errorKind; }
    // What a failed begin means to an act that tries again: the embedded
    // engine refuses a write transaction only while another writer holds the
    // database (busy); a session the server has ended is lost, not busy.
    DbErrorKind beginFailureKind() const
    {
        return m_errorKind == DbErrorKind::LostConnection ? m_errorKind : DbErrorKind::Busy;
    }
    // The failed begin or commit as a database failure with that meaning.
    Status failure() const { return Status::failure(Status::Code::Database, m_error, m_errorKind); }
    bool commit();
    void rollback();
    // What a commit refused for a failed statement says when that statement's
    // own error is not known.
    static QString failedMessage();

private:
    QSqlDatabase m_db;
    bool m_active = false;
    QString m_error;
    DbErrorKind m_errorKind = DbErrorKind::None;
};

} // namespace tevaro
