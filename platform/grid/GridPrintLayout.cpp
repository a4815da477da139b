/*
 * Lays a GridTable out on printed pages and paints them. layout() turns the page settings into a
 * sheet and content rectangle in pixels at 96 per inch. It also picks a type size and column
 * widths that fit the content width, and the number of rows on the first page (below the title)
 * and on each later one; it runs again on every setSettings. paintPage draws one page's header
 * texts, title, captions, rows and, on the last page, the footer of sums. render sets the device
 * to a margin-free sheet and paints every page through one painter.
 */
#include "GridPrintLayout.h"

#include "BlockQueryModel.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace tevaro {

namespace {

// About 3.78 pixels per millimetre; e.g. a 210 mm width is about 794 pixels.
constexpr double PixelsPerMm = 96.0 / 25.4;
constexpr double CellPadding = 4.0;
constexpr int SampleRows = 200; // rows measured for a column's natural width
// No column asks for more than this for its text, so one long value doesn't take the page.
constexpr double MaxNaturalWidth = 320.0;
constexpr int MinPixels = 8; // the smallest type a grid is printed in

} // namespace

GridPrintLayout::GridPrintLayout(GridTable table, GridPrintSettings settings)
    : m_table(std::move(table)), m_settings(std::move(settings))
{
    // The table font tries these families in turn; its size is set by layout().
    m_font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("宋体")});
    layout();
}

void GridPrintLayout::setSettings(const GridPrintSettings &settings)
{
    m_settings = settings;
    layout();
}

double GridPrintLayout::sum(const QList<double> &widths)
{
    double total = 0;
    for (double w : widths)
        total += w;
    return total;
}

void GridPrintLayout::measureColumns(QList<double> *whole, QList<double> *natural) const
{
    // In the current type, from the first rows: what each column prints
    // whole (its caption; figures too) and what it would take unshortened.
    QFont bold = m_font;
    bold.setBold(true);
    const QFontMetricsF bm(bold);
    const QFontMetricsF fm(m_font);
    whole->clear();
    natural->clear();
    for (int c = 0; c < m_table.columnCount(); ++c) {
        double w = bm.horizontalAdvance(m_table.caption(c));
        double texts = 0;
        for (int r = 0; r < qMin(m_table.rowCount(), SampleRows); ++r)
            texts = qMax(texts, fm.horizontalAdvance(m_table.text(r, c)));
        texts = qMax(texts, bm.horizontalAdvance(m_table.footer(c))); // the sums print bold
        // Whole width: caption and figures for numeric columns, caption alone for others, plus
        // padding and 1 for the border. Natural width: the longest text capped at 320, never below
        // whole. E.g. a text column with a 40-pixel caption and a 500-pixel name gives whole 49
        // and natural 320.
        const double need = (m_table.isNumeric(c) ? qMax(w, texts) : w) + 2 * CellPadding + 1;
        *whole << need;
        *natural << qMax(need, qMin(qMax(w, texts) + 2 * CellPadding, MaxNaturalWidth));
    }
}

