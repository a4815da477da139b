#pragma once

#include "DbError.h"
#include "TillTender.h"

#include <QHash>
#include <QList>

namespace tevaro {

// Turns what the customer tendered into what the till stores per payment
// method. Rules:
//  * every tendered amount is above zero and names a known method;
//  * together they cover the amount due;
//  * only methods that may be tendered above the amount due (`yn_ce` = "是",
//    typically cash) may give change: the other methods together must not
//    exceed the amount due;
//  * the change is taken back from the tenders that may exceed, the last one
//    first, so each stored amount is net of change and the stored amounts add
//    up to exactly the amount due;
//  * one stored row per method, in the order the methods were first tendered;
//    a method whose amount went entirely to change is not stored.
class TillPaymentSplit
{
public:
    // `mayExceed`: method code (as stored) → whether it may exceed the amount due.
    // The lookup of codes is case-insensitive, as the database compares them.
    TillPaymentSplit(const Decimal &due, const QHash<QString, bool> &mayExceed);

    Status split(const QList<TillTender> &tendered);

    const QList<TillTender> &stored() const { return m_stored; }
    Decimal tendered() const { return m_tendered; }
    Decimal change() const { return m_change; }

private:
    Decimal m_due;
    QHash<QString, bool> m_mayExceed;   // keys upper-cased
    QHash<QString, QString> m_codes;    // upper-cased → stored spelling
    QList<TillTender> m_stored;
    Decimal m_tendered;
    Decimal m_change;
};

} // namespace tevaro
