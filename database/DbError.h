#pragma once

#include <QSqlError>
#include <QString>

#include "Backend.h"

namespace tevaro {

// What a failed statement means to the caller. Only Unique means "that key is
// taken" (a document number probe may try the next one); everything else is
// reported as it is. LostConnection: the server's session is gone (server
// stopped or restarted, network cut); nothing of the act was kept, and the
// connection is opened again before the next act.
enum class DbErrorKind { None, Unique, Reference, Busy, LostConnection, Other };

DbErrorKind classifyError(const QSqlError &error, Backend backend);
// The text of a failed statement for the user; a lost connection is told in
// words, never in the driver's.
QString errorText(const QSqlError &error);
// Whether the error says the connection to the server was lost.
bool isLostConnection(const QSqlError &error);
// What the user reads when the connection to the server was lost during an act.
QString lostConnectionMessage();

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
