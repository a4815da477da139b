#include "LineGrid.h"

#include "CaptionHeader.h"
#include "CellWidthMeasurer.h"
#include "Decimal.h"
#include "GridFooter.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QItemEditorFactory>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <stdexcept>

namespace tevaro {

namespace {

// Line editors for the value types that would otherwise get spin boxes or a
// check box: a spin box clamps and reformats what is typed, and the owner of a
// line grid wants the text as typed.
QItemEditorFactory *textEditors()
{
    static QItemEditorFactory *factory = [] {
        auto *f = new QItemEditorFactory;
        const int types[] = {QMetaType::Int,    QMetaType::UInt,  QMetaType::LongLong, QMetaType::ULongLong,
                             QMetaType::Short,  QMetaType::UShort, QMetaType::Long,    QMetaType::ULong,
                             QMetaType::Double, QMetaType::Float, QMetaType::Bool};
        for (int t : types)
            f->registerEditor(t, new QStandardItemEditorCreator<QLineEdit>());
        return f;
    }();
    return factory;
}

bool isEnter(const QKeyEvent *e)
{
    return (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

QString editorText(QWidget *editor)
{
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        return line->text();
    const QMetaProperty p = editor->metaObject()->userProperty();
    return p.isValid() ? p.read(editor).toString() : QString();
}

} // namespace

LineGrid::LineGrid(QWidget *parent)
    : QTableView(parent)
{
    // The table view's own header, set up as it sets up its own, measuring its
    // captions once for all the documents shown with the same columns.
    auto *header = new CaptionHeader(Qt::Horizontal, this);
    header->setSectionsClickable(true);
    header->setHighlightSections(true);
    setHorizontalHeader(header);

    auto *delegate = new QStyledItemDelegate(this);
    delegate->setItemEditorFactory(textEditors());
    setItemDelegate(delegate);

    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setEditTriggers(AnyKeyPressed | EditKeyPressed);
    setSortingEnabled(false);
    verticalHeader()->hide();
    // The footer takes room from the viewport; a scroll bar that came and went
    // with that room would make the layout chase itself.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    m_footer = new QWidget(this);
    m_footer->setObjectName(QStringLiteral("footer"));
    m_footer->installEventFilter(this);
    m_footer->hide();

    QHeaderView *h = horizontalHeader();
    connect(h, &QHeaderView::sectionResized, this, &LineGrid::onSectionResized);
    connect(h, &QHeaderView::sectionMoved, m_footer, qOverload<>(&QWidget::update));
    connect(h, &QHeaderView::sectionCountChanged, this, [this] {
        fitColumns();
        m_footer->update();
    });
}

LineGrid::~LineGrid()
{
    // Editors die with the viewport after this object's members are gone.
    for (QWidget *editor : m_editors.keys())
        disconnect(editor, nullptr, this, nullptr);
}

void LineGrid::setModel(QAbstractItemModel *newModel)
{
    if (newModel == model())
        return;
    for (const QMetaObject::Connection &c : std::as_const(m_modelConnections))
        disconnect(c);
    m_modelConnections.clear();
    for (QWidget *editor : m_editors.keys())
        disconnect(editor, nullptr, this, nullptr);
    m_editors.clear();
    QTableView::setModel(newModel);
    if (newModel) {
        auto recompute = [this] { recomputeFooter(); };
        m_modelConnections << connect(newModel, &QAbstractItemModel::dataChanged, this, recompute)
                           << connect(newModel, &QAbstractItemModel::rowsInserted, this, recompute)
                           << connect(newModel, &QAbstractItemModel::rowsRemoved, this, recompute)
                           << connect(newModel, &QAbstractItemModel::rowsMoved, this, recompute)
                           << connect(newModel, &QAbstractItemModel::columnsInserted, this, recompute)
                           << connect(newModel, &QAbstractItemModel::columnsRemoved, this, recompute)
                           << connect(newModel, &QAbstractItemModel::modelReset, this, recompute)
                           << connect(newModel, &QAbstractItemModel::layoutChanged, this, recompute)
                           << connect(newModel, &QAbstractItemModel::rowsInserted, this,
                                      [this](const QModelIndex &parent, int first, int) {
                                          if (m_awaitingAppend && !parent.isValid() && m_appendedRow < 0)
                                              m_appendedRow = first;
                                      });
    }
    recomputeFooter();
    fitColumns();
}

// ---- footer -------------------------------------------------------------

void LineGrid::setFooterText(int column, const QString &text)
{
    FooterCell cell;
    cell.kind = FooterCell::Text;
    cell.text = text;
    setFooterCell(column, cell);
}

void LineGrid::setFooterSum(int column, int scale)
{
    FooterCell cell;
    cell.kind = FooterCell::Sum;
    cell.scale = std::clamp(scale, 0, Decimal::MaxScale);
    setFooterCell(column, cell);
}

void LineGrid::setFooterAverage(int column, int scale)
{
    FooterCell cell;
    cell.kind = FooterCell::Average;
    cell.scale = std::clamp(scale, 0, Decimal::MaxScale);
    setFooterCell(column, cell);
}

void LineGrid::clearFooter(int column)
{
    m_footerCells.remove(column);
    m_footer->setVisible(!m_footerCells.isEmpty());
    recomputeFooter();
    updateGeometries();
}

void LineGrid::setFooterCell(int column, const FooterCell &cell)
{
    if (column < 0)
        return;
    m_footerCells.insert(column, cell);
    m_footer->setVisible(true);
    recomputeFooter();
    updateGeometries();
}

QString LineGrid::footerText(int column) const
{
    return m_footerTexts.value(column);
}

void LineGrid::recomputeFooter()
{
    m_footerTexts.clear();
    for (auto it = m_footerCells.cbegin(); it != m_footerCells.cend(); ++it)
        m_footerTexts.insert(it.key(), computeFooter(it.key(), it.value()));
    m_footer->update();
    fitColumns(); // wider figures widen their columns
}

QString LineGrid::computeFooter(int column, const FooterCell &cell) const
{
    if (cell.kind == FooterCell::Text)
        return cell.text;
    const QAbstractItemModel *m = model();
    if (!m || column >= m->columnCount())
        return QString();
    try {
        Decimal sum;
        int count = 0;
        const int rows = m->rowCount();
        for (int row = 0; row < rows; ++row) {
            if (const auto value = Decimal::fromVariant(m->data(m->index(row, column), Qt::EditRole))) {
                sum += *value;
                ++count;
            }
        }
        if (cell.kind == FooterCell::Sum)
            return sum.toString(cell.scale);
        if (count == 0)
            return QString();
        const auto average = sum.dividedBy(Decimal(count), cell.scale);
        return average ? average->toString(cell.scale) : QString();
    } catch (const std::overflow_error &) {
        // Beyond 128 bits: nothing sensible to show.
        return QString();
    }
}

int LineGrid::footerHeight() const
{
    if (m_footer->isHidden())
        return 0;
    return std::max(horizontalHeader()->sizeHint().height(), fontMetrics().height() + 6);
}

QRect LineGrid::footerCellRect(int column) const
{
    const QHeaderView *h = horizontalHeader();
    if (m_footer->isHidden() || column < 0 || column >= h->count() || h->isSectionHidden(column))
        return QRect();
    return QRect(viewport()->x() + h->sectionViewportPosition(column), m_footer->y(), h->sectionSize(column),
                 m_footer->height());
}

// The footer lies over the bottom of the viewport (a scroll area's viewport
// margins belong to the table view, which resets them). The vertical scroll
// range is widened by the footer's height and scrollTo() lifts a row out from
// under it, so no row stays hidden.
void LineGrid::placeFooter()
{
    const int fh = footerHeight();
    if (fh == 0)
        return;
    const QRect vp = viewport()->geometry();
    const int left = verticalHeader()->isHidden() ? vp.left() : verticalHeader()->x();
    m_footer->setGeometry(left, vp.bottom() - fh + 1, vp.right() - left + 1, fh);
    m_footer->raise();
    m_footer->update();
}

void LineGrid::fixVerticalRange()
{
    const int fh = footerHeight();
    if (fh == 0)
        return;
    QHeaderView *v = verticalHeader();
    QScrollBar *bar = verticalScrollBar();
    const int room = std::max(0, viewport()->height() - fh);
    if (verticalScrollMode() == ScrollPerPixel) {
        bar->setPageStep(std::max(1, room));
        bar->setRange(0, std::max(0, v->length() - room));
        return;
    }
    int fitting = 0;
    int height = 0;
    for (int visual = v->count() - 1; visual >= 0; --visual) {
        const int logical = v->logicalIndex(visual);
        if (v->isSectionHidden(logical))
            continue;
        height += v->sectionSize(logical);
        if (height > room)
            break;
        ++fitting;
    }
    fitting = std::max(fitting, 1);
    const int visibleRows = v->count() - v->hiddenSectionCount();
    bar->setPageStep(fitting);
    bar->setRange(0, std::max(0, visibleRows - fitting));
}

void LineGrid::updateGeometries()
{
    QTableView::updateGeometries();
    if (m_placing)
        return;
    m_placing = true;
    placeFooter();
    fixVerticalRange();
    keepLastRowClear();
    m_placing = false;
}

void LineGrid::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    QTableView::scrollTo(index, hint);
    const int fh = footerHeight();
    if (!index.isValid() || fh == 0 || isRowHidden(index.row()))
        return;
    const int limit = viewport()->height() - fh;
    QScrollBar *bar = verticalScrollBar();
    if (verticalScrollMode() == ScrollPerPixel) {
        const QRect r = visualRect(index);
        if (r.bottom() >= limit && r.top() > 0)
            bar->setValue(bar->value() + std::min(r.bottom() + 1 - limit, r.top()));
        return;
    }
    // One row at a time until the row clears the footer (or is the top row).
    while (bar->value() < bar->maximum()) {
        const int top = rowViewportPosition(index.row());
        if (top <= 0 || top + rowHeight(index.row()) <= limit)
            break;
        bar->setValue(bar->value() + 1);
    }
}

void LineGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (dy != 0) {
        keepLastRowClear();
        // Rows come into view: a wider number widens its column.
        const QHeaderView *h = horizontalHeader();
        for (int column = 0; column < h->count(); ++column)
            if (!h->isSectionHidden(column) && valueWidth(column) > h->sectionSize(column)) {
                fitColumns();
                break;
            }
    }
    if (dx != 0)
        m_footer->update();
}

// Scrolled row by row to the end, the table view puts the last row on the
// viewport's bottom edge, under the footer; put the top row on the top edge
// instead, as everywhere else in the range.
void LineGrid::keepLastRowClear()
{
    QScrollBar *bar = verticalScrollBar();
    if (footerHeight() == 0 || verticalScrollMode() != ScrollPerItem || bar->maximum() <= 0
        || bar->value() != bar->maximum())
        return;
    QHeaderView *v = verticalHeader();
    const int before = v->offset();
    v->setOffsetToSectionPosition(bar->value());
    if (v->offset() != before) {
        viewport()->update();
        updateEditorGeometries();
    }
}

void LineGrid::paintFooter()
{
    QPainter p(m_footer);
    const QHeaderView *h = horizontalHeader();
    const int origin = viewport()->x() - m_footer->x();

    QStyleOptionHeader blank;
    blank.initFrom(m_footer);
    blank.rect = m_footer->rect();
    blank.state |= QStyle::State_Raised;
    style()->drawControl(QStyle::CE_HeaderEmptyArea, &blank, &p, m_footer);

    const QRect shown(origin, 0, viewport()->width(), m_footer->height());
    p.setClipRect(shown);
    for (int column = 0; column < h->count(); ++column) {
        if (h->isSectionHidden(column))
            continue;
        const QRect r(origin + h->sectionViewportPosition(column), 0, h->sectionSize(column), m_footer->height());
        if (r.right() < origin || r.left() > origin + viewport()->width())
            continue;
        QStyleOptionHeader opt;
        opt.initFrom(m_footer);
        opt.rect = r;
        opt.state |= QStyle::State_Raised;
        opt.section = column;
        style()->drawControl(QStyle::CE_HeaderSection, &opt, &p, m_footer);
        const auto cell = m_footerCells.constFind(column);
        if (cell == m_footerCells.cend())
            continue;
        const Qt::Alignment align = cell->kind == FooterCell::Text ? Qt::AlignLeft : Qt::AlignRight;
        p.setPen(palette().color(QPalette::ButtonText));
        GridFooter::drawCellText(p, r, shown, m_footerTexts.value(column), align);
    }
}

// ---- column widths --------------------------------------------------------

void LineGrid::setColumnsFitted(bool fitted)
{
    m_fitted = fitted;
    fitColumns();
}

int LineGrid::valueWidth(int column) const
{
    // Numbers (right-aligned values), footer figures, and codes, dates and
    // times (short values of Latin letters, digits and signs without a blank)
    // are never cut: the column is at least as wide as its widest one. Words
    // (names, addresses, remarks) may be elided.
    const QAbstractItemModel *m = model();
    if (!m)
        return 0;
    // Nor is the caption: a column squeezed below it could not be told.
    const QHeaderView *h = horizontalHeader();
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    int caption = m_captionWidths.advance(h->font(), m->headerData(column, Qt::Horizontal).toString());
    if (caption > 0)
        caption += 2 * margin + 4
                   + (isSortingEnabled() ? style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, h) + margin : 0);
    const int padding = CellWidthMeasurer::cellPadding(this);
    int widest = 0;
    const auto footer = m_footerCells.constFind(column);
    if (footer != m_footerCells.cend() && footer->kind != FooterCell::Text)
        widest = m_valueWidths.advance(font(), m_footerTexts.value(column));
    // Only the rows on screen are measured (a grid over a model that reads
    // blocks as it scrolls must not read them all); scrolling measures again.
    const int rows = m->rowCount();
    const int top = rows > 0 ? std::max(0, rowAt(0)) : 0;
    const int shown = rowAt(viewport()->height() - 1);
    const int bottom = std::min(rows - 1, shown < 0 ? top + 100 : shown);
    for (int row = top; row <= bottom; ++row)
        widest = std::max(widest, m_valueWidths.wholeAdvance(m->index(row, column), font()));
    return std::max(caption, widest > 0 ? widest + padding : 0);
}

