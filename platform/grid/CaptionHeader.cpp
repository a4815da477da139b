/*
 * Caches the header's size hint and reuses it while a snapshot of everything the size depends on
 * compares equal. The snapshot covers font, style, DPI, sort indicator, elide mode, alignment and
 * each visible section's header data. Font, style, screen and direction changes drop the cache
 * outright.
 */
#include "CaptionHeader.h"

#include <QEvent>
#include <QStyle>

namespace tevaro {

CaptionHeader::CaptionHeader(Qt::Orientation orientation, QWidget *parent)
    : QHeaderView(orientation, parent)
{
}

QVariantList CaptionHeader::shownState() const
{
    // A value that does not compare (an icon) never matches: such a header is
    // simply measured each time, as the plain one is.
    QVariantList state{font(), quintptr(style()), logicalDpiY(), isSortIndicatorShown(), sortIndicatorSection(),
                       int(sortIndicatorOrder()), int(textElideMode()), int(defaultAlignment()), count()};
    const QAbstractItemModel *m = model();
    for (int section = 0; section < count(); ++section) {
        const bool hidden = isSectionHidden(section);
        // A hidden section adds only its flag, so its captions never trigger measuring.
        state << hidden;
        if (hidden || !m)
            continue;
        for (int role : {int(Qt::DisplayRole), int(Qt::FontRole), int(Qt::DecorationRole), int(Qt::SizeHintRole),
                         int(Qt::TextAlignmentRole)})
            state << m->headerData(section, orientation(), role);
    }
    return state;
}

QSize CaptionHeader::sizeHint() const
{
    QVariantList state = shownState();
    // An invalid size means never measured, or forgotten by event().
    if (m_measured.isValid() && state == m_measuredFor)
        return m_measured;
    m_measured = QHeaderView::sizeHint();
    m_measuredFor = std::move(state);
    return m_measured;
}

bool CaptionHeader::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::ScreenChangeInternal:
    case QEvent::LayoutDirectionChange:
        m_measured = QSize();
        break;
    default:
        break;
    }
    return QHeaderView::event(event);
}

} // namespace tevaro
