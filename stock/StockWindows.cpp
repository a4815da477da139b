#include "StockWindows.h"

#include "DocumentForm.h"
#include "FindDialog.h"
#include "ItemPickerDialog.h"
#include "PrintDialog.h"
#include "RenumberDialog.h"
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
    for (const RenumberDialogDef &def : StockKinds::renumberDialogs())
        s.add(def.window, [&def](DocumentForm &form) -> QDialog * {
            return new RenumberDialog(def, form.controller(), &form);
        });
    for (const FindDialogDef &def : StockKinds::findDialogs())
        s.add(def.window, [&def](DocumentForm &form) -> QDialog * {
            return new FindDialog(def, form.controller(), &form);
        });
    // The print dialog reads the document as stored: the number before any
    // unsaved edit of it.
    for (const PrintDialogDef &def : StockPrintKinds::all())
        s.add(def.window, [&def](DocumentForm &form) -> QDialog * {
            DocumentController &c = form.controller();
            const QString number = c.hasDocument() ? c.header().storedValue(QStringLiteral("code")).toString() : QString();
            return new PrintDialog(def, c.context(), number, &form);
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
    for (const DocumentKind *kind : StockKinds::all())
        registry.add(kind->window, [kind](const WindowContext &context) -> QWidget * {
            return new DocumentForm(*kind, context, satellites());
        });
}

} // namespace tevaro::StockWindows
