#pragma once

#include <QMdiSubWindow>
#include <QWidget>

namespace tevaro {

// 退出 of a master-data window: inside the main window the child window
// around it closes (and frees both); on its own the window itself closes.
inline void closeHostedWindow(QWidget *content)
{
    for (QWidget *p = content->parentWidget(); p; p = p->parentWidget())
        if (auto *sub = qobject_cast<QMdiSubWindow *>(p)) {
            sub->close();
            return;
        }
    content->close();
}

} // namespace tevaro
