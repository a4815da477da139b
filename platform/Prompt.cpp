#include "Prompt.h"

#include <QAbstractButton>
#include <QMessageBox>

namespace tevaro {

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
    QMessageBox box(i, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

bool MessageBoxPrompt::question(QWidget *parent, const QString &caption, const QString &text)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
    return box.exec() == QMessageBox::Yes;
}

} // namespace tevaro
