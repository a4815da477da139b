#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <functional>

class QWidget;

namespace tevaro {

// Runs a window's long database act beside the window: on a connection of
// its own (a clone of the window's, configured as every connection is) in a
// thread of its own, so the window keeps painting while it runs. Meanwhile
// the window takes no input (nothing starts a second act), refuses to close,
// and the pointer is the wait cursor.
class ActBeside : public QObject
{
public:
    // Refuses `window`'s close while an act runs; freed with the window.
    explicit ActBeside(QWidget *window);

    bool running() const { return m_running; }

    // Runs `act` with the clone of `source` in the worker thread and returns
    // when it has ended. False with *error when the clone could not be opened
    // or configured; `act` did not run then.
    bool run(const QSqlDatabase &source, const std::function<void(QSqlDatabase &db)> &act, QString *error);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_running = false;
};

} // namespace tevaro
