#include "DbError.h"

#include "BusyRetry.h"

#include <QLoggingCategory>

namespace tevaro {

namespace {

Q_LOGGING_CATEGORY(lcDatabase, "tevaro.database")

bool has(const QString &text, const char *words)
{
    return text.contains(QLatin1String(words), Qt::CaseInsensitive);
}

DbErrorKind classifySqlState(const QString &state)
{
    if (state == QLatin1String("23505"))
        return DbErrorKind::Unique;
    if (state == QLatin1String("23503"))
        return DbErrorKind::Reference;
    // deadlock, serialization failure, lock not available
    if (state == QLatin1String("40P01") || state == QLatin1String("40001") || state == QLatin1String("55P03"))
        return DbErrorKind::Busy;
    if (state == QLatin1String("53100"))
        return DbErrorKind::DiskFull;
    if (state == QLatin1String("XX001") || state == QLatin1String("XX002"))
        return DbErrorKind::Corrupt;
    if (state == QLatin1String("22003"))
        return DbErrorKind::Range;
    // not null, check, too long, a text that is not a number or a date
    if (state == QLatin1String("23502") || state == QLatin1String("23514") || state == QLatin1String("22001")
        || state == QLatin1String("22P02") || state == QLatin1String("22007") || state == QLatin1String("22008"))
        return DbErrorKind::Invalid;
    return DbErrorKind::Other;
}

// A refused check: the number checks of the schema (a magnitude, the range
// of an integer, a figure a double cannot hold) are a number out of range,
// any other check a value the column refuses.
DbErrorKind classifyCheck(const QString &text)
{
    if (has(text, "abs(") || has(text, "BETWEEN -2147483648") || has(text, "out of range"))
        return DbErrorKind::Range;
    return DbErrorKind::Invalid;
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
    case 1299: // SQLITE_CONSTRAINT_NOTNULL
        return DbErrorKind::Invalid;
    case 275: // SQLITE_CONSTRAINT_CHECK
        return classifyCheck(text);
    default:
        break;
    }
    switch (primary) {
    case 5: // SQLITE_BUSY
    case 6: // SQLITE_LOCKED
        return DbErrorKind::Busy;
    case 13: // SQLITE_FULL
        return DbErrorKind::DiskFull;
    case 11: // SQLITE_CORRUPT
    case 26: // SQLITE_NOTADB
        return DbErrorKind::Corrupt;
    case 20: // SQLITE_MISMATCH
        return DbErrorKind::Invalid;
    default:
        break;
    }
    // The driver may hand over only the primary code, and a trigger's refusal
    // carries the words of the constraint it stands for.
    if (has(text, "UNIQUE constraint failed") || has(text, "PRIMARY KEY constraint failed"))
        return DbErrorKind::Unique;
    if (has(text, "FOREIGN KEY constraint failed"))
        return DbErrorKind::Reference;
    if (has(text, "CHECK constraint failed"))
        return classifyCheck(text);
    if (has(text, "NOT NULL constraint failed") || has(text, "datatype mismatch"))
        return DbErrorKind::Invalid;
    if (has(text, "database is locked") || has(text, "database table is locked"))
        return DbErrorKind::Busy;
    if (has(text, "database or disk is full"))
        return DbErrorKind::DiskFull;
    if (has(text, "disk image is malformed") || has(text, "file is not a database"))
        return DbErrorKind::Corrupt;
    return DbErrorKind::Other;
}

QString rawText(const QSqlError &error)
{
    QString db = error.databaseText().trimmed();
    if (db.isEmpty())
        db = error.text().trimmed();
    return db;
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
    return classifySqlite(code.toInt(), rawText(error));
}

DbErrorKind classifyError(const QSqlError &error)
{
    if (error.type() == QSqlError::NoError)
        return DbErrorKind::None;
    // The embedded engine's errors always carry their number.
    const QString code = error.nativeErrorCode();
    return classifyError(error, code.size() == 5 || code.isEmpty() ? Backend::Postgres : Backend::Sqlite);
}

QString kindMessage(DbErrorKind kind)
{
    switch (kind) {
    case DbErrorKind::None:
        return QString();
    case DbErrorKind::Unique:
        return QStringLiteral("数据与已有的记录重复,不能保存.");
    case DbErrorKind::Reference:
        return QStringLiteral("记录正在使用中,或所引用的档案不存在,操作未完成.");
    case DbErrorKind::Busy:
        return BusyRetry::message();
    case DbErrorKind::LostConnection:
        return lostConnectionMessage();
    case DbErrorKind::DiskFull:
        return QStringLiteral("磁盘已满,数据未能写入.");
    case DbErrorKind::Corrupt:
        return QStringLiteral("账套文件已损坏,无法读写.");
    case DbErrorKind::Range:
        return QStringLiteral("数值超出了允许的范围.");
    case DbErrorKind::Invalid:
        return QStringLiteral("数据不完整或不符合要求,不能保存.");
    case DbErrorKind::Other:
        break;
    }
    return QStringLiteral("数据库操作未能完成.");
}

QString engineText(const QSqlError &error)
{
    QString db = rawText(error);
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

DbErrorKind noteError(const QSqlError &error)
{
    qCWarning(lcDatabase, "%s", qPrintable(engineText(error)));
    const DbErrorKind kind = classifyError(error);
    return kind == DbErrorKind::None ? DbErrorKind::Other : kind;
}

bool isDatabaseCondition(DbErrorKind kind)
{
    return kind == DbErrorKind::Busy || kind == DbErrorKind::LostConnection || kind == DbErrorKind::DiskFull
        || kind == DbErrorKind::Corrupt;
}

QString errorText(const QSqlError &error)
{
    if (error.type() == QSqlError::NoError)
        return QString();
    return kindMessage(noteError(error));
}

QString openFailureText(const QSqlError &error, Backend backend)
{
    qCWarning(lcDatabase, "%s", qPrintable(engineText(error)));
    const QString text = rawText(error);
    if (backend == Backend::Sqlite) {
        const DbErrorKind kind = classifyError(error, backend);
        if (kind == DbErrorKind::Corrupt || kind == DbErrorKind::Busy || kind == DbErrorKind::DiskFull)
            return kindMessage(kind);
        return QStringLiteral("无法打开数据库文件.");
    }
    if (has(text, "authentication") || has(text, "password") || (has(text, "role") && has(text, "does not exist")))
        return QStringLiteral("数据库服务器拒绝了登录(用户名或密码不正确).");
    if (has(text, "database") && has(text, "does not exist"))
        return missingDatabaseText();
    if (has(text, "starting up") || has(text, "shutting down"))
        return QStringLiteral("数据库服务器正在启动或关闭,请稍后再试.");
    return unreachableServerText();
}

QString missingDatabaseText()
{
    return QStringLiteral("数据库服务器上没有这个数据库.");
}

QString unreachableServerText()
{
    return QStringLiteral("连接数据库时出错,请检查服务器是否已启动.");
}

Status Status::fromSqlError(const QSqlError &e, Backend backend, const QString &context)
{
    DbErrorKind kind = classifyError(e, backend);
    if (kind == DbErrorKind::None)
        kind = DbErrorKind::Other;
    qCWarning(lcDatabase, "%s", qPrintable(engineText(e)));
    QString msg = kindMessage(kind);
    if (!context.isEmpty())
        msg = context + QLatin1String(": ") + msg;
    return failure(Code::Database, msg, kind);
}

} // namespace tevaro
