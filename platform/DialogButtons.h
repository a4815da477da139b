#pragma once

#include <QString>

class QHBoxLayout;
class QPushButton;
class QWidget;

namespace tevaro {

// The 确定 / 取消 pair at the bottom right of a modal dialog: 确定 is the
// default button (Enter), 取消 never takes Enter for itself.
struct DialogButtons
{
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
    QHBoxLayout *row = nullptr; // stretch, then the buttons; add it to the dialog's layout
};

DialogButtons makeDialogButtons(QWidget *parent, const QString &okName = QStringLiteral("BitBtn1"),
                                const QString &cancelName = QStringLiteral("BitBtn2"));

} // namespace tevaro
