#include "AccountSetStore.h"

#include "AccountSetName.h"
#include "BusyRetry.h"
#include "Connections.h"
#include "CreationLock.h"
#include "DerivedObjects.h"
#include "Dialect.h"
#include "PlannerStatistics.h"
#include "PostgresDialect.h"
#include "SchemaSource.h"
#include "SqlDate.h"
#include "SqliteFileCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

namespace tevaro {

namespace {

QString quoted(const QString &identifier)
{
    // Only validated names reach here; quoting keeps names that start with a digit legal.
    return QLatin1Char('"') + identifier + QLatin1Char('"');
}

// An empty file only its owner may read or write.
bool createOwnerOnly(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    const bool ok = f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    f.close();
    if (!ok)
        QFile::remove(path);
    return ok;
}

Status invalidName()
{
    return Status::failure(Status::Code::InvalidName, AccountSetName::invalidMessage());
}

} // namespace

AccountSetStore::AccountSetStore(ServerConfig config)
    : m_config(std::move(config)),
      m_catalogConnection(QLatin1String("catalog|") + m_config.key() + QLatin1Char('|') + m_config.pgMasterDb)
{
}

AccountSetStore::~AccountSetStore()
{
    Connections::close(m_catalogConnection);
}

QString AccountSetStore::connectionPrefix(const QString &name) const
{
    return QLatin1String("acct|") + m_config.key() + QLatin1Char('|') + name.trimmed().toUpper() + QLatin1Char('|');
}

QString AccountSetStore::filePath(const QString &name) const
{
    return m_config.dataDir() + QLatin1Char('/') + name + QLatin1String(".db");
}

bool AccountSetStore::insideDataDir(const QString &path) const
{
    const QString dir = QDir::cleanPath(QFileInfo(m_config.dataDir()).absoluteFilePath()) + QLatin1Char('/');
    const QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    return p.startsWith(dir) && !p.mid(dir.size()).contains(QLatin1Char('/'));
}

QStringList AccountSetStore::schemaStatements() const
{
    const Dialect &d = Dialect::of(m_config.backend);
    QStringList out = d.prepareDatabase();
    out += d.createTables(SchemaSource::accountSet(), m_config.schema);
    out += DerivedObjects::createStatements(m_config.backend);
    return out;
}

QSqlDatabase AccountSetStore::catalog(Status *status)
{
    if (QSqlDatabase::contains(m_catalogConnection)) {
        QSqlDatabase db = QSqlDatabase::database(m_catalogConnection, false);
        if (db.isOpen())
            return db;
    }
    QString error;
    if (m_config.backend == Backend::Sqlite) {
        // Only the local default folder is made; a folder typed as the server
        // must be a whole path that exists (a bare name would land relative to
        // wherever the program was started).
        if (!m_config.isLocalDefault()) {
            const QString typed = m_config.server.trimmed();
            if (!QDir::isAbsolutePath(typed) || !QFileInfo(typed).isDir()) {
                *status = Status::failure(Status::Code::NotFound, QStringLiteral("数据目录 %1 不存在.").arg(typed));
                return QSqlDatabase();
            }
        }
        const bool made = !QFileInfo::exists(m_config.dataDir());
        if (!QDir().mkpath(m_config.dataDir())) {
            *status = Status::failure(Status::Code::Io,
                                      QStringLiteral("无法建立数据目录 %1.").arg(m_config.dataDir()));
            return QSqlDatabase();
        }
        // The books are the owner's alone: a folder we make and every file in it.
        if (made)
            QFile::setPermissions(m_config.dataDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString path = m_config.dataDir() + QLatin1String("/master.db");
        if (!QFileInfo::exists(path) && !createOwnerOnly(path)) {
            *status = Status::failure(Status::Code::Io, QStringLiteral("无法建立文件 %1.").arg(path));
            return QSqlDatabase();
        }
        QSqlDatabase db = Connections::open(m_config, path, m_catalogConnection, &error);
        if (!db.isOpen())
            *status = Status::failure(Status::Code::Database, error);
        return db;
    }
    const QString master = m_config.pgMasterDb.trimmed().toLower();
    QSqlDatabase db = Connections::open(m_config, master, m_catalogConnection, &error);
    if (db.isOpen()) {
        // The catalog never goes into an account set's own database.
        QSqlQuery probe(db);
        if (probe.exec(QStringLiteral("SELECT 1 FROM information_schema.tables WHERE table_schema = current_schema() "
                                      "AND table_name IN ('spda', 'czyda')"))
            && probe.next()) {
            probe.finish();
            db = QSqlDatabase();
            Connections::close(m_catalogConnection);
            *status = Status::failure(Status::Code::InvalidName,
                                      QStringLiteral("设置 pg/masterDb 无效(数据库 %1 是一个账套),未使用.").arg(master));
            return QSqlDatabase();
        }
        return db;
    }
    // A missing catalog database is made once, through the maintenance database.
    if (error != missingDatabaseText()) {
        *status = Status::failure(Status::Code::Database, error);
        return QSqlDatabase();
    }
    static const QRegularExpression ident(QStringLiteral("^[a-z_][a-z0-9_]{0,62}$"));
    if (!ident.match(master).hasMatch()) {
        *status = Status::failure(Status::Code::InvalidName, QStringLiteral("目录数据库名称无效: %1").arg(master));
        return QSqlDatabase();
    }
    {
        const QString maint = m_catalogConnection + QLatin1String("|maintenance");
        QSqlDatabase m = Connections::open(m_config, QStringLiteral("postgres"), maint, &error);
        if (!m.isOpen()) {
            *status = Status::failure(Status::Code::Database, error);
            return QSqlDatabase();
        }
        QSqlQuery q(m);
        // Another workstation may make it at the same moment: then connecting
        // below succeeds all the same, and only a failure there is reported.
        QSqlError createError;
        if (!q.exec(QStringLiteral("CREATE DATABASE %1 %2").arg(quoted(master), PostgresDialect::accountSetDatabaseOptions())))
            createError = q.lastError();
        q.finish();
        m = QSqlDatabase();
        Connections::close(maint);
        db = Connections::open(m_config, master, m_catalogConnection, &error);
        if (!db.isOpen())
            *status = createError.type() != QSqlError::NoError ? Status::fromSqlError(createError, Backend::Postgres)
                                                              : Status::failure(Status::Code::Database, error);
    }
    return db;
}

Status AccountSetStore::ensureCatalog()
{
    Status st;
    QSqlDatabase db = catalog(&st);
    if (!db.isOpen())
        return st;
    {
        QSqlQuery probe(db);
        if (probe.exec(QStringLiteral("SELECT 1 FROM server_db WHERE 1 = 0")))
            return Status::success();
    }
    const Dialect &d = Dialect::of(m_config.backend);
    QStringList statements = d.prepareDatabase();
    statements += d.createTables(SchemaSource::catalog(), m_config.schema);
    // Two workstations may find the catalog missing at once: the loser's
    // statements fail, and a second look finds the winner's table.
    QString error;
    for (int attempt = 0; attempt < 3; ++attempt) {
        {
            Transaction tx(db);
            if (!tx.begun())
                return Status::failure(Status::Code::Database, tx.error());
            if (execAll(db, statements, &error)) {
                if (tx.commit())
                    return Status::success();
                error = tx.error();
            }
        }
        QSqlQuery probe(db);
        if (probe.exec(QStringLiteral("SELECT 1 FROM server_db WHERE 1 = 0")))
            return Status::success();
        QThread::msleep(50 * (attempt + 1));
    }
    return Status::failure(Status::Code::Database, error);
}

Status AccountSetStore::probeCatalog(bool *present)
{
    *present = false;
    Status st;
    QSqlDatabase db = catalog(&st);
    if (!db.isOpen())
        return st;
    QSqlQuery probe(db);
    *present = probe.exec(QStringLiteral("SELECT 1 FROM server_db WHERE 1 = 0"));
    return Status::success();
}

Status AccountSetStore::list(QList<AccountSetInfo> *out)
{
    out->clear();
    Status st = ensureCatalog();
    if (!st)
        return st;
    QSqlDatabase db = catalog(&st);
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT dbname, bz, jlrq FROM server_db ORDER BY dbname")))
        return Status::fromSqlError(q.lastError(), m_config.backend);
    while (q.next())
        out->append({q.value(0).toString(), q.value(1).toString(), SqlDate::read(q.value(2))});
    return Status::success();
}

bool AccountSetStore::exists(const QString &typed)
{
    const auto name = AccountSetName::normalize(typed);
    if (!name)
        return false;
    Status st = ensureCatalog();
    if (!st)
        return false;
    QSqlDatabase db = catalog(&st);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 1 FROM server_db WHERE dbname = ?"));
    q.addBindValue(*name);
    if (q.exec() && q.next())
        return true;
    if (m_config.backend == Backend::Sqlite)
        return QFileInfo::exists(filePath(*name));
    QSqlQuery pg(db);
    pg.prepare(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"));
    pg.addBindValue(name->toLower());
    return pg.exec() && pg.next();
}

Status AccountSetStore::create(const QString &typed, const QString &description, const QStringList &seeds)
{
    const auto name = AccountSetName::normalize(typed);
    if (!name)
        return invalidName();
    if (description.size() > 255)
        return Status::failure(Status::Code::InvalidName, QStringLiteral("账套说明不能超过255个字符."));
    Status st = ensureCatalog();
    if (!st)
        return st;
    QSqlDatabase cat = catalog(&st);
    if (!cat.isOpen())
        return st;
    // Another workstation making the same name at this moment is told so;
    // two creations of one name would each clear what the other builds.
    const CreationLock lock(m_config.backend, m_config.dataDir(), cat, *name);
    switch (lock.state()) {
    case CreationLock::State::Held:
        return createLocked(*name, description, seeds);
    case CreationLock::State::HeldElsewhere:
        return Status::failure(Status::Code::NameTaken, QStringLiteral("账套 %1 正在建立.").arg(*name));
    case CreationLock::State::Failed:
        break;
    }
    return Status::failure(Status::Code::Io, QStringLiteral("无法锁定账套名称 %1,账套未建立.").arg(*name));
}

Status AccountSetStore::createLocked(const QString &name, const QString &description, const QStringList &seeds)
{
    Status st = clearLeftovers(name);
    if (!st)
        return st;
    if (exists(name))
        return Status::failure(Status::Code::NameTaken, QStringLiteral("账套 %1 已经存在.").arg(name));
    st = m_config.backend == Backend::Sqlite ? createSqlite(name, seeds) : createPostgres(name, seeds);
    if (!st)
        return st;
    if (!pass(Step::BeforeCatalogRow)) {
        dropDatabase(name);
        return Status::failure(Status::Code::Cancelled, QStringLiteral("建立账套被中止."));
    }
    st = catalogInsert(name, description);
    if (!st) {
        dropDatabase(name);
        return st;
    }
    // Listed now: no longer a leftover. A mark left behind harms nothing, as
    // only unlisted account sets are ever cleared.
    if (m_config.backend == Backend::Postgres) {
        QSqlDatabase cat = catalog(&st);
        QSqlQuery q(cat);
        q.exec(QStringLiteral("COMMENT ON DATABASE %1 IS NULL").arg(quoted(name.toLower())));
    } else {
        const QString conn = connectionPrefix(name) + QLatin1String("finish");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
            db.setDatabaseName(filePath(name));
            if (db.open())
                QSqlQuery(db).exec(QStringLiteral("PRAGMA user_version = 0"));
            db.close();
        }
        QSqlDatabase::removeDatabase(conn);
    }
    return Status::success();
}

namespace {

// The new file could not be made whole; a full disk is named only when the
// engine says the disk is full.
Status unwritten(const QSqlError &e)
{
    const bool full = (e.nativeErrorCode().toInt() & 0xff) == 13 // SQLITE_FULL
                      || e.databaseText().contains(QLatin1String("database or disk is full"));
    return Status::failure(Status::Code::Io, full ? QStringLiteral("账套文件未能写完整(磁盘已满?),账套未建立.")
                                                  : QStringLiteral("账套文件未能写完整,账套未建立."));
}

} // namespace

Status AccountSetStore::fill(const QString &name, const QString &database, const QStringList &seeds)
{
    const QString conn = connectionPrefix(name) + QLatin1String("create");
    const Status cancelled = Status::failure(Status::Code::Cancelled, QStringLiteral("建立账套被中止."));
    QString error;
    Status result = Status::success();
    {
        QSqlDatabase db = Connections::open(m_config, database, conn, &error);
        if (!db.isOpen()) {
            result = Status::failure(Status::Code::Database, error);
        } else if (!pass(Step::DatabaseCreated)) {
            result = cancelled;
        } else {
            // Schema and seed rows as one transaction: all of it or nothing.
            Transaction tx(db);
            if (!tx.begun())
                result = Status::failure(Status::Code::Database, tx.error());
            else if (!execAll(db, schemaStatements(), &error))
                result = Status::failure(Status::Code::Database, error);
            else if (!pass(Step::SchemaApplied))
                result = cancelled;
            else if (!execAll(db, seeds, &error))
                result = Status::failure(Status::Code::Database, error);
            else if (!pass(Step::SeedsApplied))
                result = cancelled;
            else if (m_config.backend == Backend::Sqlite
                     && !execOne(db, QStringLiteral("PRAGMA user_version = %1").arg(kUnfinishedVersion), &error))
                result = Status::failure(Status::Code::Database, error);
            else if (!tx.commit())
                result = Status::failure(Status::Code::Database, tx.error());
            if (result && m_config.backend == Backend::Sqlite) {
                // Fold the log into the file so one file is the whole account
                // set, and leave the log mode so no log file holds any of it.
                // A checkpoint that did not fold everything (a full disk) is
                // a failed creation: the committed rows are only in the log.
                QSqlQuery q(db);
                if (!q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")) || !q.next()
                    || q.value(0).toInt() != 0 || q.value(1).toInt() != q.value(2).toInt()) {
                    result = unwritten(q.lastError());
                } else {
                    q.finish();
                    if (!q.exec(QStringLiteral("PRAGMA journal_mode = DELETE")) || !q.next()
                        || q.value(0).toString().compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
                        result = unwritten(q.lastError());
                }
            }
        }
    }
    Connections::close(conn);
    return result;
}

Status AccountSetStore::createSqlite(const QString &name, const QStringList &seeds)
{
    const QString finalPath = filePath(name);
    const QString workPath = finalPath + QLatin1String(".new");
    if (!insideDataDir(finalPath))
        return invalidName();
    auto removeFiles = [](const QString &path) {
        for (const char *suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(path + QLatin1String(suffix));
    };
    removeFiles(workPath); // leftovers of a creation that died half way
    // Made empty and owner-only first, so no byte of it is ever readable by
    // others; the engine's side files take the same permissions.
    if (!createOwnerOnly(workPath))
        return Status::failure(Status::Code::Io, QStringLiteral("无法建立账套文件 %1.").arg(finalPath));
    Status result = fill(name, workPath, seeds);
    if (result && !pass(Step::Checkpointed))
        result = Status::failure(Status::Code::Cancelled, QStringLiteral("建立账套被中止."));
    // Only a file that passes its check is given the account set's name.
    if (result)
        result = checkFile(workPath);
    if (!result) {
        removeFiles(workPath);
        return result;
    }
    removeFiles(finalPath + QLatin1String("-wal"));
    removeFiles(finalPath + QLatin1String("-shm"));
    if (!QFile::rename(workPath, finalPath)) {
        removeFiles(workPath);
        return Status::failure(Status::Code::Io, QStringLiteral("无法建立账套文件 %1.").arg(finalPath));
    }
    removeFiles(workPath);
    return Status::success();
}

namespace {

// What a file must hold to be an account set.
QStringList accountSetTables()
{
    QStringList tables;
    for (const TableDef &t : SchemaSource::accountSet().tables())
        tables << t.name;
    return tables;
}

} // namespace

Status AccountSetStore::checkOpened(const QString &name, const QString &path) const
{
    // A whole check where it costs little; a large file is checked page by
    // page by the engine as it is read.
    switch (SqliteFileCheck::look(path, accountSetTables(), QFileInfo(path).size() <= kQuickCheckLimit)) {
    case SqliteFileCheck::Verdict::AccountSet:
        return Status::success();
    case SqliteFileCheck::Verdict::Empty:
        return Status::failure(Status::Code::Io, QStringLiteral("账套文件 %1 是空文件,不是账套.").arg(name));
    case SqliteFileCheck::Verdict::NotDatabase:
    case SqliteFileCheck::Verdict::NotAccountSet:
        return Status::failure(Status::Code::Io, QStringLiteral("文件 %1 不是账套文件.").arg(name));
    case SqliteFileCheck::Verdict::Damaged:
        return Status::failure(Status::Code::Io, QStringLiteral("账套文件 %1 已损坏,无法打开.").arg(name));
    case SqliteFileCheck::Verdict::Busy:
        return Status::failure(Status::Code::Database, BusyRetry::message(), DbErrorKind::Busy);
    case SqliteFileCheck::Verdict::Unreadable:
        break;
    }
    return Status::failure(Status::Code::Io, QStringLiteral("无法读取账套文件 %1.").arg(name));
}

Status AccountSetStore::openFailure(const QString &name, DbErrorKind kind)
{
    // The file passed its check: a connection refused now meets a lock
    // (the change to the log mode waits for every reader), not damage.
    if (kind == DbErrorKind::Busy)
        return Status::failure(Status::Code::Database, BusyRetry::message(), DbErrorKind::Busy);
    return Status::failure(Status::Code::Io, QStringLiteral("无法打开账套文件 %1.").arg(name));
}

Status AccountSetStore::checkFile(const QString &path)
{
    if (SqliteFileCheck::look(path, accountSetTables(), true) != SqliteFileCheck::Verdict::AccountSet)
        return Status::failure(Status::Code::Io, QStringLiteral("新建的账套文件已损坏(磁盘已满?),账套未建立."));
    return Status::success();
}

namespace {

// A database being built carries this name until it is whole; account-set
// names never hold a '-', so it cannot be anyone's account set.
QString buildingName(const QString &dbName)
{
    return dbName + QLatin1String("-new");
}

// Set on a database (a file's user version) until its catalog row is
// written: an unlisted account set carrying it is a creation of ours that was
// killed.
const QString kUnfinishedMark = QStringLiteral("tevaro: unfinished account set");

} // namespace

Status AccountSetStore::clearLeftovers(const QString &name)
{
    if (m_config.backend == Backend::Sqlite) {
        // A file renamed but never listed still carries the mark set while it
        // was built; any other unlisted file is left alone (it may be someone's data).
        const QString path = filePath(name);
        if (!insideDataDir(path) || !QFileInfo::exists(path))
            return Status::success();
        Status st;
        QSqlDatabase cat = catalog(&st);
        if (!cat.isOpen())
            return st;
        QSqlQuery listed(cat);
        listed.prepare(QStringLiteral("SELECT 1 FROM server_db WHERE dbname = ?"));
        listed.addBindValue(name);
        if (!listed.exec())
            return Status::fromSqlError(listed.lastError(), Backend::Sqlite);
        if (listed.next() || SqliteFileCheck::userVersion(path) != kUnfinishedVersion)
            return Status::success();
        return dropDatabase(name);
    }
    Status st;
    QSqlDatabase cat = catalog(&st);
    if (!cat.isOpen())
        return st;
    const QString dbName = name.toLower();
    QSqlQuery q(cat);
    if (!q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quoted(buildingName(dbName)))))
        return Status::fromSqlError(q.lastError(), Backend::Postgres);
    q.prepare(QStringLiteral("SELECT 1 FROM pg_database d WHERE d.datname = ? AND shobj_description(d.oid, 'pg_database') = ? "
                             "AND NOT EXISTS (SELECT 1 FROM server_db WHERE dbname = ?)"));
    q.addBindValue(dbName);
    q.addBindValue(kUnfinishedMark);
    q.addBindValue(name);
    if (!q.exec())
        return Status::fromSqlError(q.lastError(), Backend::Postgres);
    if (q.next()) {
        q.finish();
        if (!q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quoted(dbName))))
            return Status::fromSqlError(q.lastError(), Backend::Postgres);
    }
    return Status::success();
}

