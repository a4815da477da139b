/*
 * Builds a grid's popup-menu actions over a DataGrid and its table: saving the rows to a file
 * through a save dialog, a modal print preview, and check items that show or hide columns. Dialogs
 * run through the shared DialogRunner, and messages go through Prompt, both with the grid's window
 * as parent. The print settings and title are kept here and used again on each export or preview.
 */
#include "GridActions.h"

#include "DataGrid.h"
#include "DialogRunner.h"
#include "GridPreviewDialog.h"
#include "Prompt.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>

namespace tevaro {

GridActions::GridActions(DataGrid &grid, Prompt &prompt, DialogRunner &dialogs, QObject *parent)
    : QObject(parent), m_grid(grid), m_prompt(prompt), m_dialogs(dialogs)
{
}

QString GridActions::fileFilter(GridExport::Format format)
{
    switch (format) {
    case GridExport::Format::Excel:
        return QStringLiteral("Excel表格 (*.xlsx)");
    case GridExport::Format::Text:
        return QStringLiteral("Text文件 (*.txt)");
    case GridExport::Format::Html:
        return QStringLiteral("Html文件 (*.Html)");
    }
    return {};
}

void GridActions::prepareSaveDialog(QFileDialog &dialog, GridExport::Format format)
{
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    const QString filter = fileFilter(format);
    dialog.setNameFilter(filter);
    // A name typed without an ending gets the filter's one, so the file
    // opens in the program its format belongs to; a typed ending is kept.
    const qsizetype dot = filter.lastIndexOf(QLatin1String("*."));
    // For "Excel表格 (*.xlsx)", mid(dot + 2) gives "xlsx)" and chopped(1) drops the ")", leaving
    // "xlsx"; the Html filter gives "Html" the same way.
    dialog.setDefaultSuffix(filter.mid(dot + 2).chopped(1));
}

void GridActions::exportGrid(GridExport::Format format)
{
    QWidget *parent = m_grid.window();
    QFileDialog dialog(parent);
    prepareSaveDialog(dialog, format);
    // A cancelled dialog, or one that returns no file, writes nothing and shows no message.
    if (m_dialogs.run(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString error;
    // Only the first selected file is written; on failure, write has filled `error` with the
    // message shown.
    if (GridExport::write(format, dialog.selectedFiles().first(), m_grid.table(), m_title, &error))
        m_prompt.info(parent, QStringLiteral("文件已成功导出."));
    else
        m_prompt.error(parent, error);
}

void GridActions::preview()
{
    // A local copy, so nothing done to the settings handed to the layout reaches m_print.
    GridPrintSettings settings = m_print;
    GridPreviewDialog dialog(GridPrintLayout(m_grid.table(), settings), m_dialogs, m_prompt, m_grid.window());
    m_dialogs.run(dialog);
}

QMenu *GridActions::addOutputMenu(QMenu *into, const QString &name, const QStringList &itemNames)
{
    QMenu *menu = into->addMenu(QStringLiteral("输出"));
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    const QStringList captions{QStringLiteral("Excel格式"), QStringLiteral("Text格式"), QStringLiteral("Html格式"),
                               QStringLiteral("打印预览")};
    // The first three captions pair with these formats by index; the fourth opens the preview.
    const GridExport::Format formats[] = {GridExport::Format::Excel, GridExport::Format::Text, GridExport::Format::Html};
    for (int i = 0; i < captions.size(); ++i) {
        QAction *a = menu->addAction(captions[i]);
        // A missing entry in itemNames gives the action an empty object name.
        a->setObjectName(itemNames.value(i));
        if (i < 3)
            connect(a, &QAction::triggered, this, [this, f = formats[i]] { exportGrid(f); });
        else
            connect(a, &QAction::triggered, this, &GridActions::preview);
    }
    return menu;
}

QAction *GridActions::addColumnItem(QMenu *into, const QString &name, const QString &caption, const QList<int> &columns)
{
    QAction *a = into->addAction(caption);
    a->setObjectName(name);
    // The item starts checked and is connected after setChecked, so building the menu changes no
    // column.
    a->setCheckable(true);
    a->setChecked(true);
    connect(a, &QAction::toggled, this, [this, columns](bool on) {
        for (int c : columns)
            m_grid.setColumnVisible(c, on);
    });
    return a;
}

} // namespace tevaro
