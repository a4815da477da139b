#include "DataGrid.h"

#include "CellText.h"
#include "GridFooter.h"
#include "GridHeader.h"
#include "GridProxyModel.h"
#include "GroupPanel.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace tevaro {

DataGrid::DataGrid(QWidget *parent)
    : QWidget(parent), m_proxy(new GridProxyModel(this)), m_groupPanel(new GroupPanel(m_proxy, this)),
      m_view(new QTreeView(this)), m_header(nullptr), m_footer(nullptr)
{
    m_view->setObjectName(QStringLiteral("gridView"));
    m_view->setModel(m_proxy);
    m_view->setUniformRowHeights(true);
    m_view->setRootIsDecorated(false);
    m_view->setItemsExpandable(true);
    m_view->setAlternatingRowColors(true);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setAllColumnsShowFocus(true);
    m_view->setIndentation(14);
    m_view->installEventFilter(this);
    m_header = GridHeader::install(m_view, m_proxy);
    m_header->setSectionResizeMode(QHeaderView::Interactive);
    m_header->setMinimumSectionSize(30);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_groupPanel);
    layout->addWidget(m_view, 1);
    m_footer = new GridFooter(m_view, m_header, this);
    layout->addWidget(m_footer);

    auto spanGroups = [this] {
        m_view->setRootIsDecorated(!m_proxy->groupColumns().isEmpty());
        std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
            for (int r = 0; r < m_proxy->rowCount(parent); ++r) {
                const QModelIndex i = m_proxy->index(r, 0, parent);
                if (m_proxy->isGroupRow(i)) {
                    m_view->setFirstColumnSpanned(r, parent, true);
                    walk(i);
                }
            }
        };
        if (!m_proxy->groupColumns().isEmpty()) {
            walk({});
            if (m_expandOnArrange)
                openAllGroups();
            // The first column holds the indentation of the group levels too.
            fitFirstColumn();
        }
    };
    connect(m_proxy, &QAbstractItemModel::modelReset, this, spanGroups);
    // Members of a group the database grouped (and rows shown in batches or
    // read a block at a time)
    // come a batch at a time: the next batch once the view shows the last.
    auto fetchShown = [this] {
        if (m_openingAll)
            return;
        const int bottom = m_view->viewport()->height();
        for (QModelIndex i = m_view->indexAt(QPoint(1, 1)); i.isValid(); i = m_view->indexBelow(i)) {
            if (m_view->visualRect(i).top() > bottom)
                break;
            const QModelIndex parent = i.parent();
            if (i.row() < m_proxy->rowCount(parent) - 2)
                continue;
            if (parent.isValid() && m_proxy->hasMoreMembers(parent))
                m_proxy->showMoreMembers(parent);
            else if (!parent.isValid() && m_proxy->hasMoreRows())
                m_proxy->showMoreRows();
        }
    };
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this, fetchShown);
    // Captions, figures, codes and dates of the rows on screen are never cut
    // (columns come at the header's default width): measured once the rows
    // are laid out, again as others scroll into sight.
    m_widen = new QTimer(this);
    m_widen->setSingleShot(true);
    m_widen->setInterval(0);
    connect(m_widen, &QTimer::timeout, this, &DataGrid::widenToShownValues);
    const auto widenSoon = [this] { m_widen->start(); };
    connect(m_proxy, &QAbstractItemModel::modelReset, this, widenSoon);
    connect(m_proxy, &QAbstractItemModel::layoutChanged, this, widenSoon);
    connect(m_proxy, &QAbstractItemModel::rowsInserted, this, widenSoon);
    connect(m_proxy, &QAbstractItemModel::headerDataChanged, this, widenSoon);
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this, widenSoon);
    m_fetchShown = fetchShown;
    connect(m_view, &QTreeView::expanded, this, fetchShown);
    // Opened members need the first column wide enough for their indentation.
    connect(m_view, &QTreeView::expanded, this, [this] {
        if (!m_openingAll)
            fitFirstColumn();
    });
    connect(m_view, &QTreeView::doubleClicked, this, [this](const QModelIndex &i) {
        const int r = m_proxy->sourceRow(i);
        if (r >= 0)
            Q_EMIT rowDoubleClicked(r);
    });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &i) {
        const int r = m_proxy->sourceRow(i);
        if (r >= 0)
            Q_EMIT currentSourceRowChanged(r);
    });
}

