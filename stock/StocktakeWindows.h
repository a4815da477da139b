#pragma once

namespace tevaro {

class WindowRegistry;

// The stocktake windows that build the list and run the update.
namespace StocktakeWindows {

void registerWindows(WindowRegistry &registry);

} // namespace StocktakeWindows
} // namespace tevaro
