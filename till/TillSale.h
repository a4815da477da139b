#pragma once

#include "TillSaleLine.h"
#include "TillTender.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace tevaro {

// One sale as a till rings it up: who sold what, when, and how it was paid.
struct TillSale
{
    QString store;       // QYDA.code
    QString till;        // terminal number
    QString number;      // sale number, at most 10 characters
    QString cashier;     // skyda.skyid
    QString memberCard;  // HYDA.code, empty without a member card
    QDateTime at;        // when the sale was rung up
    QList<TillSaleLine> lines;
    QList<TillTender> tenders;

    static constexpr int MaxNumberLength = 10;

    Decimal total() const;          // sum of the lines' net amounts: what is due
    Decimal discountTotal() const;  // sum of the lines' discounts
    // The hour of the sale as two digits ("08", "14"): the time slot reports group by.
    QString hourSlot() const;
};

} // namespace tevaro
