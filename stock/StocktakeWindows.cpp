/*
 * Registers both stocktake windows with the registry, each key's factory building a new window
 * from the context it is given; "pdgx" is also the object name StocktakeUpdateWindow gives itself.
 */
#include "StocktakeWindows.h"

#include "StocktakeListWindow.h"
#include "StocktakeUpdateWindow.h"
#include "WindowRegistry.h"

namespace tevaro::StocktakeWindows {

void registerWindows(WindowRegistry &registry)
{
    registry.add(QStringLiteral("pdqd"),
                 [](const WindowContext &context) -> QWidget * { return new StocktakeListWindow(context); });
    registry.add(QStringLiteral("pdgx"),
                 [](const WindowContext &context) -> QWidget * { return new StocktakeUpdateWindow(context); });
}

} // namespace tevaro::StocktakeWindows
