#pragma once

#include "PrintDialogDef.h"

#include <QList>

namespace tevaro::StockPrintKinds {

// The print dialogs of the stock and stocktake documents, ready for their
// forms: header and lines by the number, the company, the salesman, the
// warehouse and the goods of each line.
const QList<PrintDialogDef> &all();
// Null when no dialog of that window name is described.
const PrintDialogDef *find(const QString &window);

} // namespace tevaro::StockPrintKinds
