#pragma once

#include "SetupTableKind.h"

namespace tevaro::TillSetupKinds {

// 收银员档案: the cashiers. A new one gets the default cashier password of the
// settings; passwords are changed only in the cashier password window.
const SetupTableKind &cashiers();
// 收银付款方式档案: the tills' payment methods.
const SetupTableKind &paymentMethods();

} // namespace tevaro::TillSetupKinds
