/*
 * Keeps window factories under lower-cased names, so add, contains and create match a name
 * whatever its case. create runs the factory and names the widget with the name as passed in.
 */
#include "WindowRegistry.h"

#include <QWidget>

namespace tevaro {

void WindowRegistry::add(const QString &windowName, Factory factory)
{
    // Adding the same name again replaces the earlier factory.
    m_factories.insert(windowName.toLower(), std::move(factory));
}

bool WindowRegistry::contains(const QString &windowName) const
{
    return m_factories.contains(windowName.toLower());
}

QWidget *WindowRegistry::create(const QString &windowName, const WindowContext &context) const
{
    const auto it = m_factories.constFind(windowName.toLower());
    if (it == m_factories.constEnd())
        return nullptr;
    QWidget *w = (*it)(context);
    if (w)
        w->setObjectName(windowName);
    return w;
}

} // namespace tevaro
