#pragma once

#include "NewAccountSetDialog.h"

namespace tevaro {

// The seed rows of the two built-in templates, with the passwords the
// server's settings give.
NewAccountSetDialog::SeedProvider seedProvider();

} // namespace tevaro
