#pragma once

namespace tevaro {

class WindowRegistry;

// The tills' set-up windows: cashiers, payment methods, till settings and
// promotions.
namespace TillSetupWindows {

void registerWindows(WindowRegistry &registry);

} // namespace TillSetupWindows
} // namespace tevaro
