#include "DialogRunner.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

namespace tevaro {

int ModalDialogRunner::run(QDialog &dialog)
{
    // The focus goes back where it was, not to the first control of the window
    // reactivated (the main window's period picker), as after a message box.
    const QPointer<QWidget> focus = QApplication::focusWidget();
    const int result = dialog.exec();
    if (focus && focus->isVisible()) {
        focus->activateWindow();
        focus->setFocus(Qt::OtherFocusReason);
    }
    return result;
}

} // namespace tevaro
