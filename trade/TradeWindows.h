#pragma once

namespace tevaro {

class Satellites;
class WindowRegistry;

// The purchase and sales document windows and their dialogs.
namespace TradeWindows {

void registerWindows(WindowRegistry &registry);
// The dialogs the trade document forms open.
const Satellites &satellites();

} // namespace TradeWindows
} // namespace tevaro
