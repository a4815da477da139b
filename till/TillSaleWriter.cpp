/*
 * Writes one till sale in a single transaction: a header row, one row per item, one row per stored
 * payment and, with a member card, a member row. write() trims trailing blanks from codes and
 * checks every length and figure before touching the database. Inside the transaction it loads the
 * payment methods, splits the tenders, checks the member card, inserts the header, locks stock
 * rows and inserts the rest, and commits only when every statement succeeds. writeNumbered() wraps
 * write() with numbers from TillSaleNumbers. It moves on when a number proves taken and retries,
 * within bounds, while the database is busy.
 */
#include "TillSaleWriter.h"

#include "BusyRetry.h"
#include "CachedStatement.h"
#include "Connections.h"
#include "Dialect.h"
#include "SqlDate.h"
#include "TillPaymentSplit.h"
#include "TillSaleNumbers.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <stdexcept>

namespace tevaro {

namespace {

// Decimal places for money and quantity; every figure is limited to 19 digits in all.
constexpr int kMoneyScale = 4;
constexpr int kQuantityScale = 4;

// A refusal carries kind None, which callers tell apart from database errors such as Unique or
// Busy.
Status refused(const QString &message)
{
    return Status::failure(Status::Code::InvalidName, message, DbErrorKind::None);
}

bool tooLong(const QString &value, int width)
{
    return value.size() > width;
}

} // namespace

TillSaleWriter::TillSaleWriter(QSqlDatabase db) : m_db(std::move(db)) {}

Status TillSaleWriter::validate(const TillSale &sale) const
{
    // Widths checked: sale number 10, store 20, till 5, cashier 6, member card 20, goods code 15.
    // An empty member card passes and means no member.
    if (sale.number.isEmpty() || tooLong(sale.number, TillSale::MaxNumberLength))
        return refused(QStringLiteral("销售单号必须是 1 到 %1 个字符.").arg(TillSale::MaxNumberLength));
    if (sale.store.isEmpty() || tooLong(sale.store, 20))
        return refused(QStringLiteral("门店编码无效."));
    if (sale.till.isEmpty() || tooLong(sale.till, 5))
        return refused(QStringLiteral("终端号必须是 1 到 5 个字符."));
    if (sale.cashier.isEmpty() || tooLong(sale.cashier, 6))
        return refused(QStringLiteral("收银员编码无效."));
    if (tooLong(sale.memberCard, 20))
        return refused(QStringLiteral("会员卡号无效."));
    if (!sale.at.isValid())
        return refused(QStringLiteral("销售时间无效."));
    if (sale.lines.isEmpty())
        return refused(QStringLiteral("销售单没有商品."));
    for (const TillSaleLine &l : sale.lines) {
        if (l.goodsCode.isEmpty() || tooLong(l.goodsCode, 15))
            return refused(QStringLiteral("商品编码无效."));
        if (!l.quantity.fits(19, kQuantityScale) || !l.price.fits(19, kMoneyScale))
            return refused(QStringLiteral("商品 %1 的数量或金额超出了允许的范围.").arg(l.goodsCode));
        // Above zero with at most four decimals: 1.25 passes, 1.23456 fails because rounding to
        // four places changes it.
        if (l.quantity.sign() <= 0 || l.quantity.rounded(kQuantityScale) != l.quantity)
            return refused(QStringLiteral("商品 %1 的数量无效.").arg(l.goodsCode));
        if (l.price.isNegative())
            return refused(QStringLiteral("商品 %1 的单价无效.").arg(l.goodsCode));
        // The discount lies between 0 and 100 per cent inclusive.
        if (l.discountPercent.isNegative() || l.discountPercent > Decimal(100))
            return refused(QStringLiteral("商品 %1 的折扣无效.").arg(l.goodsCode));
    }
    // Every figure must fit its column (19 digits, 4 of them decimals); the
    // arithmetic on figures that do not is refused, never allowed to abort.
    const auto fits = [](const Decimal &d) { return d.fits(19, kMoneyScale); };
    // Quantity and price are range-checked above before any arithmetic; the derived figures below
    // multiply them and can overflow, so only this part is inside the try.
    try {
        for (const TillSaleLine &l : sale.lines)
            if (!fits(l.quantity) || !fits(l.price) || !fits(l.amount()) || !fits(l.discount()))
                return refused(QStringLiteral("商品 %1 的数量或金额超出了允许的范围.").arg(l.goodsCode));
        if (!fits(sale.total()) || !fits(sale.discountTotal()))
            return refused(QStringLiteral("销售金额超出了允许的范围."));
        Decimal tendered;
        // The running sum is checked after each tender, so tenders that each fit but together
        // outgrow the column are refused.
        for (const TillTender &t : sale.tenders) {
            tendered += t.amount;
            if (!fits(t.amount) || !fits(tendered))
                return refused(QStringLiteral("付款金额超出了允许的范围."));
        }
    } catch (const std::overflow_error &) {
        return refused(QStringLiteral("销售金额超出了允许的范围."));
    }
    return Status::success();
}

// Reads every payment method; a method may exceed the amount due when its yn_ce equals the text
// compared here. Codes keep their stored spelling, and TillPaymentSplit matches them
// case-insensitively.
Status TillSaleWriter::loadMethods(QHash<QString, bool> *mayExceed) const
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT code, yn_ce FROM syfkfs")))
        return Status::fromSqlError(q.lastError(), Dialect::of(m_db).backend());
    while (q.next())
        mayExceed->insert(q.value(0).toString(), q.value(1).toString() == QStringLiteral("是"));
    return Status::success();
}

