#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace tevaro {

class AccountSetStore;
class Prompt;
class Session;

// 系统登录: connects the session to the chosen account set, lists its
// operators and logs one in.
class LoginDialog : public QDialog
{
    Q_OBJECT
public:
    LoginDialog(Session &session, Prompt &prompt, QWidget *parent = nullptr);

    // Run before every opening: connects to the account set and fills the list.
    // False (after the connection message) when it cannot; the dialog is then
    // not to be shown.
    bool prepare(AccountSetStore &store, const QString &accountSet);

    QComboBox *operatorBox() const { return m_operator; }
    QLineEdit *passwordBox() const { return m_password; }
    QPushButton *loginButton() const { return m_login; }

public Q_SLOTS:
    void tryLogin();

private:
    Session &m_session;
    Prompt &m_prompt;
    QComboBox *m_operator;
    QLineEdit *m_password;
    QPushButton *m_login;
    QPushButton *m_cancel;
};

} // namespace tevaro
