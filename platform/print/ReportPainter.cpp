/*
 * Draws a rendered report, whose geometry is in millimetres, onto a painter, an image, a paged
 * device or a PDF file. paint scales the painter so that drawing happens in hundredths of a
 * millimetre, then hands each item of one page to drawItem. pageImage and paintAll set up their
 * target and call paint for each page. writePdf renders through paintAll into memory before
 * committing the bytes to disk.
 */
#include "ReportPainter.h"

#include "PdfText.h"
#include "ReportEngine.h"

#include <QPageSize>
#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace tevaro::ReportPainter {

namespace {

// Drawing is done in hundredths of a millimetre, as texts are measured.
constexpr double Units = 100.0;

// Millimetres become drawing units, so a 10 mm wide box becomes 1000 units.
QRectF scaled(const QRectF &r)
{
    return QRectF(r.x() * Units, r.y() * Units, r.width() * Units, r.height() * Units);
}

// Widths below 0.05 mm are raised to 0.05 mm (5 units), so a zero width still prints a thin line.
// Flat caps end each stroke exactly at its endpoints.
QPen pen(double widthMm)
{
    QPen p(Qt::black);
    p.setWidthF(std::max(widthMm, 0.05) * Units);
    p.setCapStyle(Qt::FlatCap);
    return p;
}

// frame is a bit set of ReportObject sides: 0 draws nothing, and each side whose bit is set is
// drawn on that edge of the box.
void drawFrame(QPainter &painter, const QRectF &r, int frame, double width)
{
    if (!frame)
        return;
    painter.setPen(pen(width));
    if (frame & ReportObject::Left)
        painter.drawLine(r.topLeft(), r.bottomLeft());
    if (frame & ReportObject::Top)
        painter.drawLine(r.topLeft(), r.topRight());
    if (frame & ReportObject::Right)
        painter.drawLine(r.topRight(), r.bottomRight());
    if (frame & ReportObject::Bottom)
        painter.drawLine(r.bottomLeft(), r.bottomRight());
}

void drawItem(QPainter &painter, const ReportItem &item)
{
    const QRectF r = scaled(item.rect);
    switch (item.kind) {
    case ReportObject::Kind::Text: {
        painter.setFont(ReportEngine::qfont(item.font, Units));
        painter.setPen(Qt::black);
        // A little room inside a frame, as a cell has.
        const double pad = item.frame ? 0.6 * Units : 0;
        const QRectF inner = r.adjusted(pad, 0, -pad, 0);
        // The item's alignment is combined with either word wrap or single-line layout.
        const int flags = int(item.align) | (item.wrap ? int(Qt::TextWordWrap) : int(Qt::TextSingleLine));
        painter.save();
        // Clips to the box grown by 1 mm (100 units) on every side, so overflowing text spills at
        // most that far. save and restore keep the clip from reaching later items.
        painter.setClipRect(r.adjusted(-Units, -Units, Units, Units));
        painter.drawText(inner, flags, item.text);
        painter.restore();
        drawFrame(painter, r, item.frame, item.lineWidth);
        break;
    }
    case ReportObject::Kind::Line:
        painter.setPen(pen(item.lineWidth));
        // A line runs along the longer side of its box.
        if (item.rect.width() >= item.rect.height())
            painter.drawLine(QPointF(r.left(), r.top()), QPointF(r.right(), r.top()));
        else
            painter.drawLine(QPointF(r.left(), r.top()), QPointF(r.left(), r.bottom()));
        break;
    case ReportObject::Kind::Rect:
        painter.setPen(pen(item.lineWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r);
        break;
    case ReportObject::Kind::Check: {
        // The check box is a square with the box's shorter side, centred in it; a 10×6 mm item
        // gets a 6 mm square.
        const double side = std::min(r.width(), r.height());
        const QRectF box(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
        painter.setPen(pen(item.lineWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box);
        if (item.checked) {
            QPen tick = pen(item.lineWidth * 1.5);
            painter.setPen(tick);
            // The tick is two strokes through fixed fractions of the square, drawn 1.5 times as
            // wide as the frame.
            painter.drawLine(QPointF(box.left() + side * 0.2, box.top() + side * 0.5),
                             QPointF(box.left() + side * 0.42, box.top() + side * 0.75));
            painter.drawLine(QPointF(box.left() + side * 0.42, box.top() + side * 0.75),
                             QPointF(box.left() + side * 0.82, box.top() + side * 0.22));
        }
        break;
    }
    case ReportObject::Kind::Image: {
        QImage image;
        // Data that does not load as an image is drawn as a frame on all four sides instead.
        if (image.loadFromData(item.image))
            painter.drawImage(r, image);
        else
            drawFrame(painter, r, ReportObject::AllSides, item.lineWidth);
        break;
    }
    }
}

} // namespace

void paint(QPainter &painter, const ReportDocument &doc, int page, double unitsPerMm)
{
    // A page out of range paints nothing. paintAll relies on this to emit one blank sheet for a
    // document with no pages.
    if (page < 0 || page >= doc.pages.size())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Scaling by unitsPerMm / 100 maps one drawing unit to a hundredth of a millimetre. At 96 dpi
    // (about 3.78 units per mm) the factor is about 0.0378.
    painter.scale(unitsPerMm / Units, unitsPerMm / Units);
    for (const ReportItem &item : doc.pages.at(page).items)
        drawItem(painter, item);
    painter.restore();
}

QImage pageImage(const ReportDocument &doc, int page, double dpi)
{
    // An A4 page (210×297 mm) at 96 dpi becomes 794×1123 pixels, and each side is at least 1
    // pixel.
    const double unitsPerMm = dpi / 25.4;
    QImage image(std::max(1, qRound(doc.pageWidth * unitsPerMm)), std::max(1, qRound(doc.pageHeight * unitsPerMm)),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    paint(painter, doc, page, unitsPerMm);
    return image;
}

bool paintAll(const ReportDocument &doc, QPagedPaintDevice &device, QString *error)
{
    // A wide page goes to the device as a landscape sheet, so a printer feeds
    // its paper the usual way round.
    const bool landscape = doc.pageWidth > doc.pageHeight;
    // A landscape size is given portrait-wise and the orientation turns it, so a 297×210 mm page
    // is set as 210×297 landscape. Margins are zero so the painter's origin is the sheet's corner,
    // as paint expects.
    const QSizeF sheet = landscape ? QSizeF(doc.pageHeight, doc.pageWidth) : QSizeF(doc.pageWidth, doc.pageHeight);
    device.setPageLayout(QPageLayout(QPageSize(sheet, QPageSize::Millimeter),
                                     landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                     QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&device)) {
        if (error)
            *error = QStringLiteral("无法开始打印.");
        return false;
    }
    // Units per millimetre come from the device's logical horizontal DPI; 600 dpi gives about
    // 23.6.
    const double unitsPerMm = device.logicalDpiX() / 25.4;
    // At least one sheet is produced, so an empty document prints one blank page.
    const int count = std::max<int>(1, int(doc.pages.size()));
    for (int p = 0; p < count; ++p) {
        // newPage comes only between pages, so no blank sheet follows the last one.
        if (p > 0)
            device.newPage();
        paint(painter, doc, p, unitsPerMm);
    }
    painter.end();
    return true;
}

bool writePdf(const ReportDocument &doc, const QString &path, const QString &title, QString *error)
{
    // QSaveFile replaces the target only on commit, so an earlier failure leaves any existing file
    // as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("无法写入文件 %1: %2").arg(path, file.errorString());
        return false;
    }
    // The PDF is built in memory, and the inner scope destroys the writer and buffer before the
    // bytes are used.
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        // This resolution is the logical DPI that paintAll scales to.
        writer.setResolution(600);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Tevaro"));
        // On failure the save is cancelled, so the target file is not touched.
        if (!paintAll(doc, writer, error)) {
            file.cancelWriting();
            return false;
        }
    }
    // The whole byte array passes through PdfText before anything is written to the file.
    PdfText::readSharedGlyphsAsIdeographs(pdf);
    // A short write and a failed commit both count as failure; the file is put in place only by
    // the commit.
    if (file.write(pdf) != pdf.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("无法写入文件 %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace tevaro::ReportPainter
