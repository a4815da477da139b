#pragma once

#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace tevaro {

// Password changes: an operator's own (stored as a hash, the old one checked
// against it) and a cashier's (kept readable for the tills, compared exactly
// as a till compares it). Passwords are only compared and written, never
// read back for showing, logged or put into a message.
class OperatorPasswords
{
public:
    enum class Outcome { Changed, WrongOld, Mismatch, Failed };

    explicit OperatorPasswords(QSqlDatabase db);

    Outcome changeOwn(const QString &operatorId, const QString &oldPassword, const QString &newPassword,
                      const QString &repeated, QString *error) const;

    // The cashier's name when the code names one.
    std::optional<QString> cashierName(const QString &cashierId, QString *error) const;
    bool cashierPasswordMatches(const QString &cashierId, const QString &password, QString *error) const;
    Outcome changeCashier(const QString &cashierId, const QString &newPassword, const QString &repeated,
                          QString *error) const;

private:
    QSqlDatabase m_db;
};

} // namespace tevaro
