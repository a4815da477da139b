/*
 * Shows the proxy's group columns as buttons after a hint label, rebuilt each time the proxy
 * reports a changed arrangement. A header dropped here adds its column as a group, and a click on
 * a button removes that column; both go through the proxy, which then signals the rebuild.
 */
#include "GroupPanel.h"

#include "GridHeader.h"
#include "GridProxyModel.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QToolButton>

namespace tevaro {

GroupPanel::GroupPanel(GridProxyModel *proxy, QWidget *parent)
    : QFrame(parent), m_proxy(proxy), m_layout(new QHBoxLayout(this)), m_hint(new QLabel(hintText(), this))
{
    setObjectName(QStringLiteral("groupPanel"));
    setAcceptDrops(true);
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, p.color(QPalette::Mid));
    setPalette(p);
    m_layout->setContentsMargins(6, 4, 6, 4);
    m_hint->setStyleSheet(QStringLiteral("color: #f0f0f0"));
    connect(proxy, &GridProxyModel::arrangementChanged, this, &GroupPanel::rebuild);
    rebuild();
}

void GroupPanel::rebuild()
{
    // The hint label is taken out but kept alive for re-adding. Buttons go through deleteLater, so
    // a button whose click led here is not destroyed during its own signal.
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        if (item->widget() && item->widget() != m_hint)
            item->widget()->deleteLater();
        delete item;
    }
    // m_proxy is a QPointer, so a destroyed proxy leaves no groups and only the hint.
    const QList<int> groups = m_proxy ? m_proxy->groupColumns() : QList<int>();
    m_hint->setVisible(groups.isEmpty());
    m_layout->addWidget(m_hint);
    for (int column : groups) {
        auto *b = new QToolButton(this);
        b->setObjectName(QStringLiteral("groupColumn%1").arg(column));
        b->setText(m_proxy->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString() + QStringLiteral("  ×"));
        // The column is captured by value, so each button removes the column it was built for.
        connect(b, &QToolButton::clicked, this, [this, column] { m_proxy->removeGroupColumn(column); });
        m_layout->addWidget(b);
    }
    m_layout->addStretch();
}

void GroupPanel::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(GridHeader::columnMimeType()))
        event->acceptProposedAction();
}

void GroupPanel::dropEvent(QDropEvent *event)
{
    bool ok = false;
    // The drag carries the column number as text; a payload that does not parse, or a missing
    // proxy, leaves the drop unaccepted.
    const int column = event->mimeData()->data(GridHeader::columnMimeType()).toInt(&ok);
    if (!ok || !m_proxy)
        return;
    event->acceptProposedAction();
    m_proxy->addGroupColumn(column);
}

} // namespace tevaro
