#pragma once

#include <QFont>
#include <QHash>
#include <QString>

class QModelIndex;
class QWidget;

namespace tevaro {

// Measures what a grid column needs to show its values whole: figures
// (right-aligned values) and codes, dates and times are never cut, words
// (names, addresses, remarks) may be elided. Grids measure the rows in sight
// again on every scroll and every change of the rows, and shaping the same
// captions, codes and figures each time was most of that work: each text's
// advance is measured once per font.
class CellWidthMeasurer
{
public:
    // The advance of a text in a font.
    int advance(const QFont &font, const QString &text);
    // The advance of a cell's shown text when it must be read whole; 0 when
    // it may be elided or is empty.
    int wholeAdvance(const QModelIndex &cell, const QFont &font);
    // Room a view's cell takes beside its text (focus frame and margins).
    static int cellPadding(const QWidget *view);

private:
    QFont m_font;
    QHash<QString, int> m_advance;
};

} // namespace tevaro
