#pragma once

#include "DbError.h"
#include "ServerConfig.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QStringList>
#include <functional>

namespace tevaro {

struct AccountSetInfo
{
    QString name;
    QString description;
    QDateTime created;
};

// The catalog of account sets on one server (or data folder) and the account
// sets themselves: list, create, open, drop. Creating is all or nothing: on any
// failure no file, database or catalog row is left; the catalog row comes last.
// One creation of a name runs at a time, across processes and workstations.
class AccountSetStore
{
public:
    enum class Step { DatabaseCreated, SchemaApplied, SeedsApplied, Checkpointed, BeforeCatalogRow };

    explicit AccountSetStore(ServerConfig config);
    ~AccountSetStore();

    const ServerConfig &config() const { return m_config; }

    // Opens the catalog, creating `server_db` (and, on the server, the catalog
    // database) when it is missing.
    Status ensureCatalog();
    // Connects to the catalog; *present tells whether its table is there.
    Status probeCatalog(bool *present);
    Status list(QList<AccountSetInfo> *out);
    bool exists(const QString &name);

    // `seedStatements` run after the schema inside the same transaction.
    Status create(const QString &name, const QString &description, const QStringList &seedStatements);
    // Opens a connection to the account set under `connectionName`; an invalid
    // QSqlDatabase and a failed status when it cannot.
    QSqlDatabase open(const QString &name, const QString &connectionName, Status *status);
    // Closes this process's connections to it first, then removes it and its row.
    Status drop(const QString &name);

    // The connection-name prefix of every connection this store opens to `name`.
    QString connectionPrefix(const QString &name) const;

    // Tests stop creation at a step by returning false here.
    void setFaultHook(std::function<bool(Step)> hook) { m_faultHook = std::move(hook); }

    // The statements that make an account set's schema on this backend.
    QStringList schemaStatements() const;

private:
    QSqlDatabase catalog(Status *status);
    Status dropSqliteUnlessInUse(const QString &name);
    static Status inUse(const QString &name);
    QString filePath(const QString &name) const; // embedded engine
    bool insideDataDir(const QString &path) const;
    // Opens the new, empty database and applies schema and seeds to it.
    Status fill(const QString &name, const QString &database, const QStringList &seeds);
    Status createSqlite(const QString &name, const QStringList &seeds);
    Status createPostgres(const QString &name, const QStringList &seeds);
    Status dropDatabase(const QString &name);
    // What a creation that was killed half way left under this name (the
    // database built under its temporary name, or one renamed but never
    // listed), removed so the name can be used. Run only while this name's
    // creation lock is held: nobody else is building it then.
    Status clearLeftovers(const QString &name);
    // Embedded engine: the finished file is whole and holds an account set.
    Status checkFile(const QString &path);
    // Embedded engine, on every open: the file holds an account set and,
    // where affordable, is whole. Nothing is written into or beside it.
    Status checkOpened(const QString &name, const QString &path) const;
    // A failed connection to a file that passed its check, in words.
    static Status openFailure(const QString &name, DbErrorKind kind);
    static constexpr qint64 kQuickCheckLimit = 64 * 1024 * 1024;
    // The user version of a file being built, until its catalog row exists.
    static constexpr int kUnfinishedVersion = 0x74766e31;
    Status createLocked(const QString &name, const QString &description, const QStringList &seeds);
    Status catalogInsert(const QString &name, const QString &description);
    Status catalogDelete(const QString &name);
    bool pass(Step step) const { return !m_faultHook || m_faultHook(step); }

    ServerConfig m_config;
    QString m_catalogConnection;
    std::function<bool(Step)> m_faultHook;
};

} // namespace tevaro
