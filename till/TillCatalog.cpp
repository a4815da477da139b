/*
 * Prices goods for a till sale line. goods resolves a code or barcode through three lookups in
 * turn, promotion reads the xscx_t row for the goods, and ring combines them. The promotion price
 * is used only when the sale moment falls inside the promotion's date range and daily time window.
 * Each query method sets *status. A lookup that finds nothing returns nullopt with a success
 * status, while query errors and ambiguous barcodes return nullopt with a failure, which lets
 * goods and ring tell no match from failure.
 */
#include "TillCatalog.h"

#include "Dialect.h"
#include "SqlDate.h"

#include <QSqlError>
#include <QSqlQuery>

namespace tevaro {

bool TillPromotion::activeAt(const QDateTime &at) const
{
    // A promotion with any bound missing or invalid is never active.
    if (!firstDay.isValid() || !lastDay.isValid() || !dailyStart.isValid() || !dailyEnd.isValid())
        return false;
    const QDate d = at.date();
    const QTime t = at.time();
    // Dates and times are checked separately, both ends included. A daily window whose start is
    // after its end, say 22:00 to 02:00, matches no time at all.
    return firstDay <= d && d <= lastDay && dailyStart <= t && t <= dailyEnd;
}

TillCatalog::TillCatalog(QSqlDatabase db) : m_db(std::move(db)) {}

std::optional<TillGoods> TillCatalog::goodsWhere(const QString &sql, const QString &value, Status *status) const
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(sql);
    q.addBindValue(value);
    if (!q.exec()) {
        *status = Status::fromSqlError(q.lastError(), Dialect::of(m_db).backend());
        return std::nullopt;
    }
    *status = Status::success();
    // Finding no row is not an error here, so goods can go on to the next lookup.
    if (!q.next())
        return std::nullopt;
    TillGoods g{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                Decimal::fromVariant(q.value(3)).value_or(Decimal()).rounded(2)};
    // A second row means the value matches more than one goods; this is reported as a failure
    // rather than picking one.
    if (q.next()) {
        *status = Status::failure(Status::Code::NotFound, QStringLiteral("条形码 %1 对应多个商品.").arg(value),
                                  DbErrorKind::None);
        return std::nullopt;
    }
    return g;
}

std::optional<TillGoods> TillCatalog::goods(const QString &codeOrBarcode, Status *status) const
{
    static const QString columns = QStringLiteral("SELECT s.code, s.name, s.jldw, s.lsj FROM SPDA s ");
    const QStringList lookups = {
        columns + QStringLiteral("WHERE s.code = ?"),
        columns + QStringLiteral("WHERE s.barcode = ? ORDER BY s.code"),
        columns + QStringLiteral("JOIN SPTMDA t ON t.spcode = s.code WHERE t.barcode = ? ORDER BY s.code"),
    };
    for (const QString &sql : lookups) {
        std::optional<TillGoods> g = goodsWhere(sql, codeOrBarcode, status);
        // Stops at the first match or the first failure; not-found is reported only when all three
        // lookups find nothing.
        if (g || !status->ok())
            return g;
    }
    *status = Status::failure(Status::Code::NotFound, QStringLiteral("没有此商品: %1.").arg(codeOrBarcode),
                              DbErrorKind::None);
    return std::nullopt;
}

std::optional<TillPromotion> TillCatalog::promotion(const QString &goodsCode, Status *status) const
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT cxj, rq_s, rq_e, time_s, time_e FROM xscx_t WHERE spcode = ?"));
    q.addBindValue(goodsCode);
    if (!q.exec()) {
        *status = Status::fromSqlError(q.lastError(), Dialect::of(m_db).backend());
        return std::nullopt;
    }
    *status = Status::success();
    // If several rows exist for the goods, only the first counts.
    if (!q.next())
        return std::nullopt;
    return promotionFrom(q, 0);
}

// first is the column of the price, and the four date and time columns follow it, so promotions
// passes 1 to skip spcode.
TillPromotion TillCatalog::promotionFrom(const QSqlQuery &q, int first)
{
    TillPromotion p;
    p.price = Decimal::fromVariant(q.value(first)).value_or(Decimal()).rounded(2);
    p.firstDay = SqlDate::read(q.value(first + 1)).date();
    p.lastDay = SqlDate::read(q.value(first + 2)).date();
    p.dailyStart = SqlDate::read(q.value(first + 3)).time();
    p.dailyEnd = SqlDate::read(q.value(first + 4)).time();
    return p;
}

QList<QPair<QString, TillPromotion>> TillCatalog::promotions(Status *status) const
{
    QList<QPair<QString, TillPromotion>> out;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT spcode, cxj, rq_s, rq_e, time_s, time_e FROM xscx_t ORDER BY id"))) {
        *status = Status::fromSqlError(q.lastError(), Dialect::of(m_db).backend());
        return out;
    }
    *status = Status::success();
    while (q.next())
        out << qMakePair(q.value(0).toString(), promotionFrom(q, 1));
    return out;
}

std::optional<TillSaleLine> TillCatalog::ring(const QString &codeOrBarcode, const Decimal &quantity,
                                              const Decimal &discountPercent, const QDateTime &at,
                                              Status *status) const
{
    const std::optional<TillGoods> g = goods(codeOrBarcode, status);
    if (!g)
        return std::nullopt;
    const std::optional<TillPromotion> promo = promotion(g->code, status);
    // A missing promotion row is fine, but a failed query ends the ring.
    if (!status->ok())
        return std::nullopt;
    TillSaleLine line;
    line.goodsCode = g->code;
    line.quantity = quantity;
    line.discountPercent = discountPercent;
    line.promotion = promo && promo->activeAt(at);
    // The promotion price replaces the retail price only while the promotion is active at `at`;
    // quantity and discount are stored as given.
    line.price = line.promotion ? promo->price : g->retailPrice;
    return line;
}

} // namespace tevaro
