#include "LoginDialog.h"

#include "AccountSetStore.h"
#include "Connections.h"
#include "LoginService.h"
#include "Prompt.h"
#include "Session.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tevaro {

LoginDialog::LoginDialog(Session &session, Prompt &prompt, QWidget *parent)
    : QDialog(parent), m_session(session), m_prompt(prompt)
{
    setObjectName(QStringLiteral("login"));
    setWindowTitle(QStringLiteral("Tevaro软件 -- 【系统登录】"));
    // Above the account-set manager, which stays on top until the first login.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    m_operator = new QComboBox(this);
    m_operator->setObjectName(QStringLiteral("ComboBox1"));
    m_operator->setEditable(true);
    m_operator->setInsertPolicy(QComboBox::NoInsert);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("Edit2"));
    m_password->setEchoMode(QLineEdit::Password);
    m_login = new QPushButton(QStringLiteral("登录"), this);
    m_login->setObjectName(QStringLiteral("BitBtn2"));
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(QStringLiteral("BitBtn3"));
    // Enter moves from the operator to the password and logs in from there.
    m_login->setAutoDefault(false);
    m_cancel->setAutoDefault(false);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("操作员："), this), 0, 0);
    grid->addWidget(m_operator, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("口令："), this), 1, 0);
    grid->addWidget(m_password, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_login);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);
    setFixedSize(320, 160);

    connect(m_operator->lineEdit(), &QLineEdit::returnPressed, m_password, [this] { m_password->setFocus(); });
    connect(m_password, &QLineEdit::returnPressed, this, &LoginDialog::tryLogin);
    connect(m_login, &QPushButton::clicked, this, &LoginDialog::tryLogin);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool LoginDialog::prepare(AccountSetStore &store, const QString &accountSet)
{
    m_login->setEnabled(true);
    const QString connectionFailed = QStringLiteral("连接数据服务器失败,请检查服务器名是否正确或服务器是否已启动.");
    if (accountSet.isEmpty()) {
        m_login->setEnabled(false);
        m_prompt.error(this, connectionFailed, QStringLiteral("错误"));
        return false;
    }
    // The session's connection is made anew for the chosen account set: the
    // new one is opened and checked beside the old one, which is let go only
    // then. A failure leaves the session as it was.
    const QString previous = m_session.connectionName();
    const QString tag = previous.endsWith(QLatin1String("|main")) ? QStringLiteral("main2") : QStringLiteral("main");
    Status st;
    QSqlDatabase db = store.open(accountSet, tag, &st);
    const auto ops = db.isOpen() ? LoginService::operators(db) : std::nullopt;
    if (!ops) {
        const QString failed = db.connectionName();
        db = QSqlDatabase();
        if (!failed.isEmpty() && failed != previous)
            Connections::close(failed);
        m_login->setEnabled(false);
        // A file that is no (whole) account set, or one held busy by another
        // program, is said as such; everything else is the connection's failure.
        const bool said = st.code() == Status::Code::Io || st.kind() == DbErrorKind::Busy;
        m_prompt.error(this, said ? st.message() : connectionFailed, QStringLiteral("错误"));
        return false;
    }
    m_session.setConnection(accountSet.trimmed().toUpper(), db.connectionName());
    if (!previous.isEmpty() && previous != db.connectionName())
        Connections::close(previous);
    m_operator->clear();
    m_password->clear();
    for (const LoginService::Operator &op : *ops)
        m_operator->addItem(LoginService::listItem(op));
    if (m_operator->count() > 0)
        m_operator->setCurrentIndex(0);
    m_operator->setFocus();
    return true;
}

void LoginDialog::tryLogin()
{
    const QString id = LoginService::idFromBox(m_operator->currentText());
    const auto canonical = LoginService::authenticate(m_session.db(), id, m_password->text());
    if (!canonical) {
        m_prompt.error(this, QStringLiteral("输入的操作员编码或密码不正确."), QStringLiteral("错误"));
        m_operator->setFocus();
        return;
    }
    m_session.setOperatorId(*canonical);
    accept();
}

} // namespace tevaro
