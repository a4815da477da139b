/*
 * Builds the operators window. Page 档案 edits table CZYDA through a TableEditor whose hooks wrap
 * each post and delete of an operator in one transaction together with the matching OperatorRights
 * change. Page 权限 shows one checkable list per RightsLists entry. Switching to 权限 calls
 * showRights, which posts any pending row, records the current operator in m_shownId and
 * m_shownName, and loads the checks. saveRights later writes the checks for that recorded id.
 * keepInStep keeps items of the same right name in every list in one state, and the m_stepping
 * flag switches it off while showRights fills the lists.
 */
#include "OperatorsWindow.h"

#include "BusyRetry.h"
#include "Connections.h"
#include "LineGrid.h"
#include "OperatorRights.h"
#include "PasswordHash.h"
#include "Prompt.h"
#include "RecordSet.h"
#include "RightsLists.h"
#include "ServerConfig.h"
#include "Session.h"
#include "TableEditor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tevaro {

namespace {

using B = DataNavigator::Button;

const QString kCaption = QStringLiteral("提示信息");

// Built once on first call and shared by every window opened afterwards. czyid is the key column.
const TableEditorKind &operatorsTable()
{
    static const TableEditorKind k{
        QStringLiteral("CZYDA"),
        {QStringLiteral("czyid")},
        QString(),
        {{QStringLiteral("czyid"), QStringLiteral("操作员编码"), 6, {}, false, false, 129},
         {QStringLiteral("czyname"), QStringLiteral("操作员名称"), 10, {}, false, false, 141},
         {QStringLiteral("pass"), QStringLiteral("密码"), 0, {}, true, true, 166}},
        {{B::First, QStringLiteral("第一页"), QStringLiteral("First")},
         {B::Prior, QStringLiteral("上一页"), QStringLiteral("Prior")},
         {B::Next, QStringLiteral("下一页"), QStringLiteral("Next")},
         {B::Last, QStringLiteral("最未页"), QStringLiteral("Last")},
         {B::Insert, QStringLiteral("增加&A"), QStringLiteral("Insert")},
         {B::Edit, QStringLiteral("修改&E"), QStringLiteral("Edit")},
         {B::Delete, QStringLiteral("删除&D"), QStringLiteral("Delete")},
         {B::Post, QStringLiteral("保存&S"), QStringLiteral("Post")},
         {B::Cancel, QStringLiteral("取消&C"), QStringLiteral("Cancel")},
         {B::Refresh, QStringLiteral("刷新&R"), QStringLiteral("Refresh")}}};
    return k;
}

} // namespace

// Both pages are built before the editor is opened, so its hooks are installed before the first
// read.
OperatorsWindow::OperatorsWindow(const WindowContext &context, QWidget *parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("czydawh"));
    setWindowTitle(QStringLiteral("操作员档案权限维护"));
    setFixedSize(560, 380);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_pages->addTab(buildOperatorsPage(), QStringLiteral("档案"));
    m_pages->addTab(buildRightsPage(), QStringLiteral("权限"));
    // Only entering 权限 loads rights. Going back to 档案, or the switch back that showRights itself
    // makes, does nothing here.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 1)
            showRights();
    });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_pages);
    m_editor->open();
}

