/*
 * Takes a database name and a description and checks them in order: both non-empty, the name
 * accepted by AccountSetName, and the name not already in the store. It then asks for
 * confirmation, gets the seed statements from the SeedProvider for the store's config and the demo
 * box, and has the store create the account set. Each failed step shows its message and leaves the
 * dialog open. Only success shows the completion note and accepts.
 */
#include "NewAccountSetDialog.h"

#include "AccountSetName.h"
#include "AccountSetStore.h"
#include "Prompt.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tevaro {

NewAccountSetDialog::NewAccountSetDialog(AccountSetStore &store, Prompt &prompt, SeedProvider seeds, QWidget *parent)
    : QDialog(parent), m_store(store), m_prompt(prompt), m_seeds(std::move(seeds))
{
    setObjectName(QStringLiteral("xjzt"));
    setWindowTitle(QStringLiteral("新建账套"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);

    auto *panel = new QFrame(this);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    m_name = new QLineEdit(panel);
    m_name->setObjectName(QStringLiteral("N"));
    m_name->setMaxLength(50);
    // The box turns every typed letter into upper case itself.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &t) {
        const QString up = t.toUpper();
        if (up != t) {
            const int pos = m_name->cursorPosition();
            m_name->setText(up);
            m_name->setCursorPosition(pos);
        }
    });
    m_demo = new QCheckBox(QStringLiteral("带演示数据"), panel);
    m_demo->setObjectName(QStringLiteral("CheckBox1"));
    m_description = new QLineEdit(panel);
    m_description->setObjectName(QStringLiteral("Edit1"));
    m_description->setMaxLength(255);
    m_ok = new QPushButton(QStringLiteral("确定"), panel);
    m_ok->setObjectName(QStringLiteral("BitBtn4"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("取消"), panel);
    m_cancel->setObjectName(QStringLiteral("BitBtn5"));

    auto *grid = new QGridLayout(panel);
    grid->addWidget(new QLabel(QStringLiteral("数据库名："), panel), 0, 0);
    grid->addWidget(m_name, 0, 1);
    grid->addWidget(m_demo, 0, 2);
    grid->addWidget(m_ok, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("账本说明："), panel), 1, 0);
    grid->addWidget(m_description, 1, 1, 1, 2);
    grid->addWidget(m_cancel, 1, 3);
    grid->setColumnStretch(2, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    setFixedSize(520, 120);

    connect(m_ok, &QPushButton::clicked, this, &NewAccountSetDialog::confirm);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_name->setFocus();
}

void NewAccountSetDialog::confirm()
{
    // The name is tested and normalized trimmed; the description is only tested in trimmed form.
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        m_prompt.error(this, QStringLiteral("请输入数据库名."), QStringLiteral("错误"));
        m_name->setFocus();
        return;
    }
    if (m_description->text().trimmed().isEmpty()) {
        m_prompt.error(this, QStringLiteral("请输入账套说明."), QStringLiteral("错误"));
        m_description->setFocus();
        return;
    }
    // The name becomes a file or database name: only letters, digits and _.
    const auto valid = AccountSetName::normalize(name);
    if (!valid) {
        m_prompt.error(this, AccountSetName::invalidMessage(), QStringLiteral("错误"));
        m_name->setFocus();
        return;
    }
    if (m_store.exists(*valid)) {
        m_prompt.error(this, QStringLiteral("数据库名已经存在，请重新输入."), QStringLiteral("错误"));
        return;
    }
    // Answering no returns with nothing made and the dialog still open.
    if (!m_prompt.ask(this, QStringLiteral("是否决定建立名为 ") + *valid + QStringLiteral(" 的数据库（账套）?")))
        return;
    QString error;
    // The provider gets the store's config so that its statements suit that server. On failure its
    // *error text is shown as it is.
    const auto seeds = m_seeds(m_store.config(), m_demo->isChecked(), &error);
    if (!seeds) {
        m_prompt.error(this, error, QStringLiteral("错误"));
        return;
    }
    // The description is stored as typed.
    const Status st = m_store.create(*valid, m_description->text(), *seeds);
    if (!st) {
        // NameTaken shows the same message as the existence check above. Any other failure shows
        // its own message.
        m_prompt.error(this, st.code() == Status::Code::NameTaken ? QStringLiteral("数据库名已经存在，请重新输入.")
                                                                    : st.message(), QStringLiteral("错误"));
        return;
    }
    m_prompt.info(this, QStringLiteral("数据库建立完成."));
    accept();
}

} // namespace tevaro
