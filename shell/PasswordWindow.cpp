/*
 * Runs both password windows. Every box's Enter is caught by the window's event filter and routed
 * to onEnter. onEnter moves the focus and, for a cashier, looks up the name from the code box and
 * checks the old password through confirmOld. A confirmed old password is the only thing that
 * enables 确定 for a cashier. accept passes the typed texts to OperatorPasswords, turns the returned
 * Outcome into a message, and closes the window only on Changed. The cashier code goes through
 * TypedText::code before each database call.
 */
#include "PasswordWindow.h"

#include "ChildWindow.h"
#include "OperatorPasswords.h"
#include "Prompt.h"
#include "Session.h"
#include "TypedText.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tevaro {

namespace {

const QString kWrongOld = QStringLiteral("输入的旧密码不正确。");
const QString kMismatch = QStringLiteral("两次输入的新密码不一至。");

} // namespace

PasswordWindow::PasswordWindow(Kind kind, const WindowContext &context, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_context(context)
{
    const bool cashier = kind == Kind::Cashier;
    setObjectName(cashier ? QStringLiteral("Editsyypass") : QStringLiteral("xgczypass"));
    setWindowTitle(cashier ? QStringLiteral("更改收银员密码") : QStringLiteral("更改操作员密码"));
    setFixedSize(298, 250);

    auto *group = new QGroupBox(this);
    auto *grid = new QGridLayout(group);
    // Every box gets the window as its event filter, so Enter in any box reaches onEnter.
    auto makeBox = [this, group](const char *name, bool secret) {
        auto *box = new QLineEdit(group);
        box->setObjectName(QLatin1String(name));
        if (secret)
            box->setEchoMode(QLineEdit::Password);
        box->installEventFilter(this);
        return box;
    };
    m_who = makeBox("Edit1", false);
    m_old = makeBox("Edit2", true);
    m_new = makeBox("Edit3", true);
    m_repeat = makeBox("Edit4", true);
    // The widths of the stored columns: the operator's as it was before hashing.
    const int width = cashier ? 50 : 20;
    m_new->setMaxLength(width);
    m_repeat->setMaxLength(width);
    m_old->setMaxLength(width);
    int row = 0;
    grid->addWidget(new QLabel(cashier ? QStringLiteral("收银员：") : QStringLiteral("操作员："), group), row, 0);
    grid->addWidget(m_who, row++, 1);
    if (cashier) {
        m_name = new QLabel(group);
        m_name->setObjectName(QStringLiteral("Label5"));
        m_name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        grid->addWidget(m_name, row++, 1);
        m_who->setMaxLength(6);
        // Any edit of the code clears the shown name and disables 确定. An old password confirmed
        // for one code therefore cannot be used to change another cashier's password.
        connect(m_who, &QLineEdit::textChanged, this, [this] {
            m_name->clear();
            m_ok->setEnabled(false);
        });
    } else {
        // The operator window is fixed to the logged-in operator. Enter on this read-only box does
        // nothing.
        m_who->setText(context.session.operatorId());
        m_who->setReadOnly(true);
    }
    grid->addWidget(new QLabel(QStringLiteral("旧密码："), group), row, 0);
    grid->addWidget(m_old, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("新密码："), group), row, 0);
    grid->addWidget(m_new, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("新密码："), group), row, 0);
    grid->addWidget(m_repeat, row++, 1);

    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_ok->setObjectName(QStringLiteral("BitBtn1"));
    m_ok->setAutoDefault(false);
    // The operator's 确定 starts enabled, because changeOwn checks the old password itself and
    // reports WrongOld.
    m_ok->setEnabled(!cashier);
    connect(m_ok, &QPushButton::clicked, this, &PasswordWindow::accept);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("BitBtn2"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, [this] { closeChildWindow(this); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    (cashier ? m_who : m_old)->setFocus();
}

bool PasswordWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        // Only Return and Enter in a line edit are consumed. Every other key and watched object
        // goes on to the default handling.
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (auto *box = qobject_cast<QLineEdit *>(watched)) {
                onEnter(box);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PasswordWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        closeChildWindow(this);
        return;
    }
    QWidget::keyPressEvent(event);
}

void PasswordWindow::onEnter(QLineEdit *box)
{
    if (box == m_who) {
        if (m_kind != Kind::Cashier)
            return;
        QString error;
        // An error is shown if one was set. The name label and the focus change only when a name
        // came back, so an unknown code leaves the focus in the code box.
        const std::optional<QString> name =
            OperatorPasswords(m_context.session.db()).cashierName(TypedText::code(m_who->text()), &error);
        if (!error.isEmpty())
            m_context.prompt.error(this, error);
        if (name) {
            m_name->setText(*name);
            m_old->setFocus();
        }
    } else if (box == m_old) {
        // A cashier's old password is checked as soon as Enter is pressed. An operator's is only
        // checked later, in accept.
        if (m_kind == Kind::Cashier)
            confirmOld();
        else
            m_new->setFocus();
    } else if (box == m_new) {
        m_repeat->setFocus();
    } else if (box == m_repeat && m_ok->isEnabled()) {
        accept();
    }
}

void PasswordWindow::confirmOld()
{
    QString error;
    // There are three outcomes. A match enables 确定 and moves on. A database error is shown and
    // nothing else changes. A wrong password clears the box, returns to the code and disables 确定.
    if (OperatorPasswords(m_context.session.db())
            .cashierPasswordMatches(TypedText::code(m_who->text()), m_old->text(), &error)) {
        m_ok->setEnabled(true);
        m_new->setFocus();
        return;
    }
    if (!error.isEmpty()) {
        m_context.prompt.error(this, error);
        return;
    }
    m_context.prompt.error(this, kWrongOld);
    m_old->clear();
    m_who->setFocus();
    m_ok->setEnabled(false);
}

void PasswordWindow::accept()
{
    OperatorPasswords passwords(m_context.session.db());
    QString error;
    // The cashier change takes no old password; it relies on confirmOld having enabled 确定.
    const OperatorPasswords::Outcome outcome =
        m_kind == Kind::Cashier
            ? passwords.changeCashier(TypedText::code(m_who->text()), m_new->text(), m_repeat->text(), &error)
            : passwords.changeOwn(m_context.session.operatorId(), m_old->text(), m_new->text(), m_repeat->text(), &error);
    switch (outcome) {
    case OperatorPasswords::Outcome::WrongOld:
        m_context.prompt.error(this, kWrongOld);
        m_old->setFocus();
        return;
    case OperatorPasswords::Outcome::Mismatch:
        // After a mismatch both boxes keep their text and the focus stays where it was.
        m_context.prompt.error(this, kMismatch);
        return;
    case OperatorPasswords::Outcome::Failed:
        m_context.prompt.error(this, error);
        return;
    case OperatorPasswords::Outcome::Changed:
        m_context.prompt.info(this, m_kind == Kind::Cashier ? QStringLiteral("密码已经更改。")
                                                             : QStringLiteral("密码已经更改，请下次用新密码登录。"));
        // The window closes only after a successful change. Every other outcome leaves it open for
        // another try.
        closeChildWindow(this);
        return;
    }
}

} // namespace tevaro