QWidget *OperatorsWindow::buildOperatorsPage()
{
    auto *page = new QWidget(this);
    // The constructor, showRights, saveRights and clearPassword all use m_editor, so this page
    // must be built before any of them runs.
    m_editor = new TableEditor(operatorsTable(), m_context.session.db(), m_context.prompt, page);
    QSqlDatabase db = m_context.session.db();
    TableEditor::Hooks hooks;
    // Settings are read each time a row is inserted, so a changed initial password applies to the
    // next new operator. Only its hash is put in the row.
    hooks.newRow = [] {
        // The initial password of the settings, stored as its hash.
        const QString initial = ServerConfig::fromSettings(QSettings()).schema.initialOperatorPassword;
        return QVariantMap{{QStringLiteral("pass"), PasswordHash::hash(initial)}};
    };
    // The operator's rights follow a new id or name in the same transaction.
    hooks.post = [this, db](RecordSet &rs, QString *error, DbErrorKind *kind) {
        const bool inserting = rs.state() == RecordSet::State::Insert;
        const QString oldId = rs.storedValue(QStringLiteral("czyid")).toString();
        Transaction tx(db);
        if (!tx.begun()) {
            *error = tx.error();
            *kind = tx.errorKind();
            return false;
        }
        if (!rs.post()) {
            *error = rs.lastError();
            *kind = rs.lastErrorKind();
            return false;
        }
        const QString newId = rs.text(QStringLiteral("czyid"));
        // A newly inserted operator has no rights rows, so follow runs only for an edit. It also
        // receives the name, so renaming alone updates czyname in menu. After a rollback, refresh
        // re-reads the record set, whose row post() has already changed.
        if (!inserting && !OperatorRights(db).follow(oldId, newId, rs.text(QStringLiteral("czyname")), error)) {
            tx.rollback();
            rs.refresh();
            return false;
        }
        // A failed commit also re-reads the records, because the posted row was never stored.
        if (!tx.commit()) {
            *error = tx.error();
            *kind = tx.errorKind();
            rs.refresh();
            return false;
        }
        // The logged-in operator renamed: the session follows, so his rights and
        // the documents he writes keep naming him.
        if (!inserting && oldId.compare(m_context.session.operatorId(), Qt::CaseInsensitive) == 0)
            m_context.session.setOperatorId(newId);
        return true;
    };
    hooks.remove = [db](RecordSet &rs, QString *error, DbErrorKind *kind) {
        // The id is taken before removeCurrent, because afterwards the current row is another
        // operator.
        const QString id = rs.text(QStringLiteral("czyid"));
        Transaction tx(db);
        if (!tx.begun()) {
            *error = tx.error();
            *kind = tx.errorKind();
            return false;
        }
        if (!rs.removeCurrent()) {
            *error = rs.lastError();
            *kind = rs.lastErrorKind();
            return false;
        }
        // On failure the window reads the operators again after the rollback:
        // read inside the transaction they would miss the one not deleted.
        if (!OperatorRights(db).dropAll(id, error)) {
            tx.rollback();
            rs.refresh();
            return false;
        }
        if (!tx.commit()) {
            *error = tx.error();
            *kind = tx.errorKind();
            rs.refresh();
            return false;
        }
        return true;
    };
    // A failure of the kinds the window names (a taken id or name, an empty
    // one; an operator in use) is said in its words; any other, a busy
    // database or a refused commit, says what happened, so the operator
    // knows to try again.
    const auto tell = [this](QList<DbErrorKind> named, const QString &text) {
        return [this, named, text](const QString &error, DbErrorKind kind) {
            // For example, a post failing with Unique or Invalid shows the fixed duplicate-id
            // warning. A Busy failure shows BusyRetry's message instead of the driver's text.
            if (named.contains(kind))
                m_context.prompt.warn(this, text, kCaption);
            else
                m_context.prompt.error(this, kind == DbErrorKind::Busy ? BusyRetry::message() : error, kCaption);
        };
    };
    hooks.postFailed = tell({DbErrorKind::Unique, DbErrorKind::Invalid}, QStringLiteral("操作员编码不能重复。"));
    hooks.removeFailed = tell({DbErrorKind::Reference}, QStringLiteral("记录已被使用，不能删除。"));
    m_editor->setHooks(hooks);

    LineGrid *grid = m_editor->grid();
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu opens at the click point on the grid's viewport. Dismissing it returns no action,
    // so the password is cleared only when 清除密码 is chosen.
    connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint &at) {
        QMenu menu(this);
        QAction *clear = menu.addAction(QStringLiteral("清除密码"));
        clear->setObjectName(QStringLiteral("N1"));
        if (menu.exec(grid->viewport()->mapToGlobal(at)) == clear)
            clearPassword();
    });
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(m_editor);
    return page;
}

