#include "ActBeside.h"

#include "DbError.h"
#include "Dialect.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QSqlError>
#include <QThread>
#include <QWidget>
#include <memory>

namespace tevaro {

ActBeside::ActBeside(QWidget *window) : QObject(window)
{
    window->installEventFilter(this);
}

bool ActBeside::eventFilter(QObject *watched, QEvent *event)
{
    if (m_running && event->type() == QEvent::Close) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool ActBeside::run(const QSqlDatabase &source, const std::function<void(QSqlDatabase &db)> &act, QString *error)
{
    const QString from = source.connectionName();
    // A name of its own per act: the clone of an act that ended is removed
    // before the next one begins, but two windows may act at once.
    static int acts = 0;
    const QString name = QStringLiteral("%1-beside-%2").arg(from).arg(++acts);
    bool ran = false;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        {
            QSqlDatabase db = QSqlDatabase::cloneDatabase(from, name);
            if (!db.open()) {
                *error = errorText(db.lastError());
            } else if (Dialect::of(db).configure(db, error)) {
                act(db);
                ran = true;
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }));
    QEventLoop wait;
    connect(worker.get(), &QThread::finished, &wait, &QEventLoop::quit, Qt::QueuedConnection);
    m_running = true;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    worker->start();
    // User input waits, so nothing starts a second act meanwhile.
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    worker->wait();
    QGuiApplication::restoreOverrideCursor();
    m_running = false;
    return ran;
}

} // namespace tevaro
