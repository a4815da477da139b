#pragma once

#include "CellWidthMeasurer.h"

#include <QHash>
#include <QPersistentModelIndex>
#include <QSet>
#include <QTableView>

class QKeyEvent;

namespace tevaro {

// An editable grid over any table model, for the lines of a document and
// similar short lists typed by hand.
//
// The model decides values and editability (flags(), setData()); the grid adds:
// - a footer row under the data with, per column, nothing, a fixed text, a sum
//   or an average. Sums and averages are exact (Decimal) over the values the
//   model gives for Qt::EditRole; NULL or unreadable values count as nothing.
//   The footer is recomputed whenever the model changes and is drawn in line
//   with the columns, also when they are resized or scrolled. It is shown as
//   soon as one column has a footer;
// - columns locked at run time: no editor opens in a locked column, whatever
//   the model's flags say; unlocking gives the model's flags back;
// - Enter (also the keypad's) commits an open editor and moves to the next
//   cell to the right, from the last column to the first column of the next
//   row, and from the last cell asks the owner for a new row
//   (appendRequested(); see setEnterAppends()). So do Down on the last row, Insert, and Enter or
//   typing into an empty grid; what is typed there goes into the first
//   column of the new row;
// - cell editors are plain line editors for every value, so what the user
//   typed reaches the model as text (see editTextCaptured()). An editor the
//   user typed nothing into writes nothing back.
// Numbers are never cut: a column of numbers (right-aligned values) and a
// footer figure make their column at least as wide as the widest of them, and
// without room for all the grid scrolls sideways; text may be elided, its full
// value shown as a tooltip.
// Rows are selected whole; columns are fitted to the grid's width by default;
// sorting is off unless the owner turns it on (setSortingEnabled()). The grid
// never deletes rows itself. A double-click opens no editor.
class LineGrid : public QTableView
{
    Q_OBJECT
public:
    explicit LineGrid(QWidget *parent = nullptr);
    ~LineGrid() override;

    void setModel(QAbstractItemModel *model) override;
    using QTableView::edit; // edit(index) opens an editor unless the column is locked

    // Footer, configured per model column. Scale is the number of decimals
    // shown (rounded half away from zero). An average over no value is empty;
    // a sum over no value is zero.
    void setFooterText(int column, const QString &text);
    void setFooterSum(int column, int scale = 2);
    void setFooterAverage(int column, int scale = 2);
    void clearFooter(int column);
    // What the footer shows under `column` now ("" for a column without footer).
    QString footerText(int column) const;
    // Where the footer cell of `column` is drawn, in the grid's coordinates; an
    // empty rectangle when there is no footer or the column is hidden.
    QRect footerCellRect(int column) const;

    // Locking a column closes an editor open in it without writing its text.
    void setColumnLocked(int column, bool locked);
    bool isColumnLocked(int column) const;

    // True while a cell editor is open.
    bool isEditing() const;
    // Hands what an open cell editor holds to the model and closes it (before
    // an act of the owner that must see it).
    void commitOpenEditor();

    // On (the default): the visible columns share the grid's width in
    // proportion to their widths, kept so when the grid or one column is
    // resized. Off: columns keep the widths they are given.
    void setColumnsFitted(bool fitted);
    bool columnsFitted() const { return m_fitted; }

    // On (the default): Enter on the last cell asks for a new row. Off: it
    // commits, stays on that cell and says the row is finished; a new row
    // comes from Down on the last row or Insert (for lines whose last cell
    // ends the line's typing, where an empty row after every line would only
    // stand in the way).
    void setEnterAppends(bool on) { m_enterAppends = on; }

    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    // Typing into the grid never jumps to a row by its text.
    void keyboardSearch(const QString &search) override;

Q_SIGNALS:
    // Enter on the last cell: the owner may append a row (synchronously); the
    // grid then moves to the first column of the row inserted. Without a new
    // row the grid stays where it is.
    void appendRequested();
    // Enter on the last cell while Enter appends no row (see
    // setEnterAppends()): the row is done, the owner may store it.
    void rowFinished(int row);
    // A double-click on a cell, or on no cell (-1, -1), e.g. below the last row.
    void cellDoubleClicked(int row, int column);
    // Every key that reaches the grid is offered here first, with the event
    // ignored; a receiver that handles the key accepts the event and the grid
    // does nothing more with it. Keys typed into an open cell editor arrive
    // only when the editor leaves them unused (check isEditing()).
    void keyPressedInGrid(QKeyEvent *event);
    // The text the user typed into a cell editor, just before the model
    // receives it. Not emitted for an editor left untouched.
    void editTextCaptured(int row, int column, const QString &text);

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void commitData(QWidget *editor) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    struct FooterCell
    {
        enum Kind { Text, Sum, Average } kind = Text;
        QString text;
        int scale = 2;
    };

    void setFooterCell(int column, const FooterCell &cell);
    void recomputeFooter();
    QString computeFooter(int column, const FooterCell &cell) const;
    int footerHeight() const;
    void placeFooter();
    void fixVerticalRange();
    void keepLastRowClear();
    void paintFooter();
    void fitColumns(int keepColumn = -1);
    // The width the caption, the widest number on screen or the footer figure
    // of a column needs (0: none).
    int valueWidth(int column) const;
    void onSectionResized(int logical, int oldSize, int newSize);
    void adoptEditor(QWidget *editor, const QModelIndex &index);
    void commitAndMove(QWidget *editor);
    void moveToNextCell();
    // Asks the owner for a new row and makes its first column current; false
    // when no row came.
    bool requestAppend();
    int nextVisibleColumn(int column) const; // -1 after the last
    int firstVisibleColumn() const;

    QWidget *m_footer = nullptr;
    QHash<int, FooterCell> m_footerCells;
    QHash<int, QString> m_footerTexts;
    mutable CellWidthMeasurer m_captionWidths;
    mutable CellWidthMeasurer m_valueWidths;
    QSet<int> m_locked;
    QHash<QWidget *, QPersistentModelIndex> m_editors;
    QList<QMetaObject::Connection> m_modelConnections;
    bool m_fitted = true;
    bool m_fitting = false;
    bool m_placing = false;
    bool m_awaitingAppend = false;
    bool m_enterAppends = true;
    int m_appendedRow = -1;
};

} // namespace tevaro