void GridPrintLayout::layout()
{
    // The paper's full size in millimetres, turned into sheet pixels; margins are measured inward
    // from it.
    const QSizeF mm = m_settings.pageLayout().fullRect(QPageLayout::Millimeter).size();
    m_sheet = QSizeF(mm.width() * PixelsPerMm, mm.height() * PixelsPerMm);
    const QMarginsF &m = m_settings.marginsMm;
    m_content = QRectF(QPointF(m.left() * PixelsPerMm, m.top() * PixelsPerMm),
                       QPointF(m_sheet.width() - m.right() * PixelsPerMm, m_sheet.height() - m.bottom() * PixelsPerMm));

    m_titleFont = QFont();
    m_titleFont.setFamilies({m_settings.titleFamily, QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")});
    m_titleFont.setPixelSize(m_settings.titlePixels);
    m_titleFont.setBold(true);
    m_titleFont.setUnderline(true);

    const double room = m_content.width();
    // Captions and figures are printed whole; words (names, remarks) may be
    // shortened. When even the whole ones are wider than the page, the grid
    // is printed in a smaller type until they fit (down to a legible size).
    m_font.setPixelSize(12);
    QList<double> whole;
    QList<double> natural;
    measureColumns(&whole, &natural);
    while (m_settings.fitToWidth && sum(whole) > room && m_font.pixelSize() > MinPixels) {
        m_font.setPixelSize(m_font.pixelSize() - 1);
        measureColumns(&whole, &natural);
    }
    const QFontMetricsF fm(m_font);
    m_rowHeight = std::ceil(fm.height() + CellPadding);
    m_headerRowHeight = m_rowHeight + 2;
    // A title takes 1.8 of its own line heights, and nothing when it is empty.
    m_titleHeight = m_settings.title.isEmpty() ? 0 : std::ceil(QFontMetricsF(m_titleFont).height() * 1.8);

    m_widths = natural;
    m_numeric.clear();
    for (int c = 0; c < m_table.columnCount(); ++c)
        m_numeric << m_table.isNumeric(c);
    double total = sum(m_widths);
    if (m_settings.fitToWidth && total > room) {
        // Too wide: the widest columns give way first (every column is capped
        // at one width, the largest with which the columns fit), so codes,
        // dates and amounts keep their width while long names are shortened;
        // no column is narrower than what it prints whole.
        const auto capped = [&](double cap) {
            QList<double> out;
            for (int c = 0; c < natural.size(); ++c)
                out << qMax(whole[c], qMin(natural[c], cap));
            return out;
        };
        double low = 0;
        double high = MaxNaturalWidth;
        // The total of the capped widths grows with the cap, so halving the range 40 times from
        // 320 finds the largest cap that fits; e.g. room 500 with naturals 320, 200 and 100 gives
        // a cap of 200 and widths 200, 200 and 100.
        for (int i = 0; i < 40; ++i) {
            const double mid = (low + high) / 2;
            (sum(capped(mid)) <= room ? low : high) = mid;
        }
        // When even the whole widths exceed the room, low stays at 0 and each column keeps its
        // whole width.
        m_widths = capped(low);
        total = sum(m_widths);
    } else if (m_settings.fitToWidth && total > 0) {
        // A grid narrower than the room is stretched in proportion; e.g. 400 pixels of columns on
        // 600 of room each grow by 1.5.
        for (double &w : m_widths)
            w = w * room / total;
        total = room;
    }
    m_left = m_content.left();
    // Centring applies only when the columns leave room to spare.
    if (m_settings.centred && total < room)
        m_left += (room - total) / 2;

    const double body = m_content.height();
    // Each page holds at least one row; e.g. a 1000-pixel body with a 40 title, a 22 header row
    // and rows of 20 gives 46 rows first and 48 after.
    m_firstRows = qMax(1, int((body - m_titleHeight - m_headerRowHeight) / m_rowHeight));
    m_otherRows = qMax(1, int((body - m_headerRowHeight) / m_rowHeight));
}

int GridPrintLayout::pageCount() const
{
    // The footer counts as one more row, so the last page has room for it.
    const int rows = m_table.rowCount() + (m_table.hasFooter() ? 1 : 0);
    if (rows <= m_firstRows)
        return 1;
    // A rounded-up division of the rows past the first page; e.g. 100 rows plus a footer with 46
    // and 48 gives 1 + (55 + 47) / 48 = 3.
    return 1 + (rows - m_firstRows + m_otherRows - 1) / m_otherRows;
}

int GridPrintLayout::firstRowOf(int page) const
{
    // E.g. with 46 and 48 rows, page 2 starts at row 94.
    return page <= 0 ? 0 : m_firstRows + (page - 1) * m_otherRows;
}

int GridPrintLayout::rowCountOf(int page) const
{
    const int first = firstRowOf(page);
    const int capacity = page <= 0 ? m_firstRows : m_otherRows;
    // Only data rows are counted; a last page holding just the footer gets 0.
    return qBound(0, m_table.rowCount() - first, capacity);
}

QString GridPrintLayout::substitute(const QString &text, int page) const
{
    QString t = text;
    // Page numbers in the texts are counted from one.
    t.replace(QStringLiteral("[Page #]"), QString::number(page + 1));
    t.replace(QStringLiteral("[Total Pages]"), QString::number(pageCount()));
    return t;
}

QString GridPrintLayout::headerLeftText(int page) const
{
    return substitute(m_settings.headerLeft, page);
}

QString GridPrintLayout::headerRightText(int page) const
{
    return substitute(m_settings.headerRight, page);
}

void GridPrintLayout::paintPage(QPainter &p, int page) const
{
    p.save();
    // All painting is in sheet pixels; the device or the preview's viewport scales them.
    p.setWindow(QRect(QPoint(0, 0), m_sheet.toSize()));
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillRect(QRectF(QPointF(0, 0), m_sheet), Qt::white);
    p.setPen(Qt::black);
    p.setFont(m_font);

    // Page header between the paper's edge and the top margin.
    const QFontMetricsF fm(m_font);
    // Both header texts share one band headerMm from the paper's top, one on the left and one on
    // the right.
    const double headerTop = m_settings.headerMm * PixelsPerMm;
    const QRectF headerBand(m_content.left(), headerTop, m_content.width(), fm.height());
    p.drawText(headerBand, Qt::AlignLeft | Qt::AlignVCenter, headerLeftText(page));
    p.drawText(headerBand, Qt::AlignRight | Qt::AlignVCenter, headerRightText(page));

    double y = m_content.top();
    // Only the first page has the title, which is why m_firstRows leaves room for it.
    if (page == 0 && m_titleHeight > 0) {
        p.setFont(m_titleFont);
        p.drawText(QRectF(m_content.left(), y, m_content.width(), m_titleHeight), Qt::AlignCenter, m_settings.title);
        p.setFont(m_font);
        y += m_titleHeight;
    }

    // The clip cuts columns wider than the content at its right edge, and anything past its
    // bottom.
    const double right = qMin(m_content.right(), m_left + sum(m_widths));
    p.setClipRect(QRectF(m_left, y, right - m_left, m_content.bottom() - y));

    // Column headers.
    QFont bold = m_font;
    bold.setBold(true);
    p.setFont(bold);
    double x = m_left;
    for (int c = 0; c < m_widths.size(); ++c) {
        const QRectF cell(x, y, m_widths[c], m_headerRowHeight);
        p.fillRect(cell, QColor(0xd4, 0xd0, 0xc8));
        p.drawRect(cell);
        // Captions are elided if the cell is still narrower than they are.
        p.drawText(cell.adjusted(CellPadding, 0, -CellPadding, 0), Qt::AlignCenter,
                   QFontMetricsF(bold).elidedText(m_table.caption(c), Qt::ElideRight, cell.width() - 2 * CellPadding));
        x += m_widths[c];
    }
    y += m_headerRowHeight;
    p.setFont(m_font);

    const int first = firstRowOf(page);
    const int count = rowCountOf(page);
    for (int i = 0; i < count; ++i) {
        const int r = first + i;
        x = m_left;
        // Rows counted from one: odd rows take the first fill.
        const QColor fill = (r % 2 == 0) ? m_settings.oddFill : m_settings.evenFill;
        for (int c = 0; c < m_widths.size(); ++c) {
            const QRectF cell(x, y, m_widths[c], m_rowHeight);
            p.fillRect(cell, fill);
            p.drawRect(cell);
            const QString text = fm.elidedText(m_table.text(r, c), Qt::ElideRight, cell.width() - 2 * CellPadding);
            p.drawText(cell.adjusted(CellPadding, 0, -CellPadding, 0),
                       (m_numeric[c] ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, text);
            x += m_widths[c];
        }
        y += m_rowHeight;
    }
    // The footer follows the last data row on the last page, where pageCount left it a row.
    if (m_table.hasFooter() && page == pageCount() - 1)
        paintFooter(p, y);
    p.restore();
}

void GridPrintLayout::paintFooter(QPainter &p, double y) const
{
    QFont bold = m_font;
    bold.setBold(true);
    p.setFont(bold);
    const QFontMetricsF fm(bold);
    double x = m_left;
    for (int c = 0; c < m_widths.size(); ++c) {
        // The footer row is as high as a data row and filled like the column headers.
        const QRectF cell(x, y, m_widths[c], m_rowHeight);
        p.fillRect(cell, QColor(0xd4, 0xd0, 0xc8));
        p.drawRect(cell);
        const QString text = fm.elidedText(m_table.footer(c), Qt::ElideRight, cell.width() - 2 * CellPadding);
        p.drawText(cell.adjusted(CellPadding, 0, -CellPadding, 0),
                   (m_numeric[c] ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, text);
        x += m_widths[c];
    }
    p.setFont(m_font);
}

bool GridPrintLayout::render(QPagedPaintDevice &device) const
{
    // The device gets the paper with zero margins; the margins from the settings are already
    // inside m_content.
    QPageLayout sheet(m_settings.pageSize, m_settings.orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    sheet.setMinimumMargins(QMarginsF(0, 0, 0, 0));
    device.setPageLayout(sheet);
    QPainter painter;
    // A painter that can't begin on the device means nothing is printed.
    if (!painter.begin(&device))
        return false;
    // Every page in turn: a model read in blocks is read once, in order,
    // through one query, a few blocks held at a time.
    std::optional<BlockQueryModel::SequentialRead> inOrder;
    // inOrder lasts through the whole page loop.
    if (const auto *blocks = qobject_cast<const BlockQueryModel *>(m_table.model()))
        inOrder.emplace(*blocks);
    for (int page = 0; page < pageCount(); ++page) {
        // Each page after the first starts on a new device page.
        if (page > 0 && !device.newPage())
            return false;
        paintPage(painter, page);
    }
    // The result is the painter's end, which finishes the output on the device.
    return painter.end();
}

} // namespace tevaro
