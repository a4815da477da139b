/*
 * Chooses the one shared dialect object per engine, from a Backend value or from a connection's
 * driver name. It also holds the helpers every dialect shares: expanding a column default, and
 * running statements with errors reported as text and kind. execAll stops at the first statement
 * that fails, so the error left is that statement's.
 */
#include "Dialect.h"

#include "DbError.h"
#include "PostgresDialect.h"
#include "SqliteDialect.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

namespace tevaro {

const Dialect &Dialect::of(Backend backend)
{
    static const SqliteDialect sqlite;
    static const PostgresDialect postgres;
    // The cast gives both branches of the conditional one type. Each object is built on the first
    // call and lives for the whole process.
    return backend == Backend::Sqlite ? static_cast<const Dialect &>(sqlite) : postgres;
}

const Dialect &Dialect::of(const QSqlDatabase &db)
{
    // Any driver other than QPSQL is taken as the embedded engine.
    return of(db.driverName() == QLatin1String("QPSQL") ? Backend::Postgres : Backend::Sqlite);
}

QString Dialect::defaultExpression(const ColumnDef &c, const SchemaParams &params, const QString &now) const
{
    const QString d = c.defaultValue;
    if (d.isEmpty())
        return QString();
    if (d.compare(QLatin1String("now"), Qt::CaseInsensitive) == 0)
        return now;
    if (d.startsWith(QLatin1Char('$'))) {
        // A value from settings: quoted here as a literal, never pasted raw.
        QString value;
        if (d == QLatin1String("$cashierDefaultPassword"))
            value = params.cashierDefaultPassword;
        return textLiteral(value);
    }
    // Any other default, such as a number or an expression, goes into the DDL as written.
    return d;
}

bool execOne(QSqlDatabase &db, const QString &statement, QString *error, DbErrorKind *kind)
{
    QSqlQuery q(db);
    if (q.exec(statement))
        return true;
    // The statement itself is not repeated: seed rows may carry passwords.
    if (error)
        *error = errorText(q.lastError());
    if (kind)
        *kind = classifyError(q.lastError());
    return false;
}

bool execAll(QSqlDatabase &db, const QStringList &statements, QString *error, DbErrorKind *kind)
{
    for (const QString &s : statements)
        if (!execOne(db, s, error, kind))
            return false;
    return true;
}

} // namespace tevaro
