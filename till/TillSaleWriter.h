#pragma once

#include "DbError.h"
#include "TillSale.h"

#include <QSqlDatabase>

namespace tevaro {

// Writes one sale the way a till does: the sale (`spxs_m`), its items
// (`spxs_s`, each of which lowers the till warehouse's stock through the
// database), one payment row per method (`syfk`, left unsettled) and, with a
// member card, the member purchase (`HYXF`), all in one transaction. A sale
// that cannot be written in full leaves nothing behind; a sale number that is
// taken (compared without regard to case) is refused with DbErrorKind::Unique.
class TillSaleWriter
{
public:
    explicit TillSaleWriter(QSqlDatabase db);

    // `stored` receives the payment rows written (net of change), `change`
    // the change handed back.
    Status write(const TillSale &sale, QList<TillTender> *stored = nullptr, Decimal *change = nullptr);
    // Writes the sale under the next free number of its day, set into
    // sale->number: a number another till took meanwhile is passed over for
    // the next one and a busy database is waited out, within a bounded loop.
    Status writeNumbered(TillSale *sale, QList<TillTender> *stored = nullptr, Decimal *change = nullptr);
    static constexpr int NumberAttempts = 30;

private:
    Status validate(const TillSale &sale) const;
    Status loadMethods(QHash<QString, bool> *mayExceed) const;
    Status memberExists(const QString &card) const;
    // The till warehouse's stock rows of the sale's goods, taken by goods code
    // so that sales and approvals never wait on each other in a circle.
    Status lockStock(const TillSale &sale) const;

    QSqlDatabase m_db;
};

} // namespace tevaro
