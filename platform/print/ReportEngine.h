#pragma once

#include "ReportData.h"
#include "ReportDocument.h"
#include "ReportExpression.h"
#include "ReportTemplate.h"

#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QSet>

namespace tevaro {

// Lays a template over its data out into pages, then fills every text. Pages
// are decided first, so [TotalPages] is exact and each page's SUM() covers
// exactly the rows printed on it; a SUM() in the summary or title covers the
// whole report.
class ReportEngine
{
public:
    ReportEngine(const ReportTemplate &tmpl, const ReportData &data, const QDateTime &now);

    ReportDocument render();

    // The font of a template at `unitsPerMm` device units per millimetre.
    static QFont qfont(const ReportFont &font, double unitsPerMm);
    // Height in millimetres a text takes in a box `width` wide.
    static double textHeight(const ReportFont &font, double width, const QString &text, bool wrap);

private:
    // Where a text is evaluated: the driving row and the page's rows.
    struct Scope
    {
        int row = -1;
        int page = 0;       // 1-based; 0 while measuring
        int pages = 0;
        int firstRow = 0, lastRow = -1; // the rows a SUM() covers
    };
    struct Placed
    {
        const ReportBand *band;
        double y;
        double height;
        int row;
    };
    struct PagePlan
    {
        QList<Placed> bands;
        int firstRow = 0, lastRow = -1;
    };

    const QList<ReportToken> &tokens(const ReportObject &obj);
    QString evaluate(const ReportObject &obj, const Scope &scope);
    QVariant fieldValue(const ReportDataSet &set, int fieldIndex, int drivingRow);
    int currentRow(const ReportDataSet &set, int drivingRow, int depth = 0);
    QVariant sum(const ReportToken &t, const Scope &scope);
    double bandHeight(const ReportBand &band, int row);
    QList<PagePlan> paginate();
    void fill(ReportPage &page, const Placed &placed, const Scope &scope);
    void addError(const QString &text);

    const ReportTemplate &m_tmpl;
    const ReportData &m_data;
    QDateTime m_now;
    const ReportDataSet *m_driving = nullptr;
    int m_rows = 0;
    QHash<const ReportObject *, QList<ReportToken>> m_tokens;
    QHash<QString, QHash<QString, int>> m_keyIndex; // linked dataset -> key -> row
    QStringList m_errors;
    QSet<QString> m_errorSet;
};

} // namespace tevaro
