#pragma once

#include "DocumentKind.h"

namespace tevaro {

// The purchase and sales documents, as data for the one document form.
namespace TradeKinds {

const DocumentKind &purchaseOrder();
const DocumentKind &salesOrder();
const DocumentKind &purchaseReceipt();
const DocumentKind &salesShipment();
const DocumentKind &salesReturn();
const DocumentKind &purchaseReturn();
const DocumentKind &purchasePayment();
const DocumentKind &salesCollection();

} // namespace TradeKinds
} // namespace tevaro
