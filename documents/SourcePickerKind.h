#pragma once

#include "QueryRowsModel.h"

#include <QList>
#include <QString>
#include <QVariantList>

namespace tevaro {

// One source picker: which documents it lists (open orders, or posted
// receipts and shipments), where their lines are, how the lines are copied and
// which header field of the receiving document takes the source's partner.
// The receipt's, shipment's and returns' pickers are the same dialog with these values.
struct SourcePickerKind
{
    // Orders give what is still to be received or shipped; posted documents
    // are copied as they stand, every line with a quantity.
    enum class Copy { Outstanding, AsStands };

    QString window;          // "cgshxzcgdd"
    QString caption;         // "选择采购订单"
    QString orderList;       // view of the order headers with the partner's name
    QString orderLineTable;  // "CGDD002"
    QString orderPartner;    // partner column of the order list ("ghs")
    QString documentPartner; // header field of the document written with it ("ghs")
    QList<QueryRowsModel::Column> orderColumns; // upper grid, in order
    QList<QueryRowsModel::Column> lineColumns;  // lower grid, in order
    QString quantityField = QStringLiteral("sl"); // lower grid footer sums
    QString amountField = QStringLiteral("je");
    // Which documents are listed: open orders not stopped, by default.
    QString listWhere = QStringLiteral("zt = ? AND zzzx = ?");
    QVariantList listParams = {QStringLiteral("正在执行"), 0};
    QString lineFields = QStringLiteral("id, code, spcode, spname, jldw, bzgg, sl, dj, sui, je, shsl");
    Copy copy = Copy::Outstanding;
};

} // namespace tevaro
