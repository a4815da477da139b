#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tevaro {

// One main-menu command: its item name, where it sits, the right it tests
// (empty: none) and the window it opens (empty: a window command or action).
struct MenuCommand
{
    QString item;
    QStringList path;       // menu captions from the top level to the item
    QString right;
    QString window;
    bool separatorBefore = false;
    bool hidden = false;
};

// The whole main menu in menu order.
class CommandTable
{
public:
    static const QList<MenuCommand> &all();
    static const MenuCommand *byItem(const QString &item);
    static const MenuCommand *byWindow(const QString &window);
};

} // namespace tevaro
