/*
 * Draws a horizontal header whose sections show the proxy's sort keys and a filter button, and
 * turns mouse input into sorting, filtering and column drags. A press records the section and
 * point. A move past the drag distance that leaves the header starts a drag that carries the
 * column number under columnMimeType(). A release on the same section with no drag counts as a
 * click and sorts through the proxy. A press on the filter button emits filterPopupRequested
 * instead, which install() wires to showFilterPopup; the proxy is held by a QPointer and checked
 * before each action.
 */
#include "GridHeader.h"

#include "GridProxyModel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDrag>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

namespace tevaro {

QString GridHeader::columnMimeType()
{
    // The dragging header and any drop target must agree on this type; the payload is the logical
    // column number written as decimal text.
    return QStringLiteral("application/x-tevaro-grid-column");
}

GridHeader::GridHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(false); // clicks are ours: sorting with keys held
    setHighlightSections(false);
    setSortIndicatorShown(false);
    setDefaultAlignment(Qt::AlignCenter);
}

void GridHeader::setProxy(GridProxyModel *proxy)
{
    if (m_proxy)
        disconnect(m_proxy, nullptr, this, nullptr);
    m_proxy = proxy;
    // Each arrangementChanged from the proxy repaints the viewport, so the sort triangles and
    // filter buttons follow the proxy's current keys and filters.
    if (m_proxy)
        connect(m_proxy, &GridProxyModel::arrangementChanged, viewport(), qOverload<>(&QWidget::update));
}

GridHeader *GridHeader::install(QAbstractItemView *view, GridProxyModel *proxy)
{
    // The view is the parent, so the view owns the header; a table takes it as its horizontal
    // header and a tree as its header.
    auto *header = new GridHeader(view);
    if (auto *table = qobject_cast<QTableView *>(view))
        table->setHorizontalHeader(header);
    else if (auto *tree = qobject_cast<QTreeView *>(view))
        tree->setHeader(header);
    // Captions and section counts come from whatever model the view shows, while sorting and
    // filtering go to `proxy`.
    header->setModel(view->model());
    header->setProxy(proxy);
    header->setStretchLastSection(false);
    // The button press is routed back to this same header, so opening the popup needs no wiring by
    // the caller.
    connect(header, &GridHeader::filterPopupRequested, header, &GridHeader::showFilterPopup);
    return header;
}

QRect GridHeader::filterButtonRect(int logicalIndex) const
{
    const int x = sectionViewportPosition(logicalIndex);
    const int w = sectionSize(logicalIndex);
    // Sections narrower than 24 pixels get an empty rect: painting skips it through isValid and a
    // press never falls inside it.
    if (w < 24)
        return {};
    // A square of at most 14 pixels, 3 pixels in from the section's right edge and centred
    // vertically; e.g. a section at x 0, 100 wide, in a 22-high header gives a 14-square at x 83,
    // y 4.
    const int side = qMin(14, height() - 4);
    return QRect(x + w - side - 3, (height() - side) / 2, side, side);
}

int GridHeader::captionWidth(int logicalIndex) const
{
    const QString caption = model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    // With no model or no caption the width is 0, so sectionSizeFromContents keeps the base size.
    if (caption.isEmpty())
        return 0;
    // The filter button takes 14 + 3 pixels on the right, the sort mark as
    // much on the left; the caption is centred between them.
    const int side = 14 + 3 + 2;
    // Room for the button on the right and the same room on the left keeps the caption centred;
    // e.g. a 60-pixel caption with a header margin of 4 needs 60 + 38 + 8 = 106.
    return m_captionAdvance.advance(font(), caption) + 2 * side
           + 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
}

QSize GridHeader::sectionSizeFromContents(int logicalIndex) const
{
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    // Only horizontal headers are widened, and the base size still wins when it is larger.
    if (orientation() == Qt::Horizontal)
        size.setWidth(std::max(size.width(), captionWidth(logicalIndex)));
    return size;
}

void GridHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    // The base painting is wrapped in save/restore so its pen, brush and font don't carry over
    // into the marks drawn after it.
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    if (!m_proxy)
        return;
    painter->save();
    const QList<GridProxyModel::SortKey> &keys = m_proxy->sortKeys();
    for (int i = 0; i < keys.size(); ++i) {
        if (keys[i].column != logicalIndex)
            continue;
        // A small triangle at the left edge, with the key's rank when there are several.
        const int s = 7, x = rect.left() + 4, y = rect.center().y();
        QPolygon tri;
        // With s = 7, s / 2 is 3 in integer division: ascending points up with its flat base at y
        // + 3, descending points down.
        if (keys[i].order == Qt::AscendingOrder)
            tri << QPoint(x, y + s / 2) << QPoint(x + s, y + s / 2) << QPoint(x + s / 2, y - s / 2);
        else
            tri << QPoint(x, y - s / 2) << QPoint(x + s, y - s / 2) << QPoint(x + s / 2, y + s / 2);
        painter->setPen(Qt::NoPen);
        painter->setBrush(palette().color(QPalette::WindowText));
        painter->drawPolygon(tri);
        // The key's rank is its index in the list plus one, drawn in a font 70% of the painter's
        // size just right of the triangle.
        if (keys.size() > 1) {
            QFont f = painter->font();
            f.setPointSizeF(f.pointSizeF() * 0.7);
            painter->setFont(f);
            painter->setPen(palette().color(QPalette::WindowText));
            painter->drawText(QRect(x + s + 1, rect.top(), 12, rect.height()), Qt::AlignVCenter, QString::number(i + 1));
        }
    }
    // The button rect is shifted by the section rect's top so it lands in the painter's
    // coordinates.
    const QRect button = filterButtonRect(logicalIndex).translated(0, rect.top());
    if (button.isValid()) {
        // An active filter shows as a dark blue button with a white arrow; otherwise the palette's
        // button colours are used.
        const bool active = m_proxy->hasFilter(logicalIndex);
        painter->setPen(palette().color(QPalette::Mid));
        painter->setBrush(active ? QColor(0, 0, 160) : palette().color(QPalette::Button));
        painter->drawRect(button.adjusted(0, 0, -1, -1));
        const QPoint c = button.center();
        QPolygon arrow;
        arrow << QPoint(c.x() - 3, c.y() - 1) << QPoint(c.x() + 3, c.y() - 1) << QPoint(c.x(), c.y() + 2);
        painter->setPen(Qt::NoPen);
        painter->setBrush(active ? QColor(Qt::white) : palette().color(QPalette::ButtonText));
        painter->drawPolygon(arrow);
    }
    painter->restore();
}

