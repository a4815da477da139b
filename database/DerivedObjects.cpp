#include "DerivedObjects.h"

#include "Connections.h"
#include "Dialect.h"
#include "FaultPoint.h"
#include "SchemaSource.h"
#include "SqliteGuards.h"

#include <QCryptographicHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace tevaro {

namespace {

// One row: the revision of the derived objects the account set carries.
const QString kRevisionTable = QStringLiteral("derived_revision");

QStringList derivedStatements(Backend backend)
{
    QStringList out = splitStatements(readResource(QStringLiteral(":/schema/indexes.sql")));
    out += splitStatements(readResource(Dialect::of(backend).indexResource()));
    out += splitStatements(readResource(QStringLiteral(":/schema/views.sql")));
    out += splitStatements(readResource(Dialect::of(backend).triggerResource()));
    if (backend == Backend::Sqlite)
        out += SqliteGuards::exactFigures(SchemaSource::accountSet());
    return out;
}

QString createRevisionTable()
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (stamp varchar(64) NOT NULL)").arg(kRevisionTable);
}

// Indexes and the scratch tables the triggers post through survive the
// rebuild (an index may be large, a table is never dropped here): made again
// only where missing.
QString keepingExisting(const QString &statement)
{
    static const QRegularExpression create(QStringLiteral("^(CREATE\\s+(?:UNIQUE\\s+)?(?:INDEX|TABLE))\\s+(?!IF\\s)"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QStringList lines = statement.split(QLatin1Char('\n'));
    int offset = 0;
    for (const QString &line : lines) {
        if (!line.trimmed().isEmpty() && !line.trimmed().startsWith(QLatin1String("--"))) {
            const auto m = create.match(line);
            if (!m.hasMatch())
                return statement;
            QString out = statement;
            out.insert(offset + m.capturedEnd(1), QLatin1String(" IF NOT EXISTS"));
            return out;
        }
        offset += line.size() + 1;
    }
    return statement;
}

QMutex &checkedMutex()
{
    static QMutex m;
    return m;
}

QSet<QString> &checked()
{
    static QSet<QString> s;
    return s;
}

Status failed(const QString &accountSet, const QString &why, DbErrorKind kind = DbErrorKind::Other)
{
    return Status::failure(Status::Code::Database,
                           QStringLiteral("账套 %1 的视图、索引和触发器未能更新为本程序的版本,无法打开: %2")
                               .arg(accountSet, why),
                           kind);
}

} // namespace

QStringList DerivedObjects::createStatements(Backend backend)
{
    QStringList out = derivedStatements(backend);
    out << createRevisionTable()
        << QStringLiteral("INSERT INTO %1 (stamp) VALUES ('%2')").arg(kRevisionTable, stamp(backend));
    return out;
}

QString DerivedObjects::revisionTable()
{
    return kRevisionTable;
}

QString DerivedObjects::stamp(Backend backend)
{
    // The resources are compiled in: digested once per engine and run.
    static const auto digest = [](Backend b) {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (const QString &s : derivedStatements(b))
            hash.addData((s + QChar(0)).toUtf8());
        return QString::fromLatin1(hash.result().toHex());
    };
    static const QString sqlite = digest(Backend::Sqlite);
    static const QString postgres = digest(Backend::Postgres);
    return backend == Backend::Sqlite ? sqlite : postgres;
}

QString DerivedObjects::storedStamp(QSqlDatabase &db)
{
    QSqlQuery q(db);
    // An account set made before revisions were recorded has no such table.
    if (!q.exec(QStringLiteral("SELECT stamp FROM %1").arg(kRevisionTable)) || !q.next())
        return QString();
    return q.value(0).toString();
}

Status DerivedObjects::bringUpToDate(QSqlDatabase db, const QString &key, const QString &accountSet)
{
    QMutexLocker lock(&checkedMutex());
    if (checked().contains(key))
        return Status::success();
    const Backend backend = Dialect::of(db).backend();
    if (storedStamp(db) != stamp(backend)) {
        const Status st = rebuild(db, accountSet);
        if (!st)
            return st;
    }
    checked().insert(key);
    return Status::success();
}

void DerivedObjects::forget(const QString &key)
{
    QMutexLocker lock(&checkedMutex());
    checked().remove(key);
}

QStringList DerivedObjects::dropStatements(QSqlDatabase &db, QString *error)
{
    QStringList out;
    QSqlQuery q(db);
    auto collect = [&](const QString &sql) {
        if (!q.exec(sql)) {
            *error = errorText(q.lastError());
            return false;
        }
        while (q.next())
            out << q.value(0).toString();
        q.finish();
        return true;
    };
    if (Dialect::of(db).backend() == Backend::Sqlite) {
        // The table guards stay: they belong to the tables. A trigger on a
        // view goes before its view.
        if (!q.exec(QStringLiteral("SELECT type, name FROM sqlite_master WHERE type IN ('trigger', 'view') "
                                   "ORDER BY type = 'view', name"))) {
            *error = errorText(q.lastError());
            return {};
        }
        while (q.next()) {
            const QString type = q.value(0).toString();
            const QString name = q.value(1).toString();
            if (type == QLatin1String("trigger") && SqliteGuards::isGuard(name))
                continue;
            out << QStringLiteral("DROP %1 IF EXISTS \"%2\"")
                       .arg(type == QLatin1String("view") ? QStringLiteral("VIEW") : QStringLiteral("TRIGGER"),
                            QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")));
        }
        return out;
    }
    // Names are quoted by the server. Triggers first (their functions go
    // last), keeping the tables' identity triggers; all views in one
    // statement, so views built on views need no order; the set's own
    // functions but none of an extension's.
    const QString schema = QStringLiteral("(SELECT oid FROM pg_namespace WHERE nspname = current_schema())");
    const QString notExtension = QStringLiteral(
        "NOT EXISTS (SELECT 1 FROM pg_depend d WHERE d.objid = %1 AND d.deptype = 'e')");
    const bool ok =
        collect(QStringLiteral("SELECT format('DROP TRIGGER %I ON %s', t.tgname, t.tgrelid::regclass) "
                               "FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid JOIN pg_proc p ON p.oid = t.tgfoid "
                               "WHERE NOT t.tgisinternal AND c.relnamespace = %1 AND p.proname <> 'identity_follow' "
                               "ORDER BY 1")
                    .arg(schema))
        && collect(QStringLiteral("SELECT 'DROP VIEW ' || string_agg(c.oid::regclass::text, ', ' ORDER BY c.relname) "
                                  "FROM pg_class c WHERE c.relkind = 'v' AND c.relnamespace = %1 AND %2 "
                                  "HAVING COUNT(*) > 0")
                       .arg(schema, notExtension.arg(QStringLiteral("c.oid"))))
        && collect(QStringLiteral("SELECT format('DROP FUNCTION %s', p.oid::regprocedure) FROM pg_proc p "
                                  "WHERE p.pronamespace = %1 AND p.prokind = 'f' AND p.proname <> 'identity_follow' "
                                  "AND %2 ORDER BY 1")
                       .arg(schema, notExtension.arg(QStringLiteral("p.oid"))));
    return ok ? out : QStringList();
}

Status DerivedObjects::rebuild(QSqlDatabase &db, const QString &accountSet)
{
    const Backend backend = Dialect::of(db).backend();
    const QString current = stamp(backend);
    QString error;
    // The embedded engine's write lock, taken as the transaction begins,
    // keeps a second workstation out until this one is done.
    Transaction tx(db);
    if (!tx.begun())
        return failed(accountSet, tx.error(), tx.errorKind());
    if (backend == Backend::Postgres) {
        // One rebuild at a time on the server: a second workstation waits
        // here and then finds the revision current. Both waits, for the
        // other rebuild and for a table a long report is reading, are longer
        // than a statement's usual one (a rebuild takes a few seconds) but
        // bounded.
        if (!execOne(db, QStringLiteral("SET LOCAL lock_timeout = '10s'"), &error)
            || !execOne(db, QStringLiteral("SELECT pg_advisory_xact_lock(7415260139)"), &error))
            return failed(accountSet, error);
    }
    if (!execOne(db, createRevisionTable(), &error))
        return failed(accountSet, error);
    if (storedStamp(db) == current)
        return tx.commit() ? Status::success() : failed(accountSet, tx.error(), tx.errorKind());
    QStringList statements = dropStatements(db, &error);
    if (!error.isEmpty())
        return failed(accountSet, error);
    for (const QString &s : derivedStatements(backend))
        statements << keepingExisting(s);
    statements << QStringLiteral("DELETE FROM %1").arg(kRevisionTable)
               << QStringLiteral("INSERT INTO %1 (stamp) VALUES ('%2')").arg(kRevisionTable, current);
    if (!execAll(db, statements, &error))
        return failed(accountSet, error);
    if (!FaultPoint::pass("derived.beforeCommit"))
        return failed(accountSet, QStringLiteral("更新被中止."));
    if (!tx.commit())
        return failed(accountSet, tx.error(), tx.errorKind());
    return Status::success();
}

} // namespace tevaro
