#pragma once

#include "DbError.h"
#include "Decimal.h"

#include <QString>
#include <QVariant>

namespace tevaro {

struct DocumentKind;
class Session;

// The payment an approval makes for the document it posts, as the approve
// dialog asks for it; the payment kinds' settlement makes it.
struct SettlementRequest
{
    QVariant partner;
    QVariant salesman;
    QString method;          // payment method text
    Decimal amount;          // negative for returns
    QString sourceCode;      // the document settled
    Decimal sourceTotal;
    bool withLine = true;    // returns pay without lines
    QString remark;
    // The settled document is already taken by the caller's transaction
    // (the approval posting it): it is not taken a second time.
    bool sourceLocked = false;
};

// Makes and posts that payment of the `payment` kind within the approval's
// open write transaction, *code its number, `header` (when given) the posted
// payment's header row. The approve dialog's descriptor names the function.
using SettleWithin = Status (*)(const Session &session, const DocumentKind &payment,
                                const SettlementRequest &request, QString *code, QVariantList *header);

} // namespace tevaro
