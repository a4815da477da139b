#pragma once

#include "TreeKind.h"

#include <QSqlDatabase>
#include <QVariant>
#include <QVector>

class QTreeWidget;
class QTreeWidgetItem;

namespace tevaro {

// The rows of a tree archive and how they hang together.
struct TreeRow
{
    int id = 0;
    QString name;
    QVariant parent; // NULL: a top-level row
};

namespace TreeRows {

// Every row, ordered by name; false with `error` on failure.
bool read(const QSqlDatabase &db, const TreeKind &kind, QVector<TreeRow> *rows, QString *error);
// Fills a tree widget (id in Qt::UserRole, parent in UserRole + 1). A row
// whose parent is missing, or whose parents loop, stands at the top.
void fill(QTreeWidget *tree, const QVector<TreeRow> &rows);
// The item of the first row (depth first, in order) whose name begins with
// `text`, without regard to case; nullptr when none does.
QTreeWidgetItem *findPrefix(QTreeWidget *tree, const QString &text);

} // namespace TreeRows
} // namespace tevaro
