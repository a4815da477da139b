#include "Connections.h"

#include "BackgroundReaders.h"
#include "CachedStatement.h"
#include "Dialect.h"

#include <QSqlError>
#include <QSqlQuery>

namespace tevaro {

QSqlDatabase Connections::open(const ServerConfig &config, const QString &database, const QString &connectionName,
                               QString *error)
{
    const Dialect &dialect = Dialect::of(config.backend);
    if (QSqlDatabase::contains(connectionName)) {
        BackgroundReaders::close(connectionName);
        CachedStatement::forget(connectionName);
        QSqlDatabase::removeDatabase(connectionName);
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(dialect.driverName(), connectionName);
    db.setDatabaseName(database);
    if (config.backend == Backend::Sqlite) {
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    } else {
        // Names and ports are handed to the driver one by one, never pasted into
        // a connection string.
        if (!config.pgHost().isEmpty())
            db.setHostName(config.pgHost());
        if (config.pgPort() > 0)
            db.setPort(config.pgPort());
        if (!config.pgUser.isEmpty())
            db.setUserName(config.pgUser);
        db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    }
    if (!db.open()) {
        if (error)
            *error = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        return QSqlDatabase();
    }
    QString configureError;
    if (!dialect.configure(db, &configureError)) {
        if (error)
            *error = configureError;
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        return QSqlDatabase();
    }
    return db;
}

void Connections::close(const QString &connectionName)
{
    if (!QSqlDatabase::contains(connectionName))
        return;
    // Its readers' sessions end with it (a server database is dropped only
    // when no session is left on it); kept statements go before the
    // connection they were prepared on.
    BackgroundReaders::close(connectionName);
    CachedStatement::forget(connectionName);
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

void Connections::closeAll(const QString &prefix)
{
    for (const QString &name : QSqlDatabase::connectionNames())
        if (name.startsWith(prefix))
            close(name);
}

Transaction::Transaction(QSqlDatabase db) : m_db(std::move(db))
{
    QSqlQuery q(m_db);
    m_active = q.exec(Dialect::of(m_db).beginWrite());
    if (m_active)
        CachedStatement::transactionBegun(m_db);
    if (!m_active) {
        m_error = errorText(q.lastError());
        m_errorKind = classifyError(q.lastError(), Dialect::of(m_db).backend());
    }
}

Transaction::~Transaction()
{
    if (m_active)
        rollback();
}

QString Transaction::failedMessage()
{
    return QStringLiteral("操作中有一条语句失败,所做的修改均未保存.");
}

bool Transaction::commit()
{
    if (!m_active)
        return false;
    // Work of which a statement failed is not whole, whatever the caller made
    // of the failure: it is rolled back and said to have failed, never
    // committed in part (the embedded engine would) nor reported as committed
    // when the server has rolled it back.
    const Dialect &dialect = Dialect::of(m_db);
    const QSqlError failure = CachedStatement::failureInTransaction(m_db);
    if (failure.isValid() || dialect.transactionFailed(m_db)) {
        m_error = failure.isValid() ? errorText(failure) : failedMessage();
        m_errorKind = failure.isValid() ? classifyError(failure, dialect.backend()) : DbErrorKind::Other;
        if (m_errorKind == DbErrorKind::None)
            m_errorKind = DbErrorKind::Other;
        rollback();
        return false;
    }
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("COMMIT"))) {
        m_error = errorText(q.lastError());
        m_errorKind = classifyError(q.lastError(), dialect.backend());
        if (m_errorKind == DbErrorKind::None)
            m_errorKind = DbErrorKind::Other;
        rollback();
        return false;
    }
    m_active = false;
    CachedStatement::transactionEnded(m_db);
    return true;
}

void Transaction::rollback()
{
    if (!m_active)
        return;
    QSqlQuery q(m_db);
    q.exec(QStringLiteral("ROLLBACK"));
    m_active = false;
    CachedStatement::transactionEnded(m_db);
}

} // namespace tevaro
