/*
 * Fills the window registry with one factory per master-data window name: an ArchiveListWindow for
 * each archive-list kind, a TreeArchiveWindow for categories and one for regions, and the
 * department and company windows under bmda and qyda.
 */
#include "MasterdataWindows.h"

#include "ArchiveKinds.h"
#include "ArchiveListWindow.h"
#include "CompanyWindow.h"
#include "DepartmentWindow.h"
#include "TreeArchiveWindow.h"
#include "TreeKind.h"
#include "WindowRegistry.h"

namespace tevaro::MasterdataWindows {

void registerWindows(WindowRegistry &registry)
{
    // Each factory keeps the kind's pointer, not a copy, and dereferences it each time the window
    // is opened.
    for (const ArchiveListKind *kind : ArchiveKinds::all())
        registry.add(kind->window, [kind](const WindowContext &context) -> QWidget * {
            return new ArchiveListWindow(*kind, context);
        });
    for (const TreeKind *kind : {&TreeKinds::categories(), &TreeKinds::regions()})
        registry.add(kind->window, [kind](const WindowContext &context) -> QWidget * {
            return new TreeArchiveWindow(*kind, context);
        });
    registry.add(QStringLiteral("bmda"), [](const WindowContext &context) -> QWidget * { return new DepartmentWindow(context); });
    registry.add(QStringLiteral("qyda"), [](const WindowContext &context) -> QWidget * { return new CompanyWindow(context); });
}

} // namespace tevaro::MasterdataWindows