void GridHeader::mousePressEvent(QMouseEvent *event)
{
    const int logical = logicalIndexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && logical >= 0) {
        // A press on the filter button is accepted here and never reaches QHeaderView, so it
        // records no press for sorting.
        if (m_proxy && filterButtonRect(logical).contains(event->position().toPoint())) {
            Q_EMIT filterPopupRequested(logical);
            event->accept();
            return;
        }
        m_pressed = logical;
        m_pressPos = event->position().toPoint();
        m_dragged = false;
    }
    // Every other press still reaches the base class, so section resizing keeps working.
    QHeaderView::mousePressEvent(event);
}

void GridHeader::mouseMoveEvent(QMouseEvent *event)
{
    // The split cursor means the pointer is on a section border being resized, which must not turn
    // into a drag.
    if (m_pressed >= 0 && (event->buttons() & Qt::LeftButton) && cursor().shape() != Qt::SplitHCursor) {
        const QPoint pos = event->position().toPoint();
        // The drag starts only after moving the platform drag distance and leaving the header's
        // rectangle, so moving along the header row never starts it.
        if ((pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance() && !rect().contains(pos)) {
            m_dragged = true;
            const int column = m_pressed;
            // Clearing the press and setting m_dragged keep the following release from being taken
            // as a sorting click.
            m_pressed = -1;
            auto *mime = new QMimeData;
            mime->setData(columnMimeType(), QByteArray::number(column));
            auto *drag = new QDrag(this);
            drag->setMimeData(mime);
            const QRect r(sectionViewportPosition(column), 0, sectionSize(column), height());
            drag->setPixmap(viewport()->grab(r));
            // exec runs the drag to its end; the move is not passed on to QHeaderView.
            drag->exec(Qt::MoveAction);
            return;
        }
    }
    QHeaderView::mouseMoveEvent(event);
}

void GridHeader::mouseReleaseEvent(QMouseEvent *event)
{
    const int logical = logicalIndexAt(event->position().toPoint());
    // A click is a release over the pressed section with no drag, within the drag distance of the
    // press point.
    const bool click = m_pressed >= 0 && logical == m_pressed && !m_dragged
                       && (event->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance();
    m_pressed = -1;
    QHeaderView::mouseReleaseEvent(event);
    if (!click || !m_proxy || cursor().shape() == Qt::SplitHCursor)
        return;
    // Ctrl+click drops every key on this column; any other click goes to sortBy, with Shift passed
    // as its flag.
    if (event->modifiers() & Qt::ControlModifier) {
        QList<GridProxyModel::SortKey> keys = m_proxy->sortKeys();
        keys.removeIf([logical](const GridProxyModel::SortKey &k) { return k.column == logical; });
        m_proxy->setSortKeys(keys);
    } else {
        m_proxy->sortBy(logical, event->modifiers() & Qt::ShiftModifier);
    }
}

void GridHeader::showFilterPopup(int logicalIndex)
{
    if (!m_proxy)
        return;
    auto *popup = new QFrame(this, Qt::Popup);
    // The popup deletes itself when closed, so each request builds a fresh list from the proxy's
    // current distinct texts.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setObjectName(QStringLiteral("gridFilterPopup"));
    popup->setFrameShape(QFrame::Box);
    auto *layout = new QVBoxLayout(popup);
    layout->setContentsMargins(1, 1, 1, 1);
    auto *list = new QListWidget(popup);
    list->setUniformItemSizes(true);
    // The first row carries no UserRole data, so its value is invalid and clears the filter; every
    // other row carries its raw text, a blank value shown as blankText().
    list->addItem(allText());
    const QStringList texts = m_proxy->distinctTexts(logicalIndex);
    for (const QString &t : texts) {
        auto *item = new QListWidgetItem(t.isEmpty() ? blankText() : t);
        item->setData(Qt::UserRole, t);
        list->addItem(item);
    }
    layout->addWidget(list);
    connect(list, &QListWidget::itemClicked, popup, [this, popup, logicalIndex](QListWidgetItem *item) {
        const QVariant t = item->data(Qt::UserRole);
        // close() with WA_DeleteOnClose defers the deletion, so the popup is still alive while the
        // filter is changed below.
        popup->close();
        if (!t.isValid())
            m_proxy->clearFilter(logicalIndex);
        else
            m_proxy->setFilter(logicalIndex, t.toString());
    });
    const QPoint below = mapToGlobal(QPoint(sectionViewportPosition(logicalIndex), height()));
    // The popup opens under the section's left edge, at least 160 pixels wide and 240 high.
    popup->resize(qMax(sectionSize(logicalIndex), 160), 240);
    popup->move(below);
    popup->show();
    list->setFocus();
}

} // namespace tevaro
