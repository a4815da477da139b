/*
 * Registers four window names, each with a factory that builds a new window from the context. The
 * two table kinds register under their own window names; the settings and promotions windows use
 * fixed names.
 */
#include "TillSetupWindows.h"

#include "PromotionsWindow.h"
#include "SetupTableWindow.h"
#include "TillSettingsWindow.h"
#include "TillSetupKinds.h"
#include "WindowRegistry.h"

namespace tevaro::TillSetupWindows {

void registerWindows(WindowRegistry &registry)
{
    for (const SetupTableKind *kind : {&TillSetupKinds::cashiers(), &TillSetupKinds::paymentMethods()})
        registry.add(kind->window,
                     [kind](const WindowContext &context) -> QWidget * { return new SetupTableWindow(*kind, context); });
    registry.add(QStringLiteral("possz"),
                 [](const WindowContext &context) -> QWidget * { return new TillSettingsWindow(context); });
    registry.add(QStringLiteral("xscxwh"),
                 [](const WindowContext &context) -> QWidget * { return new PromotionsWindow(context); });
}

} // namespace tevaro::TillSetupWindows
