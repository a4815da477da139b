#pragma once

#include "PrintDialogDef.h"

namespace tevaro {

// A document's print dialog: header `ADOQuery1` and lines `ADOQuery2` by the
// number, the company `ADOTable1`, the salesman `ADOTable2` (RYDA by
// `salesmanKey` from the header's ywy), the partner `ADOTable3`, the
// warehouse `ADOTable6` (when `warehouseField` is set), the goods of each
// line `ADOTable4` (when `goods`) and the template list `ADOTable5`.
struct DocumentPrint
{
    const char *window, *caption, *reportType, *headerTable, *lineTable;
    const char *partnerTable = nullptr, *partnerField = nullptr;
    const char *salesmanKey = "code";
    const char *warehouseField = nullptr;
    bool goods = true;

    PrintDialogDef dialog() const;
};

} // namespace tevaro
