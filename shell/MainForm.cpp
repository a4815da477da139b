/*
 * Builds the MDI main window: a top bar showing the session's working period and operator, a menu
 * tree made from CommandTable, and a WindowHost that opens or raises child windows made by the
 * WindowRegistry. Menu actions call runCommand, which either handles a window command itself or
 * tests the command's right before the host opens the window. The pickers and the session stay in
 * step both ways: picker edits go into the session, and the session's signals redraw the pickers.
 * Closing first asks the operator, then needs every child to close, and only then emits closed.
 */
#include "MainForm.h"

#include "DbError.h"
#include "Clock.h"
#include "CommandTable.h"
#include "Prompt.h"
#include "Session.h"
#include "WindowHost.h"
#include "WindowRegistry.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QToolBar>

namespace tevaro {

MainForm::MainForm(Session &session, Prompt &prompt, DialogRunner &dialogs, Clock &clock, const WindowRegistry &registry,
                   QWidget *parent)
    : QMainWindow(parent), m_context{session, prompt, dialogs, clock, *this}, m_registry(registry)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("『Tevaro软件』"));
    resize(746, 484);
    setMinimumSize(640, 480);
    m_area = new QMdiArea(this);
    m_area->setObjectName(QStringLiteral("MDIClient"));
    setCentralWidget(m_area);
    m_host = new WindowHost(m_area, this);
    // The period is reset before the top bar exists and before the session's signals are
    // connected, so this reset reaches no widget. The refreshTopBar call at the end then shows it.
    m_context.session.resetPeriod(m_context.clock.today());
    buildTopBar();
    buildMenus();
    loadBackground();
    connect(&m_context.session, &Session::operatorChanged, this, &MainForm::refreshTopBar);
    connect(&m_context.session, &Session::periodChanged, this, &MainForm::refreshTopBar);
    refreshTopBar();
}

MainForm::~MainForm() = default;

void MainForm::buildTopBar()
{
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("Panel1"));
    bar->setMovable(false);
    bar->setFloatable(false);
    auto *panel = new QWidget(bar);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(6, 1, 6, 1);
    auto makePicker = [panel](const char *name) {
        auto *p = new QDateEdit(panel);
        p->setObjectName(QLatin1String(name));
        p->setCalendarPopup(true);
        p->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        p->setMinimumWidth(104);
        return p;
    };
    m_start = makePicker("DateTimePicker2");
    m_end = makePicker("DateTimePicker1");
    m_operator = new QLabel(QStringLiteral("Label4"), panel);
    m_operator->setObjectName(QStringLiteral("Label4"));
    row->addWidget(new QLabel(QStringLiteral("操作日期"), panel));
    row->addWidget(m_start);
    row->addWidget(new QLabel(QStringLiteral("至"), panel));
    row->addWidget(m_end);
    row->addWidget(new QLabel(QStringLiteral(" 操作员："), panel));
    row->addWidget(m_operator);
    row->addStretch();
    bar->addWidget(panel);
    addToolBar(Qt::TopToolBarArea, bar);
    // The pickers change only the date; the stored times stay 00:00:00 and
    // 23:59:59. A start after the end is refused and the picker shows the
    // period as it stands.
    connect(m_start, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        Session &s = m_context.session;
        // An unchanged date returns early. This also absorbs the dateChanged that refreshTopBar's
        // own setDate sends.
        if (d == s.periodStart().date())
            return;
        if (d > s.periodEnd().date())
            refusePeriod();
        else
            s.setPeriodStartDate(d);
    });
    connect(m_end, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        Session &s = m_context.session;
        if (d == s.periodEnd().date())
            return;
        if (d < s.periodStart().date())
            refusePeriod();
        else
            s.setPeriodEndDate(d);
    });
}

void MainForm::refusePeriod()
{
    // The picker is put back to the session's date first. The dateChanged that follows equals the
    // session date and returns early, and only then does the warning show.
    refreshTopBar();
    m_context.prompt.warn(this, QStringLiteral("开始日期不能晚于结束日期."));
}

void MainForm::refreshTopBar()
{
    const Session &s = m_context.session;
    // A date is set only when it differs, so no needless dateChanged is sent.
    if (m_start->date() != s.periodStart().date())
        m_start->setDate(s.periodStart().date());
    if (m_end->date() != s.periodEnd().date())
        m_end->setDate(s.periodEnd().date());
    // With no operator logged in, the label keeps the placeholder text Label4.
    m_operator->setText(s.operatorId().isEmpty() ? QStringLiteral("Label4") : s.operatorId());
}

