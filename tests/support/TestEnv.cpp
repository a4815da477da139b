/*
 * Prepares what the tests run against, on the embedded engine or on a throwaway PostgreSQL server,
 * as chosen by environment variables. A TestAccountSet is a copy of a template. fileTemplate()
 * builds one SQLite file per process through the real AccountSetStore, and serverTemplate() builds
 * one server database per cluster under an advisory lock. Either way, catalogInsert() then
 * registers the copy in the catalog. The template's name comes from a SHA-256 hash of the schema
 * statements and seeds. Finished server databases are queued and then dropped together by a post
 * routine when the process ends. ScopedSetting points QSettings at a per-process folder and
 * restores one key when it ends.
 */
#include "TestEnv.h"


#include "CachedStatement.h"
#include "Connections.h"
#include "PostgresDialect.h"
#include "SqlDate.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>

namespace tevaro::test {

Backend backend()
{
    // An unset or unknown key falls back to SQLite.
    return backendFromKey(qEnvironmentVariable("TEVARO_TEST_BACKEND", QStringLiteral("sqlite")))
        .value_or(Backend::Sqlite);
}

bool available(QString *why)
{
    if (backend() == Backend::Sqlite)
        return true;
    // Any non-empty host counts; no connection is tried here.
    if (!qEnvironmentVariableIsEmpty("TEVARO_TEST_PG_HOST"))
        return true;
    *why = QStringLiteral("no test PostgreSQL (run scripts/test.sh, which starts one)");
    // The test script demands the server; only a developer's ad-hoc run may skip.
    if (qEnvironmentVariableIntValue("TEVARO_REQUIRE_PG"))
        qFatal("TEVARO_REQUIRE_PG is set but TEVARO_TEST_PG_HOST is not");
    return false;
}

ServerConfig serverConfig()
{
    if (backend() != Backend::Sqlite)
        return serverConfig(QString());
    // One temporary folder per process, shared by every call and removed when the static is
    // destroyed at exit.
    static QTemporaryDir dir(QDir::tempPath() + QLatin1String("/tevaro-test-XXXXXX"));
    return serverConfig(dir.path());
}

ServerConfig serverConfig(const QString &sqliteDataDir)
{
    ServerConfig c;
    c.backend = backend();
    // Fixed here so the cashier login tests know the password a cashier without one is given.
    c.schema.cashierDefaultPassword = QStringLiteral("kelvimor");
    c.sqliteDataDir = sqliteDataDir;
    if (c.backend == Backend::Sqlite) {
        c.server = QStringLiteral(".");
    } else {
        c.server = qEnvironmentVariable("TEVARO_TEST_PG_HOST");
        c.pgUser = qEnvironmentVariable("TEVARO_TEST_PG_USER");
        c.pgMasterDb = QStringLiteral("tevaro_test_catalog");
    }
    return c;
}

void waitUntil(qint64 atMs)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // A time already past returns at once; atMs = now + 250 sleeps 250 ms.
    if (atMs > now)
        QThread::msleep(quint64(atMs - now));
}

QString uniqueName(const QString &prefix)
{
    // The counter is atomic, so two threads never draw the same number, and the pid keeps
    // processes apart: prefix T, pid 4321 and the third call give T_4321_3.
    static std::atomic<int> counter{0};
    return QStringLiteral("%1_%2_%3").arg(prefix).arg(QCoreApplication::applicationPid()).arg(++counter);
}

void refuseStrayStatements()
{
    // Only the server reports this; the pattern matches the driver's warning when it frees a
    // statement inside an aborted transaction.
    if (backend() == Backend::Postgres)
        QTest::failOnWarning(
            QRegularExpression(QStringLiteral("Unable to free statement.*current transaction is aborted")));
}

int strayStatements(const QSqlDatabase &db)
{
    if (Dialect::of(db).backend() != Backend::Postgres)
        return 0;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM pg_prepared_statements")) || !q.next())
        return -1;
    // Subtracts the statements CachedStatement keeps on purpose; -1 means the count itself could
    // not be read.
    return q.value(0).toInt() - CachedStatement::keptCount(db);
}

