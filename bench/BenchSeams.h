#pragma once

#include "CommandRunner.h"
#include "DialogRunner.h"

#include <QCoreApplication>
#include <QDialog>
#include <QWidget>
#include <functional>

namespace tevaro::bench {

// Dialogs answered by the bench's script, as a user would (none: cancelled).
class ScriptedDialogs final : public DialogRunner
{
public:
    int run(QDialog &dialog) override { return script ? script(dialog) : int(QDialog::Rejected); }
    std::function<int(QDialog &)> script;
};

// Menu commands a measured window may run: only those the bench opens.
class ScriptedCommands final : public CommandRunner
{
public:
    QWidget *runCommand(const QString &item) override { return open ? open(item) : nullptr; }
    std::function<QWidget *(const QString &)> open;
};

// Shows a window and paints it once, as the first frame a user sees (the
// grids read the rows they show).
inline void paintOnce(QWidget &w)
{
    w.show();
    QCoreApplication::processEvents();
    w.grab();
}

} // namespace tevaro::bench
