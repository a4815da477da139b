#include "TillSetup.h"

#include "Dialect.h"

#include <QSqlError>
#include <QSqlQuery>

namespace tevaro {

TillSetup::TillSetup(QSqlDatabase db) : m_db(std::move(db)) {}

namespace {

bool run(QSqlQuery &q, const QString &sql, const QSqlDatabase &db, Status *status)
{
    q.setForwardOnly(true);
    if (!q.exec(sql)) {
        *status = Status::fromSqlError(q.lastError(), Dialect::of(db).backend());
        return false;
    }
    *status = Status::success();
    return true;
}

// Tables without a key (the footer, the sales-permission password) are read
// in the order their rows were stored: the row id on the embedded engine, the
// physical order on the server, which is the order of entry for rows that
// were not edited since.
QString storedOrder(const QSqlDatabase &db)
{
    return Dialect::of(db).storedOrder();
}

std::optional<QString> firstText(const QSqlDatabase &db, const QString &sql, Status *status)
{
    QSqlQuery q(db);
    if (!run(q, sql, db, status) || !q.next() || q.value(0).isNull())
        return std::nullopt;
    return q.value(0).toString();
}

} // namespace

std::optional<QString> TillSetup::store(Status *status) const
{
    return firstText(m_db, QStringLiteral("SELECT MIN(code) FROM QYDA"), status);
}

std::optional<QString> TillSetup::warehouse(Status *status) const
{
    return firstText(m_db, QStringLiteral("SELECT MIN(code) FROM POSCK"), status);
}

QList<TillPaymentMethod> TillSetup::paymentMethods(Status *status) const
{
    QList<TillPaymentMethod> out;
    QSqlQuery q(m_db);
    if (!run(q, QStringLiteral("SELECT code, name, yn_ce FROM syfkfs ORDER BY code"), m_db, status))
        return out;
    while (q.next())
        out << TillPaymentMethod{q.value(0).toString(), q.value(1).toString(),
                                 q.value(2).toString() == QStringLiteral("是")};
    return out;
}

QStringList TillSetup::receiptFooter(Status *status) const
{
    QStringList out;
    QSqlQuery q(m_db);
    if (!run(q, QStringLiteral("SELECT text FROM posprntx ORDER BY ") + storedOrder(m_db), m_db, status))
        return out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

bool TillSetup::salesPermissionMatches(const QString &password, Status *status) const
{
    // The table holds one row; the till checks against the first.
    const std::optional<QString> stored =
        firstText(m_db, QStringLiteral("SELECT passw FROM qx001 ORDER BY ") + storedOrder(m_db), status);
    return stored && *stored == password;
}

} // namespace tevaro
