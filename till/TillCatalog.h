#pragma once

#include "DbError.h"
#include "Decimal.h"
#include "TillSaleLine.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <optional>

class QSqlQuery;

namespace tevaro {

struct TillGoods
{
    QString code;
    QString name;
    QString unit;
    Decimal retailPrice; // SPDA.lsj
};

struct TillPromotion
{
    Decimal price;       // xscx_t.cxj
    QDate firstDay;
    QDate lastDay;
    QTime dailyStart;    // only the time of day of time_s / time_e counts
    QTime dailyEnd;

    // Within the days (both inclusive) and within the daily hours (both inclusive).
    bool activeAt(const QDateTime &at) const;
};

// What a till needs to ring up an item: the goods record behind a scanned
// code or barcode, its promotion, and the price that applies at a moment.
class TillCatalog
{
public:
    explicit TillCatalog(QSqlDatabase db);

    // By goods code first, then by barcode (the goods record's own, then its
    // extra barcodes). A barcode shared by several goods records is refused.
    std::optional<TillGoods> goods(const QString &codeOrBarcode, Status *status) const;
    std::optional<TillPromotion> promotion(const QString &goodsCode, Status *status) const;
    // Every promotion with its goods code, in the order they were entered.
    QList<QPair<QString, TillPromotion>> promotions(Status *status) const;
    // A sale line priced as the till prices it at `at`: the promotion price
    // while the goods' promotion is active, otherwise the retail price.
    std::optional<TillSaleLine> ring(const QString &codeOrBarcode, const Decimal &quantity,
                                     const Decimal &discountPercent, const QDateTime &at, Status *status) const;

private:
    static TillPromotion promotionFrom(const QSqlQuery &q, int first);
    std::optional<TillGoods> goodsWhere(const QString &sql, const QString &value, Status *status) const;

    QSqlDatabase m_db;
};

} // namespace tevaro