namespace {

// Points the user settings of this process at a folder of its own, once and
// before the first setting is written.
void ownSettingsFolder()
{
    static QTemporaryDir dir(QDir::tempPath() + QLatin1String("/tevaro-test-settings-XXXXXX"));
    // The lambda runs once, in a static initializer. Both formats are pointed at the folder, so
    // whichever one QSettings uses lands there.
    static const bool pointed = [] {
        for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, dir.path());
        return true;
    }();
    Q_UNUSED(pointed);
}

} // namespace

ScopedSetting::ScopedSetting(const QString &key, const QVariant &value) : m_key(key)
{
    // Must come before the first QSettings below, so the path is already set.
    ownSettingsFolder();
    QSettings settings;
    // The old value is kept only when the key exists. This lets the destructor tell an absent key
    // from a stored one and remove it instead of writing.
    if (settings.contains(key))
        m_before = settings.value(key);
    settings.setValue(key, value);
}

ScopedSetting::~ScopedSetting()
{
    QSettings settings;
    if (m_before)
        settings.setValue(m_key, *m_before);
    else
        settings.remove(m_key);
}

namespace {

// The harness's own connections to the server, kept for the process's life.
QSqlDatabase harnessConnection(const ServerConfig &config, const QString &database, QString *error)
{
    // One cached connection per database, named after it; a closed one is opened again under the
    // same name.
    const QString name = QLatin1String("harness|") + database;
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen())
            return db;
    }
    return Connections::open(config, database, name, error);
}

QSqlDatabase catalogConnection(const ServerConfig &config, QString *error)
{
    // On the embedded engine the catalog is master.db in the data folder; on the server it is the
    // configured catalog database.
    return harnessConnection(config,
                             config.backend == Backend::Sqlite ? config.dataDir() + QLatin1String("/master.db")
                                                               : config.pgMasterDb,
                             error);
}

Status sqlFailure(const QSqlQuery &q)
{
    // Tagged as Postgres because only the server paths use it.
    return Status::fromSqlError(q.lastError(), Backend::Postgres);
}

// CREATE DATABASE refuses while another session still sits in the source
// database; a session that was just closed can take a moment to go.
bool createDatabase(QSqlDatabase &db, const QString &sql, Status *status)
{
    for (int attempt = 0;; ++attempt) {
        QSqlQuery q(db);
        if (q.exec(sql))
            return true;
        // 55006 is PostgreSQL's object-in-use state and is the only error retried. Waits grow 50,
        // 100, 150 ms and so on, for up to 21 tries, about 10.5 s in all; any other error fails at
        // once.
        if (q.lastError().nativeErrorCode() != QLatin1String("55006") || attempt >= 20) {
            *status = sqlFailure(q);
            return false;
        }
        QThread::msleep(50 * (attempt + 1));
    }
}

// What a template is made of: the schema statements and the seed rows.
QByteArray templateKey(AccountSetStore &store, const QStringList &seeds)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // A NUL after each statement makes ["ab","c"] and ["a","bc"] hash differently, and the "--
    // seeds" marker keeps schema and seed statements from being confused.
    for (const QString &s : store.schemaStatements() + QStringList{QStringLiteral("-- seeds")} + seeds)
        hash.addData((s + QChar(0)).toUtf8());
    return hash.result();
}

// The embedded engine's template for the schema and `seeds`: an account set
// made through the real store in a folder of its own, once per process.
QString fileTemplate(AccountSetStore &store, const QStringList &seeds, Status *status)
{
    static QTemporaryDir dir(QDir::tempPath() + QLatin1String("/tevaro-test-tpl-XXXXXX"));
    // The first 24 hex digits (96 bits) of the hash, upper-cased, after TPL_.
    const QString name = QLatin1String("TPL_") + QString::fromLatin1(templateKey(store, seeds).toHex().left(24)).toUpper();
    ServerConfig config = store.config();
    config.sqliteDataDir = dir.path();
    // A second store on the template folder, so making the template never writes into the
    // fixture's data folder.
    AccountSetStore templates(config);
    *status = Status::success();
    // The file stays for the process, so only the first call for a given hash creates it.
    if (!templates.exists(name))
        *status = templates.create(name, QString(), seeds);
    // An empty path when creation failed.
    return *status ? dir.path() + QLatin1Char('/') + name + QLatin1String(".db") : QString();
}

