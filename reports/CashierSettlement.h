#pragma once

#include "DbError.h"
#include "Decimal.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace tevaro {

// One cashier's settlement: his unsettled till payments summed per payment
// method, the amounts he hands in, and the save that records one settlement
// row per method and marks exactly the payments that were counted as settled.
//
// The work rows live here, not in a shared table, so two workstations never
// overwrite each other's settlement. A save re-reads the payments in its
// transaction: when a till wrote new payments meanwhile, or another
// workstation settled some of them, nothing is saved and the caller rebuilds.
class CashierSettlement
{
public:
    struct Row
    {
        QString method;   // the payment method's name
        Decimal due;      // sum of its unsettled payments
        Decimal received; // handed in
        Decimal difference() const { return received - due; }
    };

    enum class Outcome { Saved, Changed, Failed };

    explicit CashierSettlement(QSqlDatabase db);

    // Counts the unsettled payments of the cashier with this code (compared as
    // the database compares codes). False with *error when the database fails.
    bool build(const QString &cashierCode, QString *error);
    // Counts the same cashier's payments again (after a save found them
    // changed), keeping the amount handed in of every method still counted.
    bool recount(QString *error);
    void clear();

    QString cashier() const { return m_cashier; }
    const QList<Row> &rows() const { return m_rows; }
    void setReceived(int row, const Decimal &amount);

    // Records the settlement dated `day` and settles the counted payments, all
    // in one transaction (run again while the database is busy). Changed: the
    // payments are no longer those counted; nothing was written and the rows
    // must be built again.
    Outcome save(const QDate &day, QString *error);

private:
    // The unsettled payments of one sale in one method.
    struct Payment
    {
        QString sale;
        QString methodCode;
        QString methodName;
        int rows = 0;
        Decimal amount;
        bool operator==(const Payment &o) const = default;
    };

    // Each sets *error and *kind when a statement fails.
    bool readPayments(const QString &cashier, QList<Payment> *out, QString *error, DbErrorKind *kind) const;
    bool markSettled(QString *error, DbErrorKind *kind, bool *changed) const;
    bool record(const QDate &day, QString *error, DbErrorKind *kind) const;
    // One run of the save's transaction.
    Outcome attempt(const QDate &day, QString *error, DbErrorKind *kind) const;

    QSqlDatabase m_db;
    QString m_cashier;
    QList<Payment> m_counted;
    QList<Row> m_rows;
};

} // namespace tevaro
