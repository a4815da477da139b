/*
 * Shows a cell's whole display text as a tooltip when the view draws it cut. install puts a
 * filter, owned by the view, on its viewport, and the filter acts only on tooltip events there. A
 * cell whose model gives its own tooltip is left to it. isCut rebuilds the cell's style option,
 * asks the style for the text's rectangle and compares the text's width with it.
 */
#include "CutTextTips.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QToolTip>

namespace tevaro {

CutTextTips::CutTextTips(QAbstractItemView *view) : QObject(view), m_view(view) {}

void CutTextTips::install(QAbstractItemView *view)
{
    view->viewport()->installEventFilter(new CutTextTips(view));
}

bool CutTextTips::isCut(const QAbstractItemView *view, const QModelIndex &index)
{
    const QString text = index.isValid() ? index.data(Qt::DisplayRole).toString() : QString();
    if (text.isEmpty())
        return false;
    // The room the style leaves the text in the cell as the view draws it.
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.rect = view->visualRect(index);
    option.font = view->font();
    const QVariant font = index.data(Qt::FontRole);
    if (font.isValid())
        option.font = qvariant_cast<QFont>(font);
    option.fontMetrics = QFontMetrics(option.font);
    option.features = QStyleOptionViewItem::HasDisplay;
    option.text = text;
    const QRect room = view->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, view);
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    // With a focus margin of 2 and a text rectangle of 100, margin is 3, and text wider than 94
    // counts as cut.
    return option.fontMetrics.horizontalAdvance(text) > room.width() - 2 * margin;
}

bool CutTextTips::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ToolTip || watched != m_view->viewport())
        return QObject::eventFilter(watched, event);
    auto *help = static_cast<QHelpEvent *>(event);
    const QModelIndex index = m_view->indexAt(help->pos());
    // A tooltip of the model's own comes first.
    if (index.isValid() && index.data(Qt::ToolTipRole).isValid())
        return QObject::eventFilter(watched, event);
    if (isCut(m_view, index)) {
        QToolTip::showText(help->globalPos(), index.data(Qt::DisplayRole).toString(), m_view->viewport(),
                           m_view->visualRect(index));
    } else {
        // Returning true after hiding stops any other tooltip from showing for a cell that is
        // shown whole.
        QToolTip::hideText();
        event->ignore();
    }
    return true;
}

} // namespace tevaro