// The server database holding an account set made of the schema and `seeds`,
// prepared once per cluster (whatever process of the run asks first) and
// copied for every fixture after that. Its name follows from the statements,
// so a changed schema or seed list gets a template of its own.
QString serverTemplate(AccountSetStore &store, const QStringList &seeds, Status *status)
{
    const QByteArray hash = templateKey(store, seeds);
    const QString name = QLatin1String("tevaro_tpl_") + QString::fromLatin1(hash.toHex().left(24));
    const QString work = name + QLatin1String("_new");
    // The first 8 bytes of the hash as a 64-bit number with the sign bit cleared, so the lock key
    // is a non-negative bigint.
    const qint64 lockKey = hash.left(8).toHex().toULongLong(nullptr, 16) & 0x7fffffffffffffffLL;

    QString error;
    QSqlDatabase db = harnessConnection(store.config(), QStringLiteral("postgres"), &error);
    if (!db.isOpen()) {
        *status = Status::failure(Status::Code::Database, error);
        return QString();
    }
    // Other test processes prepare the same template at the same time: one
    // builds it while the rest wait on the lock and then find it there, for
    // as long as the build takes (longer than a statement's bounded wait).
    QSqlQuery unbounded(db);
    // A lock_timeout of 0 means no limit, so the advisory lock below waits as long as another
    // process's build takes.
    if (!unbounded.exec(QStringLiteral("SET lock_timeout = 0"))) {
        *status = sqlFailure(unbounded);
        return QString();
    }
    QSqlQuery lock(db);
    lock.prepare(QStringLiteral("SELECT pg_advisory_lock(?)"));
    lock.addBindValue(lockKey);
    // A session-level lock on the harness connection, held until the unlock further down.
    if (!lock.exec()) {
        *status = sqlFailure(lock);
        return QString();
    }
    auto found = [&db](const QString &database) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"));
        q.addBindValue(database);
        return q.exec() && q.next();
    };
    *status = Status::success();
    // Checked only once the lock is held, so a process that waited finds the finished template and
    // builds nothing.
    if (!found(name)) {
        // Built under a working name and renamed when whole, so a process that
        // died half way leaves nothing another would copy.
        QSqlQuery q(db);
        // A work database left by a process that died is dropped before being made again.
        if (!q.exec(QStringLiteral("DROP DATABASE IF EXISTS \"%1\"").arg(work)))
            *status = sqlFailure(q);
        else if (createDatabase(db, QStringLiteral("CREATE DATABASE \"%1\" %2").arg(work, PostgresDialect::accountSetDatabaseOptions()),
                                status)) {
            const QString fillConnection = QStringLiteral("tpl|fill");
            {
                // The inner scope destroys target and tx before Connections::close, so no handle
                // to the connection is still alive when it closes.
                QSqlDatabase target = Connections::open(store.config(), work, fillConnection, &error);
                // Schema and seeds go in as one transaction; any failure rolls back and leaves the
                // status set.
                Transaction tx(target);
                if (!target.isOpen())
                    *status = Status::failure(Status::Code::Database, error);
                else if (!tx.begun())
                    *status = Status::failure(Status::Code::Database, tx.error());
                else if (!execAll(target, store.schemaStatements() + seeds, &error))
                    *status = Status::failure(Status::Code::Database, error);
                else if (!tx.commit())
                    *status = Status::failure(Status::Code::Database, tx.error());
            }
            Connections::close(fillConnection);
            if (*status) {
                // The rename is refused with 55006 while the fill session lingers, so it retries
                // with the same growing back-off as createDatabase.
                for (int attempt = 0; attempt <= 20; ++attempt) {
                    QSqlQuery rename(db);
                    if (rename.exec(QStringLiteral("ALTER DATABASE \"%1\" RENAME TO \"%2\"").arg(work, name)))
                        break;
                    if (rename.lastError().nativeErrorCode() != QLatin1String("55006") || attempt == 20) {
                        *status = sqlFailure(rename);
                        break;
                    }
                    QThread::msleep(50 * (attempt + 1));
                }
            }
        }
    }
    // Reached on every path after the lock was taken, failures included, so waiting processes
    // always go on; its result is ignored.
    QSqlQuery unlock(db);
    unlock.prepare(QStringLiteral("SELECT pg_advisory_unlock(?)"));
    unlock.addBindValue(lockKey);
    unlock.exec();
    return *status ? name : QString();
}

