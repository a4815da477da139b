#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace tevaro {

// The main window's child windows: each business window exists at most once
// (names compared in full, without regard to case), is raised when asked for
// again, and frees itself when closed. A window refuses to close while a
// modal dialog is open (its own print dialog, say): the dialog still runs on
// it, so it is never freed under the dialog.
class WindowHost : public QObject
{
    Q_OBJECT
public:
    explicit WindowHost(QMdiArea *area, QObject *parent = nullptr);

    QWidget *find(const QString &name) const;
    // Raises and focuses the open window of that name (restoring it first when
    // `restore` is set), or creates one with `create` and shows it.
    QWidget *openOrRaise(const QString &name, const std::function<QWidget *()> &create, bool restore = false);
    // Asks every child to close, from the last created to the first; false when
    // one refused (it stays open, and so do the ones not yet asked).
    bool closeAll();
    QList<QWidget *> windows() const;
    void arrangeIcons();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QMdiSubWindow *subWindowOf(const QString &name) const;
    QMdiArea *m_area;
};

} // namespace tevaro
