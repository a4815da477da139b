#pragma once

#include "DbError.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

namespace tevaro {

struct TillPaymentMethod
{
    QString code;
    QString name;
    bool mayExceed = false; // may be tendered above the amount due (gives change)
};

// The set-up a till reads from the back office: the store it belongs to, the
// warehouse its sales draw on, the payment methods, the receipt footer and
// the sales-permission password.
class TillSetup
{
public:
    explicit TillSetup(QSqlDatabase db);

    // The store code (the company profile's one row).
    std::optional<QString> store(Status *status) const;
    // The warehouse till sales reduce: the lowest POSCK code, as the stock
    // trigger takes it; nullopt without a POSCK row.
    std::optional<QString> warehouse(Status *status) const;
    QList<TillPaymentMethod> paymentMethods(Status *status) const;   // by code
    // One entry per footer line, in the order the lines were entered.
    QStringList receiptFooter(Status *status) const;
    // Compared exactly; the password itself is never returned.
    bool salesPermissionMatches(const QString &password, Status *status) const;

private:
    QSqlDatabase m_db;
};

} // namespace tevaro
