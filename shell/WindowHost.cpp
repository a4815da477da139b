#include "WindowHost.h"

#include <optional>

#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>

namespace tevaro {

WindowHost::WindowHost(QMdiArea *area, QObject *parent) : QObject(parent), m_area(area) {}

QMdiSubWindow *WindowHost::subWindowOf(const QString &name) const
{
    for (QMdiSubWindow *sub : m_area->subWindowList())
        if (sub->widget() && sub->widget()->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return sub;
    return nullptr;
}

QWidget *WindowHost::find(const QString &name) const
{
    QMdiSubWindow *sub = subWindowOf(name);
    return sub ? sub->widget() : nullptr;
}

QWidget *WindowHost::openOrRaise(const QString &name, const std::function<QWidget *()> &create, bool restore)
{
    if (QMdiSubWindow *sub = subWindowOf(name)) {
        if (restore && (sub->isMinimized() || sub->isMaximized()))
            sub->showNormal();
        m_area->setActiveSubWindow(sub);
        sub->raise();
        sub->widget()->setFocus();
        return sub->widget();
    }
    QWidget *w = create();
    if (!w)
        return nullptr;
    if (w->objectName().isEmpty())
        w->setObjectName(name);
    // The size a window gave itself is the one it opens at (the frame would
    // otherwise follow the size hint), as far as the work area holds it.
    const std::optional<QSize> own = w->testAttribute(Qt::WA_Resized) ? std::optional<QSize>(w->size()) : std::nullopt;
    QMdiSubWindow *sub = m_area->addSubWindow(w);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->installEventFilter(this);
    // A window of fixed size can be minimised and closed, not maximised.
    if (w->minimumSize() == w->maximumSize())
        sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                            | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    sub->setWindowTitle(w->windowTitle());
    connect(w, &QWidget::windowTitleChanged, sub, &QWidget::setWindowTitle);
    w->show();
    const QSize room = m_area->viewport()->size();
    if (own) {
        const QSize framed = sub->size() - w->size() + *own;
        sub->resize(room.isEmpty() ? framed : framed.boundedTo(room));
    }
    // A new window opens at the centre of the work area (the top left when
    // it is larger than the area).
    sub->move(std::max(0, (room.width() - sub->width()) / 2), std::max(0, (room.height() - sub->height()) / 2));
    sub->show();
    m_area->setActiveSubWindow(sub);
    return w;
}

bool WindowHost::eventFilter(QObject *watched, QEvent *event)
{
    // While a modal dialog runs, a close can come only from within its
    // event loop (窗口 › 全部关闭 reached some other way, say). The window
    // that opened the dialog, or is waiting on it, would be freed under it
    // and the dialog would return into a window that is gone. So no window
    // closes until the dialog is done; the window stays open, as one that
    // refuses to close does.
    if (event->type() == QEvent::Close && qobject_cast<QMdiSubWindow *>(watched) && QApplication::activeModalWidget()) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool WindowHost::closeAll()
{
    QList<QMdiSubWindow *> subs = m_area->subWindowList(QMdiArea::CreationOrder);
    for (auto it = subs.rbegin(); it != subs.rend(); ++it)
        if (!(*it)->close())
            return false;
    return true;
}

QList<QWidget *> WindowHost::windows() const
{
    QList<QWidget *> out;
    for (QMdiSubWindow *sub : m_area->subWindowList(QMdiArea::CreationOrder))
        out << sub->widget();
    return out;
}

void WindowHost::arrangeIcons()
{
    // Minimised children line up along the bottom edge, left to right.
    int x = 0;
    const int bottom = m_area->viewport()->height();
    for (QMdiSubWindow *sub : m_area->subWindowList(QMdiArea::CreationOrder)) {
        if (!sub->isMinimized())
            continue;
        const QSize s = sub->size();
        if (x + s.width() > m_area->viewport()->width() && x > 0)
            x = 0;
        sub->move(x, bottom - s.height());
        x += s.width();
    }
}


} // namespace tevaro
