/*
 * Registers one factory per window name: "syjk" builds the cashier settlement window, each kind
 * from ReportKinds::all() builds a QueryWindow and the slot-sales kind builds a QueryPagesWindow.
 * Each call of a factory makes a new window for the context it receives.
 */
#include "ReportWindows.h"

#include "QueryPagesWindow.h"
#include "QueryWindow.h"
#include "ReportKinds.h"
#include "SettlementWindow.h"
#include "WindowRegistry.h"

namespace tevaro::ReportWindows {

void registerWindows(WindowRegistry &registry)
{
    registry.add(QStringLiteral("syjk"),
                 [](const WindowContext &context) -> QWidget * { return new SettlementWindow(context); });
    for (const QueryKind *kind : ReportKinds::all())
        registry.add(kind->window,
                     [kind](const WindowContext &context) -> QWidget * { return new QueryWindow(*kind, context); });
    for (const QueryPagesKind *kind : {&ReportKinds::slotSales()})
        registry.add(kind->window, [kind](const WindowContext &context) -> QWidget * {
            return new QueryPagesWindow(*kind, context);
        });
}

} // namespace tevaro::ReportWindows
