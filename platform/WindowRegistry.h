#pragma once

#include "WindowContext.h"

#include <QHash>
#include <QString>
#include <functional>

class QWidget;

namespace tevaro {

// Business windows by name (the name the main menu opens them by). Each
// business folder registers its windows; a menu command whose window is not
// registered stays disabled.
class WindowRegistry
{
public:
    using Factory = std::function<QWidget *(const WindowContext &)>;

    void add(const QString &windowName, Factory factory);
    bool contains(const QString &windowName) const;
    // A new, unparented window, or nullptr when none is registered.
    QWidget *create(const QString &windowName, const WindowContext &context) const;

private:
    QHash<QString, Factory> m_factories; // keyed by lower-cased name
};

} // namespace tevaro
