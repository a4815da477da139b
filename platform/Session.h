#pragma once

#include "Backend.h"

#include <QDateTime>
#include <QObject>
#include <QSqlDatabase>
#include <QString>

namespace tevaro {

// What every business window works in: the open account set's connection, the
// logged-in operator (the canonical id of the matched operator row) and the
// working date range of the main window's top bar.
class Session : public QObject
{
    Q_OBJECT
public:
    explicit Session(QObject *parent = nullptr) : QObject(parent) {}

    QString connectionName() const { return m_connectionName; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_connectionName, false); }
    Backend backend() const;
    QString accountSet() const { return m_accountSet; }
    void setConnection(const QString &accountSet, const QString &connectionName);

    QString operatorId() const { return m_operatorId; }
    void setOperatorId(const QString &id);

    // Start at 00:00:00, end (the working date) at 23:59:59.
    QDateTime periodStart() const { return m_start; }
    QDateTime periodEnd() const { return m_end; }
    QDate workingDate() const { return m_end.date(); }
    void setPeriodStartDate(const QDate &d);
    void setPeriodEndDate(const QDate &d);
    // 30 days back from today to today.
    void resetPeriod(const QDate &today);

Q_SIGNALS:
    void operatorChanged(const QString &id);
    void periodChanged();

private:
    QString m_accountSet;
    QString m_connectionName;
    QString m_operatorId;
    QDateTime m_start;
    QDateTime m_end;
};

} // namespace tevaro
