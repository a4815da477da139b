#pragma once

#include "ReportTemplate.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QStringList>

namespace tevaro {

// One thing drawn on a laid-out page, in millimetres from the page's corner,
// with its text final.
struct ReportItem
{
    ReportObject::Kind kind = ReportObject::Kind::Text;
    QRectF rect;
    QString text;
    ReportFont font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    int frame = 0;
    double lineWidth = 0.2;
    bool wrap = false;
    bool checked = false;
    QByteArray image;
    // The template object it was drawn from (band and object index).
    int band = -1;
    int object = -1;
};

struct ReportPage
{
    QList<ReportItem> items;
};

// A rendered report: every page laid out, ready to paint on any device.
struct ReportDocument
{
    double pageWidth = 210, pageHeight = 297;
    QList<ReportPage> pages;
    // Expressions that named a dataset or field the data does not have.
    QStringList errors;

    // Every text of a page, in drawing order (for tests and find).
    QStringList texts(int page) const
    {
        QStringList out;
        for (const ReportItem &i : pages.value(page).items)
            if (i.kind == ReportObject::Kind::Text)
                out << i.text;
        return out;
    }
};

} // namespace tevaro
