#include "Connections.h"

#include "BackgroundReaders.h"
#include "BusyRetry.h"
#include "CachedStatement.h"
#include "Dialect.h"

#include "NativeHandle.h"

#include <QCoreApplication>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <libpq-fe.h>
#include <poll.h>

namespace tevaro {

namespace {

// Connections of the main thread that recoverLost() looks after.
QSet<QString> &watched()
{
    static QSet<QString> names;
    return names;
}

bool inMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Opens the connection again with the settings it was made with.
bool reopen(const QString &connectionName)
{
    BackgroundReaders::close(connectionName);
    CachedStatement::forget(connectionName);
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    db.close();
    QString error;
    return db.open() && Dialect::of(db).configure(db, &error);
}

} // namespace

QSqlDatabase Connections::open(const ServerConfig &config, const QString &database, const QString &connectionName,
                               QString *error, DbErrorKind *kind)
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
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyRetry::StatementWaitMs));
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
            *error = openFailureText(db.lastError(), config.backend);
        if (kind)
            *kind = classifyError(db.lastError(), config.backend);
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        return QSqlDatabase();
    }
    QString configureError;
    if (!dialect.configure(db, &configureError, kind)) {
        if (error)
            *error = configureError;
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        return QSqlDatabase();
    }
    if (config.backend == Backend::Postgres && inMainThread())
        watched().insert(connectionName);
    return db;
}

void Connections::close(const QString &connectionName)
{
    if (inMainThread())
        watched().remove(connectionName);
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

bool Connections::lost(const QSqlDatabase &db)
{
    if (db.driverName() != Dialect::of(Backend::Postgres).driverName() || !db.isOpen())
        return false;
    auto *conn = static_cast<PGconn *>(nativeHandle(db));
    if (!conn || PQstatus(conn) == CONNECTION_BAD)
        return true;
    // A session between statements is looked at (a window may keep a
    // transaction open for a cursor it reads from); one within a statement is
    // its owner's to read.
    if (PQisBusy(conn))
        return false;
    // Something came unasked: a shutdown's notice, then the end of the
    // stream, each read on its own, leave the session bad; a notice alone
    // leaves it sound.
    for (int reads = 0; reads < 8; ++reads) {
        pollfd p{PQsocket(conn), POLLIN, 0};
        if (p.fd < 0)
            return true;
        if (::poll(&p, 1, 0) <= 0)
            return false;
        if (!PQconsumeInput(conn) || PQstatus(conn) == CONNECTION_BAD)
            return true;
    }
    return false;
}

Connections::Recovery Connections::recoverLost()
{
    Recovery r;
    if (!inMainThread())
        return r;
    const QSet<QString> names = watched();
    bool told = false;
    for (const QString &name : names) {
        if (!QSqlDatabase::contains(name)) {
            watched().remove(name);
            continue;
        }
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        const auto *conn = static_cast<PGconn *>(nativeHandle(db));
        // A session an act has already failed on (its user was told), or one
        // that could not be opened again last time.
        const bool known = !db.isOpen() || !conn || PQstatus(conn) == CONNECTION_BAD;
        if (!known && !lost(db))
            continue;
        told = told || known;
        if (!known)
            r.unnoticed = true;
        if (!reopen(name))
            r.unreachable = true;
    }
    // One server went away: the act that failed on one of its sessions has
    // told the user of all of them.
    if (told)
        r.unnoticed = false;
    return r;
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
