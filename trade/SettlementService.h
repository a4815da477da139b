#pragma once

#include "DbError.h"
#include "PaymentSettlement.h"

#include <QString>
#include <QVariant>

namespace tevaro {

struct DocumentKind;
class Session;

// The payment an approve dialog makes for the document it posts: a new
// payment numbered like one made by hand, its fields, its one line (for
// receipts and shipments) and its posting. It runs inside the approval's own
// transaction, so the document and its payment are posted together or not at
// all.
class SettlementService
{
public:
    using Request = SettlementRequest;

    // Within an open write transaction: makes and posts the payment, *code
    // its number. A number another workstation took meanwhile is passed over
    // for the next one. On failure the caller rolls the transaction back.
    // `header`, when given: the posted payment's header row (every column,
    // in the table's order) as its posting returned it.
    static Status settleWithin(const Session &session, const DocumentKind &payment, const Request &request,
                               QString *code, QVariantList *header = nullptr);
    // How many numbers are tried before a taken number is reported.
    static constexpr int NumberAttempts = 20;
};

} // namespace tevaro