void LineGrid::fitColumns(int keepColumn)
{
    // Before the grid is shown its width means nothing (and would squash the
    // widths the owner gave as proportions).
    if (!m_fitted || m_fitting || !isVisible())
        return;
    QHeaderView *h = horizontalHeader();
    const int room = viewport()->width();
    if (room <= 0)
        return;
    QList<int> columns;
    QHash<int, int> least; // the width each column may not go below
    qint64 total = 0;
    const int minimum = h->minimumSectionSize();
    for (int visual = 0; visual < h->count(); ++visual) {
        const int logical = h->logicalIndex(visual);
        if (h->isSectionHidden(logical) || logical == keepColumn)
            continue;
        columns << logical;
        least.insert(logical, std::max(minimum, valueWidth(logical)));
        total += h->sectionSize(logical);
    }
    int share = room;
    if (keepColumn >= 0 && !h->isSectionHidden(keepColumn)) {
        // A column the user widened keeps that width, but never less than its values need.
        const int needed = valueWidth(keepColumn);
        if (h->sectionSize(keepColumn) < needed) {
            m_fitting = true;
            h->resizeSection(keepColumn, needed);
            m_fitting = false;
        }
        share -= h->sectionSize(keepColumn);
    }
    int leastTotal = 0;
    for (int c : std::as_const(columns))
        leastTotal += least.value(c);
    if (columns.isEmpty() || total <= 0 || (keepColumn >= 0 && share < leastTotal)) {
        if (keepColumn >= 0)
            fitColumns(-1); // the column kept would not leave room: share all
        return;
    }
    // Shares in proportion to the widths now; a column its values would not fit
    // takes what they need and the others share the rest. Without room for
    // every value the grid scrolls sideways rather than cut a number.
    QHash<int, int> width;
    QList<int> open = columns;
    int left = std::max(share, leastTotal);
    bool settled = false;
    while (!settled && !open.isEmpty()) {
        settled = true;
        qint64 weight = 0;
        for (int c : std::as_const(open))
            weight += std::max(1, h->sectionSize(c));
        for (int i = 0; i < open.size(); ++i) {
            const int c = open[i];
            const int w = int(std::max(1, h->sectionSize(c)) * qint64(left) / std::max<qint64>(1, weight));
            if (w < least.value(c)) {
                width.insert(c, least.value(c));
                left -= least.value(c);
                open.removeAt(i);
                settled = false;
                break;
            }
        }
    }
    int used = 0;
    {
        qint64 weight = 0;
        for (int c : std::as_const(open))
            weight += std::max(1, h->sectionSize(c));
        for (int i = 0; i < open.size(); ++i) {
            const int c = open[i];
            const bool last = i == open.size() - 1;
            const int w = last ? left - used : int(std::max(1, h->sectionSize(c)) * qint64(left) / std::max<qint64>(1, weight));
            width.insert(c, std::max(w, least.value(c)));
            used += width.value(c);
        }
    }
    bool same = true;
    for (int c : std::as_const(columns))
        same = same && h->sectionSize(c) == width.value(c);
    if (same)
        return;
    m_fitting = true;
    for (int c : std::as_const(columns))
        h->resizeSection(c, width.value(c));
    m_fitting = false;
}

