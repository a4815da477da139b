/*
 * Works in cents, each figure derived from gross(), so discount and amount agree: gross 10.00 at
 * 15% gives 1.50 and 8.50.
 */
#include "TillSaleLine.h"

namespace tevaro {

namespace {
constexpr int kCents = 2;
}

Decimal TillSaleLine::gross() const
{
    return (quantity * price).rounded(kCents);
}

Decimal TillSaleLine::discount() const
{
    const Decimal d = gross() * discountPercent;
    return d.dividedBy(Decimal(100), kCents).value_or(Decimal());
}

Decimal TillSaleLine::amount() const
{
    return gross() - discount();
}

} // namespace tevaro
