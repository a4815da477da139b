/*
 * Changes an operator's own password after checking the old one against the stored hash, and
 * reads, checks and changes cashier passwords in skyda, all on the one database it is given. A
 * failed query puts the database text into *error, so error must point somewhere. The other
 * outcomes leave *error as it was.
 */
#include "OperatorPasswords.h"

#include "DbError.h"
#include "PasswordHash.h"

#include <QSqlError>
#include <QSqlQuery>

namespace tevaro {

OperatorPasswords::OperatorPasswords(QSqlDatabase db) : m_db(std::move(db)) {}

OperatorPasswords::Outcome OperatorPasswords::changeOwn(const QString &operatorId, const QString &oldPassword,
                                                        const QString &newPassword, const QString &repeated,
                                                        QString *error) const
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT pass FROM CZYDA WHERE czyid = ?"));
    q.addBindValue(operatorId);
    if (!q.exec()) {
        *error = errorText(q.lastError());
        return Outcome::Failed;
    }
    // A missing row, a NULL password and a wrong one all give WrongOld. This is tested before the
    // new pair, so a wrong old password is reported even when the new ones differ.
    if (!q.next() || q.value(0).isNull() || !PasswordHash::verify(q.value(0).toString(), oldPassword))
        return Outcome::WrongOld;
    if (newPassword != repeated)
        return Outcome::Mismatch;
    const QString hash = PasswordHash::hash(newPassword);
    // An empty hash is taken as failure, and the row is left unchanged.
    if (hash.isEmpty()) {
        *error = QStringLiteral("密码无法加密保存。");
        return Outcome::Failed;
    }
    QSqlQuery u(m_db);
    u.prepare(QStringLiteral("UPDATE CZYDA SET pass = ? WHERE czyid = ?"));
    u.addBindValue(hash);
    u.addBindValue(operatorId);
    if (!u.exec()) {
        *error = errorText(u.lastError());
        return Outcome::Failed;
    }
    return Outcome::Changed;
}

std::optional<QString> OperatorPasswords::cashierName(const QString &cashierId, QString *error) const
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT skyname FROM skyda WHERE skyid = ?"));
    q.addBindValue(cashierId);
    if (!q.exec()) {
        *error = errorText(q.lastError());
        return std::nullopt;
    }
    // An unknown cashier gives nullopt with *error left as it was.
    if (!q.next())
        return std::nullopt;
    return q.value(0).toString();
}

bool OperatorPasswords::cashierPasswordMatches(const QString &cashierId, const QString &password, QString *error) const
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT skypass FROM skyda WHERE skyid = ?"));
    q.addBindValue(cashierId);
    if (!q.exec()) {
        *error = errorText(q.lastError());
        return false;
    }
    // As the till signs a cashier on: exactly, no password being an empty one.
    return q.next() && q.value(0).toString() == password;
}

OperatorPasswords::Outcome OperatorPasswords::changeCashier(const QString &cashierId, const QString &newPassword,
                                                            const QString &repeated, QString *error) const
{
    if (newPassword != repeated)
        return Outcome::Mismatch;
    QSqlQuery u(m_db);
    u.prepare(QStringLiteral("UPDATE skyda SET skypass = ? WHERE skyid = ?"));
    // Stored as given, which is the form cashierPasswordMatches compares against.
    u.addBindValue(newPassword);
    u.addBindValue(cashierId);
    if (!u.exec()) {
        *error = errorText(u.lastError());
        return Outcome::Failed;
    }
    // When no row changes, as with an unknown id, the result is WrongOld.
    return u.numRowsAffected() == 1 ? Outcome::Changed : Outcome::WrongOld;
}

} // namespace tevaro
