/*
 * Registers the eight purchase and sales document windows, each built as a DocumentForm from its
 * TradeKinds description. Every form gets the same Satellites set, built lazily on the first call
 * to satellites(). That set maps a window name to a factory for one dialog: goods pickers for the
 * six documents that carry goods, approval dialogs for receipts, shipments and the two returns,
 * pickers for source documents, and the renumber, find and print dialogs. Each factory hands the
 * new dialog the opening form's controller and the form itself.
 */
#include "TradeWindows.h"

#include "ApproveDialog.h"
#include "DocumentDialogs.h"
#include "DocumentForm.h"
#include "ItemPickerDialog.h"
#include "SatelliteKinds.h"
#include "Satellites.h"
#include "SettlementService.h"
#include "SourcePickerDialog.h"
#include "SourcePickerKinds.h"
#include "TradeKinds.h"
#include "TradePrintKinds.h"
#include "WindowRegistry.h"

namespace tevaro::TradeWindows {

namespace {

const PickerKind &receiptPicker()
{
    // Static because makeSatellites stores this object's address in a factory that runs each time
    // a form opens the picker; the same holds for the other picker functions.
    static const PickerKind k =
        PickerKinds::goodsInUse(QStringLiteral("cgshdxzsp"), QStringLiteral("选择货品--采购收货单"), QStringLiteral("jhj"));
    return k;
}

// The shipment's picker prices the goods at their retail price.
const PickerKind &shipmentPicker()
{
    static const PickerKind k =
        PickerKinds::goodsInUse(QStringLiteral("xschxzsp"), QStringLiteral("选择货品--销售出货单"), QStringLiteral("lsj"));
    return k;
}

// Orders: the purchase order's picker prices at the purchase price, the
// sales order's at the retail price (a typed code takes the purchase price on both).
const PickerKind &purchaseOrderPicker()
{
    static const PickerKind k =
        PickerKinds::goodsInUse(QStringLiteral("cgddxzsp"), QStringLiteral("选择货品--采购订单"), QStringLiteral("jhj"));
    return k;
}

const PickerKind &salesOrderPicker()
{
    static const PickerKind k =
        PickerKinds::goodsInUse(QStringLiteral("xsddxzsp"), QStringLiteral("选择货品--销售订货单"), QStringLiteral("lsj"));
    return k;
}

// Returns: the refund is paid back as a negative payment without lines.
ApproveDialogKind returnApproval(const QString &window, const QString &caption, const QString &command,
                                 const DocumentKind *payment, const QString &partnerField, const QString &remark)
{
    // Built by value and copied into the static list in approveDialogs. Both prompt texts stay
    // empty here and the last flag is false, whereas the receipt and shipment approvals carry a
    // two-part prompt and pass true.
    ApproveDialogKind k{window, caption, QString(), QString(), command, payment, &SettlementService::settleWithin,
                        partnerField, false};
    k.capsAtTotal = false;
    k.negates = true;
    k.remarkPrefix = remark;
    return k;
}

const PickerKind &salesReturnPicker()
{
    static const PickerKind k =
        PickerKinds::goodsInUse(QStringLiteral("xsthxzsp"), QStringLiteral("选择货品--销售退货单"), QStringLiteral("lsj"));
    return k;
}

const PickerKind &purchaseReturnPicker()
{
    static const PickerKind k =
        PickerKinds::goodsInUse(QStringLiteral("cgthxzsp"), QStringLiteral("选择货品--采购退货单"), QStringLiteral("jhj"));
    return k;
}

const QList<ApproveDialogKind> &approveDialogs()
{
    // The list must be static because makeSatellites captures references to its entries. Approvals
    // are paired by side: the sales return and shipment use N53, salesCollection and partner field
    // KH, while the purchase return and receipt use N55, purchasePayment and ghs.
    static const QList<ApproveDialogKind> kinds = {
        returnApproval(QStringLiteral("xsthshrz"), QStringLiteral("销售退货审核入账"), QStringLiteral("N53"),
                       &TradeKinds::salesCollection(), QStringLiteral("KH"), QStringLiteral("销售退货款(单号:")),
        returnApproval(QStringLiteral("cgthshrz"), QStringLiteral("采购退货审核入账"), QStringLiteral("N55"),
                       &TradeKinds::purchasePayment(), QStringLiteral("ghs"), QStringLiteral("采购退货款(单号:")),
        {QStringLiteral("cgshshrz"), QStringLiteral("采购收货审核入账"),
         QStringLiteral("录入单据的付款金额（如果不是即时结算,请输入"),
         QStringLiteral("结算金额为零）确认后,系统自动生成付款单。"), QStringLiteral("N55"),
         &TradeKinds::purchasePayment(), &SettlementService::settleWithin, QStringLiteral("ghs"), true},
        {QStringLiteral("xschshrz"), QStringLiteral("销售出货审核入账"),
         QStringLiteral("录入单据的收款金额（如果不是即时结算,请输入"),
         QStringLiteral("结算金额为零）确认后,系统自动生成收款单。"), QStringLiteral("N53"),
         &TradeKinds::salesCollection(), &SettlementService::settleWithin, QStringLiteral("KH"), true},
    };
    return kinds;
}

Satellites makeSatellites()
{
    Satellites s;
    // Each lambda captures the picker pointer by value; the pointer stays valid because every
    // picker function returns a static.
    for (const PickerKind *picker : {&receiptPicker(), &shipmentPicker(), &purchaseOrderPicker(), &salesOrderPicker(),
                                     &salesReturnPicker(), &purchaseReturnPicker()})
        s.add(picker->window, [picker](DocumentForm &form) -> QDialog * {
            return new ItemPickerDialog(*picker, form.controller(), &form);
        });
    // Opened for every approval: made once per window and read afresh each time.
    for (const ApproveDialogKind &def : approveDialogs())
        s.addKept(
            def.window,
            [&def](DocumentForm &form) -> QDialog * { return new ApproveDialog(def, form.controller(), &form); },
            [](QDialog &d) { static_cast<ApproveDialog &>(d).reopen(); });
    // Source pickers cover both kinds of order and the posted shipments and receipts.
    for (const SourcePickerKind *source : {&SourcePickerKinds::purchaseOrders(), &SourcePickerKinds::salesOrders(),
                                           &SourcePickerKinds::postedShipments(), &SourcePickerKinds::postedReceipts()})
        s.add(source->window, [source](DocumentForm &form) -> QDialog * {
            return new SourcePickerDialog(*source, form.controller(), &form);
        });
    // Adds the shared renumber and find dialogs alongside the eight trade print dialogs.
    addDocumentDialogs(s, SatelliteKinds::renumberDialogs(), SatelliteKinds::findDialogs(), TradePrintKinds::all());
    return s;
}

} // namespace

const Satellites &satellites()
{
    // Function-local static: built once, on the first form creation, with initialisation guarded
    // by the language, and then shared by every trade form.
    static const Satellites s = makeSatellites();
    return s;
}

void registerWindows(WindowRegistry &registry)
{
    // Each of the eight kinds is registered under its own window name; the factory captures the
    // pointer to the static kind.
    for (const DocumentKind *kind : {&TradeKinds::purchaseOrder(), &TradeKinds::salesOrder(),
                                     &TradeKinds::purchaseReceipt(), &TradeKinds::salesShipment(),
                                     &TradeKinds::salesReturn(), &TradeKinds::purchaseReturn(),
                                     &TradeKinds::purchasePayment(), &TradeKinds::salesCollection()})
        registry.add(kind->window, [kind](const WindowContext &context) -> QWidget * {
            // A form is made only when the registry opens that window, so creating the first trade
            // form is also what builds the satellite set.
            return new DocumentForm(*kind, context, satellites());
        });
}

} // namespace tevaro::TradeWindows
