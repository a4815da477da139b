/*
 * Describes each stock document kind as data. fromSpec turns one row of names into a DocumentKind
 * with cost-price lines, warehouse and salesman checks and direct approval, and the transfer,
 * loss/overflow and count kinds then patch that result. Each kind and each picker or dialog list
 * is built once, in a function-local static, and returned by reference, so the addresses that
 * all() and the satellite factories hold stay valid. A picker reads the header's warehouse when it
 * opens. The count picker is the ordinary stock picker with three fields removed.
 */
#include "StockKinds.h"

#include "CommonEditors.h"
#include "DocumentController.h"

namespace tevaro::StockKinds {

namespace {

using Ed = HeaderEditorDef;
using Col = LineColumnDef;
using Column = QueryRowsModel::Column;

// The specs hold their names as byte strings, so each is read as UTF-8 here.
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// The field list and the caption list line up one to one, seven each, so they must be changed
// together.
HeaderEditorDef warehouse(const QString &name, const QString &field, const QString &label)
{
    return {name, field, Ed::Kind::Lookup, label, QStringLiteral("CKDA"), QStringLiteral("code"), QStringLiteral("name"),
            {QStringLiteral("code"), QStringLiteral("name"), QStringLiteral("dz"), QStringLiteral("dh"), QStringLiteral("cz"),
             QStringLiteral("lxr"), QStringLiteral("bz")},
            {QStringLiteral("仓库代码"), QStringLiteral("仓库名称"), QStringLiteral("地址"), QStringLiteral("电话"),
             QStringLiteral("传真"), QStringLiteral("联系人"), QStringLiteral("备注")}};
}

// lossOverflow reads this same fixedChoices list back for its approval check, so the editor and
// the check keep one list of types.
HeaderEditorDef lossType()
{
    HeaderEditorDef e{QStringLiteral("ED5"), QStringLiteral("lx"), Ed::Kind::Lookup, QStringLiteral("类  型："),
                      QString(), QStringLiteral("lx"), QStringLiteral("lx"), {QStringLiteral("lx")},
                      {QStringLiteral("类型")}};
    e.fixedChoices = {QStringLiteral("报损"), QStringLiteral("报溢")};
    return e;
}

// Shared by every kind's salesman check, including the transfer's own list.
const QString kSalesmanMessage = QStringLiteral("请选择业务员.");

// What tells one stock kind from another.
struct StockSpec
{
    // prefix gives both table names, and the last four members name the dialogs fromSpec copies
    // into the kind.
    const char *window, *caption, *prefix, *warehouseLabel, *warehouseMessage;
    const char *picker, *renumber, *find, *print;
};

// Kinds that differ start from this result and patch it, some by index and some by field.
DocumentKind fromSpec(const StockSpec &s)
{
    DocumentKind k;
    k.window = u(s.window);
    k.caption = u(s.caption);
    // For example prefix "CKDD" gives CKDD001 and CKDD002, the same tables that StockPrintKinds
    // prints from.
    k.headerTable = u(s.prefix) + QLatin1String("001");
    k.lineTable = u(s.prefix) + QLatin1String("002");
    k.authorField = QStringLiteral("dkr");
    k.approval = DocumentKind::Approval::Direct;
    k.approvalNeedsLine = false;
    k.approvalOfferedWhenPosted = true;
    k.priceField = QStringLiteral("jhj");
    k.taxField.clear();
    k.goodsPriceField = QStringLiteral("jhj");
    k.keepsTotal = false;
    // Order matters here. transfer replaces editors[2] and inserts at 3, and lossOverflow inserts
    // at 2, so moving an editor changes what those kinds patch.
    k.editors = {{QStringLiteral("Ed1"), QStringLiteral("code"), Ed::Kind::Number, QStringLiteral("单  号：")},
                 {QStringLiteral("Ed2"), QStringLiteral("kdrq"), Ed::Kind::Date, QStringLiteral("开单日期：")},
                 warehouse(QStringLiteral("Ed3"), QStringLiteral("ck"), u(s.warehouseLabel)),
                 CommonEditors::salesman(QStringLiteral("业 务 员："), false),
                 CommonEditors::remark()};
    // The goods columns come first and the two money columns last. stockCount removes `jhj` and
    // `je` by field, so their position does not matter to it.
    k.columns = CommonEditors::goodsColumns() + QList<LineColumnDef>{
        {QStringLiteral("jhj"), QStringLiteral("成本价"), 2, true},
        {QStringLiteral("je"), QStringLiteral("金额"), 2, false, Col::Footer::Sum},
    };
    // A warehouse code no warehouse has is refused like an empty one.
    k.approvalChecks = {{QStringLiteral("ck"), u(s.warehouseMessage), QString(), QStringLiteral("CKDA")},
                        {QStringLiteral("ywy"), kSalesmanMessage}};
    k.popupOrder = {QStringLiteral("N2"),  QStringLiteral("Bit1"), QStringLiteral("Bit4"),
                    QStringLiteral("-"),   QStringLiteral("N9"),   QStringLiteral("N10"),
                    QStringLiteral("N11"), QStringLiteral("N13"),  QStringLiteral("-"),
                    QStringLiteral("N3")};
    // Each of these names has an entry of the same window name in pickers(), renumberDialogs(),
    // findDialogs() or StockPrintKinds::all(), which StockWindows registers for the forms.
    k.picker = u(s.picker);
    k.renumber = u(s.renumber);
    k.find = u(s.find);
    k.print = u(s.print);
    return k;
}

// date() below differs from this only by the Date kind.
Column text(const char *field, const char *caption)
{
    return {u(field), u(caption)};
}

Column date(const char *field, const char *caption)
{
    return {u(field), u(caption), Column::Kind::Date};
}

// Used by the find dialogs of the kinds with the single warehouse `ck`. The transfer and
// loss/overflow dialogs list their own columns.
QList<Column> findColumns()
{
    return {text("code", "单号"), date("kdrq", "开单日期"), text("ck", "仓库"),        text("ckname", "仓库"),
            text("ywy", "业务员"), text("ywyname", "业务员"), text("dkr", "操作员编码"), text("bz", "备注")};
}

// Rows of the SPKCDA_V view for one warehouse, bound to the `?`. kitsOnly adds `zhsp = 1`.
PickerKind stockRows(const char *window, const char *caption, const QString &warehouseField, bool kitsOnly)
{
    using C = Column;
    PickerKind k;
    k.window = u(window);
    k.caption = u(caption);
    k.from = QStringLiteral("SPKCDA_V");
    // The list is split on ", " exactly, so a name added with any other separator would merge with
    // its neighbour.
    k.fields = QStringLiteral("ckcode, spcode, spname, kcsl, lb, jldw, bzgg, barcode, jhj, jqj").split(QStringLiteral(", "));
    k.keyColumn = QStringLiteral("spcode");
    k.where = kitsOnly ? QStringLiteral("ckcode = ? AND zhsp = 1") : QStringLiteral("ckcode = ?");
    // Read when the picker opens: the warehouse the header holds then.
    k.params = [warehouseField](const DocumentController &d) {
        // With no document open, an empty string is bound in place of the header's value.
        return QVariantList{d.hasDocument() ? d.header().text(warehouseField) : QString()};
    };
    k.orderBy = QStringLiteral("spcode");
    k.columns = {
        {QStringLiteral("spcode"), QStringLiteral("商品编码")}, {QStringLiteral("spname"), QStringLiteral("商品名称")},
        {QStringLiteral("kcsl"), QStringLiteral("库存数量"), C::Kind::Number},
        {QStringLiteral("lb"), QStringLiteral("类别")},         {QStringLiteral("jldw"), QStringLiteral("单位")},
        {QStringLiteral("bzgg"), QStringLiteral("包装"), C::Kind::Number, 0},
        {QStringLiteral("barcode"), QStringLiteral("条形码")},
        {QStringLiteral("jhj"), QStringLiteral("进货价"), C::Kind::Number},
        {QStringLiteral("jqj"), QStringLiteral("加权价"), C::Kind::Number},
    };
    k.priceField = QStringLiteral("jhj");
    k.codeField = QStringLiteral("spcode");
    k.nameField = QStringLiteral("spname");
    return k;
}

// The count document's picker: the counted warehouse's stock rows, showing
// neither the book quantity nor any price to the person counting.
PickerKind countRows()
{
    // Built from the ordinary stock picker on `ck` and then trimmed, so any later change to
    // stockRows carries over to the count picker.
    PickerKind k = stockRows("pdlrxzsp", "选择货品--商品盘点", QStringLiteral("ck"), false);
    const QStringList hidden{QStringLiteral("kcsl"), QStringLiteral("jhj"), QStringLiteral("jqj")};
    for (const QString &field : hidden)
        k.fields.removeAll(field);
    // Both the fetched fields and the shown columns are filtered, so the three values are neither
    // queried nor displayed.
    k.columns.removeIf([&hidden](const Column &c) { return hidden.contains(c.field); });
    // Like stockCount, which clears its own priceField, the count picker names no price field.
    k.priceField.clear();
    return k;
}

} // namespace

// Built on the first call and kept for the program's life, so the pointer that all() returns stays
// valid.
const DocumentKind &transfer()
{
    static const DocumentKind k = [] {
        DocumentKind d = fromSpec({"CKDD", "仓库对调单", "CKDD", "调出仓：", "请选择调出仓库.", "CKDDxzsp", "xgckddh",
                                   "ckddcx", "dyckdd"});
        // Swaps fromSpec's `ck` editor for one on `dcck`, then inserts `drck` after it. The order
        // becomes Ed1, Ed2, Ed3 (dcck), Ed5 (drck), salesman, remark.
        d.editors[2] = warehouse(QStringLiteral("Ed3"), QStringLiteral("dcck"), QStringLiteral("调出仓："));
        d.editors.insert(3, warehouse(QStringLiteral("Ed5"), QStringLiteral("drck"), QStringLiteral("调 入 仓：")));
        // The whole list is replaced because fromSpec's list checks `ck`, which this kind's
        // editors no longer include.
        d.approvalChecks = {
            {QStringLiteral("dcck"), QStringLiteral("请选择调出仓库."), QString(), QStringLiteral("CKDA")},
            {QStringLiteral("drck"), QStringLiteral("请选择调入仓库."), QString(), QStringLiteral("CKDA")},
            {QStringLiteral("drck"), QStringLiteral("调出仓库和调入仓库不能相同."), QStringLiteral("dcck")},
            {QStringLiteral("ywy"), kSalesmanMessage}};
        return d;
    }();
    return k;
}

const DocumentKind &stockIn()
{
    // Its picker, sprkxzsp, comes from PickerKinds::goodsInUse rather than from one warehouse's
    // stock rows.
    static const DocumentKind k = fromSpec(
        {"sprk", "直接入库", "SPRK", "入库仓：", "请选择入库仓.", "sprkxzsp", "xgsprkdh", "sprkdcx", "dysprk"});
    return k;
}

const DocumentKind &requisition()
{
    static const DocumentKind k =
        fromSpec({"lld", "领料单", "CKLL", "出料仓：", "请选择出料仓.", "lldxzsp", "xglldh", "lldcx", "dylld"});
    return k;
}

const DocumentKind &materialReturn()
{
    static const DocumentKind k =
        fromSpec({"tld", "退料单", "CKTL", "入库仓：", "请选择入库仓.", "tldxzsp", "xgtldh", "tldcx", "dytld"});
    return k;
}

const DocumentKind &lossOverflow()
{
    static const DocumentKind k = [] {
        DocumentKind d =
            fromSpec({"syd", "损溢单", "SYD", "仓  库：", "请选择仓库.", "sydxzsp", "xgsydh", "sydcx", "dysyd"});
        // Inserted at 2, so the type editor comes before the warehouse, which moves to index 3.
        d.editors.insert(2, lossType());
        d.newDefaults = {{QStringLiteral("lx"), QStringLiteral("报损")}};
        // Any other stored type would post nothing and be reported as done.
        RequiredField type{QStringLiteral("lx"), QStringLiteral("请选择类型.")};
        type.oneOf = lossType().fixedChoices;
        // Prepended, so the type is checked before the warehouse and the salesman.
        d.approvalChecks.prepend(type);
        return d;
    }();
    return k;
}

const DocumentKind &kitAssembly()
{
    // Its picker is built with kitsOnly set. kitDismantling below is built the same way.
    static const DocumentKind k = fromSpec(
        {"spzzd", "货品组装单", "SPZZ", "仓  库：", "请选择出料仓.", "spzzxzsp", "xgspzzdh", "spzzdcx", "dyspzzd"});
    return k;
}

const DocumentKind &kitDismantling()
{
    static const DocumentKind k = fromSpec(
        {"spcxd", "货品拆卸单", "SPCX", "仓  库：", "请选择出料仓.", "spcxxzsp", "xgspcxdh", "spcxdcx", "dyspcxd"});
    return k;
}

const DocumentKind &stockCount()
{
    static const DocumentKind k = [] {
        // The salesman editor, the two money columns and the salesman check are all removed by
        // field, so their positions in fromSpec do not matter.
        DocumentKind d = fromSpec({"pdlr", "盘点数据录入", "SPSJ", "盘点仓：", "请选择入库仓.", "pdlrxzsp", "xgpdlrdh",
                                   "pdlrcx", "dypdlrd"});
        // A count has no salesman, and its lines no price or amount.
        d.editors.removeIf([](const HeaderEditorDef &e) { return e.field == QLatin1String("ywy"); });
        d.columns.removeIf([](const LineColumnDef &c) {
            return c.field == QLatin1String("jhj") || c.field == QLatin1String("je");
        });
        d.approvalChecks.removeIf([](const RequiredField &r) { return r.field == QLatin1String("ywy"); });
        d.priceField.clear();
        d.goodsZeroFields = {QStringLiteral("js"), QStringLiteral("ss"), QStringLiteral("sl")};
        // The quantity ends a count line: no empty line after each count.
        d.enterStartsLine = false;
        return d;
    }();
    return k;
}

// One DocumentForm window is registered per entry, in this order.
QList<const DocumentKind *> all()
{
    return {&transfer(),   &stockIn(),     &requisition(),    &materialReturn(),
            &lossOverflow(), &kitAssembly(), &kitDismantling(), &stockCount()};
}

// Eight pickers, one per kind. The transfer's picker reads `dcck` and the others read `ck`, except
// stockIn's, which is goodsInUse.
const QList<PickerKind> &pickers()
{
    // StockWindows keeps references to these elements in its factories, so the list must never be
    // rebuilt or resized.
    static const QList<PickerKind> defs = {
        stockRows("CKDDxzsp", "选择货品--仓库对调单", QStringLiteral("dcck"), false),
        PickerKinds::goodsInUse(QStringLiteral("sprkxzsp"), QStringLiteral("选择货品--直接入库单"), QStringLiteral("jhj")),
        stockRows("lldxzsp", "选择货品--领料单", QStringLiteral("ck"), false),
        stockRows("tldxzsp", "选择货品--退料单", QStringLiteral("ck"), false),
        stockRows("sydxzsp", "选择货品--损溢单", QStringLiteral("ck"), false),
        stockRows("spzzxzsp", "选择货品--货品组装单", QStringLiteral("ck"), true),
        stockRows("spcxxzsp", "选择货品--货品拆卸单", QStringLiteral("ck"), true),
        countRows(),
    };
    return defs;
}

const QList<RenumberDialogDef> &renumberDialogs()
{
    // Each window name here is the renumber name of one kind.
    static const QList<RenumberDialogDef> defs = {
        {QStringLiteral("xgckddh"), QStringLiteral("修改仓库对调号")},
        {QStringLiteral("xgsprkdh"), QStringLiteral("修改直接入库号")},
        {QStringLiteral("xglldh"), QStringLiteral("修改领料号")},
        {QStringLiteral("xgtldh"), QStringLiteral("修改退料单号")},
        {QStringLiteral("xgsydh"), QStringLiteral("修改损溢单号")},
        {QStringLiteral("xgspzzdh"), QStringLiteral("修改货品组装单号")},
        {QStringLiteral("xgspcxdh"), QStringLiteral("修改商品拆卸单号")},
        {QStringLiteral("xgpdlrdh"), QStringLiteral("修改盘点单号")},
    };
    return defs;
}

const QList<FindDialogDef> &findDialogs()
{
    // The transfer and loss/overflow entries list columns for fields that only those kinds have.
    // The rest share findColumns().
    static const QList<FindDialogDef> defs = {
        {QStringLiteral("ckddcx"), QStringLiteral("查找仓库对调单"), QStringLiteral("ckddcx_v"),
         {text("code", "单号"), date("kdrq", "开单日期"), text("dkr", "开单人"), text("dcck", "调出仓库"),
          text("dcckname", "调出仓库"), text("drck", "调入仓库"), text("drckname", "调入仓库"), text("ywy", "业务员"),
          text("name", "业务员"), text("bz", "备注")}},
        {QStringLiteral("sprkdcx"), QStringLiteral("查找直接入库单"), QStringLiteral("sprkcx_v"), findColumns()},
        {QStringLiteral("lldcx"), QStringLiteral("查找领料单"), QStringLiteral("ckllcx_v"), findColumns()},
        {QStringLiteral("tldcx"), QStringLiteral("查找退料单"), QStringLiteral("cktlcx_v"), findColumns()},
        {QStringLiteral("sydcx"), QStringLiteral("查找损溢单"), QStringLiteral("sydcx_v"),
         {text("code", "单号"), date("kdrq", "开单日期"), text("lx", "类型"), text("dkr", "操作员编码"), text("ck", "仓库"),
          text("ckname", "仓库"), text("ywy", "业务员"), text("ywyname", "业务员"), text("zt", "单据状态"),
          text("bz", "备注")}},
        {QStringLiteral("spzzdcx"), QStringLiteral("查找货品组装单"), QStringLiteral("spzzcx_v"), findColumns()},
        {QStringLiteral("spcxdcx"), QStringLiteral("查找货品拆卸单"), QStringLiteral("spcxcx_v"), findColumns()},
        {QStringLiteral("pdlrcx"), QStringLiteral("查找盘点单"), QStringLiteral("spsjcx_v"), findColumns()},
    };
    return defs;
}

} // namespace tevaro::StockKinds
