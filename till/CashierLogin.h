#pragma once

#include "DbError.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace tevaro {

struct TillCashier
{
    QString id;    // as stored in skyda
    QString name;
};

// A cashier signs on at the till with code and password (`skyda`). The code
// is looked up as the database compares codes (without regard to case); the
// password is compared exactly. The password is only compared, never kept,
// logged or put into a message.
class CashierLogin
{
public:
    explicit CashierLogin(QSqlDatabase db);

    // The cashier on success; otherwise nullopt and *status says why. Unknown
    // code and wrong password get the same message, so a till does not tell
    // which codes exist.
    std::optional<TillCashier> login(const QString &cashierId, const QString &password, Status *status) const;

private:
    QSqlDatabase m_db;
};

} // namespace tevaro
