#include "Prompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>

namespace tevaro {

namespace {

// Runs a message box and gives the keyboard focus back to the control that had
// it: left to itself, the window reactivated after the box may put the focus on
// its first control (the main window's period picker), where the next digits
// typed would silently change something else.
int runBox(QMessageBox &box)
{
    const QPointer<QWidget> focus = QApplication::focusWidget();
    const int result = box.exec();
    if (focus && focus->isVisible()) {
        focus->activateWindow();
        focus->setFocus(Qt::OtherFocusReason);
    }
    return result;
}

// Without a window of its own the box belongs to the active one (centred on
// it and modal to it).
QWidget *owner(QWidget *parent)
{
    return parent ? parent : QApplication::activeWindow();
}

} // namespace

void MessageBoxPrompt::message(QWidget *parent, const QString &caption, Icon icon, const QString &text)
{
    QMessageBox::Icon i = QMessageBox::NoIcon;
    switch (icon) {
    case Icon::Information:
        i = QMessageBox::Information;
        break;
    case Icon::Warning:
        i = QMessageBox::Warning;
        break;
    case Icon::Error:
        i = QMessageBox::Critical;
        break;
    case Icon::Question:
        i = QMessageBox::Question;
        break;
    case Icon::None:
        break;
    }
    QMessageBox box(i, caption, text, QMessageBox::Ok, owner(parent));
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    runBox(box);
}

bool MessageBoxPrompt::question(QWidget *parent, const QString &caption, const QString &text)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, owner(parent));
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
    return runBox(box) == QMessageBox::Yes;
}

} // namespace tevaro
