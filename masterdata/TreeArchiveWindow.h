#pragma once

#include "TreeKind.h"
#include "WindowContext.h"

#include <QVariant>
#include <QWidget>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tevaro {

// The category and region trees: one window design kept by parent id, any
// depth. 增加同类 and 增加子类 add a node and open its name for typing (the
// row is written when the name is entered), names are edited in place, a
// node dragged onto another takes it as parent, 删除 asks first and refuses a
// node still in use or with children, 打印 previews the whole tree.
class TreeArchiveWindow : public QWidget
{
    Q_OBJECT
public:
    TreeArchiveWindow(const TreeKind &kind, const WindowContext &context, QWidget *parent = nullptr);

    QTreeWidget *tree() const { return m_tree; }
    QPushButton *button(const QString &name) const;
    const TreeKind &kind() const { return m_kind; }
    QSize sizeHint() const override { return QSize(420, 520); }

    void addSibling();   // 增加同类
    void addChild();     // 增加子类
    void deleteCurrent(); // 删除
    void printTree();    // 打印
    // Writes a new name of a node (a new node: inserts it); false and the
    // node kept open when the database refuses it. A node another
    // workstation deleted meanwhile, or a new node whose parent it deleted,
    // is not stored: the user is told and the tree read again (true: nothing
    // to keep open).
    bool writeName(QTreeWidgetItem *item, const QString &name);
    // Makes `parentId` (NULL: top level) the parent of the node; refused onto
    // the node itself or one of its own descendants.
    bool moveNode(int id, const QVariant &parentId);
    bool reload();

private:
    void addNode(const QVariant &parentId);
    void itemChanged(QTreeWidgetItem *item);
    QTreeWidgetItem *itemOf(int id) const;

    const TreeKind &m_kind;
    WindowContext m_context;
    QTreeWidget *m_tree;
    QVariant m_pendingParent;
    bool m_filling = false;
};

} // namespace tevaro
