#include "GridTableView.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>

namespace tevaro {

namespace {

// Cells draw no focus frame of their own: the view frames the whole row.
class RowFocusDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->state &= ~QStyle::State_HasFocus;
    }
};

} // namespace

GridTableView::GridTableView(QWidget *parent) : QTableView(parent)
{
    setItemDelegate(new RowFocusDelegate(this));
    setShowGrid(false);
    setWordWrap(false);
    setTabKeyNavigation(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(ScrollPerPixel);
    QHeaderView *rows = verticalHeader();
    rows->hide();
    // One height for all rows: a height of its own each would measure every row.
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(1);
    // Set before any row comes, it is what the rows' own measure finds, and
    // no row need be set again.
    rows->setDefaultSectionSize(lineHeight());
}

int GridTableView::lineHeight() const
{
    QStyleOptionViewItem option;
    option.initFrom(this);
    option.font = font();
    option.fontMetrics = QFontMetrics(option.font);
    option.features = QStyleOptionViewItem::HasDisplay;
    option.text = QStringLiteral("0\u540D");
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.textElideMode = textElideMode();
    option.decorationSize = iconSize().isValid() ? iconSize() : QSize(16, 16);
    return style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).height();
}

void GridTableView::fitRowHeight()
{
    QAbstractItemModel *m = model();
    if (!m || m->rowCount(rootIndex()) == 0)
        return;
    int height = lineHeight();
    for (int c = 0; c < m->columnCount(rootIndex()); ++c)
        if (!isColumnHidden(c))
            height = std::max(height, sizeHintForIndex(m->index(0, c, rootIndex())).height());
    QHeaderView *rows = verticalHeader();
    if (height <= 0 || height == rows->defaultSectionSize())
        return;
    {
        // Each row would report its new height (and be repainted) one by one.
        const QSignalBlocker quiet(rows);
        rows->setDefaultSectionSize(height);
    }
    doItemsLayout();
}

QModelIndex GridTableView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // Home and End go to the first and last row (a table takes them to the
    // first and last column of the row), as in the tree.
    const int rows = model() ? model()->rowCount(rootIndex()) : 0;
    if ((action == MoveHome || action == MoveEnd) && !(modifiers & Qt::ControlModifier) && rows > 0)
        return model()->index(action == MoveHome ? 0 : rows - 1, std::max(0, currentIndex().column()), rootIndex());
    // Left and Right scroll the row sideways, the current cell staying.
    if ((action == MoveLeft || action == MoveRight) && selectionBehavior() == SelectRows) {
        QScrollBar *bar = horizontalScrollBar();
        bar->setValue(bar->value() + (action == MoveLeft ? -1 : 1) * bar->singleStep());
        return currentIndex();
    }
    return QTableView::moveCursor(action, modifiers);
}

void GridTableView::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !hasFocus() || isRowHidden(current.row()))
        return;
    // The focus frames the current row over every column, as the tree draws it.
    const QHeaderView *columns = horizontalHeader();
    QStyleOptionFocusRect frame;
    frame.initFrom(this);
    frame.state |= QStyle::State_KeyboardFocusChange;
    const bool selected = selectionModel() && selectionModel()->isSelected(current);
    frame.backgroundColor = palette().color(isEnabled() ? QPalette::Normal : QPalette::Disabled,
                                            selected ? QPalette::Highlight : QPalette::Window);
    frame.rect = QRect(-columns->offset(), rowViewportPosition(current.row()), columns->length(), rowHeight(current.row()));
    QPainter painter(viewport());
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
}

} // namespace tevaro