// Server databases of finished fixtures. The server makes DROP DATABASE wait
// until the sessions just closed have gone, a tenth of a second each time, so
// they are dropped together when the process ends, when they have long gone.
QStringList &finishedDatabases()
{
    // Filled by TestAccountSet destructors and emptied by dropFinishedDatabases().
    static QStringList names;
    return names;
}

void dropFinishedDatabases()
{
    QString error;
    // Runs as a post routine, while the application object is being destroyed, through the cached
    // harness connection.
    QSqlDatabase db = harnessConnection(serverConfig(), QStringLiteral("postgres"), &error);
    for (const QString &name : std::as_const(finishedDatabases())) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("DROP DATABASE IF EXISTS \"%1\"").arg(name)))
            qWarning("test account set %s: %s", qPrintable(name), qPrintable(q.lastError().text()));
    }
    // Cleared so that a second call drops nothing.
    finishedDatabases().clear();
}

} // namespace

TestAccountSet::TestAccountSet(const QStringList &seeds, const QString &prefix)
    : m_store(serverConfig()), m_name(uniqueName(prefix).toUpper())
{
    // Failures are kept in m_status rather than thrown; tests check ok() and print
    // status().message().
    m_status = copyTemplate(seeds);
    if (m_status)
        m_db = m_store.open(m_name, QStringLiteral("fixture"), &m_status);
    if (!m_status)
        qWarning("test account set %s: %s", qPrintable(m_name), qPrintable(m_status.message()));
}

Status TestAccountSet::copyTemplate(const QStringList &seeds)
{
    // The catalog must exist before catalogInsert() writes to it.
    Status st = m_store.ensureCatalog();
    if (!st)
        return st;
    if (backend() == Backend::Sqlite) {
        const QString source = fileTemplate(m_store, seeds, &st);
        if (!st)
            return st;
        // QFile::copy does not overwrite; the unique name keeps the target free.
        if (!QFile::copy(source, m_store.config().dataDir() + QLatin1Char('/') + m_name + QLatin1String(".db")))
            return Status::failure(Status::Code::Io, QStringLiteral("cannot copy ") + source);
        return catalogInsert();
    }
    const QString source = serverTemplate(m_store, seeds, &st);
    if (!st)
        return st;
    QString error;
    QSqlDatabase db = harnessConnection(m_store.config(), QStringLiteral("postgres"), &error);
    if (!db.isOpen())
        return Status::failure(Status::Code::Database, error);
    if (!createDatabase(db,
                        QStringLiteral("CREATE DATABASE \"%1\" TEMPLATE \"%2\"").arg(m_name.toLower(), source), &st))
        return st;
    return catalogInsert();
}

// The catalog row the product writes last when it makes an account set.
Status TestAccountSet::catalogInsert()
{
    QString error;
    QSqlDatabase catalog = catalogConnection(m_store.config(), &error);
    if (!catalog.isOpen())
        return Status::failure(Status::Code::Database, error);
    QSqlQuery q(catalog);
    // Registers the copy as the product would: note, creation date and mrdb set to '1'.
    q.prepare(QStringLiteral("INSERT INTO server_db (dbname, bz, jlrq, mrdb) VALUES (?, ?, ?, '1')"));
    q.addBindValue(m_name);
    q.addBindValue(QStringLiteral("测试"));
    // Bound through SqlDate so each engine gets its own datetime form.
    q.addBindValue(SqlDate::bind(QDateTime::currentDateTime()));
    if (!q.exec())
        return Status::fromSqlError(q.lastError(), backend());
    return Status::success();
}

