#pragma once

#include <QColor>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QString>

namespace tevaro {

// How a grid is put on paper: page, margins, the texts above every page and
// the title above the first, and the look of the rows.
struct GridPrintSettings
{
    QPageSize pageSize = QPageSize(QPageSize::Letter);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF marginsMm = QMarginsF(12.7, 12.7, 12.7, 12.7);
    double headerMm = 6.35;       // from the paper edge to the page header
    double footerMm = 6.35;
    // "[Page #]" and "[Total Pages]" are replaced by the page's number and the
    // page count.
    QString headerLeft = QStringLiteral("【Tevaro软件】");
    QString headerRight = QStringLiteral("第[Page #]页共[Total Pages]页");
    QString title;
    QString titleFamily = QStringLiteral("宋体");
    int titlePixels = 19;
    bool centred = true;          // the grid centred between the margins
    bool fitToWidth = true;       // columns shrunk to the printable width
    QColor oddFill = platformColour(12639424);
    QColor evenFill = platformColour(10930928);

    // A colour as the desktop platform stores it: red in the low byte.
    static QColor platformColour(unsigned value)
    {
        return QColor(int(value & 0xff), int((value >> 8) & 0xff), int((value >> 16) & 0xff));
    }
    QPageLayout pageLayout() const
    {
        return QPageLayout(pageSize, orientation, marginsMm, QPageLayout::Millimeter);
    }
};

} // namespace tevaro
