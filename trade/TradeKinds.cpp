/*
 * Builds the DocumentKind of each trade document: two payments, two orders, the receipt, the
 * shipment and two returns. Shared builders make the header editors and line columns, and trade(),
 * payment() and order() each fill a kind for one family. The spec structs carry, as UTF-8
 * literals, what tells two kinds of a family apart; fromSpec converts them and lays them over the
 * family's kind. Each public accessor builds its kind once in a function-local static and returns
 * a reference to it, so every kind lives until the program ends.
 */
#include "TradeKinds.h"

#include "CommonEditors.h"

namespace tevaro::TradeKinds {

namespace {

using CommonEditors::remark;
using Ed = HeaderEditorDef;
using Col = LineColumnDef;

// The salesman editor of every family. trade() uses it as it is, payment() changes how Enter moves
// on, and order() also changes its key and label.
HeaderEditorDef salesman()
{
    return CommonEditors::salesman(QStringLiteral("业务员："), true);
}

// Each kind's number editor binds the header's code column under the widget name Ed1, with the
// same label for every kind.
HeaderEditorDef number()
{
    return {QStringLiteral("Ed1"), QStringLiteral("code"), Ed::Kind::Number, QStringLiteral("订单号：")};
}

HeaderEditorDef date()
{
    return {QStringLiteral("Ed2"), QStringLiteral("kdrq"), Ed::Kind::Date, QStringLiteral("开单日期：")};
}

// A lookup into CKDA: the header's ck stores the warehouse's code while the editor shows its name.
// The two lists give the popup's columns and their captions, pair by pair.
HeaderEditorDef warehouse(const QString &label)
{
    return {QStringLiteral("Ed5"), QStringLiteral("ck"), Ed::Kind::Lookup, label, QStringLiteral("CKDA"),
            QStringLiteral("code"), QStringLiteral("name"),
            {QStringLiteral("code"), QStringLiteral("name"), QStringLiteral("dz"), QStringLiteral("dh"),
             QStringLiteral("cz"), QStringLiteral("lxr")},
            {QStringLiteral("代号"), QStringLiteral("名称"), QStringLiteral("地址"), QStringLiteral("电话"),
             QStringLiteral("传真"), QStringLiteral("联系人")}};
}

// A choice from FPLX in which fpname is both the stored value and the shown one, so the header
// keeps the invoice type's name.
HeaderEditorDef invoiceType()
{
    return {QStringLiteral("Ed6"), QStringLiteral("fplx"), Ed::Kind::Choice, QStringLiteral("发票类型："),
            QStringLiteral("FPLX"), QStringLiteral("fpname"), QStringLiteral("fpname"), {QStringLiteral("fpname")},
            {QStringLiteral("发票类型")}};
}

// The goods columns come first, then price, tax rate, and amount with a footer sum. ddcode comes
// last: the number of the document a line was copied from. order() depends on ddcode being last
// when it removes it.
QList<LineColumnDef> tradeColumns(const QString &sourceCaption = QStringLiteral("订单号"))
{
    return CommonEditors::goodsColumns() + QList<LineColumnDef>{
        {QStringLiteral("dj"), QStringLiteral("单价"), 2, true},
        {QStringLiteral("sui"), QStringLiteral("税率"), 2, true},
        {QStringLiteral("je"), QStringLiteral("金额"), 2, false, Col::Footer::Sum},
        {QStringLiteral("ddcode"), sourceCaption, -1, false, Col::Footer::None, QString(), 100},
    };
}

// The prefix names both tables, so CGSH gives header CGSH001 and lines CGSH002. Approval checks
// three fields, each with its own message; the partner check follows whatever field the partner
// editor binds (ghs or KH).
DocumentKind trade(const QString &window, const QString &caption, const QString &prefix, const HeaderEditorDef &partner,
                   const QString &warehouseLabel, const QString &partnerMessage, const QString &warehouseMessage)
{
    DocumentKind k;
    k.window = window;
    k.caption = caption;
    k.headerTable = prefix + QLatin1String("001");
    k.lineTable = prefix + QLatin1String("002");
    k.authorField = QStringLiteral("kdr");
    // The default is an invoice type name, the form in which invoiceType() stores the value.
    k.newDefaults = {{QStringLiteral("fplx"), QStringLiteral("增值税发票")}};
    k.editors = {number(), date(), partner, warehouse(warehouseLabel), invoiceType(), salesman(), remark()};
    k.columns = tradeColumns();
    k.warehouseField = QStringLiteral("ck");
    k.warehouseMessage = warehouseMessage;
    k.approvalChecks = {{partner.field, partnerMessage},
                        {QStringLiteral("ck"), warehouseMessage},
                        {QStringLiteral("ywy"), QStringLiteral("请选择业务员.")}};
    return k;
}

// The payment family: one line per settled document, direct approval, and a posting that writes
// the lines. SettlementService reads settledTable to lock the settled document and to read what it
// still has open. It also puts partnerField among the columns of a new payment header.
DocumentKind payment(const QString &window, const QString &caption, const QString &prefix, const HeaderEditorDef &partner,
                     const QString &partnerMessage, const QString &settledTable, const QString &settledPartnerField,
                     const QString &settledCaption)
{
    DocumentKind k;
    k.window = window;
    k.caption = caption;
    k.headerTable = prefix + QLatin1String("001");
    k.lineTable = prefix + QLatin1String("002");
    k.authorField = QStringLiteral("kdr");
    k.lines = DocumentKind::Lines::Payment;
    k.approval = DocumentKind::Approval::Direct;
    k.postingWritesLines = true;
    // Lines sort by the settled document's number, highest first, then by id, so lines with equal
    // numbers keep a fixed order.
    k.lineOrder = QStringLiteral("cgdh DESC, id");
    k.newDefaults = {{QStringLiteral("fkfs"), QStringLiteral("现金")}};
    // A choice of the stored methods only, listed as stored.
    HeaderEditorDef method{QStringLiteral("Ed6"), QStringLiteral("fkfs"), Ed::Kind::Lookup, QStringLiteral("付款方式："),
                           QStringLiteral("FKFS"), QStringLiteral("FKFS"), QStringLiteral("FKFS"), {QStringLiteral("FKFS")},
                           {QStringLiteral("付款方式")}};
    method.listInStoredOrder = true;
    // Enter on the amount moves into the grid; the salesman, which comes before it here, is set so
    // that it does not.
    HeaderEditorDef amount{QStringLiteral("ED5"), QStringLiteral("fkje"), Ed::Kind::Amount, QStringLiteral("金 额：")};
    amount.enterToGrid = true;
    HeaderEditorDef staff = salesman();
    staff.enterToGrid = false;
    k.editors = {number(), date(), partner, staff, method, amount, remark()};
    // These match the line SettlementService writes for an automatic payment: cgdh is the settled
    // number, djje its total, yfje what was settled before (0 on a new line), and fkje this
    // payment's amount.
    k.columns = {
        {QStringLiteral("cgdh"), settledCaption, -1, false, Col::Footer::None, QString(), 110},
        {QStringLiteral("djje"), QStringLiteral("总金额"), 2, false, Col::Footer::Sum},
        {QStringLiteral("yfje"), QStringLiteral("已结金额"), 2, false, Col::Footer::Sum},
        {QStringLiteral("fkje"), QStringLiteral("本次结算"), 2, true, Col::Footer::Sum},
        {QStringLiteral("bz"), QStringLiteral("备注"), -1, true, Col::Footer::None, QString(), 150},
    };
    // A payment carries no tax field, and its amount is the header's fkje editor.
    k.keepsTotal = false;
    k.taxField.clear();
    k.approvalChecks = {{partner.field, partnerMessage}, {QStringLiteral("ywy"), QStringLiteral("请选择业务员.")}};
    // Approval does not demand a line, so a payment settling no document can still be approved.
    k.approvalNeedsLine = false;
    k.partnerField = partner.field;
    k.settledTable = settledTable;
    k.settledPartnerField = settledPartnerField;
    return k;
}

// The partner lookup of every kind: field stores the partner's code while the editor shows its
// name, over seven listed columns of table with their captions.
HeaderEditorDef partnerEditor(const QString &field, const QString &label, const QString &table)
{
    return {QStringLiteral("Ed3"), field, Ed::Kind::Lookup, label, table, QStringLiteral("code"), QStringLiteral("name"),
            {QStringLiteral("code"), QStringLiteral("name"), QStringLiteral("dq"), QStringLiteral("lxr"),
             QStringLiteral("lxdh"), QStringLiteral("cz"), QStringLiteral("lxdz")},
            {QStringLiteral("代号"), QStringLiteral("名称"), QStringLiteral("所属地区"), QStringLiteral("联系人"),
             QStringLiteral("联系电话"), QStringLiteral("传真"), QStringLiteral("联系地址")}};
}

// Orders keep the salesman by name, a delivery date and place and a stop
// flag; they close when the database finds them fulfilled, never by approval.
DocumentKind order(const char *window, const char *caption, const char *prefix, const HeaderEditorDef &partner,
                   const char *doneCaption, const char *picker, const char *renumber, const char *find,
                   const char *print)
{
    DocumentKind k;
    k.window = QString::fromUtf8(window);
    k.caption = QString::fromUtf8(caption);
    k.headerTable = QString::fromUtf8(prefix) + QLatin1String("001");
    k.lineTable = QString::fromUtf8(prefix) + QLatin1String("002");
    k.authorField = QStringLiteral("kdr");
    k.postedState = QStringLiteral("执行完毕");
    k.newState = QStringLiteral("正在执行");
    // zzzx is the stop flag that the Ed8 check edits; new orders start with it cleared.
    k.newDefaults = {{QStringLiteral("zzzx"), 0}};
    HeaderEditorDef staff = salesman();
    staff.listKey = QStringLiteral("name");
    staff.label = QStringLiteral("业 务 员：");
    staff.enterToGrid = false;
    HeaderEditorDef delivery{QStringLiteral("Ed5"), QStringLiteral("jhrq"), Ed::Kind::Date, QStringLiteral("交货期：")};
    delivery.allowsEmpty = true;
    HeaderEditorDef place{QStringLiteral("Ed6"), QStringLiteral("jhdz"), Ed::Kind::Text, QStringLiteral("交货地点：")};
    place.maxLength = 200;
    place.enterToGrid = true;
    HeaderEditorDef stop{QStringLiteral("Ed8"), QStringLiteral("zzzx"), Ed::Kind::Check, QStringLiteral("中止执行订单")};
    stop.enterToGrid = true;
    k.editors = {number(), date(), partner, staff, delivery, place, stop, remark()};
    k.columns = tradeColumns();
    k.columns.removeLast(); // order lines name no order
    // shsl takes ddcode's place at the end: the quantity received or shipped so far, captioned by
    // doneCaption and set to zero on each new line.
    k.columns.append({QStringLiteral("shsl"), QString::fromUtf8(doneCaption), 3});
    k.newLineZeroFields = {QStringLiteral("shsl")};
    // Cleared, so no field is checked before an order is approved.
    k.approvalChecks.clear();
    k.popupOrder = {QStringLiteral("N2"), QStringLiteral("Bit1"), QStringLiteral("Bit4"), QStringLiteral("-"),
                    QStringLiteral("N9"), QStringLiteral("N10"), QStringLiteral("N11"), QStringLiteral("-"),
                    QStringLiteral("N13")};
    k.picker = QString::fromUtf8(picker);
    k.renumber = QString::fromUtf8(renumber);
    k.find = QString::fromUtf8(find);
    k.print = QString::fromUtf8(print);
    return k;
}

// What tells the two payment kinds apart.
struct PaymentSpec
{
    // The fields are positional: the accessors list their literals in this order. The partner
    // field, label and table go to partnerEditor(), and the rest go to payment().
    const char *window, *caption, *prefix, *partnerField, *partnerLabel, *partnerTable, *partnerMessage;
    // The settled header table, the partner field a payment settles by, and the caption of the
    // line column that shows the settled number.
    const char *settledTable, *settledPartnerField, *settledCaption;
    QStringList popupOrder;
    const char *renumber, *find, *print;
};

// What tells a receipt from a shipment.
struct TradeSpec
{
    // Positional like PaymentSpec; picker through approve name the kind's dialog windows, and
    // source is a SourcePickerKinds window.
    const char *window, *caption, *prefix, *partnerField, *partnerLabel, *partnerTable, *warehouseLabel;
    const char *partnerMessage, *warehouseMessage;
    const char *picker, *source, *renumber, *find, *print, *approve;
    // Returns copy posted documents: the source command and the copied
    // number's column say which.
    const char *sourceCaption = "选择订单";
    // Receipts and shipments keep both defaults, while the returns pass 调销售单/销售单号 and 调收货单/收货单号.
    const char *sourceColumn = "订单号";
};

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

DocumentKind fromSpec(const PaymentSpec &p)
{
    // Builds the payment family's kind, then sets the popup order and dialog windows, which
    // payment() leaves unset.
    DocumentKind d = payment(u(p.window), u(p.caption), u(p.prefix),
                             partnerEditor(u(p.partnerField), u(p.partnerLabel), u(p.partnerTable)), u(p.partnerMessage),
                             u(p.settledTable), u(p.settledPartnerField), u(p.settledCaption));
    d.popupOrder = p.popupOrder;
    d.renumber = u(p.renumber);
    d.find = u(p.find);
    d.print = u(p.print);
    return d;
}

DocumentKind fromSpec(const TradeSpec &t)
{
    DocumentKind d = trade(u(t.window), u(t.caption), u(t.prefix),
                           partnerEditor(u(t.partnerField), u(t.partnerLabel), u(t.partnerTable)), u(t.warehouseLabel),
                           u(t.partnerMessage), u(t.warehouseMessage));
    d.picker = u(t.picker);
    d.source = u(t.source);
    d.renumber = u(t.renumber);
    d.find = u(t.find);
    d.print = u(t.print);
    d.approve = u(t.approve);
    d.sourceCaption = u(t.sourceCaption);
    // Replaces the columns that trade() built with the default caption, so a return's ddcode
    // column reads 销售单号 or 收货单号.
    d.columns = tradeColumns(u(t.sourceColumn));
    return d;
}

} // namespace

const DocumentKind &purchasePayment()
{
    // A purchase payment settles CGSH001, the receipt headers that purchaseReceipt() makes from
    // the CGSH prefix, whose partner field is also ghs.
    static const DocumentKind k = fromSpec(PaymentSpec{
        "cgfkd", "采购付款单", "CGFK", "ghs", "供货商：", "GHSDA", "请选择供货商.", "CGSH001", "ghs", "进货单号",
        {QStringLiteral("N2"), QStringLiteral("Bit1"), QStringLiteral("Bit4"), QStringLiteral("N13"), QStringLiteral("N4"),
         QStringLiteral("-"), QStringLiteral("N3")},
        "xgcgfkdh", "cgfkdcx", "dycgfkd"});
    return k;
}

const DocumentKind &salesCollection()
{
    // A collection settles shipment headers (XSCH001), whose partner is KH while the collection's
    // own is kh; hence the separate settled partner field. Its popup order swaps N4 and N13
    // compared with the purchase payment.
    static const DocumentKind k = fromSpec(PaymentSpec{
        "xsskd", "销售收款单", "XSSK", "kh", "客 户：", "KHDA", "请选择客户.", "XSCH001", "KH", "销售单号",
        {QStringLiteral("N2"), QStringLiteral("Bit1"), QStringLiteral("Bit4"), QStringLiteral("N4"), QStringLiteral("N13"),
         QStringLiteral("-"), QStringLiteral("N3")},
        "xgxsskdh", "xsskdcx", "dyxsskd"});
    return k;
}

const DocumentKind &purchaseOrder()
{
    // Orders pass their literals straight to order(), which converts them itself; the last four
    // name the picker, renumber, find and print windows.
    static const DocumentKind k = order("cgdd", "采购订货单", "CGDD",
                                        partnerEditor(QStringLiteral("ghs"), QStringLiteral("供货商："), QStringLiteral("GHSDA")),
                                        "收货数量", "cgddxzsp", "xgcgddh", "cgddcx", "dycgdd");
    return k;
}

const DocumentKind &salesOrder()
{
    static const DocumentKind k = order("xsdd", "销售订货单", "XSDD",
                                        partnerEditor(QStringLiteral("kh"), QStringLiteral("客  户："), QStringLiteral("KHDA")),
                                        "发货数量", "xsddxzsp", "xgxsddh", "xsddcx", "dyxsdd");
    return k;
}

const DocumentKind &purchaseReceipt()
{
    // The receipt copies open purchase orders: its source, cgshxzcgdd, is the window of
    // SourcePickerKinds::purchaseOrders, and its approve window is cgshshrz.
    static const DocumentKind k = fromSpec(TradeSpec{"cgrkd", "采购收货单", "CGSH", "ghs", "供货商：", "GHSDA", "进货仓：",
                                                     "请选择供货商.", "请选择进货仓.", "cgshdxzsp", "cgshxzcgdd",
                                                     "xgcgshdh", "cgshdcx", "dycgshd", "cgshshrz"});
    return k;
}

const DocumentKind &salesShipment()
{
    // The shipment's partner field is KH: the field that SourcePickerKinds::salesOrders fills from
    // the order's kh, and the one salesCollection() settles by.
    static const DocumentKind k = fromSpec(TradeSpec{"xschd", "销售出货单", "XSCH", "KH", "客  户：", "KHDA", "出货仓：",
                                                     "请选择客户.", "请选择出货仓.", "xschxzsp", "xschxzxsdd",
                                                     "xgxschdh", "xschdcx", "dyxschd", "xschshrz"});
    return k;
}

const DocumentKind &salesReturn()
{
    // A sales return copies posted shipments through xsthxzchd, the window of
    // SourcePickerKinds::postedShipments.
    static const DocumentKind k = fromSpec(TradeSpec{"xsthd", "销售退货单", "XSTH", "KH", "客  户：", "KHDA", "退入仓：",
                                                     "请选择客户.", "请选择退入仓.", "xsthxzsp", "xsthxzchd",
                                                     "xgxsthdh", "xsthdcx", "dyxsthd", "xsthshrz", "调销售单",
                                                     "销售单号"});
    return k;
}

const DocumentKind &purchaseReturn()
{
    // A purchase return copies posted receipts through cgthxzrkd, the window of
    // SourcePickerKinds::postedReceipts.
    static const DocumentKind k = fromSpec(TradeSpec{"cgthd", "采购退货单", "CGTH", "ghs", "供货商：", "GHSDA", "退货仓：",
                                                     "请选择供货商.", "请选择退货仓.", "cgthxzsp", "cgthxzrkd",
                                                     "xgcgthdh", "cgthdcx", "dycgthd", "cgthshrz", "调收货单",
                                                     "收货单号"});
    return k;
}

} // namespace tevaro::TradeKinds
