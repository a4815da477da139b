#include "DataGrid.h"

#include "CutTextTips.h"
#include "GridFooter.h"
#include "GridHeader.h"
#include "GridProxyModel.h"
#include "GridTableView.h"
#include "GroupPanel.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace tevaro {

DataGrid::DataGrid(QWidget *parent)
    : QWidget(parent), m_proxy(new GridProxyModel(this)), m_groupPanel(new GroupPanel(m_proxy, this)),
      m_table(new GridTableView(this)), m_tree(new QTreeView(this)), m_shown(m_table)
{
    m_table->setObjectName(QStringLiteral("gridTable"));
    m_tree->setObjectName(QStringLiteral("gridView"));
    m_tree->setUniformRowHeights(true);
    m_tree->setRootIsDecorated(false);
    m_tree->setItemsExpandable(true);
    m_tree->setAllColumnsShowFocus(true);
    m_tree->setIndentation(14);
    configure(m_table);
    configure(m_tree);
    attach(m_table, true);
    m_tableHeader = headerOf(m_table);
    m_treeHeader = headerOf(m_tree);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_groupPanel);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_tree, 1);
    m_tree->hide();
    m_footer = new GridFooter(m_table, m_tableHeader, this);
    layout->addWidget(m_footer);

    connect(m_proxy, &QAbstractItemModel::modelReset, this, [this] {
        showViewForGroups();
        fitTableRows();
        arrangeGroups();
    });
    connect(m_proxy, &QAbstractItemModel::rowsInserted, this, &DataGrid::fitTableRows);
    // Columns are fitted to what they show: captions, figures, codes and
    // dates of the rows on screen are never cut, and words (names, remarks)
    // take what the window leaves, each at most its longest text in sight, a
    // column without values only its caption. Measured once the rows are laid
    // out (new rows fit the columns anew, narrower too), again as others
    // scroll into sight (only wider then). A column the user dragged or a
    // window gave a width keeps it unless a code or figure needs more.
    m_widen = new QTimer(this);
    m_widen->setSingleShot(true);
    m_widen->setInterval(0);
    connect(m_widen, &QTimer::timeout, this, &DataGrid::widenToShownValues);
    const auto widenSoon = [this] { m_widen->start(); };
    connect(m_proxy, &QAbstractItemModel::modelReset, this, [this, widenSoon] {
        m_refit = true;
        widenSoon();
    });
    connect(m_proxy, &QAbstractItemModel::layoutChanged, this, widenSoon);
    connect(m_proxy, &QAbstractItemModel::rowsInserted, this, widenSoon);
    connect(m_proxy, &QAbstractItemModel::headerDataChanged, this, widenSoon);
    for (QAbstractItemView *v : {static_cast<QAbstractItemView *>(m_table), static_cast<QAbstractItemView *>(m_tree)}) {
        connect(v->verticalScrollBar(), &QScrollBar::valueChanged, this, &DataGrid::fetchShown);
        connect(v->verticalScrollBar(), &QScrollBar::valueChanged, this, widenSoon);
        // More room: words cut before may show whole.
        v->viewport()->installEventFilter(this);
    }
    connect(m_tree, &QTreeView::expanded, this, &DataGrid::fetchShown);
    // Opened members need the first column wide enough for their indentation.
    connect(m_tree, &QTreeView::expanded, this, [this] {
        if (!m_openingAll)
            fitFirstColumn();
    });
}

void DataGrid::configure(QAbstractItemView *view)
{
    view->setAlternatingRowColors(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->installEventFilter(this);
    GridHeader *header = GridHeader::install(view, m_proxy);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setMinimumSectionSize(30);
    // A column dragged (or its edge double-clicked) by the user keeps its width.
    connect(header, &QHeaderView::sectionResized, this, [this](int column) {
        if (!m_fitting && QGuiApplication::mouseButtons() != Qt::NoButton)
            noteResized(column);
    });
    // A text cut to its column shows whole as a tooltip.
    CutTextTips::install(view);
    connect(view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &i) {
        const int r = m_proxy->sourceRow(i);
        if (r >= 0)
            Q_EMIT rowDoubleClicked(r);
    });
}

void DataGrid::attach(QAbstractItemView *view, bool on)
{
    // Only the view showing the rows has them: a hidden view is still laid
    // out whenever the grid is resized or painted, and a tree lays out every row.
    QItemSelectionModel *old = view->selectionModel();
    view->setModel(on ? m_proxy : nullptr);
    delete old;
    if (on)
        connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &i) {
            const int r = m_proxy->sourceRow(i);
            if (r >= 0)
                Q_EMIT currentSourceRowChanged(r);
        });
}