void LineGrid::onSectionResized(int logical, int, int)
{
    fitColumns(logical);
    m_footer->update();
}

void LineGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    fitColumns();
}

void LineGrid::showEvent(QShowEvent *event)
{
    QTableView::showEvent(event);
    fitColumns();
}

// ---- editing ----------------------------------------------------------------

void LineGrid::setColumnLocked(int column, bool locked)
{
    if (column < 0)
        return;
    if (!locked) {
        m_locked.remove(column);
        return;
    }
    m_locked.insert(column);
    const auto editors = m_editors;
    for (auto it = editors.cbegin(); it != editors.cend(); ++it) {
        if (it.value().column() == column)
            closeEditor(it.key(), QAbstractItemDelegate::NoHint);
    }
}

bool LineGrid::isColumnLocked(int column) const
{
    return m_locked.contains(column);
}

bool LineGrid::isEditing() const
{
    return state() == EditingState;
}

void LineGrid::commitOpenEditor()
{
    const auto editors = m_editors.keys();
    for (QWidget *editor : editors) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

bool LineGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    if (index.isValid() && m_locked.contains(index.column()))
        return false;
    if (!QTableView::edit(index, trigger, event))
        return false;
    if (index.isValid() && model()) {
        const QModelIndex buddy = model()->buddy(index);
        if (QWidget *editor = indexWidget(buddy))
            adoptEditor(editor, buddy);
    }
    return true;
}