void MainForm::buildMenus()
{
    // Each key joins the captions with '>' after each one. For example, path A, B, C gives keys
    // "A>" and "A>B>", so submenus with the same caption under different parents stay apart.
    QHash<QString, QMenu *> menus; // by path prefix
    for (const MenuCommand &c : CommandTable::all()) {
        QMenu *parentMenu = nullptr;
        QString key;
        // Every caption but the last is a menu; the last caption becomes the action's text.
        for (int i = 0; i + 1 < c.path.size(); ++i) {
            key += c.path[i] + QLatin1Char('>');
            QMenu *m = menus.value(key);
            if (!m) {
                m = parentMenu ? parentMenu->addMenu(c.path[i]) : menuBar()->addMenu(c.path[i]);
                menus.insert(key, m);
            }
            parentMenu = m;
        }
        if (c.separatorBefore)
            parentMenu->addSeparator();
        QAction *a = parentMenu->addAction(c.path.last());
        a->setObjectName(c.item);
        a->setVisible(!c.hidden);
        // Stored under the upper-cased item, so action() finds it whatever the case.
        m_actions.insert(c.item.toUpper(), a);
        const QString item = c.item;
        connect(a, &QAction::triggered, this, [this, item] { runCommand(item); });
        if (!c.window.isEmpty())
            a->setEnabled(m_registry.contains(c.window)); // windows of later work stay disabled
    }
    // N88 starts checked.
    if (QAction *tools = action(QStringLiteral("N88"))) {
        tools->setCheckable(true);
        tools->setChecked(true);
    }
}

void MainForm::loadBackground()
{
    // A picture beside the program, tiled over the client area; none, no message.
    const QString path = QCoreApplication::applicationDirPath() + QLatin1String("/server.bmp");
    if (!QFileInfo::exists(path))
        return;
    QPixmap pm(path);
    if (!pm.isNull())
        m_area->setBackground(QBrush(pm));
}

bool MainForm::hasRight(const QString &right)
{
    // Looks for a row in the menu table for the current operator and this right. A query error
    // shows the database text and a missing row shows the no-right warning; both return false.
    QSqlQuery q(m_context.session.db());
    q.prepare(QStringLiteral("SELECT 1 FROM menu WHERE czyid = ? AND menuname = ?"));
    q.addBindValue(m_context.session.operatorId());
    q.addBindValue(right);
    if (!q.exec()) {
        m_context.prompt.error(this, errorText(q.lastError()));
        return false;
    }
    if (q.next())
        return true;
    m_context.prompt.warn(this, QStringLiteral("您无权执行该功能。"));
    return false;
}

QWidget *MainForm::runCommand(const QString &item)
{
    const MenuCommand *c = CommandTable::byItem(item);
    if (!c)
        return nullptr;
    if (c->window.isEmpty()) {
        // Passed upper-cased, because runWindowCommand compares against upper-case item names.
        runWindowCommand(c->item.toUpper());
        return nullptr;
    }
    // Checked again because runCommand is public, and a disabled action does not stop callers from
    // outside the menu.
    if (!m_registry.contains(c->window))
        return nullptr;
    // An empty right means no test is made.
    if (!c->right.isEmpty() && !hasRight(c->right))
        return nullptr;
    const QString window = c->window;
    // Only the navigation window is restored before it is raised.
    const bool restore = c->item == QLatin1String("N11");
    // The lambda hands the shared context to the registry's create. Whether it is called is left
    // to the host.
    return m_host->openOrRaise(window, [this, window] { return m_registry.create(window, m_context); }, restore);
}

void MainForm::runWindowCommand(const QString &item)
{
    if (item == QLatin1String("N8")) { // 更换操作员
        // The operator change goes to the handler only after every child has closed, and only when
        // a handler was set.
        if (closeChildren() && m_changeOperator)
            m_changeOperator();
    } else if (item == QLatin1String("N6")) {
        close();
    } else if (item == QLatin1String("N78")) {
        m_area->tileSubWindows();
    } else if (item == QLatin1String("N79")) {
        m_area->cascadeSubWindows();
    } else if (item == QLatin1String("N85")) {
        closeChildren();
    } else if (item == QLatin1String("N80")) {
        m_host->arrangeIcons();
    } else if (item == QLatin1String("N81")) {
        m_area->activatePreviousSubWindow();
    } else if (item == QLatin1String("N82")) {
        m_area->activateNextSubWindow();
    }
}

bool MainForm::closeChildren()
{
    return m_host->closeAll();
}

void MainForm::closeEvent(QCloseEvent *event)
{
    // Declining the question keeps the program running with no child closed.
    if (!m_context.prompt.question(this, QStringLiteral("提示"), QStringLiteral("是否要退出程序？"))) {
        event->ignore();
        return;
    }
    // A child that refuses to close (its own question) keeps the program running.
    if (!closeChildren()) {
        event->ignore();
        return;
    }
    event->accept();
    // closed is emitted only after the event has been accepted.
    Q_EMIT closed();
}

} // namespace tevaro
