#include "GridFooter.h"

#include <QAbstractScrollArea>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>

namespace tevaro {

GridFooter::GridFooter(QAbstractScrollArea *view, QHeaderView *header, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("footer"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, p.color(QPalette::Button));
    setPalette(p);
    follow(view, header);
    hide();
}

void GridFooter::follow(QAbstractScrollArea *view, QHeaderView *header)
{
    for (const auto &c : std::as_const(m_followed))
        disconnect(c);
    m_followed.clear();
    m_view = view;
    m_header = header;
    auto repaint = [this] { update(); };
    m_followed << connect(header, &QHeaderView::sectionResized, this, repaint);
    m_followed << connect(header, &QHeaderView::sectionMoved, this, repaint);
    m_followed << connect(header, &QHeaderView::geometriesChanged, this, repaint);
    m_followed << connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    update();
}

void GridFooter::setText(int column, const QString &text)
{
    m_texts.insert(column, text);
    setVisible(true);
    update();
}

QSize GridFooter::sizeHint() const
{
    return QSize(100, fontMetrics().height() + 8);
}

void GridFooter::drawCellText(QPainter &painter, const QRect &cell, const QRect &shown, const QString &text,
                              Qt::Alignment align)
{
    // A column scrolled partly out of sight has its text at the edge of the
    // part in sight, whole where it fits there (drawn at the column's far
    // edge, a figure showed only its first digits, or nothing).
    const QRect area = (cell & shown).adjusted(4, 0, -4, 0);
    if (area.width() <= 0 || text.isEmpty())
        return;
    painter.drawText(area, int(align | Qt::AlignVCenter),
                     painter.fontMetrics().elidedText(text, Qt::ElideRight, area.width()));
}

void GridFooter::paintEvent(QPaintEvent *)
{
    if (!m_header || !m_view)
        return;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, 0, width(), 0);
    painter.setPen(palette().color(QPalette::WindowText));
    // Columns lie where the header's sections are drawn, in this widget's
    // coordinates; only what lies over the rows' viewport is shown (not
    // under a row header or the scroll bar).
    const int origin = mapFromGlobal(m_header->viewport()->mapToGlobal(QPoint(0, 0))).x();
    const QRect shown(origin, 0, m_header->viewport()->width(), height());
    painter.setClipRect(shown);
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it) {
        const int column = it.key();
        if (column < 0 || column >= m_header->count() || m_header->isSectionHidden(column) || it.value().isEmpty())
            continue;
        const QRect cell(origin + m_header->sectionViewportPosition(column), 0, m_header->sectionSize(column), height());
        drawCellText(painter, cell, shown, it.value(), Qt::AlignRight);
    }
}

} // namespace tevaro