Status AccountSetStore::createPostgres(const QString &name, const QStringList &seeds)
{
    Status st;
    QSqlDatabase cat = catalog(&st);
    if (!cat.isOpen())
        return st;
    // Built under a temporary name and renamed when whole, so a creation
    // killed half way never holds the name itself.
    const QString finalName = name.toLower();
    const QString dbName = buildingName(finalName);
    for (int attempt = 0;; ++attempt) {
        QSqlQuery q(cat);
        if (q.exec(QStringLiteral("CREATE DATABASE %1 %2").arg(quoted(dbName), PostgresDialect::accountSetDatabaseOptions())))
            break;
        const QSqlError e = q.lastError();
        if (e.nativeErrorCode() == QLatin1String("42P04"))
            return Status::failure(Status::Code::NameTaken, QStringLiteral("账套 %1 正在建立.").arg(name));
        // The template is briefly in use while another database is being made.
        if (e.nativeErrorCode() == QLatin1String("55006") && attempt < 10) {
            QThread::msleep(100 * (attempt + 1));
            continue;
        }
        return Status::fromSqlError(e, Backend::Postgres);
    }
    QSqlQuery mark(cat);
    if (!mark.exec(QStringLiteral("COMMENT ON DATABASE %1 IS %2")
                       .arg(quoted(dbName), Dialect::of(Backend::Postgres).textLiteral(kUnfinishedMark)))) {
        const Status failed = Status::fromSqlError(mark.lastError(), Backend::Postgres);
        mark.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quoted(dbName)));
        return failed;
    }
    Status result = fill(name, dbName, seeds);
    if (result && !mark.exec(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(quoted(dbName), quoted(finalName))))
        result = mark.lastError().nativeErrorCode() == QLatin1String("42P04")
                     ? Status::failure(Status::Code::NameTaken, QStringLiteral("账套 %1 已经存在.").arg(name))
                     : Status::fromSqlError(mark.lastError(), Backend::Postgres);
    if (!result)
        mark.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quoted(dbName)));
    return result;
}

