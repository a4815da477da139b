/*
 * Drives the account-set chooser: it reads the server and the last chosen set from QSettings,
 * connects through a new AccountSetStore built from the settings and the server box's text, and
 * fills the grid with the listed sets. Creating, deleting and refreshing each end by listing again
 * through connectAndList. Choosing and leaving are not done here: 选择, a double-click, 退出, Esc and
 * the close box only emit signals, and the dialog does not close itself on them.
 */
#include "AccountSetManager.h"

#include "AccountSetName.h"
#include "AccountSetStore.h"
#include "DialogRunner.h"
#include "Prompt.h"

#include <QCloseEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tevaro {

namespace {
const QString kConnectFailed = QStringLiteral("连接数据库时出错,请检查服务器是否已启动.");
}

AccountSetManager::AccountSetManager(QSettings &settings, Prompt &prompt, DialogRunner &dialogs,
                                     NewDialogFactory newDialog, QWidget *parent)
    : QDialog(parent), m_settings(settings), m_prompt(prompt), m_dialogs(dialogs), m_newDialog(std::move(newDialog))
{
    setObjectName(QStringLiteral("ztgl"));
    setWindowTitle(QStringLiteral("Tevaro软件 --【账套管理】"));
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);

    m_grid = new QTableWidget(0, 4, this);
    m_grid->setObjectName(QStringLiteral("dxDBGrid1"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("数据库名"), QStringLiteral("账本说明"), QStringLiteral("建立日期"),
                                       QStringLiteral("mrdb")});
    // The fourth column stays hidden; fill() writes "1" into it for every listed set.
    m_grid->setColumnHidden(3, true);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_grid->verticalHeader()->setDefaultSectionSize(22);

    // The box starts at ".", the local server, until openAtStart loads the saved name.
    m_server = new QLineEdit(QStringLiteral("."), this);
    m_server->setObjectName(QStringLiteral("Edit1"));
    QFont bold = m_server->font();
    bold.setBold(true);
    m_server->setFont(bold);
    m_server->setToolTip(QStringLiteral("输入数据库服务器的名称（IP或网络名）\n如果服务器为本机可输入“.”即可。"));

    auto button = [this](const char *name, const QString &text, const QString &hint) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        // No button becomes default on focus, so Enter goes to 选择, which is made the default
        // below.
        b->setAutoDefault(false);
        return b;
    };
    QPushButton *choose = button("BitBtn1", QStringLiteral("选择"), QStringLiteral("进入你选择的账套"));
    QPushButton *create = button("BitBtn2", QStringLiteral("新建"), QStringLiteral("建立一个新的账套"));
    QPushButton *remove = button("BitBtn3", QStringLiteral("删除"), QStringLiteral("删除数据库"));
    QPushButton *reread = button("BitBtn4", QStringLiteral("刷新"), QStringLiteral("重新连接主服务器"));
    QPushButton *quit = button("BitBtn6", QStringLiteral("退出"), QString());
    choose->setDefault(true);

    auto *side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("主服务器名"), this));
    side->addWidget(m_server);
    side->addSpacing(6);
    for (QPushButton *b : {choose, create, remove, reread, quit})
        side->addWidget(b);
    side->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(side);
    setFixedSize(560, 280);

    connect(choose, &QPushButton::clicked, this, &AccountSetManager::chooseRequested);
    connect(create, &QPushButton::clicked, this, &AccountSetManager::createNew);
    connect(remove, &QPushButton::clicked, this, &AccountSetManager::deleteCurrent);
    connect(reread, &QPushButton::clicked, this, &AccountSetManager::refresh);
    connect(quit, &QPushButton::clicked, this, &AccountSetManager::exitRequested);
    // Double-clicking a set chooses it just like 选择.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, &AccountSetManager::chooseRequested);
    m_grid->setFocus();
}

AccountSetManager::~AccountSetManager() = default;

QString AccountSetManager::serverText() const
{
    return m_server->text();
}

void AccountSetManager::openAtStart()
{
    // A first start writes the defaults: the local server and no account set.
    if (!m_settings.contains(QStringLiteral("server"))) {
        // The keys are "server" and "dfdb"; an empty "dfdb" means no set is preselected.
        m_settings.setValue(QStringLiteral("server"), QStringLiteral("."));
        m_settings.setValue(QStringLiteral("dfdb"), QString());
        m_settings.sync();
        m_remembered.clear();
    } else {
        m_server->setText(m_settings.value(QStringLiteral("server")).toString());
        m_remembered = m_settings.value(QStringLiteral("dfdb")).toString();
    }
    // Only the first listing preselects the remembered set; later listings select the first row.
    connectAndList(true);
}

