/*
 * Paints the label text twice: first in light grey shifted one pixel right and down, then in the
 * palette's text colour on top.
 */
#include "ShadowLabel.h"

#include <QPainter>

namespace tevaro {

ShadowLabel::ShadowLabel(const QString &text, QWidget *parent) : QLabel(text, parent) {}

void ShadowLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect r = contentsRect();
    // With TextShowMnemonic, a '&' in the text is drawn as an underlined letter rather than
    // printed.
    const int flags = int(alignment()) | Qt::TextShowMnemonic;
    p.setPen(QColor(0xc0, 0xc0, 0xc0));
    p.drawText(r.translated(1, 1), flags, text());
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(r, flags, text());
}

} // namespace tevaro