bool DataGrid::grouped() const
{
    return !m_proxy->groupColumns().isEmpty();
}

bool DataGrid::treeShown() const
{
    return m_shown == m_tree;
}

QAbstractItemView *DataGrid::view() const
{
    return m_shown;
}

GridHeader *DataGrid::headerOf(const QAbstractItemView *view) const
{
    if (view == m_table)
        return static_cast<GridHeader *>(m_table->horizontalHeader());
    return static_cast<GridHeader *>(m_tree->header());
}

GridHeader *DataGrid::header() const
{
    return headerOf(view());
}

void DataGrid::showViewForGroups()
{
    QAbstractItemView *to = grouped() ? static_cast<QAbstractItemView *>(m_tree) : m_table;
    QAbstractItemView *from = m_shown;
    if (to == from)
        return;
    // Columns as the user left them: widths, hidden columns, their order,
    // taken before the view going lets its rows go. It lets them go before
    // the other view shows: showing it resizes the view going, and a tree
    // lays out every row it holds (millions, once the rows pass ungrouped).
    struct Section
    {
        int logical = 0;
        bool hidden = false;
        int size = 0;
    };
    QList<Section> sections; // in the order shown
    const GridHeader *a = headerOf(from);
    for (int v = 0; v < a->count(); ++v) {
        const int c = a->logicalIndex(v);
        sections.append({c, a->isSectionHidden(c), a->sectionSize(c)});
    }
    const bool focused = from->hasFocus();
    const QScopedValueRollback fitting(m_fitting, true);
    attach(from, false);
    m_shown = to;
    to->show();
    // The focus passes before the rows do: a view given the focus without a
    // current row makes its first row current (and the window would follow
    // it), where the rows arranged anew have none.
    if (focused)
        to->setFocus();
    attach(to, true);
    GridHeader *b = headerOf(to);
    for (const Section &s : std::as_const(sections)) {
        if (s.logical >= b->count())
            continue;
        b->setSectionHidden(s.logical, s.hidden);
        // (A hidden section keeps the width it comes back with.)
        b->resizeSection(s.logical, s.hidden ? m_hiddenWidths.value(s.logical, b->sectionSize(s.logical)) : s.size);
    }
    for (int v = 0; v < sections.size() && v < b->count(); ++v) {
        const int at = sections[v].logical < b->count() ? b->visualIndex(sections[v].logical) : v;
        if (at != v)
            b->moveSection(at, v);
    }
    from->hide();
    m_footer->follow(to, b);
}

void DataGrid::fitTableRows()
{
    if (!treeShown())
        m_table->fitRowHeight();
}

void DataGrid::arrangeGroups()
{
    m_tree->setRootIsDecorated(grouped());
    if (!grouped())
        return;
    std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        for (int r = 0; r < m_proxy->rowCount(parent); ++r) {
            const QModelIndex i = m_proxy->index(r, 0, parent);
            if (m_proxy->isGroupRow(i)) {
                m_tree->setFirstColumnSpanned(r, parent, true);
                walk(i);
            }
        }
    };
    walk({});
    if (m_expandOnArrange)
        openAllGroups();
    // The first column holds the indentation of the group levels too.
    fitFirstColumn();
}

QList<QModelIndex> DataGrid::rowsInSight(int limit) const
{
    QList<QModelIndex> out;
    if (treeShown()) {
        const int bottom = m_tree->viewport()->height();
        for (QModelIndex i = m_tree->indexAt(QPoint(1, 1)); i.isValid() && out.size() < limit; i = m_tree->indexBelow(i)) {
            if (m_tree->visualRect(i).top() > bottom)
                break;
            out << i;
        }
        return out;
    }
    const int count = m_proxy->rowCount();
    const int bottom = m_table->viewport()->height();
    for (int r = std::max(0, m_table->rowAt(0)); r < count && out.size() < limit; ++r) {
        if (m_table->rowViewportPosition(r) > bottom)
            break;
        out << m_proxy->index(r, 0);
    }
    return out;
}

void DataGrid::fetchShown()
{
    // Members of a group the database grouped (and rows shown in batches or
    // read a block at a time) come a batch at a time: the next batch once
    // the view shows the last.
    if (m_openingAll)
        return;
    // No screen shows more rows than this.
    const int screen = 1000;
    for (const QModelIndex &i : rowsInSight(screen)) {
        const QModelIndex parent = i.parent();
        if (i.row() < m_proxy->rowCount(parent) - 2)
            continue;
        if (parent.isValid() && m_proxy->hasMoreMembers(parent))
            m_proxy->showMoreMembers(parent);
        else if (!parent.isValid() && m_proxy->hasMoreRows())
            m_proxy->showMoreRows();
    }
}

