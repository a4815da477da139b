#pragma once

#include "DocumentKind.h"

namespace tevaro::CommonEditors {

// Header editors and line columns the trade and stock document kinds share.

// The salesman: staff marked as salesmen, chosen by code.
HeaderEditorDef salesman(const QString &label, bool enterToGrid);
// The remark, from which Enter goes on to the line grid.
HeaderEditorDef remark();
// The columns every goods line starts with: goods, unit, pack, pieces,
// loose units and quantity.
QList<LineColumnDef> goodsColumns();

} // namespace tevaro::CommonEditors