QSqlDatabase AccountSetStore::open(const QString &typed, const QString &tag, Status *status)
{
    Status dummy;
    Status &st = status ? *status : dummy;
    const auto name = AccountSetName::normalize(typed);
    if (!name) {
        st = invalidName();
        return QSqlDatabase();
    }
    QString target;
    if (m_config.backend == Backend::Sqlite) {
        target = filePath(*name);
        if (!insideDataDir(target)) {
            st = invalidName();
            return QSqlDatabase();
        }
        // Opening a missing file would silently make an empty one.
        if (!QFileInfo::exists(target)) {
            st = Status::failure(Status::Code::NotFound, QStringLiteral("账套 %1 不存在.").arg(*name));
            return QSqlDatabase();
        }
    } else {
        target = name->toLower();
    }
    // Nothing is written into or beside a file that is not a whole account
    // set: it is looked at before the connection that works in it. A file
    // another connection holds locked is waited for, never called damaged.
    QSqlDatabase db;
    const DbErrorKind kind = BusyRetry::run([&] {
        if (m_config.backend == Backend::Sqlite) {
            st = checkOpened(*name, target);
            if (!st)
                return st.kind();
        }
        QString error;
        DbErrorKind failure = DbErrorKind::Other;
        db = Connections::open(m_config, target, connectionPrefix(*name) + tag, &error, &failure);
        if (db.isOpen()) {
            st = Status::success();
            return DbErrorKind::None;
        }
        // A server without the database says so as a missing file does.
        st = m_config.backend == Backend::Sqlite ? openFailure(*name, failure)
             : error == missingDatabaseText()
                 ? Status::failure(Status::Code::NotFound, QStringLiteral("账套 %1 不存在.").arg(*name))
                 : Status::failure(Status::Code::Database, QStringLiteral("账套 %1 无法打开: %2").arg(*name, error));
        return st.kind();
    });
    if (!db.isOpen()) {
        if (kind == DbErrorKind::Busy)
            st = Status::failure(Status::Code::Database, BusyRetry::message(), DbErrorKind::Busy);
        return QSqlDatabase();
    }
    // Views, indexes and triggers of the build that made the set are brought
    // to this build's before anything works in it.
    st = DerivedObjects::bringUpToDate(db, connectionPrefix(*name), *name);
    if (!st) {
        db = QSqlDatabase();
        Connections::close(connectionPrefix(*name) + tag);
        return QSqlDatabase();
    }
    if (!PlannerStatistics::gatherIfMissing(db))
        PlannerStatistics::refreshStale(db);
    return db;
}

