/*
 * Keeps the account set, connection name, operator id and period bounds that business windows
 * read. Changing the operator or either period bound emits a signal, while setConnection emits
 * none.
 */
#include "Session.h"

#include "Dialect.h"
#include "SqlDate.h"

namespace tevaro {

Backend Session::backend() const
{
    // Looked up from the named connection on each call, so it follows setConnection without being
    // stored.
    return Dialect::of(db()).backend();
}

void Session::setConnection(const QString &accountSet, const QString &connectionName)
{
    m_accountSet = accountSet;
    m_connectionName = connectionName;
}

void Session::setOperatorId(const QString &id)
{
    m_operatorId = id;
    Q_EMIT operatorChanged(id);
}

void Session::setPeriodStartDate(const QDate &d)
{
    m_start = SqlDate::startOfDay(d);
    Q_EMIT periodChanged();
}

void Session::setPeriodEndDate(const QDate &d)
{
    m_end = SqlDate::endOfDay(d);
    Q_EMIT periodChanged();
}

void Session::resetPeriod(const QDate &today)
{
    // Counting today, addDays(-30) makes the range cover 31 days.
    m_start = SqlDate::startOfDay(today.addDays(-30));
    m_end = SqlDate::endOfDay(today);
    Q_EMIT periodChanged();
}

} // namespace tevaro