Status TillSaleWriter::memberExists(const QString &card) const
{
    CachedStatement q(m_db, QStringLiteral("SELECT 1 FROM HYDA WHERE code = ?"), true);
    if (!q.exec({card}))
        return Status::fromSqlError(q.query().lastError(), Dialect::of(m_db).backend());
    if (!q.query().next())
        return Status::failure(Status::Code::NotFound, QStringLiteral("会员卡号 %1 不存在.").arg(card),
                               DbErrorKind::None);
    return Status::success();
}

// Does nothing when the dialect has no lock suffix. Otherwise it runs a select with that suffix
// appended over the stock rows of the sale's goods in the POSCK warehouse with the lowest code.
// The rows are ordered by warehouse and goods code, so two sales lock shared rows in the same
// order. The rows are never read; the statement runs for its locks.
Status TillSaleWriter::lockStock(const TillSale &sale) const
{
    const Dialect &d = Dialect::of(m_db);
    if (d.lockSuffix().isEmpty())
        return Status::success();
    QStringList marks;
    QVariantList codes;
    for (const TillSaleLine &l : sale.lines) {
        // One placeholder per line; a goods code on two lines is simply listed twice.
        marks << QStringLiteral("?");
        codes << l.goodsCode;
    }
    CachedStatement q(m_db,
                      QStringLiteral("SELECT ckcode, spcode FROM SPKCDA WHERE ckcode = (SELECT min(code) FROM POSCK) "
                                     "AND spcode IN (%1) ORDER BY ckcode, spcode%2")
                          .arg(marks.join(QLatin1String(", ")), d.lockSuffix()),
                      true);
    if (!q.exec(codes))
        return Status::fromSqlError(q.query().lastError(), d.backend());
    return Status::success();
}

// Asks for a number, writes, and on a unique violation asks again from the next sequence, up to
// NumberAttempts times. A busy database repeats the search after a pause, bounded by
// BusyRetry::Attempts and the time budget, and any other outcome returns at once. Example: if 0012
// is taken between lookup and insert, the next search starts at 13.
Status TillSaleWriter::writeNumbered(TillSale *sale, QList<TillTender> *stored, Decimal *change)
{
    Status st;
    int from = 0;
    const BusyRetry::Budget budget;
    int busyTries = 0;
    for (int attempt = 0; attempt < NumberAttempts; ++attempt) {
        const auto number = TillSaleNumbers(m_db).next(sale->at.date(), &st, from);
        if (!number)
            return st;
        sale->number = *number;
        st = write(*sale, stored, change);
        if (st.kind() == DbErrorKind::Unique) {
            // The number came from format(), so its last four digits are its sequence.
            from = TillSaleNumbers::sequenceOf(*number) + 1;
            continue;
        }
        if (st.kind() != DbErrorKind::Busy)
            return st;
        // Busy tries are bounded as every act's are: the till hears of it
        // within seconds, not after the other side's lock is let go.
        if (++busyTries >= BusyRetry::Attempts || !budget.allowsRetry(busyTries - 1))
            break;
        BusyRetry::pause(busyTries - 1);
    }
    // Attempts that end busy return BusyRetry's message; attempts used up by unique violations
    // return the last such status.
    if (st.kind() == DbErrorKind::Busy)
        return Status::failure(Status::Code::Database, BusyRetry::message(), DbErrorKind::Busy);
    return st;
}

