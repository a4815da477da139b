/*
 * Reads a tree archive's rows and turns them into a QTreeWidget hierarchy, then searches that
 * widget by name prefix. fill places each row under its parent's item and builds parents on demand
 * through a memoised recursion, so rows may come in any order.
 */
#include "TreeRows.h"

#include "DbError.h"
#include "Dialect.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStyle>
#include <QTreeWidget>
#include <functional>

namespace tevaro::TreeRows {

bool read(const QSqlDatabase &db, const TreeKind &kind, QVector<TreeRow> *rows, QString *error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT %1, %2, %3 FROM %4 ORDER BY %2, %1")
                    .arg(kind.idField, kind.nameField, kind.parentField, kind.table))) {
        *error = errorText(q.lastError());
        return false;
    }
    rows->clear();
    // A NULL parent stays an invalid QVariant, which fill reads as top level; any other parent is
    // kept as an int.
    while (q.next())
        rows->append({q.value(0).toInt(), q.value(1).toString(), q.value(2).isNull() ? QVariant() : QVariant(q.value(2).toInt())});
    return true;
}

void fill(QTreeWidget *tree, const QVector<TreeRow> &rows)
{
    tree->clear();
    QHash<int, int> indexOf;
    for (int i = 0; i < rows.size(); ++i)
        indexOf.insert(rows[i].id, i);
    QHash<int, QTreeWidgetItem *> items;
    // path holds the ids on the current chain of parents, and a parent already on it means a loop,
    // so that row goes to the top. Example: with rows 1→2 and 2→1, starting at 1 recurses to 2,
    // row 2 finds 1 on the path and stands at the top, and 1 is put under 2.
    std::function<QTreeWidgetItem *(int, QSet<int> &)> itemOf = [&](int i, QSet<int> &path) -> QTreeWidgetItem * {
        const TreeRow &r = rows[i];
        // A row already built as another row's parent is not built twice.
        if (QTreeWidgetItem *done = items.value(r.id))
            return done;
        QTreeWidgetItem *parent = nullptr;
        path.insert(r.id);
        if (!r.parent.isNull()) {
            // A parent id with no row gives -1, and the row then stands at the top.
            const int p = indexOf.value(r.parent.toInt(), -1);
            if (p >= 0 && !path.contains(rows[p].id))
                parent = itemOf(p, path);
        }
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, r.name);
        item->setData(0, Qt::UserRole, r.id);
        item->setData(0, Qt::UserRole + 1, r.parent);
        item->setFlags(item->flags() | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
        items.insert(r.id, item);
        return item;
    };
    for (int i = 0; i < rows.size(); ++i) {
        QSet<int> path;
        itemOf(i, path);
    }
    // Sorting after building puts siblings in name order at every level, whatever order they were
    // created in.
    tree->sortItems(0, Qt::AscendingOrder);
    // A node with children shows a folder, a leaf a page.
    const QIcon folder = tree->style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon leaf = tree->style()->standardIcon(QStyle::SP_FileIcon);
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        (*it)->setIcon(0, (*it)->childCount() > 0 ? folder : leaf);
    tree->expandAll();
}

QTreeWidgetItem *findPrefix(QTreeWidget *tree, const QString &text)
{
    QTreeWidgetItemIterator it(tree);
    while (*it) {
        if ((*it)->text(0).startsWith(text, Qt::CaseInsensitive))
            return *it;
        ++it;
    }
    return nullptr;
}

} // namespace tevaro::TreeRows
