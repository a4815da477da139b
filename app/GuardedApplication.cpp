/*
 * Catches standard exceptions that escape event delivery, shows a modal error box and reports the
 * event as not handled.
 */
#include "GuardedApplication.h"

#include <QMessageBox>
#include <stdexcept>

namespace tevaro {

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::overflow_error &) {
        QMessageBox::critical(nullptr, QStringLiteral("错误"), QStringLiteral("数值超出了允许的范围，操作未完成。"));
    } catch (const std::exception &) {
        QMessageBox::critical(nullptr, QStringLiteral("错误"), QStringLiteral("操作未完成。"));
    }
    return false;
}

} // namespace tevaro
