/*
 * Shows one archive kind's table in a grid and offers delete, edit, print and exit buttons, plus a
 * popup of output, column and group items. An ArchiveGridModel wraps the ArchiveTable for the
 * DataGrid. The two current rows are kept in step both ways: gridMoved moves the table and posts
 * an in-place edit, and followTable moves the grid when the table changes. Editing in the edit
 * window, printing and closing each post a pending in-place edit first, and a refused post stops
 * the action with its error.
 */
#include "ArchiveListWindow.h"

#include "ArchiveEditWindow.h"
#include "ArchivePrintKinds.h"
#include "PrintDialog.h"
#include "ArchiveGridModel.h"
#include "ArchiveTable.h"
#include "DataGrid.h"
#include "DialogRunner.h"
#include "GridActions.h"
#include "GridProxyModel.h"
#include "LockedDelete.h"
#include "ChildWindow.h"
#include "Prompt.h"
#include "Session.h"
#include "TitlePanel.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace tevaro {

// The model is built on the table, and the grid's actions on the grid, so these four are created
// together here, each with this window as its parent.
ArchiveListWindow::ArchiveListWindow(const ArchiveListKind &kind, const WindowContext &context, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_context(context),
      m_table(new ArchiveTable(context.session.db(), kind, this)), m_model(new ArchiveGridModel(*m_table, kind.editable, this)),
      m_grid(new DataGrid(this)), m_actions(new GridActions(*m_grid, context.prompt, context.dialogs, this))
{
    setObjectName(kind.window);
    setWindowTitle(kind.caption);
    // The window deletes itself once it is closed.
    setAttribute(Qt::WA_DeleteOnClose);

    m_grid->setObjectName(QStringLiteral("dxDBGrid2"));
    m_grid->setSourceModel(m_model);
    // Multi-select and in-place editing follow the kind's editable flag.
    m_grid->setMultiSelection(kind.editable);
    m_grid->setEditable(kind.editable);
    QList<int> sums;
    // Widths are set by column position. The group-sum columns are gathered on the way, e.g. {7,
    // 8} for customers and an empty list for warehouses.
    for (int c = 0; c < kind.columns.size(); ++c) {
        m_grid->setColumnWidth(c, kind.columns[c].width);
        if (kind.columns[c].groupSum)
            sums << c;
    }
    m_grid->proxy()->setGroupSums(sums);
    // On the grid, not its view: a grouped grid shows its rows in another view.
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);

    // Print settings take the kind's preview title, left header, fit-to-width flag and side
    // margins.
    GridPrintSettings &print = m_actions->printSettings();
    print.title = kind.previewTitle;
    print.headerLeft = kind.headerLeft;
    print.fitToWidth = kind.fitToWidth;
    print.marginsMm.setLeft(kind.leftMarginMm);
    print.marginsMm.setRight(kind.rightMarginMm);
    m_actions->setTitle(kind.previewTitle);

    // Each button gets an object name, so button() can find it by that name.
    auto makeButton = [this](const char *name, const char *text) {
        auto *b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    m_delete = makeButton("BitBtn3", "删除&D");
    m_edit = makeButton("BitBtn1", "编辑&E");
    m_print = makeButton("BitBtn4", "打印&P");
    m_exit = makeButton("BitBtn2", "退出&X");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {m_delete, m_edit, m_print, m_exit})
        buttons->addWidget(b);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new TitlePanel(kind.title, this));
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);

    buildPopup();

    connect(m_delete, &QPushButton::clicked, this, &ArchiveListWindow::deleteCurrent);
    connect(m_edit, &QPushButton::clicked, this, &ArchiveListWindow::editCurrent);
    connect(m_print, &QPushButton::clicked, this, &ArchiveListWindow::printArchive);
    connect(m_exit, &QPushButton::clicked, this, [this] { closeChildWindow(this); });
    connect(m_grid, &DataGrid::rowDoubleClicked, this, [this](int) { editCurrent(); });
    // The grid tells the table when the user moves, and the table tells the grid when its row
    // changes elsewhere, e.g. from the edit window.
    connect(m_grid, &DataGrid::currentSourceRowChanged, this, &ArchiveListWindow::gridMoved);
    connect(m_table, &ArchiveTable::currentChanged, this, &ArchiveListWindow::followTable);
    connect(m_table, &ArchiveTable::rowsChanged, this, &ArchiveListWindow::updateButtons);
    connect(m_model, &ArchiveGridModel::badInput, this, [this](const QString &text) {
        m_context.prompt.error(this, text);
    });

    // A failed open only reports its error. The window still follows the table's current row and
    // sets its buttons.
    if (!m_table->open())
        m_context.prompt.error(this, m_table->lastError());
    followTable();
    updateButtons();
    resize(900, 560);
}

ArchiveListWindow::~ArchiveListWindow() = default;

QPushButton *ArchiveListWindow::button(const QString &name) const
{
    return findChild<QPushButton *>(name);
}

