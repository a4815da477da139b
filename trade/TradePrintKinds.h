#pragma once

#include "PrintDialogDef.h"

#include <QList>

namespace tevaro::TradePrintKinds {

// The print dialogs of the eight purchase and sales documents; each form's
// 打印 opens its own for the document it shows.
const QList<PrintDialogDef> &all();
// Null when no dialog of that window name is described.
const PrintDialogDef *find(const QString &window);

} // namespace tevaro::TradePrintKinds
