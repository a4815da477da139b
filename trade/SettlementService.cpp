#include "SettlementService.h"

#include "CachedStatement.h"
#include "Dialect.h"
#include "DocumentKind.h"
#include "Numbering.h"
#include "PostingLocks.h"
#include "SchemaSource.h"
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

// A typed placeholder for a column of `table` (the server cannot infer the
// type of a parameter in a SELECT list).
QString typed(const Dialect &d, const QString &table, const QString &column)
{
    const TableDef *t = SchemaSource::accountSet().table(table);
    const ColumnDef *c = t ? t->column(column) : nullptr;
    return c ? d.typedPlaceholder(*c) : QStringLiteral("?");
}

// Where the engine chains writes within one statement (the server): what is
// still open on the settled document, the day's count, the header under the
// day's next number and its line, all in one round trip. The header goes in
// only when the amount fits what is open and the number is free; *code stays
// empty when the number was taken (the caller numbers as usual), *open says
// what was open (nothing when the document is not posted).
Status insertAtOnce(const Session &session, const DocumentKind &payment, const SettlementService::Request &r,
                    const QVariant &amount, std::optional<Decimal> *open, QString *code)
{
    QSqlDatabase db = session.db();
    const Dialect &d = Dialect::of(db);
    const bool exact = d.bindsExactDecimals();
    const QString &h = payment.headerTable;
    auto th = [&](const char *column) { return typed(d, h, QLatin1String(column)); };
    auto tl = [&](const char *column) { return typed(d, payment.lineTable, QLatin1String(column)); };
    QString sql = QStringLiteral("WITH ");
    QVariantList params;
    if (r.withLine) {
        sql += QStringLiteral("due AS (SELECT ROUND(zje - COALESCE(yfje, 0), 2) AS amount FROM %1 WHERE code = ? AND zt = ?), ")
                   .arg(payment.settledTable);
        params << r.sourceCode << payment.postedState;
    }
    sql += QStringLiteral("counted AS (SELECT COUNT(*) AS n FROM %1 WHERE kdrq >= ? AND kdrq < ?), ").arg(h);
    params << SqlDate::bindDate(session.workingDate()) << SqlDate::bindDate(session.workingDate().addDays(1));
    // The day's first number plus the documents of the day, as Numbering counts.
    sql += QStringLiteral("made AS (INSERT INTO %1 (code, kdrq, kdr, fkfs, fkje, ywy, %2, zt, bz) "
                          "SELECT CAST(CAST(? AS bigint) + counted.n AS text), %3, %4, %5, %6, %7, %8, %9, %10 FROM counted")
               .arg(h, payment.partnerField, th("kdrq"), th("kdr"), th("fkfs"), th("fkje"), th("ywy"),
                    typed(d, h, payment.partnerField), th("zt"))
               .arg(th("bz"));
    params << Numbering::candidate(session.workingDate(), 0, 0).toLongLong() << SqlDate::bindDate(session.workingDate())
           << session.operatorId() << r.method << amount << r.salesman << r.partner << QStringLiteral("未审核")
           << (r.remark.isEmpty() ? QVariant() : QVariant(r.remark));
    if (r.withLine) {
        sql += QStringLiteral(", due WHERE due.amount >= %1").arg(th("fkje"));
        params << amount;
    }
    sql += QLatin1String(" ON CONFLICT DO NOTHING RETURNING code)");
    if (r.withLine) {
        sql += QStringLiteral(", filled AS (INSERT INTO %1 (code, cgdh, djje, yfje, fkje) SELECT code, %2, %3, %4, %5 FROM made) "
                              "SELECT (SELECT code FROM made), (SELECT amount FROM due)")
                   .arg(payment.lineTable, tl("cgdh"), tl("djje"), tl("yfje"), tl("fkje"));
        params << r.sourceCode << r.sourceTotal.toBindValue(exact, 2) << Decimal(0).toBindValue(exact, 2) << amount;
    } else {
        sql += QLatin1String(" SELECT (SELECT code FROM made), NULL");
    }
    CachedStatement q(db, sql, true);
    if (!q.exec(params) || !q.query().next())
        return Status::fromSqlError(q.query().lastError(), d.backend());
    *code = q.query().value(0).toString();
    *open = q.query().value(1).isNull() ? std::nullopt : Decimal::fromVariant(q.query().value(1));
    return Status::success();
}

Status overOpen()
{
    return Status::failure(Status::Code::Cancelled, QStringLiteral("结算金额大于单据金额."), DbErrorKind::None);
}

// The payment's posting: its triggers settle the document and the partner.
// Its header comes back with it (*header, every column in the table's
// order): the triggers write other rows, never this one.
Status post(QSqlDatabase db, const DocumentKind &payment, const QString &code, QVariantList *header)
{
    const TableDef *table = SchemaSource::accountSet().table(payment.headerTable);
    QStringList columns;
    if (table)
        for (const ColumnDef &c : table->columns)
            columns << c.name;
    QString sql = QStringLiteral("UPDATE %1 SET zt = ? WHERE code = ? AND (zt IS NULL OR zt <> ?)").arg(payment.headerTable);
    if (!columns.isEmpty())
        sql += QLatin1String(" RETURNING ") + columns.join(QLatin1String(", "));
    CachedStatement q(db, sql);
    if (!q.exec({payment.postedState, code, payment.postedState}))
        return Status::fromSqlError(q.query().lastError(), Dialect::of(db).backend());
    // The number is unique: one row returned is the one posted.
    const bool posted = columns.isEmpty() ? q.query().numRowsAffected() == 1 : q.query().next();
    if (!posted)
        return Status::failure(Status::Code::Database, QStringLiteral("付款单未能入账."));
    if (header) {
        header->clear();
        for (int i = 0; i < columns.size(); ++i)
            *header << q.query().value(i);
    }
    return Status::success();
}

} // namespace

Status SettlementService::settleWithin(const Session &session, const DocumentKind &payment, const Request &r,
                                       QString *code, QVariantList *header)
{
    QSqlDatabase db = session.db();
    const bool exact = Dialect::of(db).bindsExactDecimals();
    const QVariant amount = r.amount.toBindValue(exact, 2);
    // The settled document is taken before what it still has open is read,
    // so no other payment can settle the same amount meanwhile.
    if (r.withLine && !r.sourceLocked)
        if (Status st = PostingLocks::lockDocuments(db, payment.settledTable, {r.sourceCode}); !st)
            return st;
    if (Dialect::of(db).writesInWith()) {
        std::optional<Decimal> open;
        if (Status st = insertAtOnce(session, payment, r, amount, &open, code); !st)
            return st;
        if (r.withLine && (!open || r.amount.rounded(2) > *open))
            return overOpen();
        if (!code->isEmpty())
            return post(db, payment, *code, header);
        // The day's next number was taken: numbered below as by hand.
    }
    if (r.withLine) {
        QHash<QString, Decimal> open;
        if (Status st = PostingLocks::openAmounts(db, payment.settledTable, payment.postedState, {r.sourceCode}, &open);
            !st)
            return st;
        const auto it = open.constFind(r.sourceCode.toUpper());
        if (it == open.constEnd() || r.amount.rounded(2) > *it)
            return overOpen();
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
    return post(db, payment, *code, header);
}

} // namespace tevaro
