#pragma once

#include <functional>

#include "CellWidthMeasurer.h"
#include "GridExport.h"

#include <QHash>
#include <QSet>
#include <QWidget>

class QAbstractItemModel;
class QAbstractItemView;
class QModelIndex;
class QTimer;
class QTreeView;

namespace tevaro {

class GridFooter;
class GridHeader;
class GridProxyModel;
class GridTableView;
class GroupPanel;

// A grid over a flat table model with the services every list and query
// window shares: a group panel (headers dragged onto it group the rows, with
// group rows that open and close), sorting on several columns by header
// clicks, filter drop-downs in the headers, columns shown and hidden, and the
// rows as a table for export and printing. Rows are addressed by their source
// (model) row throughout.
//
// Ungrouped rows are shown in a table view, grouped ones in a tree view: a
// tree keeps an item for every row and lays them all out on every sort and
// reset, which over a hundred thousand goods was a third of a sort, while a
// table costs the same over any number of rows. Column widths, hidden columns
// and their order pass from one view to the other.
class DataGrid : public QWidget
{
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);
    // Characters of a name or remark a column shows at least, however
    // narrow the window (the longer ones are cut, shown whole as tooltips).
    static constexpr int kWordFloor = 10;

    void setSourceModel(QAbstractItemModel *model);
    QAbstractItemModel *sourceModel() const;
    GridProxyModel *proxy() const { return m_proxy; }
    // The view showing the rows now (the tree while a column groups them).
    QAbstractItemView *view() const;
    // The view of grouped rows, whose groups open and close.
    QTreeView *treeView() const { return m_tree; }
    // The header of the view showing the rows now.
    GridHeader *header() const;
    GroupPanel *groupPanel() const { return m_groupPanel; }

    void setGroupPanelVisible(bool visible);
    void setMultiSelection(bool on);
    void setEditable(bool on);

    void setColumnVisible(int column, bool visible);
    bool isColumnVisible(int column) const;
    void setColumnWidth(int column, int width);
    int columnWidth(int column) const;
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
    bool grouped() const;
    bool treeShown() const;
    GridHeader *headerOf(const QAbstractItemView *view) const;
    // What both views share: selection, editing, keys, signals.
    void configure(QAbstractItemView *view);
    // Gives a view the rows (on) or takes them away.
    void attach(QAbstractItemView *view, bool on);
    // Shows the rows in the view their grouping needs, with the columns as
    // the other view had them.
    void showViewForGroups();
    void arrangeGroups();
    // Table rows as high as the tree's rows.
    void fitTableRows();
    // Rows in sight in the view showing them, top to bottom, at most `limit`.
    QList<QModelIndex> rowsInSight(int limit) const;
    // Shows the next members or rows where the view has reached the last shown.
    void fetchShown();
    void fitFirstColumn();
    // Fits the columns to the captions and the rows in sight (see the
    // constructor); exactly after new rows came, only wider otherwise.
    void widenToShownValues();
    // A column sized by the user (or given a width) keeps it.
    void noteResized(int column);
    // Opens every group, with the work on what is in sight done once.
    void openAllGroups();

    GridProxyModel *m_proxy;
    GroupPanel *m_groupPanel;
    GridTableView *m_table;
    QTreeView *m_tree;
    QAbstractItemView *m_shown;
    GridHeader *m_tableHeader = nullptr;
    GridHeader *m_treeHeader = nullptr;
    GridFooter *m_footer = nullptr;
    QTimer *m_widen = nullptr;
    CellWidthMeasurer m_widths;
    // Widths hidden columns come back with, for the view taking them over.
    QHash<int, int> m_hiddenWidths;
    bool m_expandOnArrange = true;
    bool m_openingAll = false;
    // Columns whose width was given or dragged: they are only ever widened
    // for a code or figure. The others follow what they show.
    QSet<int> m_sized;
    bool m_fitting = false; // the grid itself is sizing columns
    bool m_refit = true;    // new rows: columns fitted anew, narrower too
};

} // namespace tevaro
