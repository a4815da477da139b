/*
 * Caches text advances per font for the widths grid columns need. Only right-aligned cells and
 * texts that isReadWhole accepts count as needing their whole width.
 */
#include "CellWidthMeasurer.h"

#include "CellText.h"

#include <QFontMetrics>
#include <QModelIndex>
#include <QStyle>
#include <QWidget>

namespace tevaro {

int CellWidthMeasurer::advance(const QFont &font, const QString &text)
{
    if (text.isEmpty())
        return 0;
    // Any font change drops every cached advance.
    if (!(m_font == font)) {
        m_font = font;
        m_advance.clear();
    }
    const auto it = m_advance.constFind(text);
    if (it != m_advance.cend())
        return *it;
    // At 4096 entries the cache is emptied whole rather than trimmed.
    if (m_advance.size() >= 4096)
        m_advance.clear(); // a bound, not a working set: a screen shows few texts
    const int w = QFontMetrics(font).horizontalAdvance(text);
    m_advance.insert(text, w);
    return w;
}

int CellWidthMeasurer::wholeAdvance(const QModelIndex &cell, const QFont &font)
{
    const QString text = cell.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return 0;
    const QVariant align = cell.data(Qt::TextAlignmentRole);
    // Right alignment marks a figure, which is never elided whatever its text.
    const bool figure = align.isValid() && (Qt::Alignment(align.toInt()) & Qt::AlignRight);
    return figure || isReadWhole(text) ? advance(font, text) : 0;
}

int CellWidthMeasurer::cellPadding(const QWidget *view)
{
    // Example: a focus-frame margin of 2 gives 2 * (2 + 1) + 8 = 14.
    return 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1) + 8;
}

} // namespace tevaro
