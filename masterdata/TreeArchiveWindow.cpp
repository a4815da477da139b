#include "TreeArchiveWindow.h"

#include "BusyRetry.h"
#include "CachedStatement.h"
#include "Connections.h"
#include "DbError.h"
#include "Dialect.h"
#include "DialogRunner.h"
#include "GridPreviewDialog.h"
#include "LockedDelete.h"
#include "ChildWindow.h"
#include "Prompt.h"
#include "Session.h"
#include "TableDef.h"
#include "TreeRows.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tevaro {

namespace {

// A tree that hands a dropped node to its window instead of moving it itself.
class DropTree : public QTreeWidget
{
public:
    explicit DropTree(TreeArchiveWindow *owner) : QTreeWidget(owner), m_owner(owner) {}

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Enter opens the name of the current node for editing.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentItem()
            && state() != EditingState) {
            editItem(currentItem(), 0);
            return;
        }
        QTreeWidget::keyPressEvent(event);
    }

    void dropEvent(QDropEvent *event) override
    {
        QTreeWidgetItem *dragged = currentItem();
        QTreeWidgetItem *target = itemAt(event->position().toPoint());
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
        if (!dragged || !target || dragged == target)
            return;
        m_owner->moveNode(dragged->data(0, Qt::UserRole).toInt(), target->data(0, Qt::UserRole));
    }

private:
    TreeArchiveWindow *m_owner;
};

bool isWithin(const QTreeWidgetItem *item, const QTreeWidgetItem *ancestor)
{
    for (const QTreeWidgetItem *i = item; i; i = i->parent())
        if (i == ancestor)
            return true;
    return false;
}

} // namespace

TreeArchiveWindow::TreeArchiveWindow(const TreeKind &kind, const WindowContext &context, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_context(context), m_tree(new DropTree(this))
{
    setObjectName(kind.window);
    setWindowTitle(kind.caption);
    setAttribute(Qt::WA_DeleteOnClose);
    m_tree->setObjectName(QStringLiteral("dxDBTreeList1"));
    m_tree->setHeaderLabels({kind.nameLabel});
    m_tree->header()->setDefaultAlignment(Qt::AlignCenter);
    m_tree->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    m_tree->setDragDropMode(QAbstractItemView::InternalMove);
    m_tree->setDragEnabled(true);
    m_tree->setAcceptDrops(true);
    m_tree->setDropIndicatorShown(true);

    auto *buttons = new QHBoxLayout;
    auto add = [this, buttons](const QString &name, const QString &text, auto slot) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    add(kind.siblingButton, QStringLiteral("增加同类&A"), [this] { addSibling(); });
    add(kind.childButton, QStringLiteral("增加子类&C"), [this] { addChild(); });
    add(kind.deleteButton, QStringLiteral("删除&D"), [this] { deleteCurrent(); });
    add(QStringLiteral("BitBtn4"), QStringLiteral("打印&P"), [this] { printTree(); });
    add(QStringLiteral("BitBtn5"), QStringLiteral("退出&X"), [this] { closeChildWindow(this); });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tree, 1);
    layout->addLayout(buttons);
    resize(420, 520);
    connect(m_tree, &QTreeWidget::itemChanged, this, &TreeArchiveWindow::itemChanged);
    // An editor closed on a new node with nothing typed: the node goes.
    connect(m_tree->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
        QTreeWidgetItem *item = m_tree->currentItem();
        if (item && !item->data(0, Qt::UserRole).isValid() && item->text(0).isEmpty())
            delete item;
    });
    reload();
}

QPushButton *TreeArchiveWindow::button(const QString &name) const
{
    return findChild<QPushButton *>(name);
}

bool TreeArchiveWindow::reload()
{
    const QVariant keep = m_tree->currentItem() ? m_tree->currentItem()->data(0, Qt::UserRole) : QVariant();
    QVector<TreeRow> rows;
    QString error;
    m_filling = true;
    const bool ok = TreeRows::read(m_context.session.db(), m_kind, &rows, &error);
    if (ok)
        TreeRows::fill(m_tree, rows);
    m_filling = false;
    if (!ok) {
        m_context.prompt.error(this, error);
        return false;
    }
    if (keep.isValid())
        if (QTreeWidgetItem *i = itemOf(keep.toInt()))
            m_tree->setCurrentItem(i);
    if (!m_tree->currentItem() && m_tree->topLevelItemCount() > 0)
        m_tree->setCurrentItem(m_tree->topLevelItem(0));
    return true;
}

QTreeWidgetItem *TreeArchiveWindow::itemOf(int id) const
{
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).isValid() && (*it)->data(0, Qt::UserRole).toInt() == id)
            return *it;
    return nullptr;
}

