/*
 * Describes, as fixed tables, the renumber and find dialogs of the purchase and sales documents,
 * looked up by window name. Each table is built once, on first call, into a function-local static
 * and returned by reference, so it is never rebuilt or changed afterward. A find entry pairs a
 * window name with a title, the view it queries and its grid columns; small helpers build those
 * columns, and two shared builders give receipts, shipments and returns one layout and payments
 * and collections another. The lookups search the same tables the list accessors return.
 */
#include "SatelliteKinds.h"
#include "KindLookup.h"

namespace tevaro::SatelliteKinds {

namespace {

using Column = QueryRowsModel::Column;
using Kind = QueryRowsModel::Column::Kind;

// Only field and caption are given, so the column's kind and precision take the Column defaults.
Column text(const char *field, const char *caption)
{
    return {QString::fromUtf8(field), QString::fromUtf8(caption)};
}

// A numeric column shown with two decimals, used for the amounts.
Column money(const char *field, const char *caption)
{
    return {QString::fromUtf8(field), QString::fromUtf8(caption), Kind::Number, 2};
}

Column date(const char *field, const char *caption)
{
    return {QString::fromUtf8(field), QString::fromUtf8(caption), Kind::Date};
}

// A yes/no column, used for flags such as the stopped-order and advance marks.
Column check(const char *field, const char *caption)
{
    return {QString::fromUtf8(field), QString::fromUtf8(caption), Kind::Check};
}

// Receipts and shipments list the same columns but for the partner's.
QList<Column> goodsDocumentColumns(const Column &partnerName, const Column &partnerCode)
{
    // The list order is the grid's column order: the partner name comes second, and the partner
    // code comes after the warehouse code.
    return {text("code", "单号"),          partnerName,
            money("zje", "总金额"),        money("yfje", "已付款"),
            text("fplx", "发票类型"),      text("ckname", "仓库名称"),
            text("ywyname", "业务员名称"), text("zt", "单据状态"),
            text("kdr", "开单人"),         date("kdrq", "开单日期"),
            text("ck", "仓库代码"),        partnerCode,
            text("ywy", "业务员代码"),     text("bz", "备注")};
}

// Payments and collections: the author is shown by name (the view joins the
// operators for it).
QList<Column> paymentColumns(const Column &partnerName, const Column &advance)
{
    // Payments carry only the partner's name, with no partner code column, and the advance flag
    // sits right after the amount.
    return {text("code", "单号"),       partnerName,          text("fkfs", "付款方式"),
            money("fkje", "付款金额"),  advance,              text("ryname", "业务员"),
            date("kdrq", "开单日期"),   text("czyname", "开单人"), text("zt", "单据状态"),
            text("bz", "备注")};
}

} // namespace

const QList<RenumberDialogDef> &renumberDialogs()
{
    // Each entry holds only a window name and its dialog title; initialisation of a function-local
    // static runs once, even with several threads.
    static const QList<RenumberDialogDef> defs = {
        {QStringLiteral("xgcgddh"), QStringLiteral("修改采购订单号")},
        {QStringLiteral("xgxsddh"), QStringLiteral("修改销售订单号")},
        {QStringLiteral("xgcgshdh"), QStringLiteral("修改采购收货单号")},
        {QStringLiteral("xgxschdh"), QStringLiteral("修改销售出货单号")},
        {QStringLiteral("xgxsthdh"), QStringLiteral("修改销售退货单号")},
        {QStringLiteral("xgcgthdh"), QStringLiteral("修改采购退货单号")},
        {QStringLiteral("xgcgfkdh"), QStringLiteral("修改付款单号")},
        {QStringLiteral("xgxsskdh"), QStringLiteral("修改收款单号")},
    };
    return defs;
}

const QList<FindDialogDef> &findDialogs()
{
    // Each entry gives window name, title, view and columns, and the goods and order documents add
    // one more code string. The two payment entries leave that member to its default. Shipments
    // and sales returns share the customer layout; receipts and purchase returns share the
    // supplier one.
    static const QList<FindDialogDef> defs = {
        {QStringLiteral("cgddcx"), QStringLiteral("查找采购订单"), QStringLiteral("cgddcx_v"),
         {text("code", "单号"), text("ghsname", "供货商名称"), money("zje", "总金额"), date("jhrq", "交货日期"),
          text("jhdz", "交货地址"), text("ywy", "业务员"), text("kdr", "开单人"), date("kdrq", "开单日期"),
          text("ghs", "供货商编码"), text("zt", "单据状态"), check("zzzx", "中止订单"), text("bz", "备注")},
         QStringLiteral("CGDD001")},
        {QStringLiteral("xsddcx"), QStringLiteral("查找销售订货单"), QStringLiteral("xsddcx_v"),
         {text("code", "单号"), date("kdrq", "开单日期"), text("khname", "客户名称"), money("zje", "总金额"),
          date("jhrq", "交货日期"), text("jhdz", "交货地址"), text("kdr", "开单人"), text("ywy", "业务员"),
          text("kh", "客户编码"), text("zt", "单据状态"), check("zzzx", "中止订单"), text("bz", "备注")},
         QStringLiteral("XSDD001")},
        {QStringLiteral("cgshdcx"), QStringLiteral("查找采购收货单"), QStringLiteral("cgshcx_v"),
         goodsDocumentColumns(text("ghsname", "供货商名称"), text("ghs", "供货商编码")), QStringLiteral("CGSH001")},
        {QStringLiteral("xschdcx"), QStringLiteral("查找销售出货单"), QStringLiteral("xschcx_v"),
         goodsDocumentColumns(text("khname", "客户名称"), text("kh", "客户编码")), QStringLiteral("XSCH001")},
        {QStringLiteral("xsthdcx"), QStringLiteral("查找销售退货单"), QStringLiteral("xsthcx_v"),
         goodsDocumentColumns(text("khname", "客户名称"), text("kh", "客户编码")), QStringLiteral("XSTH001")},
        {QStringLiteral("cgthdcx"), QStringLiteral("查找采购退货单"), QStringLiteral("cgthcx_v"),
         goodsDocumentColumns(text("ghsname", "供货商名称"), text("ghs", "供货商编码")), QStringLiteral("CGTH001")},
        {QStringLiteral("cgfkdcx"), QStringLiteral("查找采购付款单"), QStringLiteral("cgfkcx_v"),
         paymentColumns(text("ghsname", "供货商名称"), check("yfk", "预付款"))},
        {QStringLiteral("xsskdcx"), QStringLiteral("查找销售收款单"), QStringLiteral("xsskcx_v"),
         paymentColumns(text("khname", "客户名称"), check("ysk", "预收款"))},
    };
    return defs;
}

// Searches the same static table that renumberDialogs() returns, so the lookup and the list always
// agree.
const RenumberDialogDef *renumberDialog(const QString &window)
{
    return findByWindow(renumberDialogs(), window);
}

const FindDialogDef *findDialog(const QString &window)
{
    return findByWindow(findDialogs(), window);
}

} // namespace tevaro::SatelliteKinds
