#pragma once

#include "Decimal.h"

#include <QString>

namespace tevaro {

// Money handed over in one till payment method (`syfkfs.code`). Before the
// sale is written it is what the customer tendered; in the stored sale it is
// what the shop keeps in that method, i.e. net of change.
struct TillTender
{
    QString method;
    Decimal amount;
};

} // namespace tevaro
