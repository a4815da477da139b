/*
 * Describes the source pickers of the trade documents: the columns of each picker's upper order
 * grid and lower line grid, plus a variant for the returns that lists posted receipts and
 * shipments. Each public accessor builds its SourcePickerKind once, in a function-local static,
 * from the column builders in detail. The window names they carry are the source commands that the
 * kinds in TradeKinds name. purchaseOrders serves the receipt, salesOrders the shipment,
 * postedShipments the sales return and postedReceipts the purchase return.
 */
#pragma once

#include "SourcePickerKind.h"

namespace tevaro {

// The source pickers of the purchase and sales documents.
namespace SourcePickerKinds {

namespace detail {

// The upper grid of an order picker, in display order. The two callers differ only in the partner
// column: ghsname captioned 供货商 for purchase orders, khname captioned 客户 for sales orders.
inline QList<QueryRowsModel::Column> orderColumns(const QString &partnerName, const QString &partnerCaption)
{
    using C = QueryRowsModel::Column;
    return {
        {QStringLiteral("code"), QStringLiteral("单号")},
        {QStringLiteral("kdrq"), QStringLiteral("开单日期"), C::Kind::Date},
        {partnerName, partnerCaption},
        {QStringLiteral("jhrq"), QStringLiteral("交货日期"), C::Kind::Date},
        {QStringLiteral("jhdz"), QStringLiteral("交货地址")},
        {QStringLiteral("zje"), QStringLiteral("总金额"), C::Kind::Number},
        {QStringLiteral("ywy"), QStringLiteral("业务员")},
        {QStringLiteral("kdr"), QStringLiteral("开单人")},
        {QStringLiteral("bz"), QStringLiteral("备注")},
    };
}

// The lower grid of an order picker. doneCaption labels shsl, the quantity received (receipt
// picker) or shipped (shipment picker), which sits beside the ordered quantity sl.
inline QList<QueryRowsModel::Column> lineColumns(const QString &doneCaption)
{
    using C = QueryRowsModel::Column;
    return {
        {QStringLiteral("spcode"), QStringLiteral("货品编码")},
        {QStringLiteral("spname"), QStringLiteral("货品名称")},
        {QStringLiteral("sl"), QStringLiteral("订单量"), C::Kind::Number},
        {QStringLiteral("dj"), QStringLiteral("单价"), C::Kind::Number},
        {QStringLiteral("sui"), QStringLiteral("税率"), C::Kind::Number},
        {QStringLiteral("je"), QStringLiteral("金额"), C::Kind::Number},
        {QStringLiteral("shsl"), doneCaption, C::Kind::Number},
    };
}

// Posted receipts and shipments, as the returns list them.
inline QList<QueryRowsModel::Column> postedColumns(const QString &partnerName, const QString &partnerCaption)
{
    using C = QueryRowsModel::Column;
    // Unlike the order grid, a posted document shows its warehouse name, the amount already paid
    // (yfje) and its state zt, the column posted() filters on.
    return {
        {QStringLiteral("code"), QStringLiteral("单号")},
        {QStringLiteral("kdrq"), QStringLiteral("开单日期"), C::Kind::Date},
        {partnerName, partnerCaption},
        {QStringLiteral("ckname"), QStringLiteral("仓库名称")},
        {QStringLiteral("zje"), QStringLiteral("总金额"), C::Kind::Number},
        {QStringLiteral("yfje"), QStringLiteral("已付款"), C::Kind::Number},
        {QStringLiteral("fplx"), QStringLiteral("发票类型")},
        {QStringLiteral("ywyname"), QStringLiteral("业务员名称")},
        {QStringLiteral("kdr"), QStringLiteral("开单人")},
        {QStringLiteral("zt"), QStringLiteral("单据状态")},
        {QStringLiteral("bz"), QStringLiteral("备注")},
    };
}

// Shows the unit, packing, piece and loose counts of a posted line as well as its quantity, price,
// tax rate and amount.
inline QList<QueryRowsModel::Column> postedLineColumns()
{
    using C = QueryRowsModel::Column;
    return {
        {QStringLiteral("spcode"), QStringLiteral("货品编码")},
        {QStringLiteral("spname"), QStringLiteral("货品名称")},
        {QStringLiteral("jldw"), QStringLiteral("单位")},
        {QStringLiteral("bzgg"), QStringLiteral("包装"), C::Kind::Number, 0},
        {QStringLiteral("js"), QStringLiteral("件数"), C::Kind::Number},
        {QStringLiteral("ss"), QStringLiteral("散数"), C::Kind::Number},
        {QStringLiteral("sl"), QStringLiteral("数量"), C::Kind::Number},
        {QStringLiteral("dj"), QStringLiteral("单价"), C::Kind::Number},
        {QStringLiteral("sui"), QStringLiteral("税率"), C::Kind::Number},
        {QStringLiteral("je"), QStringLiteral("金额"), C::Kind::Number},
    };
}

// Returns the kind by value, so each caller keeps its own copy in a static. Unlike the order
// pickers, it lists a single state, fetches an explicit line field list and copies lines as they
// stand.
inline SourcePickerKind posted(const QString &window, const QString &caption, const QString &list,
                               const QString &lineTable, const QString &partner, const QString &documentPartner,
                               const QString &partnerName, const QString &partnerCaption)
{
    SourcePickerKind k{window, caption, list, lineTable, partner, documentPartner,
                       postedColumns(partnerName, partnerCaption), postedLineColumns()};
    // The single placeholder binds the single value below, so only documents in state 审核入账 are
    // listed.
    k.listWhere = QStringLiteral("zt = ?");
    k.listParams = {QStringLiteral("审核入账")};
    // Lists id and code first, then every column of postedLineColumns in the same order.
    k.lineFields = QStringLiteral("id, code, spcode, spname, jldw, bzgg, js, ss, sl, dj, sui, je");
    k.copy = SourcePickerKind::Copy::AsStands;
    return k;
}

} // namespace detail

// Posted shipments of every customer, copied into a sales return.
inline const SourcePickerKind &postedShipments()
{
    // Built on the first call; C++ runs a function-local static's initialisation once, even when
    // threads race. The list's kh fills the sales return's KH header field.
    static const SourcePickerKind k =
        detail::posted(QStringLiteral("xsthxzchd"), QStringLiteral("选择销售出货单"), QStringLiteral("XSCHCX_V"),
                       QStringLiteral("XSCH002"), QStringLiteral("kh"), QStringLiteral("KH"), QStringLiteral("khname"),
                       QStringLiteral("客户"));
    return k;
}

// Posted receipts of every supplier, copied into a purchase return.
inline const SourcePickerKind &postedReceipts()
{
    // The purchase return's source; here the list's partner column and the return's header field
    // are both ghs.
    static const SourcePickerKind k =
        detail::posted(QStringLiteral("cgthxzrkd"), QStringLiteral("选择采购收货单"), QStringLiteral("CGSHCX_V"),
                       QStringLiteral("CGSH002"), QStringLiteral("ghs"), QStringLiteral("ghs"), QStringLiteral("ghsname"),
                       QStringLiteral("供货商"));
    return k;
}

// Open purchase orders, copied into a purchase receipt.
inline const SourcePickerKind &purchaseOrders()
{
    // The receipt's source. Its lines come from CGDD002, the line table that
    // TradeKinds::purchaseOrder makes from the CGDD prefix.
    static const SourcePickerKind k{QStringLiteral("cgshxzcgdd"),
                                    QStringLiteral("选择采购订单"),
                                    QStringLiteral("CGDDCX_V"),
                                    QStringLiteral("CGDD002"),
                                    QStringLiteral("ghs"),
                                    QStringLiteral("ghs"),
                                    detail::orderColumns(QStringLiteral("ghsname"), QStringLiteral("供货商")),
                                    detail::lineColumns(QStringLiteral("收货数量"))};
    return k;
}

// Open sales orders, copied into a sales shipment.
inline const SourcePickerKind &salesOrders()
{
    // The shipment's source. The order list names the customer kh while the shipment's header
    // field is KH, so the two partner names are spelled apart.
    static const SourcePickerKind k{QStringLiteral("xschxzxsdd"),
                                    QStringLiteral("选择销售订单"),
                                    QStringLiteral("XSDDCX_V"),
                                    QStringLiteral("XSDD002"),
                                    QStringLiteral("kh"),
                                    QStringLiteral("KH"),
                                    detail::orderColumns(QStringLiteral("khname"), QStringLiteral("客户")),
                                    detail::lineColumns(QStringLiteral("发货数量"))};
    return k;
}

} // namespace SourcePickerKinds

} // namespace tevaro