QWidget *OperatorsWindow::buildRightsPage()
{
    auto *page = new QWidget(this);
    m_name = new QLabel(page);
    m_name->setObjectName(QStringLiteral("Label2"));
    m_saveRights = new QPushButton(QStringLiteral("保存"), page);
    m_saveRights->setObjectName(QStringLiteral("BitBtn5"));
    connect(m_saveRights, &QPushButton::clicked, this, &OperatorsWindow::saveRights);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("操作员"), page));
    top->addWidget(m_name);
    top->addStretch();
    top->addWidget(m_saveRights);

    m_rightsPages = new QTabWidget(page);
    m_rightsPages->setObjectName(QStringLiteral("PageControl2"));
    // One tab per entry, in the order of RightsLists::all(). An index into m_lists therefore
    // equals the tab index, which rightsList(page) relies on.
    for (const RightsList &def : RightsLists::all()) {
        auto *tab = new QWidget(m_rightsPages);
        auto *list = new QListWidget(tab);
        list->setObjectName(def.list);
        // Multi-column lists wrap into 200-pixel grid cells, a little wider than each item's
        // 180-pixel hint.
        if (def.columns > 1) {
            // Items run down one column, then the next.
            list->setFlow(QListView::TopToBottom);
            list->setWrapping(true);
            list->setResizeMode(QListView::Adjust);
            list->setGridSize(QSize(200, 16));
        }
        for (const QString &right : def.rights) {
            auto *item = new QListWidgetItem(right, list);
            // The items have no selectable flag: they can be checked but never selected.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
            item->setSizeHint(QSize(180, 16));
        }
        // itemChanged also fires for checks set by the 全选 and 清除 buttons, so those changes reach
        // the twin item in the other list too.
        connect(list, &QListWidget::itemChanged, this, &OperatorsWindow::keepInStep);
        auto *all = new QPushButton(QStringLiteral("全选"), tab);
        all->setObjectName(def.selectAll);
        auto *none = new QPushButton(QStringLiteral("清除"), tab);
        none->setObjectName(def.clearAll);
        // The binding is copied into state = state because a C++17 lambda cannot capture a
        // structured binding.
        for (auto [button, state] : {std::pair{all, Qt::Checked}, std::pair{none, Qt::Unchecked}})
            connect(button, &QPushButton::clicked, this, [list, state = state] {
                for (int i = 0; i < list->count(); ++i)
                    list->item(i)->setCheckState(state);
            });
        auto *buttons = new QVBoxLayout;
        buttons->addWidget(all);
        buttons->addWidget(none);
        buttons->addStretch();
        auto *row = new QHBoxLayout(tab);
        row->addWidget(list, 1);
        row->addLayout(buttons);
        m_rightsPages->addTab(tab, def.tab);
        m_lists << list;
    }
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(m_rightsPages, 1);
    return page;
}

QListWidget *OperatorsWindow::rightsList(int page) const
{
    // Returns null for a page outside the five lists.
    return m_lists.value(page);
}

void OperatorsWindow::keepInStep(QListWidgetItem *changed)
{
    // Setting the twin's check state emits itemChanged again. Without this flag the two items
    // would keep calling each other. For example, checking 按供货商查销售 on 查询报表 checks the same item on
    // POS销售 once, and the echo stops here.
    if (m_stepping)
        return;
    m_stepping = true;
    for (QListWidget *list : m_lists)
        for (QListWidgetItem *item : list->findItems(changed->text(), Qt::MatchExactly))
            if (item != changed)
                item->setCheckState(changed->checkState());
    m_stepping = false;
}

void OperatorsWindow::showRights()
{
    RecordSet &rs = m_editor->records();
    // Rights belong to a stored operator: a pending row is posted first (a new
    // one without an id dropped), and without operators the page stays on 档案.
    if (!m_editor->leaveRow() || rs.isEmpty()) {
        m_pages->setCurrentIndex(0);
        return;
    }
    m_shownId = rs.text(QStringLiteral("czyid"));
    m_shownName = rs.text(QStringLiteral("czyname"));
    m_name->setText(m_shownName);
    QString error;
    const std::optional<QSet<QString>> granted = OperatorRights(m_context.session.db()).load(m_shownId, &error);
    // When the read fails, the error is shown and every list is left unchecked, because value_or
    // falls back to an empty set.
    if (!granted)
        m_context.prompt.error(this, error, kCaption);
    // Every item is set from the same set, so twins already agree and keepInStep is switched off
    // for the fill.
    m_stepping = true;
    for (QListWidget *list : m_lists)
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState(granted.value_or(QSet<QString>()).contains(list->item(i)->text())
                                             ? Qt::Checked
                                             : Qt::Unchecked);
    m_stepping = false;
}

void OperatorsWindow::saveRights()
{
    // Nothing is saved until 权限 has been shown at least once and has recorded an operator.
    if (m_shownId.isEmpty())
        return;
    QSet<QString> granted;
    // A right ticked in two lists is collected twice, but the set keeps it once.
    for (QListWidget *list : m_lists)
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->checkState() == Qt::Checked)
                granted.insert(list->item(i)->text());
    QString error;
    // Saves under the operator recorded when 权限 was entered, not whatever row the editor holds
    // now.
    if (!OperatorRights(m_context.session.db()).save(m_shownId, m_shownName, granted, &error)) {
        m_context.prompt.error(this, error, kCaption);
        return;
    }
    m_context.prompt.info(this, QStringLiteral("保存成功。"), kCaption);
}

void OperatorsWindow::clearPassword()
{
    RecordSet &rs = m_editor->records();
    if (rs.isEmpty())
        return;
    // The password becomes the hash of an empty string. postPending then writes it through the
    // same post hook as any edit.
    rs.setValue(QStringLiteral("pass"), PasswordHash::hash(QString()));
    m_editor->postPending();
}

} // namespace tevaro
