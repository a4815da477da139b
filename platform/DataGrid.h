#pragma once

#include <functional>

#include "GridExport.h"

#include <QWidget>

class QAbstractItemModel;
class QModelIndex;
class QTimer;
class QTreeView;

namespace tevaro {

class GridFooter;
class GridHeader;
class GridProxyModel;
class GroupPanel;

// A grid over a flat table model with the services every list and query
// window shares: a group panel (headers dragged onto it group the rows, with
// group rows that open and close), sorting on several columns by header
// clicks, filter drop-downs in the headers, columns shown and hidden, and the
// rows as a table for export and printing. Rows are addressed by their source
// (model) row throughout.
class DataGrid : public QWidget
{
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);

    void setSourceModel(QAbstractItemModel *model);
    QAbstractItemModel *sourceModel() const;
    GridProxyModel *proxy() const { return m_proxy; }
    QTreeView *view() const { return m_view; }
    GridHeader *header() const { return m_header; }
    GroupPanel *groupPanel() const { return m_groupPanel; }

    void setGroupPanelVisible(bool visible);
    void setMultiSelection(bool on);
    void setEditable(bool on);

    void setColumnVisible(int column, bool visible);
    bool isColumnVisible(int column) const;
    void setColumnWidth(int column, int width);
    // Visible model columns in their on-screen order.
    QList<int> visibleColumns() const;

    void expandAll();
    void collapseAll();
    // On (the default): every group opens whenever the rows are arranged
    // anew. Off: groups come closed until expandAll() or a click opens them.
    void setExpandOnArrange(bool on) { m_expandOnArrange = on; }

    // The footer row under the grid: a text per column (sums, say).
    void setFooterText(int column, const QString &text);
    QString footerText(int column) const;

    int currentSourceRow() const;
    void setCurrentSourceRow(int row);
    QList<int> selectedSourceRows() const;

    // Every data row in the order shown, over the visible columns.
    GridTable table() const;

Q_SIGNALS:
    void currentSourceRowChanged(int row);
    void rowDoubleClicked(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitFirstColumn();
    void widenToShownValues();
    // Opens every group, with the work on what is in sight done once.
    void openAllGroups();

    GridProxyModel *m_proxy;
    GroupPanel *m_groupPanel;
    QTreeView *m_view;
    GridHeader *m_header;
    GridFooter *m_footer;
    QTimer *m_widen = nullptr;
    bool m_expandOnArrange = true;
    bool m_openingAll = false;
    // Shows the next members or rows where the view has reached the last shown.
    std::function<void()> m_fetchShown;
};

} // namespace tevaro
