#pragma once

#include <QString>

class QWidget;

namespace tevaro {

// Runs a main-menu command by its item name (rights test included) and hands
// back the window it opened or raised, or nothing. Business windows use it to
// drive one another (the approve dialog opening the payment window) without
// knowing the shell.
class CommandRunner
{
public:
    virtual ~CommandRunner() = default;
    virtual QWidget *runCommand(const QString &item) = 0;
};

} // namespace tevaro
