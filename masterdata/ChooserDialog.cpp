/*
 * Fills a one-column tree either from a tree kind's rows through TreeRows or from one table's
 * names sorted by name, then preselects the row whose name begins with the caller's current value,
 * or else the first top-level row. build lays out the shared OK and cancel buttons and wires OK
 * and double-click to choose, which accepts only when a row is current; chosenName reads its first
 * column. A load failure is kept in m_error and the dialog still opens, possibly empty.
 */
#include "ChooserDialog.h"

#include "DbError.h"
#include "TreeRows.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tevaro {

ChooserDialog::ChooserDialog(const TreeKind &kind, const QSqlDatabase &db, const QString &current, QWidget *parent)
    : QDialog(parent), m_tree(new QTreeWidget(this))
{
    setObjectName(kind.chooserWindow);
    build(kind.chooserCaption, QStringLiteral("选择&S"), QStringLiteral("取消&X"));
    m_tree->setHeaderLabels({kind.nameLabel});
    QVector<TreeRow> rows;
    // On a read failure rows stay empty and the tree shows nothing.
    if (TreeRows::read(db, kind, &rows, &m_error))
        TreeRows::fill(m_tree, rows);
    // These flags replace any the fill set, leaving items only enabled and selectable.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        (*it)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (QTreeWidgetItem *at = TreeRows::findPrefix(m_tree, current))
        m_tree->setCurrentItem(at);
    else if (m_tree->topLevelItemCount() > 0)
        m_tree->setCurrentItem(m_tree->topLevelItem(0));
}

ChooserDialog::ChooserDialog(const ListChooserKind &kind, const QSqlDatabase &db, const QString &current, QWidget *parent)
    : QDialog(parent), m_tree(new QTreeWidget(this))
{
    setObjectName(kind.window);
    build(kind.caption, QStringLiteral("确定"), QStringLiteral("取消"));
    m_tree->setHeaderLabels({kind.nameLabel});
    m_tree->setRootIsDecorated(false);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Field and table names are pasted in from the kind as text, not bound.
    if (!q.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(kind.nameField, kind.table)))
        m_error = errorText(q.lastError());
    // After a failed exec next() returns false, so the list stays empty.
    while (q.next()) {
        auto *item = new QTreeWidgetItem(m_tree);
        item->setText(0, q.value(0).toString());
    }
    if (QTreeWidgetItem *at = TreeRows::findPrefix(m_tree, current))
        m_tree->setCurrentItem(at);
    else if (m_tree->topLevelItemCount() > 0)
        m_tree->setCurrentItem(m_tree->topLevelItem(0));
}

void ChooserDialog::build(const QString &caption, const QString &okText, const QString &cancelText)
{
    setWindowTitle(caption);
    m_tree->setObjectName(QStringLiteral("dxDBTreeList1"));
    m_tree->header()->setDefaultAlignment(Qt::AlignCenter);
    m_ok = new QPushButton(okText, this);
    m_ok->setObjectName(QStringLiteral("BitBtn1"));
    // OK is the default and cancel never becomes one, so Enter chooses.
    m_ok->setDefault(true);
    m_cancel = new QPushButton(cancelText, this);
    m_cancel->setObjectName(QStringLiteral("BitBtn2"));
    m_cancel->setAutoDefault(false);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(m_ok);
    row->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tree, 1);
    layout->addLayout(row);
    resize(320, 420);
    connect(m_ok, &QPushButton::clicked, this, &ChooserDialog::choose);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, &ChooserDialog::choose);
}

void ChooserDialog::choose()
{
    // With nothing current the dialog stays open.
    if (!m_tree->currentItem())
        return;
    accept();
}

QString ChooserDialog::chosenName() const
{
    return m_tree->currentItem() ? m_tree->currentItem()->text(0) : QString();
}

} // namespace tevaro
