#pragma once

#include "ReportDocument.h"

#include <QImage>
#include <QString>

class QPainter;
class QPagedPaintDevice;

namespace tevaro::ReportPainter {

// Paints one page with the painter's origin at the page's top left corner and
// `unitsPerMm` device units to the millimetre.
void paint(QPainter &painter, const ReportDocument &doc, int page, double unitsPerMm);
// A page as a white picture at `dpi`.
QImage pageImage(const ReportDocument &doc, int page, double dpi);
// Every page onto a printer or PDF writer, one sheet each, at the document's
// page size. False when the device cannot be painted on.
bool paintAll(const ReportDocument &doc, QPagedPaintDevice &device, QString *error);
// The document as a PDF file, written whole or not at all.
bool writePdf(const ReportDocument &doc, const QString &path, const QString &title, QString *error);

} // namespace tevaro::ReportPainter
