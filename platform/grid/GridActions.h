#pragma once

#include "GridExport.h"
#include "GridPrintSettings.h"

#include <QObject>

class QAction;
class QFileDialog;
class QMenu;

namespace tevaro {

class DataGrid;
class DialogRunner;
class Prompt;

// What a grid's popup menu does, for any list or query window: export every
// row (Excel, text, HTML) after a save dialog, the print preview, and the
// check items that show and hide single columns.
class GridActions : public QObject
{
    Q_OBJECT
public:
    GridActions(DataGrid &grid, Prompt &prompt, DialogRunner &dialogs, QObject *parent = nullptr);

    GridPrintSettings &printSettings() { return m_print; }
    void setTitle(const QString &title) { m_title = title; }

    // The save dialog's filter for a format.
    static QString fileFilter(GridExport::Format format);
    // Sets up a save dialog for a format: its filter, and the format's ending
    // added to a name typed without one ("kc" saves "kc.xlsx").
    static void prepareSaveDialog(QFileDialog &dialog, GridExport::Format format);
    // Runs the save dialog; on a chosen name writes the file and says
    // "文件已成功导出.", or shows why it could not be written.
    void exportGrid(GridExport::Format format);
    // The modal print preview of the grid's rows.
    void preview();

    // The 输出 submenu: Excel格式, Text格式, Html格式 and 打印预览, with these object names.
    QMenu *addOutputMenu(QMenu *into, const QString &name, const QStringList &itemNames);
    // A check item that shows and hides one column (both of `columns`).
    QAction *addColumnItem(QMenu *into, const QString &name, const QString &caption, const QList<int> &columns);

private:
    DataGrid &m_grid;
    Prompt &m_prompt;
    DialogRunner &m_dialogs;
    GridPrintSettings m_print;
    QString m_title;
};

} // namespace tevaro
