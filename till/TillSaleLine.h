#pragma once

#include "Decimal.h"

#include <QString>

namespace tevaro {

// One item of a till sale, as the till prices it.
//
// `price` is the unit price charged (the promotion price when one applies),
// `discountPercent` the line discount in per cent of the line's gross amount
// (0 = none). Amounts are what the customer sees on the receipt, in cents:
//   gross    = quantity × price, rounded to 0.01
//   discount = gross × discountPercent / 100, rounded to 0.01
//   amount   = gross − discount  (the `je` the till stores: the net amount)
struct TillSaleLine
{
    QString goodsCode;
    Decimal quantity;        // weighed goods carry up to three places
    Decimal price;
    Decimal discountPercent;
    bool promotion = false;  // sold at the promotion price

    Decimal gross() const;
    Decimal discount() const;
    Decimal amount() const;
};

} // namespace tevaro