void TreeArchiveWindow::addNode(const QVariant &parentId)
{
    m_pendingParent = parentId;
    QTreeWidgetItem *parent = parentId.isNull() ? nullptr : itemOf(parentId.toInt());
    m_filling = true;
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
    item->setFlags(item->flags() | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
    item->setData(0, Qt::UserRole + 1, parentId);
    m_filling = false;
    if (parent)
        parent->setExpanded(true);
    m_tree->setCurrentItem(item);
    m_tree->editItem(item, 0);
}

void TreeArchiveWindow::addSibling()
{
    QTreeWidgetItem *current = m_tree->currentItem();
    addNode(current ? current->data(0, Qt::UserRole + 1) : QVariant());
}

void TreeArchiveWindow::addChild()
{
    QTreeWidgetItem *current = m_tree->currentItem();
    if (!current || !current->data(0, Qt::UserRole).isValid())
        return;
    addNode(current->data(0, Qt::UserRole));
}

void TreeArchiveWindow::itemChanged(QTreeWidgetItem *item)
{
    if (m_filling)
        return;
    // The name is a key others refer to: stored without trailing blanks.
    const QString name = withoutTrailingBlanks(item->text(0));
    if (name != item->text(0)) {
        m_filling = true;
        item->setText(0, name);
        m_filling = false;
    }
    if (!item->data(0, Qt::UserRole).isValid() && name.isEmpty())
        return;
    if (!writeName(item, name))
        QMetaObject::invokeMethod(this, [this, item] { m_tree->editItem(item, 0); }, Qt::QueuedConnection);
}

bool TreeArchiveWindow::writeName(QTreeWidgetItem *item, const QString &name)
{
    QSqlDatabase db = m_context.session.db();
    if (item->data(0, Qt::UserRole).isValid()) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(m_kind.table, m_kind.nameField, m_kind.idField));
        q.addBindValue(name);
        q.addBindValue(item->data(0, Qt::UserRole).toInt());
        if (!q.exec()) {
            m_context.prompt.error(this, errorText(q.lastError()));
            return false;
        }
        if (q.numRowsAffected() == 0) {
            // Another workstation deleted the node since the tree was read.
            m_context.prompt.warn(this, QStringLiteral("该类别已被删除,未能改名."));
            QMetaObject::invokeMethod(this, [this] { reload(); }, Qt::QueuedConnection);
        }
        return true;
    }
    // A new node: its key is the next one, read inside the insert's
    // transaction with the tree closed to writers, so that a node another
    // workstation is adding in this moment is waited for, not given the same key.
    Transaction tx(db);
    if (!tx.begun()) {
        m_context.prompt.error(this, tx.error());
        return false;
    }
    if (const QString lock = Dialect::of(db).lockAgainstWriters({m_kind.table}); !lock.isEmpty()) {
        QSqlQuery q(db); // a table lock is not prepared: nothing is left to free
        if (!q.exec(lock)) {
            m_context.prompt.error(this, errorText(q.lastError()));
            return false;
        }
    }
    const QVariant parent = item->data(0, Qt::UserRole + 1);
    if (!parent.isNull()) {
        // The node it is added under may have been deleted by another
        // workstation since the tree was read: a key no node has would hang
        // the new node under nothing (and under a node given that key later).
        CachedStatement there(db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(m_kind.table, m_kind.idField),
                              true);
        if (!there.exec({parent}) || !there.query().next()) {
            m_context.prompt.error(this, errorText(there.query().lastError()));
            return false;
        }
        if (there.query().value(0).toInt() == 0) {
            m_context.prompt.warn(this, QStringLiteral("上级类别已被删除,未能增加."));
            // Read again once the editor has let go of the node, which goes with it.
            QMetaObject::invokeMethod(this, [this] { reload(); }, Qt::QueuedConnection);
            return true;
        }
    }
    int id = 0;
    {
        CachedStatement next(db, QStringLiteral("SELECT COALESCE(MAX(%1), 0) + 1 FROM %2").arg(m_kind.idField, m_kind.table),
                             true);
        if (!next.exec() || !next.query().next()) {
            m_context.prompt.error(this, errorText(next.query().lastError()));
            return false;
        }
        id = next.query().value(0).toInt();
    }
    CachedStatement insert(db, QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (?, ?, ?)")
                                   .arg(m_kind.table, m_kind.idField, m_kind.nameField, m_kind.parentField));
    if (!insert.exec({id, name, parent.isNull() ? QVariant(QMetaType::fromType<int>()) : parent}) || !tx.commit()) {
        m_context.prompt.error(this, insert.query().lastError().isValid() ? errorText(insert.query().lastError())
                                                                          : tx.error());
        return false;
    }
    m_filling = true;
    item->setData(0, Qt::UserRole, id);
    m_filling = false;
    return true;
}

