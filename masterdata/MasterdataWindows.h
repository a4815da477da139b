#pragma once

namespace tevaro {

class WindowRegistry;

// The master-data windows the 基础档案 menu opens.
namespace MasterdataWindows {
void registerWindows(WindowRegistry &registry);
} // namespace MasterdataWindows

} // namespace tevaro
