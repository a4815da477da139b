/*
 * Signs a cashier on at the till. login reads the skyda row for the code with a prepared query and
 * compares its stored password with the typed one through samePassword. A query error becomes a
 * database status. An unknown code and a wrong password share one not-found status, and only a
 * match yields the cashier's id and name.
 */
#include "CashierLogin.h"

#include "Dialect.h"

#include <QSqlError>
#include <QSqlQuery>

namespace tevaro {

namespace {

// Compares without stopping at the first difference.
bool samePassword(const QString &stored, const QString &typed)
{
    const QByteArray a = stored.toUtf8();
    const QByteArray b = typed.toUtf8();
    // A length mismatch alone makes the result false. The loop still runs over the longer length,
    // reading the shorter side as 0 bytes, so the time does not depend on where the first
    // difference lies; stored ab and typed abc give false.
    unsigned diff = a.size() == b.size() ? 0u : 1u;
    const qsizetype n = qMax(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a.at(i)) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b.at(i)) : 0;
        diff |= static_cast<unsigned>(x ^ y);
    }
    return diff == 0;
}

} // namespace

CashierLogin::CashierLogin(QSqlDatabase db) : m_db(std::move(db)) {}

std::optional<TillCashier> CashierLogin::login(const QString &cashierId, const QString &password,
                                               Status *status) const
{
    const Status wrong = Status::failure(Status::Code::NotFound, QStringLiteral("收银员编码或密码不正确."),
                                         DbErrorKind::None);
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT skyid, skyname, skypass FROM skyda WHERE skyid = ?"));
    q.addBindValue(cashierId);
    if (!q.exec()) {
        *status = Status::fromSqlError(q.lastError(), Dialect::of(m_db).backend());
        return std::nullopt;
    }
    if (!q.next()) {
        *status = wrong;
        return std::nullopt;
    }
    // A cashier without a password signs on with an empty one.
    if (!samePassword(q.value(2).toString(), password)) {
        *status = wrong;
        return std::nullopt;
    }
    *status = Status::success();
    return TillCashier{q.value(0).toString(), q.value(1).toString()};
}

} // namespace tevaro
