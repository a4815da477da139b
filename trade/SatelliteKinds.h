#pragma once

#include "DocumentDialogDefs.h"

#include <QList>
#include <QString>

namespace tevaro {

// The renumber and find dialogs of the purchase and sales documents, keyed
// by window name.
namespace SatelliteKinds {

const QList<RenumberDialogDef> &renumberDialogs();
const QList<FindDialogDef> &findDialogs();
// Null when no dialog of that name is described (names compared without case).
const RenumberDialogDef *renumberDialog(const QString &window);
const FindDialogDef *findDialog(const QString &window);

} // namespace SatelliteKinds
} // namespace tevaro
