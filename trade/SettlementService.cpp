#include "SettlementService.h"

#include "CachedStatement.h"
#include "Dialect.h"
#include "DocumentKind.h"
#include "Numbering.h"
#include "PostingLocks.h"
#include "Session.h"
#include "SqlDate.h"

#include <QSqlError>
#include <QSqlQuery>

namespace tevaro {

namespace {

Status run(QSqlDatabase db, const QString &sql, const QVariantList &params, int *rows = nullptr)
{
    if (params.isEmpty()) {
        QSqlQuery q(db);
        if (!q.exec(sql)) // transaction control cannot be prepared on the server
            return Status::fromSqlError(q.lastError(), Dialect::of(db).backend());
        if (rows)
            *rows = q.numRowsAffected();
        return Status::success();
    }
    CachedStatement q(db, sql);
    if (!q.exec(params))
        return Status::fromSqlError(q.query().lastError(), Dialect::of(db).backend());
    if (rows)
        *rows = q.query().numRowsAffected();
    return Status::success();
}

// The new payment header under the next free number. A number taken by
// another workstation between the probe and the insert inserts nothing (the
// number is the table's only unique key) and the next number is tried; the
// server decides that only once the other transaction has ended, so the next
// probe sees its number and moves past it. No savepoint is needed, as no
// statement fails.
Status insertHeader(const Session &session, const DocumentKind &payment, const SettlementService::Request &r,
                    const QVariant &amount, QString *code)
{
    QSqlDatabase db = session.db();
    const QString sql = QStringLiteral("INSERT INTO %1 (code, kdrq, kdr, fkfs, fkje, ywy, %2, zt, bz) "
                                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING")
                            .arg(payment.headerTable, payment.partnerField);
    for (int attempt = 0; attempt < SettlementService::NumberAttempts; ++attempt) {
        QString error;
        auto next = Numbering::next(db, payment.headerTable, session.workingDate(), &error);
        if (!next)
            return Status::failure(Status::Code::Database, error);
        int rows = 0;
        Status st = run(db, sql,
                        {*next, SqlDate::bindDate(session.workingDate()), session.operatorId(), r.method, amount,
                         r.salesman, r.partner, QStringLiteral("未审核"),
                         r.remark.isEmpty() ? QVariant() : QVariant(r.remark)},
                        &rows);
        if (!st)
            return st;
        if (rows == 1) {
            *code = *next;
            return st;
        }
    }
    return Status::failure(Status::Code::NameTaken, QStringLiteral("单号被占用,请重试一次."), DbErrorKind::Unique);
}

} // namespace

Status SettlementService::settleWithin(const Session &session, const DocumentKind &payment, const Request &r,
                                       QString *code)
{
    QSqlDatabase db = session.db();
    const bool exact = Dialect::of(db).bindsExactDecimals();
    const QVariant amount = r.amount.toBindValue(exact, 2);
    if (r.withLine) {
        // The settled document is taken before what it still has open is read,
        // so no other payment can settle the same amount meanwhile.
        if (!r.sourceLocked)
            if (Status st = PostingLocks::lockDocuments(db, payment.settledTable, {r.sourceCode}); !st)
                return st;
        QHash<QString, Decimal> open;
        if (Status st = PostingLocks::openAmounts(db, payment.settledTable, payment.postedState, {r.sourceCode}, &open);
            !st)
            return st;
        const auto it = open.constFind(r.sourceCode.toUpper());
        if (it == open.constEnd() || r.amount.rounded(2) > *it)
            return Status::failure(Status::Code::Cancelled, QStringLiteral("结算金额大于单据金额."), DbErrorKind::None);
    }
    if (Status st = insertHeader(session, payment, r, amount, code); !st)
        return st;
    if (r.withLine)
        if (Status st = run(db, QStringLiteral("INSERT INTO %1 (code, cgdh, djje, yfje, fkje) VALUES (?, ?, ?, ?, ?)")
                                    .arg(payment.lineTable),
                            {*code, r.sourceCode, r.sourceTotal.toBindValue(exact, 2), Decimal(0).toBindValue(exact, 2),
                             amount});
            !st)
            return st;
    int rows = 0;
    if (Status st = run(db,
                        QStringLiteral("UPDATE %1 SET zt = ? WHERE code = ? AND (zt IS NULL OR zt <> ?)")
                            .arg(payment.headerTable),
                        {payment.postedState, *code, payment.postedState}, &rows);
        !st)
        return st;
    if (rows != 1)
        return Status::failure(Status::Code::Database, QStringLiteral("付款单未能入账."));
    return Status::success();
}

} // namespace tevaro
