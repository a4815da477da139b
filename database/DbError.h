#pragma once

#include <QSqlError>
#include <QString>

#include "Backend.h"

namespace tevaro {

// What a failed statement means to the caller. Only Unique means "that key is
// taken" (a document number probe may try the next one), only Corrupt means
// the file is damaged; everything else is reported as it is.
enum class DbErrorKind {
    None,
    Unique,    // a unique or primary key already holds the value
    Reference, // a row names one that does not exist, or is named by others
    Busy,      // a lock held by another connection, a deadlock
    // The server's session is gone (server stopped or restarted, network
    // cut); nothing of the act was kept, and the connection is opened again
    // before the next act.
    LostConnection,
    DiskFull,  // no room left to write
    Corrupt,   // the embedded engine found its file damaged or not a database
    Range,     // a number beyond what its column holds
    Invalid,   // a value the schema refuses otherwise: missing, too long, not of the column's kind
    Other
};

DbErrorKind classifyError(const QSqlError &error, Backend backend);
// The same without naming the engine: a server's SQLSTATE has five
// characters, the embedded engine's result codes at most four digits.
DbErrorKind classifyError(const QSqlError &error);

// What a person reads for a failed statement: words for its kind. The
// engine's own text goes to the log (engineText), never to a window or a
// command line.
QString errorText(const QSqlError &error);
QString kindMessage(DbErrorKind kind);
// Logs the engine's text of a failed statement and returns its kind (Other
// where nothing more is known).
DbErrorKind noteError(const QSqlError &error);
// Whether a failure lies with the database as a whole (busy, unreachable,
// full, damaged) rather than with the values written: a window's own words
// for a refused value do not fit it.
bool isDatabaseCondition(DbErrorKind kind);
// Whether the error says the connection to the server was lost.
bool isLostConnection(const QSqlError &error);
// What the user reads when the connection to the server was lost during an act.
QString lostConnectionMessage();
// What a person reads when a connection could not be opened at all.
QString openFailureText(const QSqlError &error, Backend backend);
// openFailureText's words for a server that has no database of that name,
// and for one that cannot be reached at all.
QString missingDatabaseText();
QString unreachableServerText();
// The engine's text, for the log only: a refused row the server appends is
// left out (rows of the cashier and password tables hold passwords).
QString engineText(const QSqlError &error);

// The outcome of a store or service call: success, or a message a person can
// read plus the kind of database failure behind it (if any).
class Status
{
public:
    enum class Code { Ok, InvalidName, NameTaken, NotFound, Database, Io, Cancelled };

    Status() = default;
    static Status success() { return Status(); }
    static Status failure(Code code, const QString &message, DbErrorKind kind = DbErrorKind::Other)
    {
        Status s;
        s.m_code = code;
        s.m_message = message;
        s.m_kind = kind;
        return s;
    }
    static Status fromSqlError(const QSqlError &e, Backend backend, const QString &context = QString());

    bool ok() const { return m_code == Code::Ok; }
    explicit operator bool() const { return ok(); }
    Code code() const { return m_code; }
    DbErrorKind kind() const { return m_kind; }
    const QString &message() const { return m_message; }

private:
    Code m_code = Code::Ok;
    DbErrorKind m_kind = DbErrorKind::None;
    QString m_message;
};

} // namespace tevaro
