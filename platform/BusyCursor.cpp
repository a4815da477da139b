/*
 * Installs a waiting hook on BusyRetry that, on the GUI thread, sets the wait cursor once and
 * queues a zero-delay timer that restores it when the event loop next runs.
 */
#include "BusyCursor.h"

#include "BusyRetry.h"

#include <QCursor>
#include <QGuiApplication>
#include <QThread>
#include <QTimer>

namespace tevaro::BusyCursor {

namespace {

bool shown = false;

void showUntilIdle()
{
    auto *app = QGuiApplication::instance();
    // Each idle turn pushes at most one override; calls from other threads, or with no application
    // object, change nothing.
    if (shown || !app || QThread::currentThread() != app->thread())
        return;
    shown = true;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    QTimer::singleShot(0, app, [] {
        shown = false;
        QGuiApplication::restoreOverrideCursor();
    });
}

} // namespace

void install()
{
    BusyRetry::setWaitingHook(showUntilIdle);
}

} // namespace tevaro::BusyCursor
