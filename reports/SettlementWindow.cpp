/*
 * Runs one cashier settlement: the operator types a cashier code, leaving the box has the
 * CashierSettlement build that cashier's rows, he types the received amounts in the grid, and 保存
 * saves them dated today. m_builtFor ties the rows to the code they were counted for, so a save
 * with another code in the box rebuilds instead of saving. When the save finds the payments
 * changed meanwhile, the rows are counted again with the typed amounts kept.
 */
#include "SettlementWindow.h"

#include "CashierSettlement.h"
#include "ChildWindow.h"
#include "Clock.h"
#include "LineGrid.h"
#include "Prompt.h"
#include "Session.h"
#include "SettlementModel.h"
#include "TypedText.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tevaro {

SettlementWindow::SettlementWindow(const WindowContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), m_settlement(std::make_unique<CashierSettlement>(context.session.db()))
{
    setObjectName(QStringLiteral("syjk"));
    setWindowTitle(QStringLiteral("收银员结款"));
    setFixedSize(460, 330);

    m_cashier = new QLineEdit(this);
    m_cashier->setObjectName(QStringLiteral("Edit1"));
    m_cashier->setMaxLength(6);
    // The window filters the box's keys and focus so that Enter and leaving the box both lead to a
    // rebuild.
    m_cashier->installEventFilter(this);
    // The computer's date: a settlement is always today's.
    m_date = new QLineEdit(m_context.clock.today().toString(QStringLiteral("yyyy-MM-dd")), this);
    m_date->setObjectName(QStringLiteral("Edit2"));
    m_date->setReadOnly(true);
    m_date->setEnabled(false);

    m_model = new SettlementModel(*m_settlement, this);
    m_grid = new LineGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setModel(m_model);
    for (int c : {SettlementModel::Due, SettlementModel::Received, SettlementModel::Difference})
        m_grid->setFooterSum(c, 2);
    connect(m_model, &SettlementModel::rejected, this, [this](const QString &) {
        m_context.prompt.warn(this, QStringLiteral("请输入正确的实收金额。"));
    });

    m_save = new QPushButton(QStringLiteral("保存&S"), this);
    m_save->setObjectName(QStringLiteral("Button1"));
    m_save->setAutoDefault(false);
    connect(m_save, &QPushButton::clicked, this, &SettlementWindow::save);

    auto *top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("收银员编码："), this), 0, 0);
    top->addWidget(m_cashier, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("当前日期："), this), 0, 2);
    top->addWidget(m_date, 0, 3);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_save);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addWidget(m_grid, 1);
    outer->addLayout(bottom);
    m_cashier->setFocus();
}

SettlementWindow::~SettlementWindow() = default;

bool SettlementWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_cashier) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_grid->setFocus(); // leaves the box, which counts the payments
                // Returning true keeps the key from the line edit; the rebuild itself happens in
                // the focus-out that the move to the grid causes.
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // Only a move inside the window leaves the box; going to another window does not.
            if (focusStaysIn(this))
                rebuild();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SettlementWindow::rebuild(bool keepReceived)
{
    QString error;
    // The text is recorded before building, so even a failed or empty build counts as done for
    // this code and save() does not rebuild it again.
    m_builtFor = m_cashier->text();
    const bool ok = keepReceived ? m_settlement->recount(&error)
                                 : m_settlement->build(TypedText::code(m_builtFor), &error);
    // The grid is reset on failure too, so it shows what the settlement holds now.
    m_model->reload();
    if (!ok) {
        m_context.prompt.error(this, error);
        return;
    }
    if (m_settlement->rows().isEmpty()) {
        // Nothing to settle for this code: back into the box.
        QTimer::singleShot(0, m_cashier, [this, box = m_cashier] {
            if (focusStaysIn(this))
                box->setFocus();
        });
        return;
    }
    // With rows, the cursor starts on the first row's 实收金额, the only editable cell.
    m_grid->setCurrentIndex(m_model->index(0, SettlementModel::Received));
}

void SettlementWindow::save()
{
    // A code typed and saved by its shortcut, without leaving the box, is
    // counted first and shown, not settled unseen.
    if (m_cashier->text() != m_builtFor) {
        rebuild();
        return;
    }
    if (!m_context.prompt.ask(this, QStringLiteral("是否现在结款？")))
        return;
    // An empty settlement is not saved, even after the operator agreed.
    if (m_settlement->rows().isEmpty())
        return;
    QString error;
    switch (m_settlement->save(m_context.clock.today(), &error)) {
    case CashierSettlement::Outcome::Saved:
        m_model->reload();
        m_cashier->clear();
        m_cashier->setFocus();
        return;
    case CashierSettlement::Outcome::Changed:
        m_context.prompt.warn(this, QStringLiteral("结款期间该收银员的付款有变动，已重新汇总，请核对后再保存。"));
        // rebuild(true) recounts the same cashier and keeps the amounts already typed, so only the
        // changed payments need checking.
        rebuild(true);
        return;
    case CashierSettlement::Outcome::Failed:
        m_context.prompt.error(this, error);
        return;
    }
}

} // namespace tevaro
