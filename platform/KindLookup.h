#pragma once

#include <QList>
#include <QString>
#include <Qt>

namespace tevaro {

// The descriptor of `window` in a table of kinds, or nullptr. Window names are
// matched without regard to letter case, as the menus and commands spell them
// either way.
template<typename Def>
const Def *findByWindow(const QList<Def> &defs, const QString &window)
{
    for (const Def &d : defs)
        if (d.window.compare(window, Qt::CaseInsensitive) == 0)
            return &d;
    return nullptr;
}

} // namespace tevaro