bool DataGrid::eventFilter(QObject *watched, QEvent *event)
{
    // Enter opens the editor of an editable cell, as the grid's users expect.
    // (An open editor has the focus, so its keys do not come here.)
    if (watched == m_view && event->type() == QEvent::KeyPress
        && m_view->editTriggers() != QAbstractItemView::NoEditTriggers) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const QModelIndex current = m_view->currentIndex();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && current.isValid()
            && (current.flags() & Qt::ItemIsEditable)) {
            m_view->edit(current);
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
    m_view->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void DataGrid::setEditable(bool on)
{
    m_view->setEditTriggers(on ? QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                                     | QAbstractItemView::SelectedClicked
                               : QAbstractItemView::NoEditTriggers);
}

void DataGrid::setColumnVisible(int column, bool visible)
{
    m_view->setColumnHidden(column, !visible);
}

bool DataGrid::isColumnVisible(int column) const
{
    return !m_view->isColumnHidden(column);
}

void DataGrid::setColumnWidth(int column, int width)
{
    // A width given narrower than the caption would cut it.
    m_view->setColumnWidth(column, std::max(width, m_header->captionWidth(column)));
}

QList<int> DataGrid::visibleColumns() const
{
    QList<int> out;
    for (int v = 0; v < m_header->count(); ++v) {
        const int logical = m_header->logicalIndex(v);
        if (!m_header->isSectionHidden(logical))
            out << logical;
    }
    return out;
}

void DataGrid::expandAll()
{
    openAllGroups();
    if (!m_proxy->groupColumns().isEmpty())
        fitFirstColumn();
}

void DataGrid::openAllGroups()
{
    // The view reports every group it opens: what each report does (members
    // of the rows in sight, the first column measured over a thousand rows)
    // is done once for them all, not once per group (thousands of groups
    // measured the column thousands of times, reading their members).
    m_openingAll = true;
    m_view->expandAll();
    m_openingAll = false;
    m_fetchShown();
}

void DataGrid::fitFirstColumn()
{
    // Wide enough for the rows shown with their indentation, and never
    // narrower than its caption with the header's marks.
    m_view->resizeColumnToContents(0);
    setColumnWidth(0, m_view->columnWidth(0));
}

void DataGrid::widenToShownValues()
{
    // Only widened, never narrowed: widths given or dragged stay otherwise.
    // Words (names, remarks) may still be elided.
    const int padding = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 1) + 8;
    const QFontMetrics metrics(m_view->font());
    QHash<int, int> need;
    for (int c = 0; c < m_header->count(); ++c)
        if (!m_header->isSectionHidden(c))
            need.insert(c, m_header->captionWidth(c));
    const int bottom = m_view->viewport()->height();
    int rows = 0;
    for (QModelIndex i = m_view->indexAt(QPoint(1, 1)); i.isValid() && rows < 100; i = m_view->indexBelow(i), ++rows) {
        if (m_view->visualRect(i).top() > bottom)
            break;
        if (m_proxy->isGroupRow(i))
            continue; // its text spans the row
        for (auto it = need.begin(); it != need.end(); ++it) {
            const QModelIndex cell = i.siblingAtColumn(it.key());
            const QString text = cell.data(Qt::DisplayRole).toString();
            const QVariant align = cell.data(Qt::TextAlignmentRole);
            const bool figure = align.isValid() && (Qt::Alignment(align.toInt()) & Qt::AlignRight);
            if (text.isEmpty() || (!figure && !isReadWhole(text)))
                continue;
            int width = metrics.horizontalAdvance(text) + padding;
            if (it.key() == m_header->logicalIndex(0) && i.parent().isValid())
                width += m_view->indentation() * 2; // a member row's indentation (the first column is fitted anyway)
            it.value() = std::max(it.value(), width);
        }
    }
    for (auto it = need.cbegin(); it != need.cend(); ++it)
        if (m_view->columnWidth(it.key()) < it.value())
            m_view->setColumnWidth(it.key(), it.value());
}

void DataGrid::collapseAll()
{
    m_view->collapseAll();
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
    return m_proxy->sourceRow(m_view->currentIndex());
}

void DataGrid::setCurrentSourceRow(int row)
{
    m_proxy->showRowsUpTo(row);
    const QModelIndex s = sourceModel() ? sourceModel()->index(row, 0) : QModelIndex();
    const QModelIndex i = m_proxy->mapFromSource(s);
    if (!i.isValid() || i == m_view->currentIndex().siblingAtColumn(0))
        return;
    const QModelIndex at = i.siblingAtColumn(qMax(0, m_view->currentIndex().column()));
    m_view->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->scrollTo(at);
}

QList<int> DataGrid::selectedSourceRows() const
{
    QList<int> out;
    for (const QModelIndex &i : m_view->selectionModel()->selectedRows()) {
        const int r = m_proxy->sourceRow(i);
        if (r >= 0 && !out.contains(r))
            out << r;
    }
    std::sort(out.begin(), out.end());
    return out;
}

GridTable DataGrid::table() const
{
    return GridTable(sourceModel(), visibleColumns(), m_proxy->dataRowsInOrder());
}

} // namespace tevaro
