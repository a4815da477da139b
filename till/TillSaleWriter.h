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

private:
    Status validate(const TillSale &sale) const;
    Status loadMethods(QHash<QString, bool> *mayExceed) const;
    Status memberExists(const QString &card) const;

    QSqlDatabase m_db;
};

} // namespace tevaro
