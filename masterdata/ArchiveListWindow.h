#pragma once

#include "ArchiveKind.h"
#include "WindowContext.h"

#include <QWidget>

class QMenu;
class QPushButton;

namespace tevaro {

class ArchiveGridModel;
class ArchiveTable;
class DataGrid;
class GridActions;

// The archive list window, one design for the six archives: every row of the
// archive in a grid (grouping, sorting, header filters, in-place editing
// where the kind allows it), 删除 with its question, 编辑 opening the edit
// window over the list's own table, 打印, 退出, and the popup menu with
// export, print preview, columns shown and group rows opened and closed.
class ArchiveListWindow : public QWidget
{
    Q_OBJECT
public:
    ArchiveListWindow(const ArchiveListKind &kind, const WindowContext &context, QWidget *parent = nullptr);
    ~ArchiveListWindow() override;

    const ArchiveListKind &kind() const { return m_kind; }
    ArchiveTable &table() { return *m_table; }
    DataGrid *grid() const { return m_grid; }
    GridActions *gridActions() const { return m_actions; }
    QMenu *popupMenu() const { return m_popup; }
    QPushButton *button(const QString &name) const;
    QSize sizeHint() const override { return QSize(900, 560); }

public Q_SLOTS:
    void deleteCurrent();   // 删除
    void editCurrent();     // 编辑
    void printArchive();    // 打印

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildPopup();
    void updateButtons();
    void followTable();
    void gridMoved(int row);

    const ArchiveListKind &m_kind;
    WindowContext m_context;
    ArchiveTable *m_table;
    ArchiveGridModel *m_model;
    DataGrid *m_grid;
    GridActions *m_actions;
    QMenu *m_popup = nullptr;
    QPushButton *m_delete, *m_edit, *m_print, *m_exit;
};

} // namespace tevaro
