#pragma once

#include <QApplication>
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

// While a widget loses the focus: whether the focus moves to another widget
// of the same window (a field left inside the window), not to another window.
inline bool focusStaysIn(const QWidget *window)
{
    const QWidget *next = QApplication::focusWidget();
    return next && window->isAncestorOf(next);
}

} // namespace tevaro