void LineGrid::adoptEditor(QWidget *editor, const QModelIndex &index)
{
    if (m_editors.contains(editor))
        return;
    m_editors.insert(editor, QPersistentModelIndex(index));
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->setFrame(false);
    // Installed after the delegate's filter, so it sees Enter first.
    editor->installEventFilter(this);
    connect(editor, &QObject::destroyed, this, [this, editor] { m_editors.remove(editor); });
}

void LineGrid::commitData(QWidget *editor)
{
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (line && !line->isModified())
        return; // nothing typed: the model keeps its value
    const QPersistentModelIndex index = m_editors.value(editor);
    if (index.isValid())
        Q_EMIT editTextCaptured(index.row(), index.column(), editorText(editor));
    if (line)
        line->setModified(false); // written once, however the editor is closed
    QTableView::commitData(editor);
}

void LineGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (editor && m_editors.remove(editor)) {
        editor->removeEventFilter(this);
        disconnect(editor, &QObject::destroyed, this, nullptr);
    }
    QTableView::closeEditor(editor, hint);
}

// The model is asked to store its row when the current row changes (the item
// view does that on every row change), not here.
void LineGrid::commitAndMove(QWidget *editor)
{
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    moveToNextCell();
}

int LineGrid::nextVisibleColumn(int column) const
{
    const QHeaderView *h = horizontalHeader();
    for (int visual = h->visualIndex(column) + 1; visual < h->count(); ++visual) {
        const int logical = h->logicalIndex(visual);
        if (!h->isSectionHidden(logical))
            return logical;
    }
    return -1;
}