Status TillSaleWriter::write(const TillSale &given, QList<TillTender> *stored, Decimal *change)
{
    // Codes are stored as the books compare them: without trailing blanks.
    TillSale sale = given;
    // Trims a copy; the caller's sale is left as given.
    for (QString *code : {&sale.number, &sale.store, &sale.cashier, &sale.memberCard})
        *code = withoutTrailingBlanks(*code);
    for (TillSaleLine &l : sale.lines)
        l.goodsCode = withoutTrailingBlanks(l.goodsCode);
    for (TillTender &t : sale.tenders)
        t.method = withoutTrailingBlanks(t.method);
    // Refused before the transaction starts, so an invalid sale does no database work.
    if (Status st = validate(sale); !st)
        return st;

    const Dialect &dialect = Dialect::of(m_db);
    const Backend backend = dialect.backend();
    const bool exact = dialect.bindsExactDecimals();
    auto money = [exact](const Decimal &d) { return d.toBindValue(exact, kMoneyScale); };
    const QVariant day = SqlDate::bindDate(sale.at.date());

    // Every return before commit() leaves this transaction uncommitted.
    Transaction tx(m_db);
    if (!tx.begun())
        return Status::failure(Status::Code::Database, tx.error(), tx.beginFailureKind());

    QHash<QString, bool> mayExceed;
    if (Status st = loadMethods(&mayExceed); !st)
        return st;
    // The split runs against the sale's total with methods read inside the transaction; a refused
    // payment writes nothing.
    TillPaymentSplit payments(sale.total(), mayExceed);
    if (Status st = payments.split(sale.tenders); !st)
        return st;
    if (!sale.memberCard.isEmpty())
        if (Status st = memberExists(sale.memberCard); !st)
            return st;

    CachedStatement header(m_db, QStringLiteral("INSERT INTO spxs_m (mdid, posid, xsid, xsrq, skyid, xsje, zkje, xssd) "
                                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    if (!header.exec({sale.store, sale.till, sale.number, day, sale.cashier, money(sale.total()),
                      money(sale.discountTotal()), sale.hourSlot()})) {
        const QSqlError e = header.query().lastError();
        const DbErrorKind kind = classifyError(e, backend);
        // A duplicate sale number is reported with kind Unique, which writeNumbered() takes as the
        // signal to try the next number.
        if (kind == DbErrorKind::Unique)
            return Status::failure(Status::Code::NameTaken, QStringLiteral("销售单号 %1 已存在.").arg(sale.number),
                                   kind);
        if (kind == DbErrorKind::Reference)
            return Status::failure(Status::Code::NotFound, QStringLiteral("门店或收银员不存在."), kind);
        return Status::fromSqlError(e, backend);
    }

    if (Status st = lockStock(sale); !st)
        return st;
    CachedStatement line(m_db, QStringLiteral("INSERT INTO spxs_s (xsid, spcode, dj, sl, je, zk, zkje, xsrq, sfcx) "
                                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const TillSaleLine &l : sale.lines) {
        // Each row stores price, quantity, net amount, discount percent and discount amount, plus
        // the sale day and a promotion flag.
        if (!line.exec({sale.number, l.goodsCode, money(l.price), l.quantity.toBindValue(exact, kQuantityScale),
                        money(l.amount()), money(l.discountPercent), money(l.discount()), day,
                        l.promotion ? QStringLiteral("是") : QStringLiteral("否")})) {
            const DbErrorKind kind = classifyError(line.query().lastError(), backend);
            if (kind == DbErrorKind::Reference)
                return Status::failure(Status::Code::NotFound,
                                       QStringLiteral("商品编码 %1 不存在.").arg(l.goodsCode), kind);
            return Status::fromSqlError(line.query().lastError(), backend);
        }
    }

    CachedStatement payment(m_db, QStringLiteral("INSERT INTO syfk (mdid, posid, xsrq, xsid, fkfsid, fkje) "
                                                 "VALUES (?, ?, ?, ?, ?, ?)"));
    // Only the split's stored tenders are written: one per method and net of change, so they add
    // up to the sale's total.
    for (const TillTender &t : payments.stored())
        if (!payment.exec({sale.store, sale.till, day, sale.number, t.method, money(t.amount)}))
            return Status::fromSqlError(payment.query().lastError(), backend);

    if (!sale.memberCard.isEmpty()) {
        CachedStatement member(m_db, QStringLiteral("INSERT INTO HYXF (hyid, xsid) VALUES (?, ?)"));
        if (!member.exec({sale.memberCard, sale.number}))
            return Status::fromSqlError(member.query().lastError(), backend);
    }

    // The output pointers are filled only after a successful commit, and either may be null; a
    // failed sale leaves them untouched.
    if (!tx.commit())
        return tx.failure();
    if (stored)
        *stored = payments.stored();
    if (change)
        *change = payments.change();
    return Status::success();
}

} // namespace tevaro
