#pragma once

#include "QueryRowsModel.h"

#include <QList>
#include <QString>

namespace tevaro {

// 修改单号 of one document window: the dialog is the same for every kind but
// for its window name and caption.
struct RenumberDialogDef
{
    QString window;   // "xgcgshdh"
    QString caption;  // "修改采购收货单号"
};

// 单据查找 of one document window: every row of the kind's find view, in
// number order, with these columns.
struct FindDialogDef
{
    QString window;   // "cgshdcx"
    QString caption;  // "查找采购收货单"
    QString view;     // "cgshcx_v"; it has a `code` column, the number located in the form
    QList<QueryRowsModel::Column> columns;
    // The header table when the view holds one row per header (it only adds
    // names by LEFT JOINs): the row count is taken there, without the joins.
    QString countTable;
};

} // namespace tevaro
