/*
 * Paints footer texts under the grid's columns and reads the header's section positions on each
 * paint. Every section resize, move or geometry change and every horizontal scroll repaints it, so
 * the texts follow their columns. It starts hidden and shows on the first setText().
 */
#include "GridFooter.h"

#include <QAbstractScrollArea>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>

namespace tevaro {

GridFooter::GridFooter(QAbstractScrollArea *view, QHeaderView *header, QWidget *parent)
    : QWidget(parent), m_view(view), m_header(header)
{
    setObjectName(QStringLiteral("footer"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, p.color(QPalette::Button));
    setPalette(p);
    auto repaint = [this] { update(); };
    connect(header, &QHeaderView::sectionResized, this, repaint);
    connect(header, &QHeaderView::sectionMoved, this, repaint);
    connect(header, &QHeaderView::geometriesChanged, this, repaint);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    hide();
}

void GridFooter::setText(int column, const QString &text)
{
    // Any call shows the footer, even one with an empty text; empty texts are skipped when
    // painting.
    m_texts.insert(column, text);
    setVisible(true);
    update();
}

QSize GridFooter::sizeHint() const
{
    return QSize(100, fontMetrics().height() + 8);
}

void GridFooter::paintEvent(QPaintEvent *)
{
    // QPointer reads null once the view or header has been destroyed.
    if (!m_header || !m_view)
        return;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, 0, width(), 0);
    painter.setPen(palette().color(QPalette::WindowText));
    // Columns lie where the header's sections are drawn, in this widget's
    // coordinates.
    const int origin = mapFromGlobal(m_header->viewport()->mapToGlobal(QPoint(0, 0))).x();
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it) {
        const int column = it.key();
        if (column < 0 || column >= m_header->count() || m_header->isSectionHidden(column) || it.value().isEmpty())
            continue;
        const QRect cell(origin + m_header->sectionViewportPosition(column), 0, m_header->sectionSize(column), height());
        painter.drawText(cell.adjusted(4, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, it.value());
    }
}

} // namespace tevaro
