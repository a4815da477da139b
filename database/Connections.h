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
    // path inside the data folder.
    static QSqlDatabase open(const ServerConfig &config, const QString &database, const QString &connectionName,
                             QString *error);
    static void close(const QString &connectionName);
    // Closes every connection whose name starts with `prefix`.
    static void closeAll(const QString &prefix);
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
