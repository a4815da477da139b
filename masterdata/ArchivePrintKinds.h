#pragma once

#include "PrintDialogDef.h"

#include <QList>

namespace tevaro::ArchivePrintKinds {

// The print dialogs of the six archive lists (customers, suppliers,
// warehouses, staff, goods, members); each list's 打印 opens its own.
const QList<PrintDialogDef> &all();
// Null when no dialog of that window name is described.
const PrintDialogDef *find(const QString &window);

} // namespace tevaro::ArchivePrintKinds