void ArchiveListWindow::buildPopup()
{
    // With neither menu turned on, no popup is built and no context-menu handler is connected, so
    // m_popup is never shown.
    if (!m_kind.outputMenu && !m_kind.columnMenu)
        return;
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu1"));
    m_actions->addOutputMenu(m_popup, m_kind.outputItem,
                             {QStringLiteral("Excel1"), QStringLiteral("Text1"), QStringLiteral("Html1"), m_kind.previewItem});
    if (m_kind.columnMenu) {
        m_popup->addSeparator();
        QMenu *show = m_popup->addMenu(QStringLiteral("显示"));
        show->setObjectName(QStringLiteral("N3"));
        // With no showOrder, the 显示 items follow the column order.
        QStringList order = m_kind.showOrder;
        if (order.isEmpty())
            for (const ArchiveColumn &c : m_kind.columns)
                order << c.field;
        // For each field in order, a column with that field and a 显示 item gets one item. The item
        // also covers any column named by showAlso: for goods, mainghs (6) gives the list {6, 7}.
        for (const QString &field : order) {
            for (int i = 0; i < m_kind.columns.size(); ++i) {
                const ArchiveColumn &c = m_kind.columns[i];
                if (c.field != field || c.showItem.isEmpty())
                    continue;
                QList<int> columns{i};
                for (int j = 0; j < m_kind.columns.size(); ++j)
                    if (!c.showAlso.isEmpty() && m_kind.columns[j].field == c.showAlso)
                        columns << j;
                m_actions->addColumnItem(show, c.showItem, c.showCaption, columns);
            }
        }
    }
    // Expand and collapse act on the grid's groups.
    if (m_kind.groupItems) {
        m_popup->addSeparator();
        QAction *expand = m_popup->addAction(QStringLiteral("全部展开"));
        expand->setObjectName(QStringLiteral("N24"));
        connect(expand, &QAction::triggered, m_grid, &DataGrid::expandAll);
        QAction *collapse = m_popup->addAction(QStringLiteral("全部缩小"));
        collapse->setObjectName(QStringLiteral("N25"));
        connect(collapse, &QAction::triggered, m_grid, &DataGrid::collapseAll);
    }
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        m_popup->popup(m_grid->mapToGlobal(p));
    });
}

// 删除 is enabled only while the table has rows. 打印 is enabled only if ArchivePrintKinds knows the
// kind's print dialog.
void ArchiveListWindow::updateButtons()
{
    // 删除 follows the row count (also for goods).
    m_delete->setEnabled(m_table->count() > 0);
    // 打印 opens the archive's print dialog where one is described.
    m_print->setEnabled(ArchivePrintKinds::find(m_kind.printDialog) != nullptr);
}

// A current row of -1 (none) leaves the grid where it is.
void ArchiveListWindow::followTable()
{
    if (m_table->currentRow() >= 0)
        m_grid->setCurrentSourceRow(m_table->currentRow());
    updateButtons();
}

// Moving back to the table's own row does nothing, so no post is attempted. When the table refuses
// the move, the grid is put back on the table's row.
void ArchiveListWindow::gridMoved(int row)
{
    if (row == m_table->currentRow())
        return;
    // Leaving a row edited in place posts it; a refused post keeps the row.
    if (!m_table->moveTo(row)) {
        m_context.prompt.error(this, m_table->lastError());
        m_grid->setCurrentSourceRow(m_table->currentRow());
    }
}

void ArchiveListWindow::deleteCurrent()
{
    // Nothing is deleted when there is no current row or the table is empty.
    if (m_table->currentRow() < 0 || m_table->count() == 0)
        return;
    const QString code = m_table->text(QStringLiteral("code"));
    const QString name = m_table->text(QStringLiteral("name"));
    // The question reads deleteQuestion, then the code, then " 名称:" and the name, e.g. 真的要删除仓库档案吗?
    // 代号:01 名称:...
    if (!m_context.prompt.ask(this, m_kind.deleteQuestion + code + QStringLiteral(" 名称:") + name))
        return;
    // A refused delete is reported by LockedDelete, which is told whether the database was busy.
    if (!m_table->removeCurrent())
        LockedDelete::tellRefused(m_context.prompt, this, m_table->lastErrorKind() == DbErrorKind::Busy);
    updateButtons();
}

void ArchiveListWindow::editCurrent()
{
    // The edit window works on the same table, so a pending in-place edit is posted before it
    // opens.
    if (m_table->isEditing() && !m_table->post()) {
        m_context.prompt.error(this, m_table->lastError());
        return;
    }
    // The edit window lives on the stack, is run by the dialog runner and is closed before it goes
    // out of scope.
    ArchiveEditWindow edit(m_kind.edit, *m_table, m_context, this);
    m_context.dialogs.run(edit);
    edit.close();
}

void ArchiveListWindow::printArchive()
{
    const PrintDialogDef *def = ArchivePrintKinds::find(m_kind.printDialog);
    if (!def)
        return;
    // The print reads the rows as stored: a change typed into the grid is written first.
    if (m_table->isEditing() && !m_table->post()) {
        m_context.prompt.error(this, m_table->lastError());
        return;
    }
    // The print dialog gets an empty string as its third argument.
    PrintDialog dialog(*def, m_context, QString(), this);
    m_context.dialogs.run(dialog);
}

void ArchiveListWindow::closeEvent(QCloseEvent *event)
{
    // A change typed into the grid is written when the list closes, as when its row is left.
    if (m_table->isEditing() && !m_table->post()) {
        m_context.prompt.error(this, m_table->lastError());
        // Ignoring the event keeps the window open with the unsaved row still in place.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

} // namespace tevaro
