#include "SettlementService.h"

#include "CachedStatement.h"
#include "Dialect.h"
#include "DocumentKind.h"
#include "Numbering.h"
#include "PostingLocks.h"
#include "SchemaSource.h"
#include "Session.h"
#include "SqlDate.h"

#include <QMutex>
#include <QSqlError>
#include <QSqlQuery>
#include <unordered_map>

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

// How a payment kind's header is written and read back, worked out once per
// kind: the columns a new header is made with (its number first, then those
// headerValues() binds, in that order) and the RETURNING list that reads the
// posted header whole, every column in the table's order.
struct HeaderShape
{
    QStringList made;
    QString insert;    // a new header under a number bound first
    QString returning; // empty when the table is unknown
    qsizetype returned = 0;
};

const HeaderShape &headerShape(const DocumentKind &payment)
{
    static QMutex guard; // one map for the connections of every thread
    static std::unordered_map<QString, HeaderShape> shapes;
    const QMutexLocker locked(&guard);
    const QString key = payment.headerTable + QLatin1Char('/') + payment.partnerField;
    auto it = shapes.find(key);
    if (it != shapes.end())
        return it->second;
    HeaderShape shape;
    shape.made = {QStringLiteral("code"), QStringLiteral("kdrq"), QStringLiteral("kdr"), QStringLiteral("fkfs"),
                  QStringLiteral("fkje"), QStringLiteral("ywy"), payment.partnerField, QStringLiteral("zt"),
                  QStringLiteral("bz")};
    shape.insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (?%3) ON CONFLICT DO NOTHING")
                       .arg(payment.headerTable, shape.made.join(QLatin1String(", ")),
                            QStringLiteral(", ?").repeated(shape.made.size() - 1));
    QStringList all;
    if (const TableDef *table = SchemaSource::accountSet().table(payment.headerTable))
        for (const ColumnDef &c : table->columns)
            all << c.name;
    if (!all.isEmpty())
        shape.returning = QLatin1String(" RETURNING ") + all.join(QLatin1String(", "));
    shape.returned = all.size();
    return shapes.emplace(key, std::move(shape)).first->second;
}

// The values of a new header after its number, in the order of HeaderShape::made.
QVariantList headerValues(const Session &session, const SettlementService::Request &r, const QVariant &amount)
{
    return {SqlDate::bindDate(session.workingDate()), session.operatorId(), r.method, amount, r.salesman, r.partner,
            QStringLiteral("未审核"), r.remark.isEmpty() ? QVariant() : QVariant(r.remark)};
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
    const QString &sql = headerShape(payment).insert;
    const QVariantList values = headerValues(session, r, amount);
    for (int attempt = 0; attempt < SettlementService::NumberAttempts; ++attempt) {
        QString error;
        auto next = Numbering::next(db, payment.headerTable, session.workingDate(), &error);
        if (!next)
            return Status::failure(Status::Code::Database, error);
        int rows = 0;
        Status st = run(db, sql, QVariantList{*next} + values, &rows);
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
    const QStringList &columns = headerShape(payment).made;
    QStringList placeholders;
    for (qsizetype i = 1; i < columns.size(); ++i)
        placeholders << typed(d, h, columns[i]);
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
    sql += QStringLiteral("made AS (INSERT INTO %1 (%2) SELECT CAST(CAST(? AS bigint) + counted.n AS text), %3 FROM counted")
               .arg(h, columns.join(QLatin1String(", ")), placeholders.join(QLatin1String(", ")));
    params << Numbering::candidate(session.workingDate(), 0, 0).toLongLong() << headerValues(session, r, amount);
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
    const HeaderShape &shape = headerShape(payment);
    CachedStatement q(db, QStringLiteral("UPDATE %1 SET zt = ? WHERE code = ? AND (zt IS NULL OR zt <> ?)")
                              .arg(payment.headerTable)
                          + shape.returning);
    if (!q.exec({payment.postedState, code, payment.postedState}))
        return Status::fromSqlError(q.query().lastError(), Dialect::of(db).backend());
    // The number is unique: one row returned is the one posted.
    const bool posted = shape.returned == 0 ? q.query().numRowsAffected() == 1 : q.query().next();
    if (!posted)
        return Status::failure(Status::Code::Database, QStringLiteral("付款单未能入账."));
    if (header) {
        header->clear();
        for (int i = 0; i < shape.returned; ++i)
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