bool DataGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && (watched == m_table->viewport() || watched == m_tree->viewport())) {
        m_widen->start();
        return QWidget::eventFilter(watched, event);
    }
    // Enter opens the editor of an editable cell, as the grid's users expect.
    // (An open editor has the focus, so its keys do not come here.)
    auto *view = qobject_cast<QAbstractItemView *>(watched);
    if (view && (view == m_table || view == m_tree) && event->type() == QEvent::KeyPress
        && view->editTriggers() != QAbstractItemView::NoEditTriggers) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const QModelIndex current = view->currentIndex();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && current.isValid()
            && (current.flags() & Qt::ItemIsEditable)) {
            view->edit(current);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DataGrid::setSourceModel(QAbstractItemModel *model)
{
    m_proxy->setSourceModel(model);
}

QAbstractItemModel *DataGrid::sourceModel() const
{
    return m_proxy->sourceModel();
}

void DataGrid::setGroupPanelVisible(bool visible)
{
    m_groupPanel->setVisible(visible);
}

void DataGrid::setMultiSelection(bool on)
{
    for (QAbstractItemView *v : {static_cast<QAbstractItemView *>(m_table), static_cast<QAbstractItemView *>(m_tree)})
        v->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void DataGrid::setEditable(bool on)
{
    for (QAbstractItemView *v : {static_cast<QAbstractItemView *>(m_table), static_cast<QAbstractItemView *>(m_tree)})
        v->setEditTriggers(on ? QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                                    | QAbstractItemView::SelectedClicked
                              : QAbstractItemView::NoEditTriggers);
}

// Columns are set on the view showing the rows; the other takes them over
// when it comes to show them (a hidden tree given a width lays out every row).
void DataGrid::setColumnVisible(int column, bool visible)
{
    const QScopedValueRollback fitting(m_fitting, true);
    GridHeader *h = header();
    if (!visible && !h->isSectionHidden(column))
        m_hiddenWidths.insert(column, h->sectionSize(column));
    h->setSectionHidden(column, !visible);
}

bool DataGrid::isColumnVisible(int column) const
{
    return !header()->isSectionHidden(column);
}

void DataGrid::setColumnWidth(int column, int width)
{
    // A width given narrower than the caption would cut it.
    const int w = std::max(width, header()->captionWidth(column));
    noteResized(column);
    const QScopedValueRollback fitting(m_fitting, true);
    if (header()->isSectionHidden(column))
        m_hiddenWidths.insert(column, w);
    header()->resizeSection(column, w);
}

int DataGrid::columnWidth(int column) const
{
    return header()->sectionSize(column);
}

QList<int> DataGrid::visibleColumns() const
{
    const GridHeader *h = header();
    QList<int> out;
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (!h->isSectionHidden(logical))
            out << logical;
    }
    return out;
}

void DataGrid::expandAll()
{
    if (!treeShown())
        return;
    openAllGroups();
    fitFirstColumn();
}

void DataGrid::openAllGroups()
{
    // The view reports every group it opens: what each report does (members
    // of the rows in sight, the first column measured over a thousand rows)
    // is done once for them all, not once per group (thousands of groups
    // measured the column thousands of times, reading their members).
    m_openingAll = true;
    m_tree->expandAll();
    m_openingAll = false;
    fetchShown();
}

void DataGrid::fitFirstColumn()
{
    // Wide enough for the rows shown with their indentation, and never
    // narrower than its caption with the header's marks. Only the rows in
    // sight are measured (others widen it as they scroll into sight): the
    // view would otherwise measure a thousand rows, and the members of groups
    // made in memory lie scattered over the source, a block read for nearly
    // every one of them.
    const QScopedValueRollback fitting(m_fitting, true);
    const int precision = m_treeHeader->resizeContentsPrecision();
    m_treeHeader->setResizeContentsPrecision(0);
    m_tree->resizeColumnToContents(0);
    m_treeHeader->setResizeContentsPrecision(precision);
    m_tree->setColumnWidth(0, std::max(m_tree->columnWidth(0), m_treeHeader->captionWidth(0)));
}

void DataGrid::noteResized(int column)
{
    m_sized.insert(column);
}

void DataGrid::widenToShownValues()
{
    QAbstractItemView *shown = view();
    GridHeader *h = headerOf(shown);
    const int padding = CellWidthMeasurer::cellPadding(shown);
    const QFont font = shown->font();
    const bool refit = std::exchange(m_refit, false);
    // What each column needs whole (its caption, codes, figures, dates) and
    // what the longest of its words in sight would take.
    QHash<int, int> need;
    QHash<int, int> words;
    for (int c = 0; c < h->count(); ++c)
        if (!h->isSectionHidden(c))
            need.insert(c, h->captionWidth(c));
    for (const QModelIndex &i : rowsInSight(100)) {
        if (m_proxy->isGroupRow(i))
            continue; // its text spans the row
        for (auto it = need.begin(); it != need.end(); ++it) {
            const QModelIndex cell = i.siblingAtColumn(it.key());
            // A member row's indentation (the first column is fitted anyway).
            const int indent = it.key() == h->logicalIndex(0) && i.parent().isValid() ? m_tree->indentation() * 2 : 0;
            const int whole = m_widths.wholeAdvance(cell, font);
            if (whole > 0) {
                it.value() = std::max(it.value(), whole + padding + indent);
                continue;
            }
            const QString text = cell.data(Qt::DisplayRole).toString();
            if (!text.isEmpty())
                words[it.key()] = std::max(words.value(it.key()), m_widths.advance(font, text) + padding + indent);
        }
    }
    // Every column but those of words to be fitted keeps what it needs
    // whole; the tree's first column (fitted with its indentation) and the
    // columns given a width are only widened.
    QHash<int, int> target;
    QList<int> wordColumns;
    int taken = 0;
    for (auto it = need.cbegin(); it != need.cend(); ++it) {
        const int c = it.key();
        const bool kept = m_sized.contains(c) || (treeShown() && c == h->logicalIndex(0));
        if (!kept && words.value(c) > it.value()) {
            wordColumns << c;
            continue;
        }
        const int w = kept || !refit ? std::max(h->sectionSize(c), it.value()) : it.value();
        target.insert(c, w);
        taken += w;
    }
    // Words share what the window leaves: each up to its longest text in
    // sight, the longest shortened first (every column capped at one width,
    // the largest that fits), none under what it needs whole nor, where the
    // window has no room left, under a few characters of its words (the
    // grid scrolls sideways then anyway).
    const int room = shown->viewport()->width() - taken;
    const int few = m_widths.advance(font, QString(kWordFloor, QChar(0x540D))) + padding;
    const auto widthAt = [&](int c, int cap) {
        return std::max({need.value(c), std::min(words.value(c), few), std::min(words.value(c), cap)});
    };
    const auto total = [&](int cap) {
        int sum = 0;
        for (int c : wordColumns)
            sum += widthAt(c, cap);
        return sum;
    };
    int cap = 0;
    for (int c : wordColumns)
        cap = std::max(cap, words.value(c));
    if (total(cap) > room) {
        int low = 0;
        int high = cap;
        while (low < high) {
            const int mid = (low + high + 1) / 2;
            if (total(mid) <= room)
                low = mid;
            else
                high = mid - 1;
        }
        cap = low;
    }
    for (int c : wordColumns)
        target.insert(c, refit ? widthAt(c, cap) : std::max(h->sectionSize(c), widthAt(c, cap)));
    const QScopedValueRollback fitting(m_fitting, true);
    for (auto it = target.cbegin(); it != target.cend(); ++it)
        if (h->sectionSize(it.key()) != it.value())
            h->resizeSection(it.key(), it.value());
}

void DataGrid::collapseAll()
{
    m_tree->collapseAll();
}

void DataGrid::setFooterText(int column, const QString &text)
{
    m_footer->setText(column, text);
}

QString DataGrid::footerText(int column) const
{
    return m_footer->text(column);
}

int DataGrid::currentSourceRow() const
{
    return m_proxy->sourceRow(view()->currentIndex());
}

void DataGrid::setCurrentSourceRow(int row)
{
    m_proxy->showRowsUpTo(row);
    const QModelIndex s = sourceModel() ? sourceModel()->index(row, 0) : QModelIndex();
    const QModelIndex i = m_proxy->mapFromSource(s);
    QAbstractItemView *v = view();
    if (!i.isValid() || i == v->currentIndex().siblingAtColumn(0))
        return;
    const QModelIndex at = i.siblingAtColumn(qMax(0, v->currentIndex().column()));
    v->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    v->scrollTo(at);
}

QList<int> DataGrid::selectedSourceRows() const
{
    QList<int> out;
    for (const QModelIndex &i : view()->selectionModel()->selectedRows()) {
        const int r = m_proxy->sourceRow(i);
        if (r >= 0 && !out.contains(r))
            out << r;
    }
    std::sort(out.begin(), out.end());
    return out;
}

GridTable DataGrid::table() const
{
    const QList<int> columns = visibleColumns();
    GridTable table(sourceModel(), columns, m_proxy->dataRowsInOrder());
    QStringList footer;
    for (int c : columns)
        footer << footerText(c);
    table.setFooter(footer);
    return table;
}

} // namespace tevaro
