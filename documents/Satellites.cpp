/*
 * Registers dialog factories, and for kept dialogs their reopen functions, under the lower-cased
 * window name, so every lookup ignores case. create builds a dialog through its factory and names
 * it after the window when the factory left the name empty.
 */
#include "Satellites.h"

#include <QDialog>

namespace tevaro {

void Satellites::add(const QString &window, Factory factory)
{
    // Registering the same window again replaces the earlier factory.
    m_factories.insert(window.toLower(), std::move(factory));
}

void Satellites::addKept(const QString &window, Factory factory, Reopen reopen)
{
    add(window, std::move(factory));
    m_reopen.insert(window.toLower(), std::move(reopen));
}

bool Satellites::keeps(const QString &window) const
{
    // An empty window name is never reported as kept.
    return !window.isEmpty() && m_reopen.contains(window.toLower());
}

void Satellites::reopen(const QString &window, QDialog &dialog) const
{
    const auto it = m_reopen.constFind(window.toLower());
    // A window with no reopen function is left untouched.
    if (it != m_reopen.constEnd())
        (*it)(dialog);
}

bool Satellites::contains(const QString &window) const
{
    return !window.isEmpty() && m_factories.contains(window.toLower());
}

QDialog *Satellites::create(const QString &window, DocumentForm &form) const
{
    const auto it = m_factories.constFind(window.toLower());
    if (it == m_factories.constEnd())
        return nullptr;
    QDialog *d = (*it)(form);
    if (d && d->objectName().isEmpty())
        d->setObjectName(window);
    return d;
}

} // namespace tevaro