Status AccountSetStore::dropDatabase(const QString &name)
{
    Connections::closeAll(connectionPrefix(name));
    DerivedObjects::forget(connectionPrefix(name));
    if (m_config.backend == Backend::Sqlite) {
        const QString path = filePath(name);
        if (!insideDataDir(path))
            return invalidName();
        for (const char *suffix : {"-wal", "-shm", "-journal", ".new", ".new-wal", ".new-shm"})
            QFile::remove(path + QLatin1String(suffix));
        if (QFileInfo::exists(path) && !QFile::remove(path))
            return Status::failure(Status::Code::Io, QStringLiteral("无法删除账套文件 %1.").arg(path));
        return Status::success();
    }
    Status st;
    QSqlDatabase cat = catalog(&st);
    if (!cat.isOpen())
        return st;
    QSqlQuery q(cat);
    if (!q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quoted(name.toLower())))) {
        // Other sessions are connected to it: the server refuses at once.
        if (q.lastError().nativeErrorCode() == QLatin1String("55006"))
            return inUse(name);
        return Status::fromSqlError(q.lastError(), Backend::Postgres);
    }
    return Status::success();
}

Status AccountSetStore::dropSqliteUnlessInUse(const QString &name)
{
    Connections::closeAll(connectionPrefix(name));
    const QString path = filePath(name);
    if (!insideDataDir(path))
        return invalidName();
    if (!QFileInfo::exists(path))
        return dropDatabase(name);
    // Another program (a till, a second workstation) that has the file open
    // holds the log's shared lock: leaving the log mode then fails at once.
    // While this connection holds the file exclusively, nobody can start to
    // use it; its files go, and the lock with them.
    // Named outside the account set's prefix: removing the files closes
    // those connections, not this one.
    const QString conn = QLatin1String("drop|") + connectionPrefix(name);
    Status result = Status::success();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        if (!db.open()) {
            result = Status::failure(Status::Code::Database, errorText(db.lastError()));
        } else {
            QSqlQuery q(db);
            const bool alone = q.exec(QStringLiteral("PRAGMA journal_mode=DELETE")) && q.next()
                && q.value(0).toString().compare(QLatin1String("delete"), Qt::CaseInsensitive) == 0;
            q.finish();
            if (!alone || !q.exec(QStringLiteral("BEGIN EXCLUSIVE")))
                result = inUse(name);
            else
                result = dropDatabase(name);
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(conn);
    return result;
}

Status AccountSetStore::inUse(const QString &name)
{
    return Status::failure(Status::Code::Database, QStringLiteral("账套 %1 正在被其他程序使用,不能删除.").arg(name),
                           DbErrorKind::Busy);
}

Status AccountSetStore::drop(const QString &typed)
{
    const auto name = AccountSetName::normalize(typed);
    if (!name)
        return invalidName();
    Status st = ensureCatalog();
    if (!st)
        return st;
    // An account set in use is refused, as a server refuses to drop a database
    // that is open; its catalog row stays.
    if (m_config.backend == Backend::Sqlite) {
        st = dropSqliteUnlessInUse(*name);
    } else {
        st = dropDatabase(*name);
    }
    if (!st)
        return st;
    return catalogDelete(*name);
}

Status AccountSetStore::catalogInsert(const QString &name, const QString &description)
{
    Status st;
    QSqlDatabase db = catalog(&st);
    if (!db.isOpen())
        return st;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO server_db (dbname, bz, jlrq, mrdb) VALUES (?, ?, ?, '1')"));
    q.addBindValue(name);
    q.addBindValue(description);
    q.addBindValue(SqlDate::bind(QDateTime::currentDateTime()));
    if (!q.exec())
        return Status::fromSqlError(q.lastError(), m_config.backend);
    return Status::success();
}

Status AccountSetStore::catalogDelete(const QString &name)
{
    Status st;
    QSqlDatabase db = catalog(&st);
    if (!db.isOpen())
        return st;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM server_db WHERE dbname = ?"));
    q.addBindValue(name);
    if (!q.exec())
        return Status::fromSqlError(q.lastError(), m_config.backend);
    return Status::success();
}

} // namespace tevaro
