#pragma once

#include <QTableView>

namespace tevaro {

// The view a data grid shows its rows in while they are not grouped: a table
// whose rows look and move as the rows of the grid's tree do. No cell lines,
// one line of text a row and all rows as high, the focus framing the current
// row (not its current cell), Home and End going to the first and last row,
// Left and Right scrolling sideways, Tab leaving the grid. Unlike the tree,
// it lays out no row it does not show.
class GridTableView : public QTableView
{
    Q_OBJECT
public:
    explicit GridTableView(QWidget *parent = nullptr);

    // Rows as high as a line of text needs, or as the first row's cells when
    // they need more (a larger font).
    void fitRowHeight();

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // What the delegate gives a line of text in the view's font, with a
    // Chinese character (drawn in a taller fallback font where the view's
    // font has none).
    int lineHeight() const;
};

} // namespace tevaro