TestAccountSet::~TestAccountSet()
{
    // Releases this object's handle before connections are closed or the set is dropped.
    m_db = QSqlDatabase();
    // On the embedded engine, or when the application is gone and no post routine can be added,
    // the store drops the set at once.
    if (backend() != Backend::Postgres || !QCoreApplication::instance()) {
        m_store.drop(m_name);
        return;
    }
    // Closes every connection of this account set in this process before its catalog row goes.
    Connections::closeAll(m_store.connectionPrefix(m_name));
    QString error;
    QSqlDatabase catalog = catalogConnection(m_store.config(), &error);
    QSqlQuery q(catalog);
    q.prepare(QStringLiteral("DELETE FROM server_db WHERE dbname = ?"));
    q.addBindValue(m_name);
    if (!q.exec())
        qWarning("test account set %s: %s", qPrintable(m_name), qPrintable(q.lastError().text()));
    // The post routine is added once, with the first finished database.
    if (finishedDatabases().isEmpty())
        qAddPostRoutine(dropFinishedDatabases);
    // Lower-case, as CREATE DATABASE named it.
    finishedDatabases().append(m_name.toLower());
}

QSqlDatabase TestAccountSet::openAnother(const QString &tag)
{
    Status st;
    // The status is dropped; the caller sees a failure as a database that is not open.
    return m_store.open(m_name, tag, &st);
}

bool TestAccountSet::exec(const QString &sql, const QVariantList &params)
{
    QSqlQuery q(m_db);
    q.prepare(sql);
    for (const QVariant &p : params)
        q.addBindValue(p);
    if (!q.exec()) {
        qWarning("%s\n  in: %s", qPrintable(q.lastError().text()), qPrintable(sql));
        return false;
    }
    return true;
}

namespace {

QString refusalName(const QString &table, const QString &when)
{
    // Table SPXS_S with INSERT gives refuse_spxs_s_insert, one refusal per table and operation.
    return QStringLiteral("refuse_%1_%2").arg(table.toLower(), when.toLower());
}

// Runs definitions as plain statements: they cannot be prepared.
bool define(const QSqlDatabase &db, const QStringList &statements)
{
    for (const QString &s : statements) {
        QSqlQuery q(db);
        if (!q.exec(s)) {
            qWarning("%s\n  in: %s", qPrintable(q.lastError().text()), qPrintable(s));
            return false;
        }
    }
    return true;
}

} // namespace

bool TestAccountSet::refuseRows(const QString &table, const QString &when, const QString &condition)
{
    const QString name = refusalName(table, when);
    // The embedded engine takes one trigger whose WHEN holds the condition and which aborts via
    // RAISE. The server needs a plpgsql function that raises plus a trigger that calls it, both
    // under the same name. In either case the condition refers to NEW.
    return define(m_db,
        backend() == Backend::Sqlite
            ? QStringList{QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW WHEN %4 "
                                         "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END")
                              .arg(name, when, table, condition)}
            : QStringList{QStringLiteral("CREATE FUNCTION %1() RETURNS trigger AS $$ BEGIN IF %2 THEN "
                                         "RAISE EXCEPTION 'refused by the test'; END IF; RETURN NEW; END $$ "
                                         "LANGUAGE plpgsql")
                              .arg(name, condition),
                          QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW EXECUTE FUNCTION %1()")
                              .arg(name, when, table)});
}

bool TestAccountSet::allowRows(const QString &table, const QString &when)
{
    const QString name = refusalName(table, when);
    // On the server the trigger goes before the function it calls.
    return define(m_db, backend() == Backend::Sqlite
                            ? QStringList{QStringLiteral("DROP TRIGGER %1").arg(name)}
                            : QStringList{QStringLiteral("DROP TRIGGER %1 ON %2").arg(name, table),
                                          QStringLiteral("DROP FUNCTION %1()").arg(name)});
}

QVariant TestAccountSet::scalar(const QString &sql, const QVariantList &params)
{
    QSqlQuery q(m_db);
    q.prepare(sql);
    for (const QVariant &p : params)
        q.addBindValue(p);
    if (!q.exec()) {
        qWarning("%s\n  in: %s", qPrintable(q.lastError().text()), qPrintable(sql));
        return QVariant();
    }
    // No row and a failed statement both give an invalid QVariant; only the warning tells them
    // apart.
    return q.next() ? q.value(0) : QVariant();
}

} // namespace tevaro::test
