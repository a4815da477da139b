/*
 * A fixed-size dialog that asks how goods missed by the stocktake are treated and, once confirmed,
 * hands StocktakeService's update to ActBeside against the session's database while the window
 * waits. After the window is shown, a queued checkList closes it with a warning when there is no
 * list to update. Progress comes back as queued calls to the progress bar. The outcome either
 * closes the window with a notice or leaves it open with the error and an emptied bar, ready to
 * try again.
 */
#include "StocktakeUpdateWindow.h"

#include "ActBeside.h"
#include "ChildWindow.h"
#include "Prompt.h"
#include "Session.h"
#include "StocktakeService.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tevaro {

StocktakeUpdateWindow::StocktakeUpdateWindow(const WindowContext &context, QWidget *parent)
    : QWidget(parent), m_context(context)
{
    // The object name is the key "pdgx" under which StocktakeWindows registers this window.
    setObjectName(QStringLiteral("pdgx"));
    setWindowTitle(QStringLiteral("盘点更新"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(432, 197);
    QFont f = font();
    f.setPixelSize(16);
    setFont(f);

    auto *question = new QLabel(QStringLiteral("如果漏盘了商品，库存如何处理？"), this);
    question->setObjectName(QStringLiteral("Label1"));
    m_toZero = new QRadioButton(QStringLiteral("漏盘商品库存更新为 0"), this);
    m_toZero->setObjectName(QStringLiteral("RadioButton1"));
    m_keep = new QRadioButton(QStringLiteral("保持原库存不变"), this);
    m_keep->setObjectName(QStringLiteral("RadioButton2"));
    // Keeping the stock is the preselected choice, so an update run without touching the radios
    // leaves uncounted goods' stock as it was.
    m_keep->setChecked(true);

    m_update = new QPushButton(QStringLiteral("更新"), this);
    m_update->setObjectName(QStringLiteral("BitBtn1"));
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    // Escape works like the cancel button and closes the window through closeChildWindow.
    cancel->setShortcut(Qt::Key_Escape);
    connect(m_update, &QPushButton::clicked, this, &StocktakeUpdateWindow::runUpdate);
    connect(cancel, &QPushButton::clicked, this, [this] { closeChildWindow(this); });

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setTextVisible(false);
    // The bar starts empty; its maximum is only set by the first progress report from the update.
    m_progress->setValue(0);
    m_beside = new ActBeside(this);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_update);
    buttons->addWidget(cancel);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(question);
    outer->addWidget(m_toZero);
    outer->addWidget(m_keep);
    outer->addStretch();
    outer->addLayout(buttons);
    outer->addWidget(m_progress);
}

void StocktakeUpdateWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // After the window is up, so the warning stands over it and closing it is safe.
    QTimer::singleShot(0, this, &StocktakeUpdateWindow::checkList);
}

void StocktakeUpdateWindow::checkList()
{
    StocktakeService service(m_context.session.db());
    QString error;
    const std::optional<bool> has = service.hasList(&error);
    // A failed lookup shows its error and leaves the window open; only a definite "no list" closes
    // it.
    if (!has) {
        m_context.prompt.error(this, error);
        return;
    }
    if (!*has) {
        m_context.prompt.warn(this, StocktakeService::noListMessage());
        closeChildWindow(this);
    }
}

StocktakeService::Outcome StocktakeUpdateWindow::updateBeside(StocktakeService::Uncounted uncounted, QString *error)
{
    // The update's statements run for a while each on a large list (the
    // counts of a document, a batch of rows, the indexes built anew); on
    // the window's own thread it stood still for as long.
    StocktakeService::Outcome outcome = StocktakeService::Outcome::Failed;
    // The window outlives the act (it refuses to close until the act ends).
    QProgressBar *bar = m_progress;
    // outcome and error are captured by reference and written by the update; if the lambda never
    // runs, outcome stays Failed.
    m_beside->run(
        m_context.session.db(),
        [&](QSqlDatabase &db) {
            outcome = StocktakeService(db).update(
                uncounted,
                [bar](int done, int total) {
                    // The report may come from another thread, so it is queued to the bar's own
                    // event loop: done 3 of total 10 sets the maximum to 10 and the value to 3,
                    // showing 30%.
                    QMetaObject::invokeMethod(
                        bar,
                        [bar, done, total] {
                            bar->setMaximum(total);
                            bar->setValue(done);
                        },
                        Qt::QueuedConnection);
                },
                error);
        },
        error);
    // The last progress told before the act ended.
    QCoreApplication::sendPostedEvents(m_progress);
    return outcome;
}

void StocktakeUpdateWindow::runUpdate()
{
    if (!m_context.prompt.ask(this, QStringLiteral("现在就进行盘点更新吗？")))
        return;
    // Disabled for the length of the update so a second click cannot start another one; it is
    // enabled again whatever the outcome.
    m_update->setEnabled(false);
    QString error;
    const auto outcome = updateBeside(
        m_toZero->isChecked() ? StocktakeService::Uncounted::ToZero : StocktakeService::Uncounted::Keep, &error);
    m_update->setEnabled(true);
    switch (outcome) {
    case StocktakeService::Outcome::Done:
        m_context.prompt.info(this, QStringLiteral("盘点更新成功"));
        closeChildWindow(this);
        return;
    case StocktakeService::Outcome::NoList:
        m_context.prompt.warn(this, StocktakeService::noListMessage());
        closeChildWindow(this);
        return;
    // The bar goes back to zero so a later attempt does not start from the failed one's progress.
    case StocktakeService::Outcome::Failed:
        // Rolled back: nothing was corrected, the list is still there.
        m_progress->setValue(0);
        m_context.prompt.error(this, error);
        return;
    }
}

} // namespace tevaro
