#pragma once

#include "GridExport.h"
#include "GridPrintSettings.h"

#include <QFont>
#include <QRectF>
#include <QList>
#include <QSizeF>

class QPainter;
class QPagedPaintDevice;

namespace tevaro {

// Lays a grid table out on pages before anything is painted, so every page
// knows the page count; then paints any one page (for the preview, which
// paints only the page shown) or all pages to a printer or PDF writer.
// Nothing is built per row: a page reads its own rows when painted.
//
// Coordinates are pixels at 96 per inch on the whole sheet; painting maps
// them onto the device.
class GridPrintLayout
{
public:
    GridPrintLayout(GridTable table, GridPrintSettings settings);

    const GridPrintSettings &settings() const { return m_settings; }
    void setSettings(const GridPrintSettings &settings);

    // The footer row, when the table has one, takes the place of a row
    // under the last page's rows (a page of its own when that one is full).
    int pageCount() const;
    int rowsOnFirstPage() const { return m_firstRows; }
    int rowsPerPage() const { return m_otherRows; }
    // First table row and row count of a page (0-based page).
    int firstRowOf(int page) const;
    int rowCountOf(int page) const;
    // The page header texts of a page with its number and the count filled in.
    QString headerLeftText(int page) const;
    QString headerRightText(int page) const;
    // Sheet size in layout pixels.
    QSizeF sheetSize() const { return m_sheet; }
    // Column widths as printed.
    QList<double> columnWidths() const { return m_widths; }

    // Paints one page onto a painter whose viewport is the whole sheet.
    void paintPage(QPainter &painter, int page) const;
    // Paints every page onto the device, sheet by sheet (its margins are set
    // to none: the layout keeps its own). False when the device cannot be
    // painted on.
    bool render(QPagedPaintDevice &device) const;

    // The type the rows are printed in (smaller when the columns need it).
    QFont font() const { return m_font; }

private:
    void layout();
    void paintFooter(QPainter &painter, double y) const;
    void measureColumns(QList<double> *whole, QList<double> *natural) const;
    static double sum(const QList<double> &widths);
    QString substitute(const QString &text, int page) const;

    GridTable m_table;
    GridPrintSettings m_settings;
    QFont m_font;
    QFont m_titleFont;
    QSizeF m_sheet;
    QRectF m_content;
    double m_rowHeight = 0;
    double m_headerRowHeight = 0;
    double m_titleHeight = 0;
    double m_left = 0;
    QList<double> m_widths;
    QList<bool> m_numeric;
    int m_firstRows = 1;
    int m_otherRows = 1;
};

} // namespace tevaro
