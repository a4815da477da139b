#pragma once

namespace tevaro {

class Satellites;
class WindowRegistry;

// The stock document windows (库存变动) and their dialogs.
namespace StockWindows {

void registerWindows(WindowRegistry &registry);
// The dialogs the stock document forms open.
const Satellites &satellites();

} // namespace StockWindows
} // namespace tevaro
