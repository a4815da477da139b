#pragma once

#include <QList>

namespace tevaro {

class Satellites;
struct FindDialogDef;
struct PrintDialogDef;
struct RenumberDialogDef;

// Registers the renumber, find and print dialogs a family of document forms
// offers, one per descriptor. The print dialog reads the document as stored:
// by its number before any unsaved edit of it.
void addDocumentDialogs(Satellites &satellites, const QList<RenumberDialogDef> &renumbers,
                        const QList<FindDialogDef> &finds, const QList<PrintDialogDef> &prints);

} // namespace tevaro
