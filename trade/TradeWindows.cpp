#include "TradeWindows.h"

#include "DocumentForm.h"
#include "ItemPickerDialog.h"
#include "Satellites.h"
#include "TradeKinds.h"
#include "WindowRegistry.h"

namespace tevaro::TradeWindows {

namespace {

const PickerKind &receiptPicker()
{
    static const PickerKind k =
        PickerKinds::goodsInUse(QStringLiteral("cgshdxzsp"), QStringLiteral("选择货品--采购收货单"), QStringLiteral("jhj"));
    return k;
}

Satellites makeSatellites()
{
    Satellites s;
    s.add(receiptPicker().window, [](DocumentForm &form) -> QDialog * {
        return new ItemPickerDialog(receiptPicker(), form.controller(), &form);
    });
    return s;
}

} // namespace

const Satellites &satellites()
{
    static const Satellites s = makeSatellites();
    return s;
}

void registerWindows(WindowRegistry &registry)
{
    const DocumentKind &receipt = TradeKinds::purchaseReceipt();
    registry.add(receipt.window, [&receipt](const WindowContext &context) -> QWidget * {
        return new DocumentForm(receipt, context, satellites());
    });
}

} // namespace tevaro::TradeWindows
