/*
 * Registers one DocumentForm window per stock kind. It also builds, once, the shared set of
 * dialogs those forms open: an item picker per picker definition, plus the renumber, find and
 * print dialogs.
 */
#include "StockWindows.h"

#include "DocumentDialogs.h"
#include "DocumentForm.h"
#include "ItemPickerDialog.h"
#include "Satellites.h"
#include "StockKinds.h"
#include "StockPrintKinds.h"
#include "WindowRegistry.h"

namespace tevaro::StockWindows {

namespace {

Satellites makeSatellites()
{
    Satellites s;
    for (const PickerKind &picker : StockKinds::pickers())
        s.add(picker.window, [&picker](DocumentForm &form) -> QDialog * {
            return new ItemPickerDialog(picker, form.controller(), &form);
        });
    addDocumentDialogs(s, StockKinds::renumberDialogs(), StockKinds::findDialogs(), StockPrintKinds::all());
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
    for (const DocumentKind *kind : StockKinds::all())
        registry.add(kind->window, [kind](const WindowContext &context) -> QWidget * {
            return new DocumentForm(*kind, context, satellites());
        });
}

} // namespace tevaro::StockWindows