bool TreeArchiveWindow::moveNode(int id, const QVariant &parentId)
{
    QTreeWidgetItem *node = itemOf(id);
    QTreeWidgetItem *target = parentId.isNull() ? nullptr : itemOf(parentId.toInt());
    if (!node || (target && isWithin(target, node)))
        return false; // onto itself or its own descendant: nothing changes
    // Another workstation may have moved nodes since this tree was read: the
    // target's ancestors are looked up in the database, with the tree closed
    // to writers, so that no two moves close a loop no root reaches.
    QSqlDatabase db = m_context.session.db();
    bool refused = false;
    QString error;
    const DbErrorKind outcome = BusyRetry::run([&]() -> DbErrorKind {
        refused = false;
        Transaction tx(db);
        if (!tx.begun()) {
            error = tx.error();
            return tx.errorKind();
        }
        const auto failed = [&](const QSqlError &e) {
            error = errorText(e);
            const DbErrorKind kind = classifyError(e, Dialect::of(db).backend());
            return kind == DbErrorKind::None ? DbErrorKind::Other : kind;
        };
        if (const QString lock = Dialect::of(db).lockAgainstWriters({m_kind.table}); !lock.isEmpty()) {
            QSqlQuery q(db); // a table lock is not prepared: nothing is left to free
            if (!q.exec(lock))
                return failed(q.lastError());
        }
        if (!parentId.isNull()) {
            // The target, if it is still there, and every node above it (UNION
            // ends a loop already there). A target gone is refused as a loop
            // is: the node would hang under no node at all.
            CachedStatement above(db,
                                  QStringLiteral("WITH RECURSIVE up(id) AS (SELECT %3 FROM %2 WHERE %3 = ? UNION "
                                                 "SELECT t.%1 FROM %2 t JOIN up ON t.%3 = up.id WHERE t.%1 IS NOT NULL) "
                                                 "SELECT COUNT(*), COUNT(CASE WHEN id = ? THEN 1 END) FROM up")
                                      .arg(m_kind.parentField, m_kind.table, m_kind.idField),
                                  true);
            if (!above.exec({parentId, id}) || !above.query().next())
                return failed(above.query().lastError());
            refused = above.query().value(0).toInt() == 0 || above.query().value(1).toInt() > 0;
            if (refused)
                return DbErrorKind::None;
        }
        {
            CachedStatement move(db, QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                                         .arg(m_kind.table, m_kind.parentField, m_kind.idField));
            if (!move.exec({parentId.isNull() ? QVariant(QMetaType::fromType<int>()) : parentId, id}))
                return failed(move.query().lastError());
        }
        if (!tx.commit()) {
            error = tx.error();
            return tx.errorKind();
        }
        return DbErrorKind::None;
    });
    if (outcome != DbErrorKind::None) {
        m_context.prompt.error(this, outcome == DbErrorKind::Busy ? BusyRetry::message() : error);
        return false;
    }
    if (refused) {
        reload(); // the tree as it is now, which refused the move
        return false;
    }
    m_tree->setCurrentItem(node);
    reload();
    return true;
}

void TreeArchiveWindow::deleteCurrent()
{
    QTreeWidgetItem *item = m_tree->currentItem();
    if (!item || !item->data(0, Qt::UserRole).isValid())
        return;
    if (!m_context.prompt.ask(this, QStringLiteral("是否要删除类别：") + item->text(0) + QStringLiteral(" ?")))
        return;
    // A node with children is refused like one in use, so nothing is
    // orphaned: the children are counted by the database in the delete itself,
    // since another workstation may have added one after this tree was read,
    // and the tree is closed to writers first, since one may be adding a child
    // in this very moment (the delete would not see it before it is committed).
    const int id = item->data(0, Qt::UserRole).toInt();
    LockedDelete::Plan plan;
    plan.closedTables = {m_kind.table};
    plan.remove = {QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND NOT EXISTS (SELECT 1 FROM %1 c WHERE c.%3 = ?)")
                       .arg(m_kind.table, m_kind.idField, m_kind.parentField),
                   {id, id}};
    plan.nothingDeletedIsInUse = true;
    const LockedDelete::Outcome outcome = LockedDelete(m_context.session.db(), plan).run();
    if (outcome != LockedDelete::Outcome::Deleted) {
        LockedDelete::tellRefused(m_context.prompt, this, outcome == LockedDelete::Outcome::Busy);
        reload();
        return;
    }
    QTreeWidgetItem *next = m_tree->itemBelow(item) ? m_tree->itemBelow(item) : m_tree->itemAbove(item);
    const QVariant nextId = next ? next->data(0, Qt::UserRole) : QVariant();
    m_tree->setCurrentItem(nullptr);
    reload();
    if (nextId.isValid())
        if (QTreeWidgetItem *n = itemOf(nextId.toInt()))
            m_tree->setCurrentItem(n);
}

void TreeArchiveWindow::printTree()
{
    // The whole tree, opened out, one indented name per row.
    QStandardItemModel model(0, 1);
    model.setHorizontalHeaderLabels({m_kind.nameLabel});
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        int depth = 0;
        for (QTreeWidgetItem *p = (*it)->parent(); p; p = p->parent())
            ++depth;
        model.appendRow(new QStandardItem(QString(depth * 4, QLatin1Char(' ')) + (*it)->text(0)));
    }
    QVector<int> rows(model.rowCount());
    for (int i = 0; i < rows.size(); ++i)
        rows[i] = i;
    GridPrintSettings settings;
    settings.title = m_kind.printTitle;
    settings.fitToWidth = false;
    GridPreviewDialog preview(GridPrintLayout(GridTable(&model, {0}, rows), settings), m_context.dialogs,
                              m_context.prompt, this);
    m_context.dialogs.run(preview);
}

} // namespace tevaro
