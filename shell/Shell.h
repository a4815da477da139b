#pragma once

#include "NewAccountSetDialog.h"
#include "Session.h"
#include "WindowContext.h"

#include <QObject>
#include <memory>

class QSettings;

namespace tevaro {

class AccountSetManager;
class Clock;
class DialogRunner;
class LoginDialog;
class MainForm;
class Prompt;
class Splash;
class WindowRegistry;

// Start-up and the way from the account-set manager through the login to the
// main window and back (更换操作员).
// The shell's own business windows: operators and rights, and the two
// password windows.
void registerShellWindows(WindowRegistry &registry);

class Shell : public QObject
{
    Q_OBJECT
public:
    Shell(QSettings &settings, Prompt &prompt, DialogRunner &dialogs, Clock &clock, WindowRegistry &registry,
          NewAccountSetDialog::SeedProvider seeds, QObject *parent = nullptr);
    ~Shell() override;

    // Splash, main window (hidden), login (hidden), then the manager on top.
    void start();
    void choose();          // the manager's 选择
    void changeOperator();  // the main window's 更换操作员

    Session &session() { return m_session; }
    MainForm &mainForm() { return *m_main; }
    LoginDialog &login() { return *m_login; }
    AccountSetManager &manager() { return *m_manager; }
    Splash &splash() { return *m_splash; }

Q_SIGNALS:
    void exitRequested();

private:
    void registerOwnWindows();
    void rememberChoice(const QString &accountSet);

    QSettings &m_settings;
    Prompt &m_prompt;
    DialogRunner &m_dialogs;
    Clock &m_clock;
    WindowRegistry &m_registry;
    NewAccountSetDialog::SeedProvider m_seeds;
    Session m_session;
    std::unique_ptr<Splash> m_splash;
    std::unique_ptr<MainForm> m_main;
    std::unique_ptr<LoginDialog> m_login;
    std::unique_ptr<AccountSetManager> m_manager;
};

} // namespace tevaro
