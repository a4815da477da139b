#include "CashierSettlement.h"

#include "Connections.h"
#include "Dialect.h"
#include "SqlDate.h"

#include <QSqlError>
#include <QSqlQuery>

namespace tevaro {

namespace {

const QString kUnsettled = QStringLiteral("未结款");
const QString kSettled = QStringLiteral("已结款");

bool run(QSqlQuery &q, const QString &sql, const QVariantList &params, QString *error)
{
    q.prepare(sql);
    for (const QVariant &p : params)
        q.addBindValue(p);
    if (q.exec())
        return true;
    *error = q.lastError().text();
    return false;
}

} // namespace

CashierSettlement::CashierSettlement(QSqlDatabase db) : m_db(std::move(db)) {}

void CashierSettlement::clear()
{
    m_cashier.clear();
    m_counted.clear();
    m_rows.clear();
}

bool CashierSettlement::readPayments(const QString &cashier, QList<Payment> *out, QString *error) const
{
    // The payments of the cashier's sales, joined as the settlement view joins
    // them (a payment whose method or sale is unknown is not counted).
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!run(q,
             QStringLiteral("SELECT f.xsid, p.code, p.name, COUNT(*), SUM(f.fkje) FROM syfk f "
                            "JOIN spxs_m m ON m.xsid = f.xsid JOIN syfkfs p ON p.code = f.fkfsid "
                            "WHERE f.zt = ? AND m.skyid = ? "
                            "GROUP BY f.xsid, p.code, p.name ORDER BY p.code, f.xsid"),
             {kUnsettled, cashier}, error))
        return false;
    out->clear();
    while (q.next())
        out->append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toInt(),
                     Decimal::fromVariant(q.value(4)).value_or(Decimal(0))});
    return true;
}

bool CashierSettlement::build(const QString &cashierCode, QString *error)
{
    clear();
    QList<Payment> payments;
    if (!readPayments(cashierCode, &payments, error))
        return false;
    // The cashier as stored, so the settlement names him as the sales do.
    QSqlQuery q(m_db);
    if (!run(q, QStringLiteral("SELECT skyid FROM skyda WHERE skyid = ?"), {cashierCode}, error))
        return false;
    m_cashier = q.next() ? q.value(0).toString() : cashierCode;
    m_counted = payments;
    // One row per method name, in the order of the methods' codes.
    for (const Payment &p : payments) {
        auto it = std::find_if(m_rows.begin(), m_rows.end(), [&p](const Row &r) { return r.method == p.methodName; });
        if (it == m_rows.end())
            m_rows.append({p.methodName, p.amount, Decimal(0)});
        else
            it->due += p.amount;
    }
    return true;
}

void CashierSettlement::setReceived(int row, const Decimal &amount)
{
    if (row >= 0 && row < m_rows.size())
        m_rows[row].received = amount;
}

bool CashierSettlement::markSettled(QString *error, bool *changed) const
{
    // By the keys counted, each expected to settle exactly the rows counted: a
    // payment settled by another workstation in the meantime no longer matches.
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("UPDATE syfk SET zt = ? WHERE xsid = ? AND fkfsid = ? AND zt = ?"));
    for (const Payment &p : m_counted) {
        q.addBindValue(kSettled);
        q.addBindValue(p.sale);
        q.addBindValue(p.methodCode);
        q.addBindValue(kUnsettled);
        if (!q.exec()) {
            *error = q.lastError().text();
            return false;
        }
        if (q.numRowsAffected() != p.rows) {
            *changed = true;
            return false;
        }
    }
    return true;
}

bool CashierSettlement::record(const QDate &day, QString *error) const
{
    const bool exact = Dialect::of(m_db).bindsExactDecimals();
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("INSERT INTO syjkb (jkrq, syy, fkfs, ysje, ssje) VALUES (?, ?, ?, ?, ?)"));
    for (const Row &r : m_rows) {
        q.addBindValue(SqlDate::bindDate(day));
        q.addBindValue(m_cashier);
        q.addBindValue(r.method);
        q.addBindValue(r.due.toBindValue(exact, 4));
        q.addBindValue(r.received.toBindValue(exact, 4));
        if (!q.exec()) {
            *error = q.lastError().text();
            return false;
        }
    }
    return true;
}

CashierSettlement::Outcome CashierSettlement::save(const QDate &day, QString *error)
{
    if (m_rows.isEmpty())
        return Outcome::Saved;
    Transaction tx(m_db);
    if (!tx.begun()) {
        *error = tx.error();
        return Outcome::Failed;
    }
    // What is unsettled now: a till may have written new payments since the
    // rows were built, and those were not counted.
    QList<Payment> now;
    if (!readPayments(m_cashier, &now, error))
        return Outcome::Failed;
    if (now != m_counted)
        return Outcome::Changed;
    bool changed = false;
    if (!markSettled(error, &changed))
        return changed ? Outcome::Changed : Outcome::Failed;
    if (!record(day, error))
        return Outcome::Failed;
    if (!tx.commit()) {
        *error = tx.error();
        return Outcome::Failed;
    }
    clear();
    return Outcome::Saved;
}

} // namespace tevaro
