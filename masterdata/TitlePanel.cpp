/*
 * Draws a centred title in a 26-pixel bold underlined font: first in grey moved two pixels left,
 * then in dark red over it.
 */
#include "TitlePanel.h"

#include <QPainter>

namespace tevaro {

TitlePanel::TitlePanel(const QString &text, QWidget *parent) : QWidget(parent), m_text(text)
{
    setObjectName(QStringLiteral("Panel1"));
}

QFont TitlePanel::titleFont() const
{
    QFont f = font();
    f.setPixelSize(26);
    f.setBold(true);
    f.setUnderline(true);
    return f;
}

QSize TitlePanel::sizeHint() const
{
    // The height follows the title font plus 16 pixels of margin; the width hint is fixed at 200.
    return QSize(200, QFontMetrics(titleFont()).height() + 16);
}

void TitlePanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setFont(titleFont());
    const QRect r = rect();
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawText(r.translated(-2, 0), Qt::AlignCenter, m_text);
    p.setPen(QColor(0x80, 0x00, 0x00));
    p.drawText(r, Qt::AlignCenter, m_text);
}

} // namespace tevaro
