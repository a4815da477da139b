/*
 * An application-wide filter asks Connections to recover lost sessions before each mouse press,
 * double click, key press or shortcut; a loss not yet noticed or an unreachable server swallows
 * the event and shows an error instead.
 */
#include "ConnectionWatch.h"

#include "Connections.h"
#include "DbError.h"
#include "Prompt.h"

#include <QApplication>
#include <QEvent>

namespace tevaro {

ConnectionWatch::ConnectionWatch(Prompt &prompt, QObject *parent) : QObject(parent), m_prompt(prompt)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

ConnectionWatch::~ConnectionWatch()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

QString ConnectionWatch::unreachableMessage()
{
    return unreachableServerText();
}

bool ConnectionWatch::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::Shortcut:
        break;
    default:
        return QObject::eventFilter(watched, event);
    }
    // The message box's own keys and clicks pass.
    if (m_telling)
        return false;
    const Connections::Recovery r = Connections::recoverLost();
    // Sessions are fine or were reopened silently, so the event goes on to its target.
    if (!r.unnoticed && !r.unreachable)
        return false;
    // The act the click or key asked for is not run: the user repeats it.
    m_telling = true;
    if (r.unreachable)
        m_prompt.error(QApplication::activeWindow(), unreachableMessage(), QStringLiteral("错误"));
    else
        m_prompt.error(QApplication::activeWindow(), lostConnectionMessage());
    // Cleared only after the modal box returns, so its own clicks and keys skip recovery while it
    // is open.
    m_telling = false;
    return true;
}

} // namespace tevaro
