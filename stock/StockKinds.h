#pragma once

#include "DocumentDialogDefs.h"
#include "DocumentKind.h"
#include "PickerKind.h"

#include <QList>

namespace tevaro {

// The stock documents, as data for the one document form: cost-price lines,
// no partner, money or total, approved by the form's own command.
namespace StockKinds {

const DocumentKind &transfer();
const DocumentKind &stockIn();
const DocumentKind &requisition();
const DocumentKind &materialReturn();
const DocumentKind &lossOverflow();
const DocumentKind &kitAssembly();
const DocumentKind &kitDismantling();
// The count document: counted quantities of one warehouse, posting nothing;
// the stocktake update reads its approved lines.
const DocumentKind &stockCount();
// Every stock kind above, in menu order.
QList<const DocumentKind *> all();

// The item pickers: stock rows of the document's warehouse (kits only for
// the kit documents, without quantities and prices for the count), or the
// goods in use for the direct stock-in.
const QList<PickerKind> &pickers();
const QList<RenumberDialogDef> &renumberDialogs();
const QList<FindDialogDef> &findDialogs();

} // namespace StockKinds
} // namespace tevaro
