#include "DialogRunner.h"

#include <QDialog>

namespace tevaro {

int ModalDialogRunner::run(QDialog &dialog)
{
    return dialog.exec();
}

} // namespace tevaro
