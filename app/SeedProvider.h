#pragma once

#include "NewAccountSetDialog.h"

class QSettings;

namespace tevaro {

// The seed rows of the two built-in templates, with the passwords the
// settings give.
NewAccountSetDialog::SeedProvider seedProvider(const QSettings &settings);

} // namespace tevaro