int LineGrid::firstVisibleColumn() const
{
    const QHeaderView *h = horizontalHeader();
    for (int visual = 0; visual < h->count(); ++visual) {
        const int logical = h->logicalIndex(visual);
        if (!h->isSectionHidden(logical))
            return logical;
    }
    return -1;
}

void LineGrid::moveToNextCell()
{
    QAbstractItemModel *m = model();
    if (!m)
        return;
    const int first = firstVisibleColumn();
    if (first < 0)
        return;
    const QModelIndex current = currentIndex();
    if (!current.isValid()) {
        if (m->rowCount() > 0)
            setCurrentIndex(m->index(0, first));
        else
            requestAppend();
        return;
    }
    const int next = nextVisibleColumn(current.column());
    if (next >= 0) {
        setCurrentIndex(m->index(current.row(), next));
        return;
    }
    for (int row = current.row() + 1; row < m->rowCount(); ++row) {
        if (!isRowHidden(row)) {
            setCurrentIndex(m->index(row, first));
            return;
        }
    }
    if (m_enterAppends)
        requestAppend();
    else
        Q_EMIT rowFinished(current.row());
}

bool LineGrid::requestAppend()
{
    QAbstractItemModel *m = model();
    const int first = firstVisibleColumn();
    if (!m || first < 0)
        return false;
    const int before = m->rowCount();
    m_awaitingAppend = true;
    m_appendedRow = -1;
    Q_EMIT appendRequested();
    m_awaitingAppend = false;
    // A model that resets instead of inserting: the row it grew by is the last.
    const int row = m_appendedRow >= 0 ? m_appendedRow : (m->rowCount() > before ? m->rowCount() - 1 : -1);
    m_appendedRow = -1;
    if (row < 0 || row >= m->rowCount())
        return false;
    setCurrentIndex(m->index(row, first));
    return true;
}

