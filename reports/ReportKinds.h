#pragma once

#include "QueryKind.h"

namespace tevaro::ReportKinds {

// 收银员结款查询: recorded cashier settlements per day, cashier and method.
const QueryKind &settlementQuery();

} // namespace tevaro::ReportKinds
