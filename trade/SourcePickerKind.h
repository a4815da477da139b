#pragma once

#include "QueryRowsModel.h"

#include <QList>
#include <QString>

namespace tevaro {

// One order source picker: which open orders it lists, where their lines are,
// and which header field of the receiving document takes the order's partner.
// The receipt's and the shipment's pickers are the same dialog with these values.
struct SourcePickerKind
{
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
};

namespace SourcePickerKinds {

namespace detail {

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

} // namespace detail

// Open purchase orders, copied into a purchase receipt.
inline const SourcePickerKind &purchaseOrders()
{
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
