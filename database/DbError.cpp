#include "DbError.h"

namespace tevaro {

namespace {

DbErrorKind classifySqlState(const QString &state)
{
    if (state == QLatin1String("23505"))
        return DbErrorKind::Unique;
    if (state == QLatin1String("23503"))
        return DbErrorKind::Reference;
    // deadlock, serialization failure, lock not available
    if (state == QLatin1String("40P01") || state == QLatin1String("40001")
        || state == QLatin1String("55P03"))
        return DbErrorKind::Busy;
    return DbErrorKind::Other;
}

DbErrorKind classifySqlite(int code, const QString &text)
{
    const int primary = code & 0xff;
    // Extended codes when the driver reports them.
    switch (code) {
    case 1555: // SQLITE_CONSTRAINT_PRIMARYKEY
    case 2067: // SQLITE_CONSTRAINT_UNIQUE
        return DbErrorKind::Unique;
    case 787: // SQLITE_CONSTRAINT_FOREIGNKEY
        return DbErrorKind::Reference;
    default:
        break;
    }
    if (primary == 5 || primary == 6) // SQLITE_BUSY, SQLITE_LOCKED
        return DbErrorKind::Busy;
    // The driver may hand over only the primary code; the message names the constraint.
    if (text.contains(QLatin1String("UNIQUE constraint failed"))
        || text.contains(QLatin1String("PRIMARY KEY constraint failed")))
        return DbErrorKind::Unique;
    if (text.contains(QLatin1String("FOREIGN KEY constraint failed")))
        return DbErrorKind::Reference;
    if (text.contains(QLatin1String("database is locked")))
        return DbErrorKind::Busy;
    return DbErrorKind::Other;
}

} // namespace

bool isLostConnection(const QSqlError &error)
{
    // A connection that could not be opened was never there to lose.
    if (error.type() == QSqlError::NoError || error.type() == QSqlError::ConnectionError)
        return false;
    const QString code = error.nativeErrorCode();
    // Class 08 is the server's "connection exception"; 57P01-57P03 a session
    // ended by a shutdown, a crash or a server still starting.
    if (code.size() == 5 && (code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01")
                             || code == QLatin1String("57P02") || code == QLatin1String("57P03")))
        return true;
    // libpq's own failures (the socket closed, nothing to send on) carry no
    // SQLSTATE but the library's text; the embedded engine's errors always
    // carry their number, and the driver's own (a statement misused) no
    // library text.
    return code.isEmpty() && !error.databaseText().trimmed().isEmpty();
}

QString lostConnectionMessage()
{
    return QStringLiteral("与数据库的连接已中断，请重做刚才的操作。");
}

DbErrorKind classifyError(const QSqlError &error, Backend backend)
{
    if (error.type() == QSqlError::NoError)
        return DbErrorKind::None;
    const QString code = error.nativeErrorCode();
    if (backend == Backend::Postgres)
        return isLostConnection(error) ? DbErrorKind::LostConnection : classifySqlState(code);
    return classifySqlite(code.toInt(), error.databaseText());
}

QString errorText(const QSqlError &error)
{
    if (isLostConnection(error))
        return lostConnectionMessage();
    QString db = error.databaseText().trimmed();
    if (db.isEmpty())
        db = error.text().trimmed();
    // The server adds the refused row to a failed check; rows of the cashier
    // and password tables hold passwords, so no row is ever passed on.
    const qsizetype row = db.indexOf(QLatin1String("Failing row contains"));
    if (row >= 0) {
        db.truncate(row);
        db = db.trimmed();
        if (db.endsWith(QLatin1String("DETAIL:")))
            db.chop(7);
        db = db.trimmed();
    }
    return db;
}

Status Status::fromSqlError(const QSqlError &e, Backend backend, const QString &context)
{
    QString msg = errorText(e);
    if (!context.isEmpty())
        msg = context + QLatin1String(": ") + msg;
    return failure(Code::Database, msg, classifyError(e, backend));
}

} // namespace tevaro
