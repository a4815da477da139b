#pragma once

#include "CommandRunner.h"
#include "WindowContext.h"

#include <QHash>
#include <QMainWindow>
#include <functional>

class QAction;
class QDateEdit;
class QLabel;
class QMdiArea;

namespace tevaro {

class Clock;
class DialogRunner;
class Prompt;
class Session;
class WindowHost;
class WindowRegistry;

// The frame of the operator's work: the main menu (every command tests its
// right, then opens or raises its window), the working date range and the
// operator on the top bar, and the child windows.
class MainForm : public QMainWindow, public CommandRunner
{
    Q_OBJECT
public:
    MainForm(Session &session, Prompt &prompt, DialogRunner &dialogs, Clock &clock, const WindowRegistry &registry,
             QWidget *parent = nullptr);
    const WindowContext &context() const { return m_context; }
    ~MainForm() override;

    // Runs a menu command by item name (N32 …): rights test, then open-or-raise.
    QWidget *runCommand(const QString &item) override;
    bool hasRight(const QString &right);

    WindowHost &host() { return *m_host; }
    QAction *action(const QString &item) const { return m_actions.value(item.toUpper()); }
    QMdiArea *mdiArea() const { return m_area; }
    // The working date range follows the session (set at creation, 30 days back).
    void refreshTopBar();

    // 更换操作员 hands over to the login dialog through this.
    void setChangeOperatorHandler(std::function<void()> handler) { m_changeOperator = std::move(handler); }
    // Asked before the program ends; the test seam for the exit question is the Prompt.
    bool closeChildren();

Q_SIGNALS:
    // The operator confirmed the exit and every child closed.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildTopBar();
    void buildMenus();
    void loadBackground();
    void runWindowCommand(const QString &item);
    void refusePeriod();

    WindowContext m_context;
    const WindowRegistry &m_registry;
    QMdiArea *m_area = nullptr;
    WindowHost *m_host = nullptr;
    QDateEdit *m_start = nullptr;
    QDateEdit *m_end = nullptr;
    QLabel *m_operator = nullptr;
    QHash<QString, QAction *> m_actions;
    std::function<void()> m_changeOperator;
};

} // namespace tevaro
