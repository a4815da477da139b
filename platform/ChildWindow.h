#pragma once

#include <QApplication>
#include <QMdiSubWindow>
#include <QWidget>

namespace tevaro {

// Closes a business window: inside the main window the child window around
// it closes (and frees both), wherever the window sits within it; on its own
// (as in tests) the window itself closes.
inline void closeChildWindow(QWidget *window)
{
    for (QWidget *p = window->parentWidget(); p; p = p->parentWidget())
        if (auto *sub = qobject_cast<QMdiSubWindow *>(p)) {
            sub->close();
            return;
        }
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
