/*
 * Wraps its items into lines. arrange() walks the items once, starting a new line where the next
 * item would overrun the width, and then stacks the lines with the vertical gap. heightForWidth()
 * runs the same walk without placing and setGeometry() runs it placing, so the measured height and
 * the laid-out height agree. sizeHint() asks for everything on one line and minimumSize() only for
 * the widest item. Items reported empty, such as hidden widgets, take no room.
 */
#include "FlowLayout.h"

#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace tevaro {

FlowLayout::FlowLayout(QWidget *parent) : QLayout(parent) {}

FlowLayout::~FlowLayout()
{
    // takeAt() answers null once the list is empty, which ends the loop; the layout owns its items
    // and deletes each one.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

int FlowLayout::count() const
{
    return m_items.size();
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    // QList::value() answers null for an index out of range, as QLayout expects of itemAt().
    return m_items.value(index);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    // As narrow as the widest item: every other goes to a line of its own.
    QSize size;
    for (const QLayoutItem *item : m_items)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // Everything on one line.
    int width = 0;
    int height = 0;
    bool first = true;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint().expandedTo(item->minimumSize());
        width += hint.width() + (first ? 0 : horizontalGap());
        height = std::max(height, hint.height());
        first = false;
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::horizontalGap() const
{
    // A spacing set on the layout wins; otherwise the style's spacing for the parent widget is
    // used, or 6 pixels with no parent.
    if (spacing() >= 0)
        return spacing();
    const QWidget *w = parentWidget();
    return w ? w->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, w) : 6;
}

int FlowLayout::verticalGap() const
{
    if (spacing() >= 0)
        return spacing();
    const QWidget *w = parentWidget();
    return w ? w->style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, w) : 6;
}

int FlowLayout::arrange(const QRect &rect, bool place) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.marginsRemoved(m);
    const int gap = horizontalGap();
    // Lines first (items and their sizes), then each line placed.
    struct Line
    {
        QList<QPair<QLayoutItem *, QSize>> items;
        int height = 0;
    };
    // One empty line to start, so the first item has a line to join.
    QList<Line> lines(1);
    int x = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        QSize size = item->sizeHint().expandedTo(item->minimumSize());
        // An item wider than the line gets the line, but never less than its minimum.
        size.setWidth(std::max(std::min(size.width(), area.width()), item->minimumSize().width()));
        Line *line = &lines.last();
        // A line always takes its first item, even one wider than the area. Example: width 200,
        // gap 6, items 120 and 80: 120 + 6 + 80 = 206 > 200, so the 80 starts a second line.
        if (!line->items.isEmpty() && x + gap + size.width() > area.width()) {
            lines.append(Line());
            line = &lines.last();
            x = 0;
        }
        x += (line->items.isEmpty() ? 0 : gap) + size.width();
        line->items.append({item, size});
        line->height = std::max(line->height, size.height());
    }
    int y = area.top();
    bool firstLine = true;
    for (const Line &line : lines) {
        if (line.items.isEmpty())
            continue;
        if (!firstLine)
            y += verticalGap();
        firstLine = false;
        int left = area.left();
        for (const auto &[item, size] : line.items) {
            if (place)
                item->setGeometry(QRect(QPoint(left, y + (line.height - size.height()) / 2), size));
            left += size.width() + gap;
        }
        y += line.height;
    }
    // The lines' height plus the top and bottom margins; with no items this is the margins alone.
    return y - area.top() + m.top() + m.bottom();
}

} // namespace tevaro
