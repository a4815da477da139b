#include "SettlementService.h"

#include "Connections.h"
#include "Dialect.h"
#include "DocumentKind.h"
#include "Numbering.h"
#include "Session.h"
#include "SqlDate.h"

#include <QSqlError>
#include <QSqlQuery>

namespace tevaro {

namespace {

bool run(QSqlDatabase db, const QString &sql, const QVariantList &params, QString *error, int *rows = nullptr,
         QVariant *first = nullptr)
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant &p : params)
        q.addBindValue(p);
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    if (rows)
        *rows = q.numRowsAffected();
    if (first)
        *first = q.next() ? q.value(0) : QVariant();
    return true;
}

} // namespace

std::optional<QString> SettlementService::settle(const Session &session, const DocumentKind &payment,
                                                 const Request &r, QString *error)
{
    QSqlDatabase db = session.db();
    const bool exact = Dialect::of(db).bindsExactDecimals();
    const QVariant amount = r.amount.toBindValue(exact, 2);
    Transaction tx(db);
    if (!tx.begun()) {
        *error = tx.error();
        return std::nullopt;
    }
    const auto code = Numbering::next(db, payment.headerTable, session.workingDate(), error);
    if (!code)
        return std::nullopt;
    if (!run(db,
             QStringLiteral("INSERT INTO %1 (code, kdrq, kdr, fkfs, fkje, ywy, %2, zt, bz) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                 .arg(payment.headerTable, payment.partnerField),
             {*code, SqlDate::bindDate(session.workingDate()), session.operatorId(), r.method, amount, r.salesman,
              r.partner, QStringLiteral("未审核"), r.remark.isEmpty() ? QVariant() : QVariant(r.remark)},
             error))
        return std::nullopt;
    if (r.withLine) {
        // What the document still has open, read in this transaction.
        QVariant open;
        if (!run(db,
                 QStringLiteral("SELECT ROUND(zje - COALESCE(yfje, 0), 2) FROM %1 WHERE code = ? AND zt = ?")
                     .arg(payment.settledTable),
                 {r.sourceCode, payment.postedState}, error, nullptr, &open))
            return std::nullopt;
        if (open.isNull() || r.amount.rounded(2) > Decimal::fromVariant(open).value_or(Decimal(0))) {
            *error = QStringLiteral("结算金额大于单据金额.");
            return std::nullopt;
        }
        if (!run(db, QStringLiteral("INSERT INTO %1 (code, cgdh, djje, yfje, fkje) VALUES (?, ?, ?, ?, ?)").arg(payment.lineTable),
                 {*code, r.sourceCode, r.sourceTotal.toBindValue(exact, 2), Decimal(0).toBindValue(exact, 2), amount},
                 error))
            return std::nullopt;
    }
    int rows = 0;
    if (!run(db, QStringLiteral("UPDATE %1 SET zt = ? WHERE code = ? AND (zt IS NULL OR zt <> ?)").arg(payment.headerTable),
             {payment.postedState, *code, payment.postedState}, error, &rows))
        return std::nullopt;
    if (rows != 1) {
        *error = QStringLiteral("payment not posted");
        return std::nullopt;
    }
    if (!tx.commit()) {
        *error = tx.error();
        return std::nullopt;
    }
    return code;
}

} // namespace tevaro