// ---- keys and mouse ---------------------------------------------------------

void LineGrid::keyPressEvent(QKeyEvent *event)
{
    event->ignore();
    Q_EMIT keyPressedInGrid(event);
    if (event->isAccepted())
        return;
    event->accept();
    if (isEnter(event)) {
        moveToNextCell();
        return;
    }
    QAbstractItemModel *m = model();
    const bool plain = !(event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier));
    if (m && plain && !isEditing()) {
        const int rows = m->rowCount();
        const QModelIndex current = currentIndex();
        // A new row: Insert anywhere, Down from the last row or in an empty
        // grid, and the first key typed into an empty grid (which then opens
        // the new row's first cell with that key).
        const bool down = event->key() == Qt::Key_Down && (rows == 0 || (current.isValid() && current.row() == rows - 1));
        const bool typed = rows == 0 && !event->text().isEmpty() && event->text().at(0).isPrint();
        if (event->key() == Qt::Key_Insert || down) {
            requestAppend();
            return;
        }
        if (typed) {
            if (requestAppend())
                QTableView::keyPressEvent(event);
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void LineGrid::keyboardSearch(const QString &)
{
}

bool LineGrid::viewportEvent(QEvent *event)
{
    // A text cut to its column shows whole as a tooltip.
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        const QString text = index.isValid() ? index.data(Qt::DisplayRole).toString() : QString();
        if (!text.isEmpty() && QFontMetrics(font()).horizontalAdvance(text) + 8 > columnWidth(index.column())) {
            QToolTip::showText(help->globalPos(), text, viewport(), visualRect(index));
            return true;
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QTableView::viewportEvent(event);
}

void LineGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    QTableView::mouseDoubleClickEvent(event);
    Q_EMIT cellDoubleClicked(index.isValid() ? index.row() : -1, index.isValid() ? index.column() : -1);
}

bool LineGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_footer) {
        if (event->type() == QEvent::Paint) {
            paintFooter();
            return true;
        }
        return QTableView::eventFilter(watched, event);
    }
    if (event->type() == QEvent::KeyPress) {
        auto *editor = qobject_cast<QWidget *>(watched);
        if (editor && m_editors.contains(editor) && isEnter(static_cast<QKeyEvent *>(event))) {
            commitAndMove(editor);
            return true;
        }
    }
    return QTableView::eventFilter(watched, event);
}

} // namespace tevaro
