/*
 * Derives a sale's totals by summing its lines' rounded net amounts and discounts, and formats the
 * sale's hour as two digits.
 */
#include "TillSale.h"

namespace tevaro {

Decimal TillSale::total() const
{
    Decimal sum;
    for (const TillSaleLine &l : lines)
        sum += l.amount();
    return sum;
}

Decimal TillSale::discountTotal() const
{
    Decimal sum;
    for (const TillSaleLine &l : lines)
        sum += l.discount();
    return sum;
}

QString TillSale::hourSlot() const
{
    return QStringLiteral("%1").arg(at.time().hour(), 2, 10, QLatin1Char('0'));
}

} // namespace tevaro
