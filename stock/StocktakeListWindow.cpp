/*
 * A small fixed-size child window. Its 确定 button builds the stocktake list through
 * StocktakeService, run by ActBeside on the session's database. It reports the outcome through the
 * prompt and closes only on success, while 取消 just closes it.
 */
#include "StocktakeListWindow.h"

#include "ActBeside.h"
#include "ChildWindow.h"
#include "Prompt.h"
#include "Session.h"
#include "StocktakeService.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tevaro {

StocktakeListWindow::StocktakeListWindow(const WindowContext &context, QWidget *parent)
    : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("pdqd"));
    setWindowTitle(QStringLiteral("建立盘点清单"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(338, 165);

    auto *note = new QLabel(QStringLiteral("说明：\n\n此功能用于盘点时，记录电脑账存数据。"), this);
    note->setObjectName(QStringLiteral("Label4"));
    note->setStyleSheet(QStringLiteral("color: red"));
    note->setWordWrap(true);

    m_build = new QPushButton(QStringLiteral("确定"), this);
    m_build->setObjectName(QStringLiteral("BitBtn1"));
    m_build->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    cancel->setShortcut(Qt::Key_Escape);
    connect(m_build, &QPushButton::clicked, this, &StocktakeListWindow::build);
    // Closes through closeChildWindow, the same path that a successful build takes.
    connect(cancel, &QPushButton::clicked, this, [this] { closeChildWindow(this); });
    m_beside = new ActBeside(this);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_build);
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(note, 1);
    outer->addLayout(buttons);
}

void StocktakeListWindow::build()
{
    bool built = false;
    QString error;
    // The lambda writes `built` and `error` by reference, and both are read right after run
    // returns. If the lambda never runs, `built` stays false and the error branch is taken.
    m_beside->run(
        m_context.session.db(), [&](QSqlDatabase &db) { built = StocktakeService(db).buildList(&error); }, &error);
    if (!built) {
        // Nothing was changed: the previous list and counts are still there.
        m_context.prompt.error(this, QStringLiteral("出现异常."), QStringLiteral("错误"));
        return;
    }
    m_context.prompt.info(this, QStringLiteral("盘点清单建立成功."));
    // Reached only after a successful build and its message.
    closeChildWindow(this);
}

} // namespace tevaro
