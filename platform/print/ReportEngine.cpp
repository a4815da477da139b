/*
 * Lays a report template out over the data as a finished ReportDocument. render() first resolves
 * the MasterData band's dataset as the driving one and parses every object's expression,
 * collecting unknown dataset and field names as errors; paginate() then stacks the bands onto
 * pages with their y positions and row ranges; fill() evaluates each object into a ReportItem
 * under a Scope holding page, page count, current row and row range. currentRow() resolves which
 * row of any dataset belongs to a driving row, following master/key links. paginate() and
 * evaluation rely on m_driving and m_rows, so they run only after render() has set them.
 */
#include "ReportEngine.h"

#include "Decimal.h"

#include <QFontMetricsF>

namespace tevaro {

namespace {

// Millimetres per typographic point: one point is 1/72 inch, about 0.3528 mm.
constexpr double PointMm = 25.4 / 72.0;
// Texts are measured at this many units per millimetre, as they are painted.
constexpr double MeasureUnits = 100.0;

// Word wrap and single line exclude each other, so exactly one is added to the alignment.
int textFlags(Qt::Alignment align, bool wrap)
{
    return int(align) | (wrap ? int(Qt::TextWordWrap) : int(Qt::TextSingleLine));
}

} // namespace

ReportEngine::ReportEngine(const ReportTemplate &tmpl, const ReportData &data, const QDateTime &now)
    : m_tmpl(tmpl), m_data(data), m_now(now)
{
}

// A 10 pt font at 100 units per mm gets a pixel size of qRound(10 × 0.3528 × 100) = 353, never
// below 1. Hinting is off so glyph widths scale with the units, keeping measured and painted text
// alike.
QFont ReportEngine::qfont(const ReportFont &font, double unitsPerMm)
{
    QFont f(font.family.isEmpty() ? QStringLiteral("Noto Sans CJK SC") : font.family);
    f.setPixelSize(std::max(1, qRound(font.size * PointMm * unitsPerMm)));
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// Measures in a box 1e9 units tall at 100 units per mm, so wrapping is limited only by width, then
// scales back to millimetres; empty text still takes one line's height.
double ReportEngine::textHeight(const ReportFont &font, double width, const QString &text, bool wrap)
{
    const QFontMetricsF fm(qfont(font, MeasureUnits));
    if (text.isEmpty())
        return fm.height() / MeasureUnits;
    const QRectF r = fm.boundingRect(QRectF(0, 0, std::max(1.0, width * MeasureUnits), 1e9),
                                     textFlags(Qt::AlignLeft | Qt::AlignTop, wrap), text);
    return r.height() / MeasureUnits;
}

// Keeps each error once, in the order first seen: the set answers lookups, the list keeps the
// order.
void ReportEngine::addError(const QString &text)
{
    if (!m_errorSet.contains(text)) {
        m_errorSet.insert(text);
        m_errors << text;
    }
}

// Parses once per object, keyed by its address, so errors for an object are only recorded on its
// first parse; only field and sum references are checked against the data.
const QList<ReportToken> &ReportEngine::tokens(const ReportObject &obj)
{
    auto it = m_tokens.find(&obj);
    if (it != m_tokens.end())
        return *it;
    QList<ReportToken> parsed = ReportExpression::parse(obj.text, m_tmpl);
    for (const ReportToken &t : parsed) {
        if (t.kind != ReportToken::Kind::Field && t.kind != ReportToken::Kind::Sum)
            continue;
        const ReportDataSet *set = m_data.find(t.dataset);
        if (!set)
            addError(QStringLiteral("未知的数据集: [%1]").arg(t.text));
        else if (set->fieldIndex(t.field) < 0)
            addError(QStringLiteral("未知的字段: [%1]").arg(t.text));
    }
    return *m_tokens.insert(&obj, parsed);
}

// The driving dataset answers with the given row, or its first row when none is given (-1 if
// empty). A dataset without a master, or one more than 8 links deep, answers with its first row.
// Otherwise the master's current row supplies a value that is looked up in this dataset's key
// field, compared as trimmed text, so a master value " 7" matches a key "7".
int ReportEngine::currentRow(const ReportDataSet &set, int drivingRow, int depth)
{
    if (&set == m_driving)
        return drivingRow >= 0 ? drivingRow : (m_rows > 0 ? 0 : -1);
    if (set.master.isEmpty() || depth > 8)
        return set.rows.isEmpty() ? -1 : 0;
    const ReportDataSet *master = m_data.find(set.master);
    if (!master)
        return -1;
    const int masterRow = currentRow(*master, drivingRow, depth + 1);
    const int masterField = master->fieldIndex(set.masterField);
    const int key = set.fieldIndex(set.keyField);
    if (masterRow < 0 || masterField < 0 || key < 0)
        return -1;
    auto idx = m_keyIndex.find(set.name);
    if (idx == m_keyIndex.end()) {
        QHash<QString, int> byKey;
        // Walking backwards lets earlier rows overwrite later ones, so on a duplicate key the
        // lowest row wins; the index is built once per dataset name.
        for (int r = int(set.rows.size()) - 1; r >= 0; --r)
            byKey.insert(set.rows.at(r).value(key).toString().trimmed(), r);
        idx = m_keyIndex.insert(set.name, byKey);
    }
    return idx->value(master->rows.at(masterRow).value(masterField).toString().trimmed(), -1);
}

// Unknown fields and datasets with no current row give an invalid QVariant.
QVariant ReportEngine::fieldValue(const ReportDataSet &set, int fieldIndex, int drivingRow)
{
    const int r = currentRow(set, drivingRow);
    if (r < 0 || fieldIndex < 0)
        return {};
    return set.rows.at(r).value(fieldIndex);
}

// Each row of the scope is taken as a driving row, so a linked dataset sums its matching row per
// driving row; values not convertible to Decimal are skipped, and an empty range (lastRow below
// firstRow) gives zero.
QVariant ReportEngine::sum(const ReportToken &t, const Scope &scope)
{
    const ReportDataSet *set = m_data.find(t.dataset);
    if (!set)
        return {};
    const int field = set->fieldIndex(t.field);
    Decimal total;
    for (int r = scope.firstRow; r <= scope.lastRow; ++r)
        if (const auto d = Decimal::fromVariant(fieldValue(*set, field, r)))
            total += *d;
    return QVariant::fromValue(total);
}

// Concatenates the tokens' values; a field of an unknown dataset contributes nothing. Check
// objects yield "1" or "0" so fill() can test them for truth.
QString ReportEngine::evaluate(const ReportObject &obj, const Scope &scope)
{
    QString out;
    for (const ReportToken &t : tokens(obj)) {
        switch (t.kind) {
        case ReportToken::Kind::Literal:
            out += t.text;
            break;
        case ReportToken::Kind::Field:
            if (const ReportDataSet *set = m_data.find(t.dataset)) {
                const QVariant v = fieldValue(*set, set->fieldIndex(t.field), scope.row);
                out += obj.kind == ReportObject::Kind::Check ? (ReportExpression::truthy(v) ? QStringLiteral("1")
                                                                                            : QStringLiteral("0"))
                                                             : ReportExpression::format(v, obj.format);
            }
            break;
        case ReportToken::Kind::Sum:
            out += ReportExpression::format(sum(t, scope), obj.format);
            break;
        case ReportToken::Kind::Page:
            // Without a positive page number in the scope, as when measuring band heights, page
            // tokens print 99.
            out += scope.page > 0 ? QString::number(scope.page) : QStringLiteral("99");
            break;
        case ReportToken::Kind::TotalPages:
            out += scope.pages > 0 ? QString::number(scope.pages) : QStringLiteral("99");
            break;
        case ReportToken::Kind::Date:
            // The object's format is used as a date format only if it contains 'y'; otherwise a
            // year-month-day default applies.
            out += m_now.date().toString(obj.format.contains(QLatin1Char('y')) ? obj.format
                                                                                : QStringLiteral("yyyy-MM-dd"));
            break;
        case ReportToken::Kind::DateTime:
            out += m_now.toString(obj.format.contains(QLatin1Char('y')) ? obj.format
                                                                         : QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            break;
        case ReportToken::Kind::Line:
            // Line numbers are 1-based; with no row (-1) this prints 1.
            out += QString::number(std::max(scope.row, 0) + 1);
            break;
        }
    }
    return out;
}

// Only stretching texts can grow the band, and only by more than 0.05 mm. Example: band 8 mm, text
// box 6 mm whose wrapped text needs 10 mm gives 8 + 4 = 12 mm. The scope's lastRow of -1 makes
// sums zero while measuring.
double ReportEngine::bandHeight(const ReportBand &band, int row)
{
    double h = band.height;
    Scope scope;
    scope.row = row;
    scope.lastRow = -1;
    for (const ReportObject &obj : band.objects)
        if (obj.kind == ReportObject::Kind::Text && obj.stretch)
        {
            // The band grows by what the wrapped text needs beyond its box.
            const double grow = textHeight(obj.font, obj.w - 1.2, evaluate(obj, scope), true) - obj.h;
            if (grow > 0.05)
                h = std::max(h, band.height + grow);
        }
    return h;
}

QList<ReportEngine::PagePlan> ReportEngine::paginate()
{
    using K = ReportBand::Kind;
    const ReportBand *title = m_tmpl.band(K::Title);
    const ReportBand *pageHeader = m_tmpl.band(K::PageHeader);
    const ReportBand *columnHeader = m_tmpl.band(K::ColumnHeader);
    const ReportBand *data = m_tmpl.band(K::MasterData);
    const ReportBand *columnFooter = m_tmpl.band(K::ColumnFooter);
    const ReportBand *pageFooter = m_tmpl.band(K::PageFooter);
    const ReportBand *summary = m_tmpl.band(K::Summary);

    const double top = m_tmpl.marginTop;
    const double bottom = m_tmpl.pageHeight - m_tmpl.marginBottom;
    // Space kept free at the bottom for the page and column footers.
    const double footerHeight = pageFooter ? pageFooter->height : 0;
    const double columnFooterHeight = columnFooter ? columnFooter->height : 0;

    QList<PagePlan> pages;
    double y = top;
    bool rowsOnPage = false;
    // Bands stack downward from the current y, which advances by each height.
    auto place = [&](const ReportBand *band, double height, int row) {
        pages.last().bands.append({band, y, height, row});
        y += height;
    };
    auto startPage = [&]() {
        pages.append(PagePlan{});
        pages.last().firstRow = -1;
        y = top;
        rowsOnPage = false;
        // The title appears only at the top of the first page.
        if (pages.size() == 1 && title)
            place(title, bandHeight(*title, -1), -1);
        if (pageHeader)
            place(pageHeader, pageHeader->height, -1);
        if (columnHeader)
            place(columnHeader, columnHeader->height, -1);
    };
    auto endPage = [&]() {
        if (columnFooter)
            place(columnFooter, columnFooter->height, -1);
        // The page footer is pinned to the page's bottom edge, not placed at the current y.
        if (pageFooter)
            pages.last().bands.append({pageFooter, bottom - pageFooter->height, pageFooter->height, -1});
    };

    startPage();
    // Without a MasterData band no row prints; a data band without a driving dataset prints once
    // with row -1.
    const int rows = data ? (m_driving ? m_rows : 1) : 0;
    for (int r = 0; r < rows; ++r) {
        const double h = bandHeight(*data, m_driving ? r : -1);
        // A row that does not fit starts a new page, unless the page has no
        // row yet (a row taller than a page is cut rather than looping).
        if (rowsOnPage && y + h > bottom - footerHeight - columnFooterHeight) {
            endPage();
            startPage();
        }
        PagePlan &p = pages.last();
        if (p.firstRow < 0)
            p.firstRow = r;
        p.lastRow = r;
        place(data, h, m_driving ? r : -1);
        rowsOnPage = true;
    }
    // The summary follows the last row, on a new page if it does not fit; the column footer goes
    // above it and the page footer is pinned below.
    if (summary) {
        const double h = bandHeight(*summary, -1);
        if (rowsOnPage && y + h > bottom - footerHeight - columnFooterHeight) {
            endPage();
            startPage();
        }
        if (columnFooter)
            place(columnFooter, columnFooter->height, -1);
        place(summary, h, -1);
        if (pageFooter)
            pages.last().bands.append({pageFooter, bottom - pageFooter->height, pageFooter->height, -1});
    } else {
        endPage();
    }
    // Pages without rows get the empty range 0..-1, so their sums come out zero.
    for (PagePlan &p : pages)
        if (p.firstRow < 0) {
            p.firstRow = 0;
            p.lastRow = -1;
        }
    return pages;
}

void ReportEngine::fill(ReportPage &page, const Placed &placed, const Scope &scope)
{
    const double left = m_tmpl.marginLeft;
    const ReportBand &band = *placed.band;
    // The band index comes from pointer distance, so placed.band must point into m_tmpl.bands.
    const int bandIndex = int(placed.band - m_tmpl.bands.constData());
    for (int o = 0; o < band.objects.size(); ++o) {
        const ReportObject &obj = band.objects.at(o);
        ReportItem item;
        item.kind = obj.kind;
        item.band = bandIndex;
        item.object = o;
        double h = obj.h;
        // Objects reaching the band's bottom grow with a stretched band, so a
        // row's framed cells keep one height.
        if (placed.height > band.height && obj.y + obj.h >= band.height - 0.01)
            h = placed.height - obj.y;
        // Template positions are relative to the band; the left margin and the band's placed y
        // make them page coordinates.
        item.rect = QRectF(left + obj.x, placed.y + obj.y, obj.w, h);
        item.font = obj.font;
        item.align = obj.align;
        item.frame = obj.frame;
        item.lineWidth = obj.lineWidth;
        // Stretched texts are painted wrapped, as bandHeight() measured them.
        item.wrap = obj.wrap || obj.stretch;
        item.image = obj.image;
        if (obj.kind == ReportObject::Kind::Text)
            item.text = evaluate(obj, scope);
        else if (obj.kind == ReportObject::Kind::Check)
            item.checked = ReportExpression::truthy(evaluate(obj, scope));
        page.items << item;
    }
}

ReportDocument ReportEngine::render()
{
    ReportDocument doc;
    doc.pageWidth = m_tmpl.pageWidth;
    doc.pageHeight = m_tmpl.pageHeight;
    // The band's dataset may be an alias in the template, which is resolved to its data name
    // first.
    if (const ReportBand *data = m_tmpl.band(ReportBand::Kind::MasterData); data && !data->dataset.isEmpty()) {
        const ReportDataSetAlias *alias = m_tmpl.datasetByAlias(data->dataset);
        m_driving = m_data.find(alias ? alias->name : data->dataset);
        if (!m_driving)
            addError(QStringLiteral("未知的数据集: %1").arg(data->dataset));
        m_rows = m_driving ? int(m_driving->rows.size()) : 0;
    }
    // Every expression is checked, even of bands that print nothing here.
    for (const ReportBand &b : m_tmpl.bands)
        for (const ReportObject &o : b.objects)
            tokens(o);

    const QList<PagePlan> plans = paginate();
    for (int p = 0; p < plans.size(); ++p) {
        ReportPage page;
        const PagePlan &plan = plans.at(p);
        for (const Placed &placed : plan.bands) {
            Scope scope;
            scope.page = p + 1;
            scope.pages = int(plans.size());
            const ReportBand::Kind kind = placed.band->kind;
            // Title and summary cover all rows; other bands cover only their page's rows, e.g.
            // rows 20..39 on the second page of 20-row pages.
            const bool whole = kind == ReportBand::Kind::Summary || kind == ReportBand::Kind::Title;
            scope.firstRow = whole ? 0 : plan.firstRow;
            scope.lastRow = whole ? m_rows - 1 : plan.lastRow;
            // Bands around the rows read the page's first row (or its last, below them).
            scope.row = placed.row >= 0 ? placed.row
                        : (kind == ReportBand::Kind::Summary || kind == ReportBand::Kind::ColumnFooter
                           || kind == ReportBand::Kind::PageFooter)
                            ? (plan.lastRow >= 0 ? plan.lastRow : m_rows - 1)
                            : (plan.lastRow >= 0 ? plan.firstRow : -1);
            fill(page, placed, scope);
        }
        doc.pages << page;
    }
    doc.errors = m_errors;
    return doc;
}

} // namespace tevaro
