#include "Shell.h"

#include "AccountSetManager.h"
#include "DialogRunner.h"
#include "LoginDialog.h"
#include "MainForm.h"
#include "OperatorsWindow.h"
#include "PasswordWindow.h"
#include "Prompt.h"
#include "Splash.h"
#include "WindowRegistry.h"

#include <QCoreApplication>
#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSettings>

namespace tevaro {

namespace {

// The program's icon, drawn rather than shipped: every window and the task
// bar show it instead of the desktop's generic one.
QIcon programIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48, 64}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0x1f, 0x5f, 0xa8));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 6.0, size / 6.0);
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(size * 2 / 3);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("T"));
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

// The navigation window: an empty child window kept for the operator's own use.
class NavigationWindow : public QWidget
{
public:
    NavigationWindow()
    {
        setWindowTitle(QStringLiteral("业务导航"));
        setFixedSize(610, 351);
    }
};

} // namespace

void registerShellWindows(WindowRegistry &registry)
{
    if (!registry.contains(QStringLiteral("czydawh")))
        registry.add(QStringLiteral("czydawh"),
                     [](const WindowContext &c) -> QWidget * { return new OperatorsWindow(c); });
    if (!registry.contains(QStringLiteral("xgczypass")))
        registry.add(QStringLiteral("xgczypass"), [](const WindowContext &c) -> QWidget * {
            return new PasswordWindow(PasswordWindow::Kind::Operator, c);
        });
    if (!registry.contains(QStringLiteral("Editsyypass")))
        registry.add(QStringLiteral("Editsyypass"), [](const WindowContext &c) -> QWidget * {
            return new PasswordWindow(PasswordWindow::Kind::Cashier, c);
        });
}

Shell::Shell(QSettings &settings, Prompt &prompt, DialogRunner &dialogs, Clock &clock, WindowRegistry &registry,
             NewAccountSetDialog::SeedProvider seeds, QObject *parent)
    : QObject(parent), m_settings(settings), m_prompt(prompt), m_dialogs(dialogs), m_clock(clock), m_registry(registry),
      m_seeds(std::move(seeds))
{
    registerOwnWindows();
}

Shell::~Shell() = default;

void Shell::registerOwnWindows()
{
    if (!m_registry.contains(QStringLiteral("ywdh")))
        m_registry.add(QStringLiteral("ywdh"), [](const WindowContext &) { return new NavigationWindow; });
    registerShellWindows(m_registry);
}

void Shell::start()
{
    // Splash first, then the title, then the main window (hidden), the login
    // (hidden) and the account-set manager on top.
    QApplication::setWindowIcon(programIcon());
    m_splash = std::make_unique<Splash>();
    m_splash->show();
    QCoreApplication::processEvents();
    // No application display name: on this desktop it would be appended to
    // every window caption, which must read exactly as its own text.
    // The main window exists from the start, hidden until the first login.
    m_main = std::make_unique<MainForm>(m_session, m_prompt, m_dialogs, m_clock, m_registry);
    m_main->setChangeOperatorHandler([this] { changeOperator(); });
    connect(m_main.get(), &MainForm::closed, this, &Shell::exitRequested);
    m_login = std::make_unique<LoginDialog>(m_session, m_prompt);
    m_manager = std::make_unique<AccountSetManager>(
        m_settings, m_prompt, m_dialogs, [this](AccountSetStore &store, QWidget *parent) -> QDialog * {
            return new NewAccountSetDialog(store, m_prompt, m_seeds, parent);
        });
    connect(m_manager.get(), &AccountSetManager::chooseRequested, this, &Shell::choose);
    connect(m_manager.get(), &AccountSetManager::exitRequested, this, &Shell::exitRequested);
    // Ends the event loop without asking every window to close again: the
    // manager answers a close by asking to exit (a quit would ask it again and
    // again), and the main window has asked its own question already.
    connect(this, &Shell::exitRequested, qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    m_manager->show();
    m_manager->openAtStart();
}

void Shell::choose()
{
    const QString name = m_manager->currentName();
    if (!m_login->prepare(m_manager->store(), name))
        return;
    rememberChoice(name);
    if (m_dialogs.run(*m_login) != QDialog::Accepted)
        return;
    m_splash->hide();
    m_manager->hide();
    m_main->showMaximized();
}

void Shell::rememberChoice(const QString &accountSet)
{
    // Remembered as soon as the login opens, whether or not the login succeeds.
    m_settings.setValue(QStringLiteral("server"), m_manager->serverText());
    m_settings.setValue(QStringLiteral("dfdb"), accountSet);
    m_settings.sync();
}

void Shell::changeOperator()
{
    const QString name = m_session.accountSet();
    if (!m_login->prepare(m_manager->store(), name))
        return;
    rememberChoice(name);
    m_dialogs.run(*m_login);
    // A cancelled login keeps the operator who was logged in.
}

} // namespace tevaro
