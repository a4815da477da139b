#pragma once

#include "Decimal.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace tevaro {

struct DocumentKind;
class Session;

// The payment an approve dialog makes for the document it posted: a new
// payment numbered like one made by hand, its fields, its one line (for
// receipts and shipments) and its posting, all in one transaction. Nothing of
// it is left when any step fails.
class SettlementService
{
public:
    struct Request
    {
        QVariant partner;
        QVariant salesman;
        QString method;          // payment method text
        Decimal amount;          // negative for returns
        QString sourceCode;      // the document settled
        Decimal sourceTotal;
        bool withLine = true;    // returns pay without lines
        QString remark;
    };

    // The new payment's number, or nullopt with *error.
    static std::optional<QString> settle(const Session &session, const DocumentKind &payment, const Request &request,
                                         QString *error);
};

} // namespace tevaro
