#pragma once

#include "CellWidthMeasurer.h"

#include <QHeaderView>
#include <QPointer>

class QAbstractItemView;

namespace tevaro {

class GridProxyModel;

// The column headers of a data grid: a click sorts by the column (Shift+click
// adds it as a further sort key, Ctrl+click takes it out), each header has a
// filter drop-down button at its right edge, and a header dragged down out of
// the header row can be dropped onto a group panel.
class GridHeader : public QHeaderView
{
    Q_OBJECT
public:
    static QString columnMimeType();

    explicit GridHeader(QWidget *parent = nullptr);

    // Shows the proxy's sort and filter marks and carries out the clicks on it.
    void setProxy(GridProxyModel *proxy);
    GridProxyModel *proxy() const { return m_proxy; }

    // Puts a header of this kind on a table or tree view whose model is
    // `proxy` (set first): sorting, filter drop-downs and dragging for groups.
    static GridHeader *install(QAbstractItemView *view, GridProxyModel *proxy);

    // Where the filter button of a section is drawn, in header coordinates.
    QRect filterButtonRect(int logicalIndex) const;
    // The least width a section shows its whole caption in, centred between
    // the sort mark on the left and the filter button on the right.
    int captionWidth(int logicalIndex) const;
    // Opens the filter choice of a column below its header (what the button does).
    void showFilterPopup(int logicalIndex);

    // Texts of the filter choice around the distinct values.
    static QString allText() { return QStringLiteral("(全部)"); }
    static QString blankText() { return QStringLiteral("(空白)"); }

Q_SIGNALS:
    void filterPopupRequested(int logicalIndex);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    // Fitting a column to its contents keeps its caption whole too.
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPointer<GridProxyModel> m_proxy;
    int m_pressed = -1;
    QPoint m_pressPos;
    bool m_dragged = false;
    // Captions are measured on every scroll of the grid (each column kept
    // at least as wide as its caption): each is shaped once per font.
    mutable CellWidthMeasurer m_captionAdvance;
};

} // namespace tevaro