bool AccountSetManager::connectAndList(bool preselect)
{
    QStringList problems;
    ServerConfig config = ServerConfig::fromSettings(m_settings, &problems);
    // A setting that cannot be used is said, and its default stands in for it.
    if (!problems.isEmpty())
        m_prompt.error(this, problems.join(QLatin1Char('\n')), QStringLiteral("错误"));
    // The server box overrides the server from the settings, so a name typed but not yet saved is
    // the one used.
    config.server = m_server->text();
    // Each call replaces the previous store; the store exists from here on even when connecting
    // fails.
    m_store = std::make_unique<AccountSetStore>(config);
    bool present = false;
    Status st = m_store->probeCatalog(&present);
    if (st && !present) {
        // A server without the catalog: the connection message once, then the
        // catalog is made; the list stays empty until it is read again.
        m_prompt.error(this, kConnectFailed, QStringLiteral("错误"));
        st = m_store->ensureCatalog();
        fill({}, false);
        if (!st)
            m_prompt.error(this, st.message(), QStringLiteral("错误"));
        // Returns whether the catalog could be made, not whether any set was listed.
        return st.ok();
    }
    QList<AccountSetInfo> sets;
    // A failed probe skips listing and falls through with its status.
    if (st)
        st = m_store->list(&sets);
    if (!st) {
        fill({}, false);
        // A setting found unusable only on the server is named; any other
        // failure is the connection's.
        m_prompt.error(this, st.code() == Status::Code::InvalidName ? st.message() : kConnectFailed,
                       QStringLiteral("错误"));
        return false;
    }
    fill(sets, preselect);
    return true;
}

void AccountSetManager::fill(const QList<AccountSetInfo> &sets, bool preselect)
{
    m_grid->setRowCount(0);
    // Without a remembered match the first row is selected; with no sets, none is.
    int current = sets.isEmpty() ? -1 : 0;
    for (int i = 0; i < sets.size(); ++i) {
        const AccountSetInfo &s = sets[i];
        m_grid->insertRow(i);
        m_grid->setItem(i, 0, new QTableWidgetItem(s.name));
        m_grid->setItem(i, 1, new QTableWidgetItem(s.description));
        m_grid->setItem(i, 2, new QTableWidgetItem(s.created.date().toString(QStringLiteral("yyyy-MM-dd"))));
        m_grid->setItem(i, 3, new QTableWidgetItem(QStringLiteral("1")));
    }
    // The first account set whose name begins with the one chosen last.
    if (preselect && !m_remembered.isEmpty())
        for (int i = 0; i < sets.size(); ++i)
            if (sets[i].name.startsWith(m_remembered, Qt::CaseInsensitive)) {
                current = i;
                break;
            }
    if (current >= 0)
        m_grid->selectRow(current);
}

void AccountSetManager::refresh()
{
    connectAndList(false);
    // The server typed is remembered also when it could not be reached.
    m_settings.setValue(QStringLiteral("server"), m_server->text());
    m_settings.sync();
}

void AccountSetManager::createNew()
{
    // Account sets are made only on the local default, typed exactly as ".".
    if (m_server->text() != QLatin1String(".")) {
        m_prompt.message(this, QStringLiteral("错误"), Prompt::Icon::Information,
                         QStringLiteral("只有主服务器名为.的时候才能建立新的账套."));
        return;
    }
    if (!m_store)
        connectAndList(false);
    std::unique_ptr<QDialog> dialog(m_newDialog(*m_store, this));
    m_dialogs.run(*dialog);
    // The dialog is destroyed once it returns, and the list is read again to show any set it made.
    dialog.reset();
    connectAndList(false);
}

void AccountSetManager::deleteCurrent()
{
    const QString shown = currentName();
    // Nothing is asked when no row is current.
    if (shown.isEmpty())
        return;
    if (!m_prompt.ask(this, QStringLiteral("是否决定删除名为 ") + shown + QStringLiteral(" 的数据库（账套）?")))
        return;
    // The listed name is used as a file or database name only once it is valid.
    if (!AccountSetName::normalize(shown)) {
        m_prompt.error(this, AccountSetName::invalidMessage(), QStringLiteral("错误"));
        return;
    }
    // A current row exists only after a listing, and listing made m_store, so the store is set
    // here.
    const Status st = m_store->drop(shown);
    if (!st) {
        m_prompt.error(this, st.message(), QStringLiteral("错误"));
        // The list is read again after a failed drop as well, to show what the server still holds.
        connectAndList(false);
        return;
    }
    m_prompt.info(this, QStringLiteral("数据库（账套）已删除."));
    connectAndList(false);
}

QString AccountSetManager::currentName() const
{
    const int row = m_grid->currentRow();
    // A row without a first-column item counts as no selection.
    if (row < 0 || !m_grid->item(row, 0))
        return QString();
    return m_grid->item(row, 0)->text();
}

QStringList AccountSetManager::listedNames() const
{
    QStringList out;
    for (int i = 0; i < m_grid->rowCount(); ++i)
        out << m_grid->item(i, 0)->text();
    return out;
}

void AccountSetManager::closeEvent(QCloseEvent *event)
{
    // The close box does not close the dialog; closing is left to whoever handles exitRequested.
    event->ignore();
    Q_EMIT exitRequested();
}

void AccountSetManager::reject()
{
    // Esc reaches reject(), which here neither hides the dialog nor sets a result, it only emits
    // exitRequested.
    Q_EMIT exitRequested();
}

} // namespace tevaro
