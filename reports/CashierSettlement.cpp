#include "CashierSettlement.h"

#include "DbError.h"
#include "BusyRetry.h"
#include "CachedStatement.h"
#include "Connections.h"
#include "Dialect.h"
#include "SqlDate.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

namespace tevaro {

namespace {

const QString kUnsettled = QStringLiteral("未结款");
const QString kSettled = QStringLiteral("已结款");

bool fail(const QSqlQuery &q, const QSqlDatabase &db, QString *error, DbErrorKind *kind)
{
    *error = errorText(q.lastError());
    *kind = classifyError(q.lastError(), Dialect::of(db).backend());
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

bool CashierSettlement::readPayments(const QString &cashier, QList<Payment> *out, QString *error,
                                     DbErrorKind *kind) const
{
    // The payments of the cashier's sales, joined as the settlement view joins
    // them (a payment whose method or sale is unknown is not counted).
    CachedStatement st(m_db,
                       QStringLiteral("SELECT f.xsid, p.code, p.name, COUNT(*), SUM(f.fkje) FROM syfk f "
                                      "JOIN spxs_m m ON m.xsid = f.xsid JOIN syfkfs p ON p.code = f.fkfsid "
                                      "WHERE f.zt = ? AND m.skyid = ? "
                                      "GROUP BY f.xsid, p.code, p.name ORDER BY p.code, f.xsid"),
                       true);
    if (!st.exec({kUnsettled, cashier}))
        return fail(st.query(), m_db, error, kind);
    out->clear();
    QSqlQuery &q = st.query();
    while (q.next())
        out->append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toInt(),
                     Decimal::fromVariant(q.value(4)).value_or(Decimal(0))});
    return true;
}

bool CashierSettlement::build(const QString &cashierCode, QString *error)
{
    clear();
    DbErrorKind kind = DbErrorKind::None;
    QList<Payment> payments;
    if (!readPayments(cashierCode, &payments, error, &kind))
        return false;
    // The cashier as stored, so the settlement names him as the sales do.
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT skyid FROM skyda WHERE skyid = ?"));
    q.addBindValue(cashierCode);
    if (!q.exec())
        return fail(q, m_db, error, &kind);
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

bool CashierSettlement::recount(QString *error)
{
    // The cashier typed the amounts from his drawer: counting the payments
    // again changes what is due, not what he handed in.
    QHash<QString, Decimal> received;
    for (const Row &r : m_rows)
        received.insert(r.method, r.received);
    const QString cashier = m_cashier; // build() starts by clearing it
    if (!build(cashier, error))
        return false;
    for (Row &r : m_rows)
        r.received = received.value(r.method, Decimal(0));
    return true;
}

void CashierSettlement::setReceived(int row, const Decimal &amount)
{
    if (row >= 0 && row < m_rows.size())
        m_rows[row].received = amount;
}

bool CashierSettlement::markSettled(QString *error, DbErrorKind *kind, bool *changed) const
{
    // By the sales counted, a block at a time, each block expected to settle
    // exactly the payment rows counted for it: a payment settled by another
    // workstation in the meantime makes a block fall short, and a sale a till
    // wrote since is in no block. Every block names kBlock sales (the last
    // one filled up with NULL, which matches nothing), so one statement text
    // serves every settlement.
    QStringList sales;
    QHash<QString, int> rowsOfSale;
    for (const Payment &p : m_counted) {
        if (!rowsOfSale.contains(p.sale))
            sales << p.sale;
        rowsOfSale[p.sale] += p.rows;
    }
    constexpr int kBlock = 400;
    const QString sql = QStringLiteral("UPDATE syfk SET zt = ? WHERE zt = ? AND fkfsid IS NOT NULL AND xsid IN (?%1)")
                            .arg(QStringLiteral(", ?").repeated(kBlock - 1));
    for (int first = 0; first < sales.size(); first += kBlock) {
        QVariantList params{kSettled, kUnsettled};
        int expected = 0;
        for (const QString &s : sales.mid(first, kBlock)) {
            params << s;
            expected += rowsOfSale.value(s);
        }
        while (params.size() < kBlock + 2)
            params << QVariant(QMetaType::fromType<QString>());
        CachedStatement st(m_db, sql);
        if (!st.exec(params))
            return fail(st.query(), m_db, error, kind);
        if (st.query().numRowsAffected() != expected) {
            *changed = true;
            return false;
        }
    }
    return true;
}

bool CashierSettlement::record(const QDate &day, QString *error, DbErrorKind *kind) const
{
    const bool exact = Dialect::of(m_db).bindsExactDecimals();
    CachedStatement st(m_db, QStringLiteral("INSERT INTO syjkb (jkrq, syy, fkfs, ysje, ssje) VALUES (?, ?, ?, ?, ?)"));
    for (const Row &r : m_rows)
        if (!st.exec({SqlDate::bindDate(day), m_cashier, r.method, r.due.toBindValue(exact, 4),
                      r.received.toBindValue(exact, 4)}))
            return fail(st.query(), m_db, error, kind);
    return true;
}

CashierSettlement::Outcome CashierSettlement::attempt(const QDate &day, QString *error, DbErrorKind *kind) const
{
    Transaction tx(m_db);
    if (!tx.begun()) {
        // A write transaction that cannot start: another workstation is writing.
        *error = tx.error();
        *kind = tx.beginFailureKind();
        return Outcome::Failed;
    }
    // What is unsettled now: a till may have written new payments since the
    // rows were built, and those were not counted.
    QList<Payment> now;
    if (!readPayments(m_cashier, &now, error, kind))
        return Outcome::Failed;
    if (now != m_counted)
        return Outcome::Changed;
    bool changed = false;
    if (!markSettled(error, kind, &changed))
        return changed ? Outcome::Changed : Outcome::Failed;
    if (!record(day, error, kind))
        return Outcome::Failed;
    if (!tx.commit()) {
        *error = tx.error();
        *kind = tx.errorKind();
        return Outcome::Failed;
    }
    return Outcome::Saved;
}

CashierSettlement::Outcome CashierSettlement::save(const QDate &day, QString *error)
{
    if (m_rows.isEmpty())
        return Outcome::Saved;
    Outcome outcome = Outcome::Failed;
    const DbErrorKind last = BusyRetry::run([&] {
        DbErrorKind kind = DbErrorKind::None;
        outcome = attempt(day, error, &kind);
        return kind;
    });
    if (last == DbErrorKind::Busy) {
        *error = BusyRetry::message();
        return Outcome::Failed;
    }
    if (outcome == Outcome::Saved)
        clear();
    return outcome;
}

} // namespace tevaro
