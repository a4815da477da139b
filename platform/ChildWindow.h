#pragma once

#include <QMdiSubWindow>
#include <QWidget>

namespace tevaro {

// Closes a business window, whether the main window hosts it as a child
// window or it stands on its own (as in tests).
inline void closeChildWindow(QWidget *window)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
        sub->close();
    else
        window->close();
}

} // namespace tevaro
