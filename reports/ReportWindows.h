#pragma once

namespace tevaro {

class WindowRegistry;

// The query windows and the cashier settlement.
namespace ReportWindows {

void registerWindows(WindowRegistry &registry);

} // namespace ReportWindows
} // namespace tevaro
