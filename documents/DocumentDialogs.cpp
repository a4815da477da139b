/*
 * For each descriptor given, registers a factory under its window name that builds the renumber,
 * find or print dialog for a document form and parents it to that form. Each factory captures its
 * descriptor by reference, so the lists passed in must outlive the registrations.
 */
#include "DocumentDialogs.h"

#include "DocumentDialogDefs.h"
#include "DocumentForm.h"
#include "FindDialog.h"
#include "PrintDialog.h"
#include "RenumberDialog.h"
#include "Satellites.h"

namespace tevaro {

void addDocumentDialogs(Satellites &s, const QList<RenumberDialogDef> &renumbers, const QList<FindDialogDef> &finds,
                        const QList<PrintDialogDef> &prints)
{
    for (const RenumberDialogDef &def : renumbers)
        s.add(def.window, [&def](DocumentForm &form) -> QDialog * {
            return new RenumberDialog(def, form.controller(), &form);
        });
    for (const FindDialogDef &def : finds)
        s.add(def.window, [&def](DocumentForm &form) -> QDialog * {
            return new FindDialog(def, form.controller(), &form);
        });
    for (const PrintDialogDef &def : prints)
        s.add(def.window, [&def](DocumentForm &form) -> QDialog * {
            DocumentController &c = form.controller();
            // Without a document, the print dialog receives an empty number.
            const QString number = c.hasDocument() ? c.header().storedValue(QStringLiteral("code")).toString() : QString();
            return new PrintDialog(def, c.context(), number, &form);
        });
}

} // namespace tevaro
