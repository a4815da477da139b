/*
 * Tests the report printing stack: hex text and template streams, the engine's page breaking, page
 * and grand totals, linked data sets, error reporting and text wrapping, then PDF and raster
 * output and the preview window. Most tests build a template with listTemplate and data with
 * lines, render them through ReportEngine at the fixed time now, and inspect the resulting
 * ReportDocument through its pages, item rects and per-page texts. ReportPainter and ReportPreview
 * take that same rendered document, so their checks rest on the page counts proven earlier.
 */
#include "Decimal.h"
#include "ReportEngine.h"
#include "ReportHex.h"
#include "ReportPainter.h"
#include "ReportPreview.h"
#include "FakePrompt.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace tevaro;

namespace {

// Builds a one-line text object 5 mm high at horizontal offset x with width w; format, when given,
// is the number pattern applied to the printed value, as 0.00 for the quantity column.
ReportObject text(double x, double w, const QString &t, const QString &format = {})
{
    ReportObject o;
    o.x = x;
    o.w = w;
    o.h = 5;
    o.text = t;
    o.format = format;
    return o;
}

// A page 100 mm high with 10 mm margins: a 10 mm page header and footer leave
// room for exactly twelve 5 mm rows.
ReportTemplate listTemplate(bool withSummary)
{
    ReportTemplate t;
    t.pageWidth = 150;
    t.pageHeight = 100;
    // Maps the data set ADOQuery2 to the alias 子表 and its field sl to the alias 数量, so the bands
    // can reach the same column both as [子表."数量"] and as [ADOQuery2.sl].
    t.datasets = {{QStringLiteral("ADOQuery2"), QStringLiteral("子表"), {{QStringLiteral("数量"), QStringLiteral("sl")}}}};
    // The page header prints the page number and the page total; pageCounts compares each page's
    // first text with this pattern, so it relies on the header coming first in text order.
    ReportBand header{ReportBand::Kind::PageHeader, 10, {}, {text(0, 60, QStringLiteral("第[Page#]页 共[TotalPages]页"))}};
    ReportBand data{ReportBand::Kind::MasterData, 5, QStringLiteral("子表"),
                    {text(0, 10, QStringLiteral("[Line#]")), text(10, 30, QStringLiteral("[ADOQuery2.name]")),
                     text(40, 30, QStringLiteral("[子表.\"数量\"]"), QStringLiteral("0.00"))}};
    // The footer's SUM covers only the rows printed on its own page, which
    // pageSumsAddUpToGrandTotal checks against each page's quantities.
    ReportBand footer{ReportBand::Kind::PageFooter, 10, {},
                      {text(0, 60, QStringLiteral("页计[SUM(子表.\"数量\")]"), QStringLiteral("0.00"))}};
    t.bands = {header, data, footer};
    // The optional summary band is 5 mm, one row's height, so it fits after eleven rows but not
    // after twelve.
    if (withSummary)
        t.bands << ReportBand{ReportBand::Kind::Summary, 5, {},
                              {text(0, 60, QStringLiteral("总计[SUM(ADOQuery2.sl)]"), QStringLiteral("#,##0.00"))}};
    return t;
}

// Row i is named 货品i and has sl equal to i as a Decimal, so n rows total n(n+1)/2; for 500 rows
// that is 125,250.
ReportData lines(int count)
{
    ReportDataSet set;
    set.name = QStringLiteral("ADOQuery2");
    set.addField(QStringLiteral("name"));
    set.addField(QStringLiteral("sl"));
    for (int i = 1; i <= count; ++i)
        set.rows.append({QStringLiteral("货品%1").arg(i), QVariant::fromValue(Decimal(i))});
    ReportData data;
    data.add(set);
    return data;
}

// A fixed clock makes [DateTime#] print the same text in every run.
const QDateTime now(QDate(2026, 12, 12), QTime(9, 30, 5));

} // namespace

class TestReport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void hexText_data();
    void hexText();
    void streamRoundTripAndForeignStreams();
    void pageCounts_data();
    void pageCounts();
    void pageSumsAddUpToGrandTotal();
    void linkedDatasetsFollowTheirMaster();
    void unknownNamesAreReported();
    void longChineseTextWraps();
    void pdfHasEveryPage();
    void previewTurnsPagesAndZooms();
};

void TestReport::hexText_data()
{
    // Each row pairs hex text with the bytes decode must return: decoding accepts either case and
    // stops at '#', at the first non-hex character, or before an unpaired last digit.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("upper") << QByteArray("01ABFF#") << QByteArray("\x01\xAB\xFF", 3);
    QTest::newRow("lower") << QByteArray("01abff#") << QByteArray("\x01\xAB\xFF", 3);
    QTest::newRow("stops at a non-hex digit") << QByteArray("01AX") << QByteArray("\x01", 1);
    QTest::newRow("no #") << QByteArray("01AB") << QByteArray("\x01\xAB", 2);
    QTest::newRow("text after #") << QByteArray("01#AB") << QByteArray("\x01", 1);
    QTest::newRow("half pair") << QByteArray("01A") << QByteArray("\x01", 1);
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestReport::hexText()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(ReportHex::decode(text), bytes);
    // Encoding writes uppercase pairs followed by a closing '#'.
    QCOMPARE(ReportHex::encode(QByteArray("\x01\xAB\xFF", 3)), QByteArray("01ABFF#"));
    // All 256 byte values, so the round trip covers every possible pair of digits.
    const QByteArray all = [] {
        QByteArray b;
        for (int i = 0; i < 256; ++i)
            b.append(char(i));
        return b;
    }();
    QCOMPARE(ReportHex::decode(ReportHex::encode(all)), all);
}

void TestReport::streamRoundTripAndForeignStreams()
{
    ReportTemplate t = listTemplate(true);
    // Sets the non-default attributes of one object, font, alignment, frame sides and stretch, so
    // the equality below proves each one survives the stream.
    t.bands[1].objects[1].font = {QStringLiteral("Noto Serif CJK SC"), 12, true, false, true};
    t.bands[1].objects[1].align = Qt::AlignRight | Qt::AlignBottom;
    t.bands[1].objects[1].frame = ReportObject::Left | ReportObject::Bottom;
    t.bands[1].objects[1].stretch = true;
    ReportObject check;
    check.kind = ReportObject::Kind::Check;
    check.text = QStringLiteral("[ryda.Table1.ywybz]");
    // A check box naming a data set the template does not declare; the round trip must still
    // accept and keep it.
    t.bands[1].objects << check;
    QString error;
    const auto back = ReportTemplate::fromStream(t.toStream(), &error);
    QVERIFY2(back, qPrintable(error));
    QVERIFY(*back == t);
    QVERIFY(ReportTemplate::fromStream(ReportHex::decode(ReportHex::encode(t.toStream())), &error));

    // Streams fromStream must reject: another format's header, an empty stream, JSON cut off
    // inside an array, a band of an unknown type, and opposite margins of 60 and 60 that exceed
    // the 100 mm page.
    const QList<QByteArray> refused = {
        QByteArray("\x00\x01\x02\x03\x04" "Another Engine Report File", 31), QByteArray(),
        QByteArray(ReportTemplate::Magic) + "\n{\"bands\": [", // cut short
        QByteArray(ReportTemplate::Magic) + "\n{\"bands\":[{\"type\":\"crossTab\"}]}",
        QByteArray(ReportTemplate::Magic) + "\n{\"page\":{\"width\":100,\"height\":100,\"margins\":[60,0,60,0]}}"};
    for (const QByteArray &stream : refused) {
        error.clear();
        // Each refusal must return no template and also leave a message; error is cleared first so
        // that a message from an earlier stream cannot satisfy the check.
        QVERIFY(!ReportTemplate::fromStream(stream, &error));
        QVERIFY(!error.isEmpty());
    }
}

void TestReport::pageCounts_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("summary");
    QTest::addColumn<int>("pages");
    // With 12 rows per page, zero rows still give one page with header and footer, 13 rows spill
    // one line onto page two, and 500 rows need 42 pages because 41 pages hold only 492.
    QTest::newRow("no line") << 0 << false << 1;
    QTest::newRow("one line") << 1 << false << 1;
    QTest::newRow("exactly one page") << 12 << false << 1;
    QTest::newRow("one page and one line") << 13 << false << 2;
    QTest::newRow("500 lines") << 500 << false << 42;
    // Eleven rows take 55 mm and the 5 mm summary fills the 60 mm exactly; with twelve rows the
    // summary moves to a second page.
    QTest::newRow("summary fits") << 11 << true << 1;
    QTest::newRow("summary on a page of its own") << 12 << true << 2;
}

void TestReport::pageCounts()
{
    QFETCH(int, rows);
    QFETCH(bool, summary);
    QFETCH(int, pages);
    // The engine reports template and data problems in errors instead of failing, so an empty list
    // is checked before the page count is trusted.
    const ReportDocument doc = ReportEngine(listTemplate(summary), lines(rows), now).render();
    QVERIFY2(doc.errors.isEmpty(), qPrintable(doc.errors.join(QLatin1Char('\n'))));
    QCOMPARE(doc.pages.size(), pages);
    int printed = 0;
    for (int p = 0; p < pages; ++p) {
        const QStringList texts = doc.texts(p);
        QCOMPARE(texts.first(), QStringLiteral("第%1页 共%2页").arg(p + 1).arg(pages));
        // Counting the texts that carry the name prefix across all pages proves each row is
        // printed exactly once, none lost or repeated at a page break.
        printed += int(texts.filter(QStringLiteral("货品")).size());
        // Nothing is drawn below the bottom margin.
        for (const ReportItem &item : doc.pages.at(p).items)
            QVERIFY(item.rect.bottom() <= 90.001);
    }
    QCOMPARE(printed, rows);
}

void TestReport::pageSumsAddUpToGrandTotal()
{
    const int rows = 500;
    const ReportDocument doc = ReportEngine(listTemplate(true), lines(rows), now).render();
    Decimal pageTotal;
    int lineNo = 0;
    for (int p = 0; p < doc.pages.size(); ++p) {
        Decimal onPage;
        const QStringList texts = doc.texts(p);
        // A data row yields its three texts consecutively, line number, name, quantity; a name
        // text at i + 1 therefore marks i as the line number and i + 2 as the quantity in 0.00
        // form.
        for (int i = 0; i + 2 < texts.size(); ++i)
            if (texts.at(i + 1).startsWith(QStringLiteral("货品"))) {
                // Line numbers run on across pages rather than restarting on each one.
                QCOMPARE(texts.at(i), QString::number(++lineNo));
                onPage += *Decimal::parse(texts.at(i + 2));
            }
        const QStringList sums = texts.filter(QStringLiteral("页计"));
        QCOMPARE(sums.size(), 1);
        // Exactly one footer per page, and its sum equals that page's quantities at two decimals;
        // on a full first page that is 1 + … + 12 = 78.00.
        QCOMPARE(sums.first(), QStringLiteral("页计") + onPage.toString(2));
        pageTotal += onPage;
    }
    QCOMPARE(lineNo, rows);
    // The page sums together equal the whole data, 125,250 for 500 rows, and the last page's
    // summary shows that total with the #,##0.00 pattern.
    QCOMPARE(pageTotal, Decimal(rows * (rows + 1) / 2));
    QCOMPARE(doc.texts(int(doc.pages.size()) - 1).filter(QStringLiteral("总计")),
             QStringList{QStringLiteral("总计125,250.00")});
}

void TestReport::linkedDatasetsFollowTheirMaster()
{
    // A header, its lines and the goods of each line.
    ReportDataSet header{QStringLiteral("ADOQuery1"), {QStringLiteral("code"), QStringLiteral("kdrq")}, {}, {}, {}, {}};
    header.rows.append({QStringLiteral("20261212001"), QDateTime(QDate(2026, 12, 1), QTime(0, 0))});
    ReportDataSet lineSet{QStringLiteral("ADOQuery2"), {QStringLiteral("spcode"), QStringLiteral("sui")}, {}, {}, {}, {}};
    lineSet.rows = {{QStringLiteral("B"), QVariant::fromValue(Decimal(13))}, {QStringLiteral("A"), QVariant()},
                    {QStringLiteral("X"), QVariant::fromValue(Decimal(0))}};
    // Links the goods to ADOQuery2: for each line, the goods row whose code equals the line's
    // spcode supplies the goods fields, as the expected texts below show.
    ReportDataSet goods{QStringLiteral("ADOTable4"), {QStringLiteral("code"), QStringLiteral("barcode"),
                                                      QStringLiteral("zhsp")}, {},
                        QStringLiteral("ADOQuery2"), QStringLiteral("spcode"), QStringLiteral("code")};
    // There is no goods row for line X, and A comes before B here while the lines list B first, so
    // the match goes by value, not by position.
    goods.rows = {{QStringLiteral("A"), QStringLiteral("690001"), true}, {QStringLiteral("B"), QStringLiteral("690002"), false}};
    ReportData data;
    data.add(header);
    data.add(lineSet);
    data.add(goods);

    ReportTemplate t;
    // Only ADOQuery1 has an alias; the header mixes the alias field with a plain field of the same
    // set.
    t.datasets = {{QStringLiteral("ADOQuery1"), QStringLiteral("主表"), {{QStringLiteral("开单日期"), QStringLiteral("kdrq")}}}};
    ReportObject box;
    box.kind = ReportObject::Kind::Check;
    box.text = QStringLiteral("[ADOTable4.zhsp]");
    t.bands = {{ReportBand::Kind::PageHeader, 10, {},
                {text(0, 80, QStringLiteral("[主表.\"开单日期\"] [主表.code] 打印日期：[DateTime#]"))}},
               {ReportBand::Kind::MasterData, 5, QStringLiteral("ADOQuery2"),
                {text(0, 50, QStringLiteral("[ADOQuery2.spcode]/[ADOTable4.barcode]/[ADOQuery2.sui]%")), box}}};
    const ReportDocument doc = ReportEngine(t, data, now).render();
    QVERIFY(doc.errors.isEmpty());
    // Expected texts: the alias field printed as a date, a NULL sui printed as nothing, a zero
    // Decimal printed as 0, and an empty barcode for X, whose goods row is missing.
    QCOMPARE(doc.texts(0), (QStringList{QStringLiteral("2026-12-01 20261212001 打印日期：2026-12-12 09:30:05"),
                                        QStringLiteral("B/690002/13%"), QStringLiteral("A/690001/%"),
                                        QStringLiteral("X//0%")}));
    QList<bool> checks;
    for (const ReportItem &i : doc.pages.at(0).items)
        if (i.kind == ReportObject::Kind::Check)
            checks << i.checked;
    // One check per line: B's zhsp is false, A's is true, and X has no goods row, so its box is
    // unchecked.
    QCOMPARE(checks, (QList<bool>{false, true, false}));
}

void TestReport::unknownNamesAreReported()
{
    ReportTemplate t = listTemplate(false);
    // Adds to the page header an unknown field through an alias, an unknown data set, and an
    // unknown field inside SUM.
    t.bands[0].objects << text(60, 30, QStringLiteral("[子表.\"单价\"][ADOQuery9.code][SUM(子表.je)]"));
    const ReportDocument doc = ReportEngine(t, lines(3), now).render();
    // Each unknown reference is reported once, in the order it appears in the text.
    QCOMPARE(doc.errors, (QStringList{QStringLiteral("未知的字段: [子表.\"单价\"]"),
                                      QStringLiteral("未知的数据集: [ADOQuery9.code]"),
                                      QStringLiteral("未知的字段: [SUM(子表.je)]")}));
    // Errors do not stop the rendering: the three rows still give one page.
    QCOMPARE(doc.pages.size(), 1);
}

void TestReport::longChineseTextWraps()
{
    ReportTemplate t = listTemplate(false);
    // The name column is 30 mm wide; with stretch on, its cell may grow to hold the whole text,
    // and a frame on all sides is drawn around the grown cell.
    ReportObject &name = t.bands[1].objects[1];
    name.stretch = true;
    name.frame = ReportObject::AllSides;
    // lines(0) supplies only the data set's fields; the rows appended below are a 60-character
    // name and a one-character one.
    ReportData data = lines(0);
    ReportDataSet set = data.sets().first();
    set.rows.append({QString(60, QChar(0x8D27)), QVariant::fromValue(Decimal(1))});
    set.rows.append({QStringLiteral("短"), QVariant::fromValue(Decimal(2))});
    ReportData wide;
    wide.add(set);
    const ReportDocument doc = ReportEngine(t, wide, now).render();
    QList<QRectF> cells;
    for (const ReportItem &i : doc.pages.at(0).items)
        if (i.text.startsWith(QChar(0x8D27)) || i.text == QStringLiteral("短"))
            cells << i.rect;
    QCOMPARE(cells.size(), 2);
    // The long name needs several lines in 30 mm, so its cell must exceed three 5 mm rows, while
    // the short one keeps the band's 5 mm.
    QVERIFY2(cells.at(0).height() > 15, qPrintable(QString::number(cells.at(0).height())));
    QCOMPARE(cells.at(1).height(), 5.0);
    // The next row starts below the grown one.
    QVERIFY(cells.at(1).top() >= cells.at(0).bottom() - 0.001);
    // Measured with the last argument false, the same text stays under 6 mm, about one row.
    QVERIFY(ReportEngine::textHeight({}, 30, QString(60, QChar(0x8D27)), false) < 6);
}

void TestReport::pdfHasEveryPage()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lines.pdf"));
    // Thirty rows at twelve per page, with the summary on the third page, give three pages.
    const ReportDocument doc = ReportEngine(listTemplate(true), lines(30), now).render();
    QCOMPARE(doc.pages.size(), 3);
    QString error;
    QVERIFY2(ReportPainter::writePdf(doc, path, QStringLiteral("测试"), &error), qPrintable(error));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    QVERIFY(pdf.startsWith("%PDF"));
    // Matches each page object while skipping the /Pages tree node, so the count equals the number
    // of pages.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
    QCOMPARE(QString::fromLatin1(pdf).count(page), 3);
    // The sheet is as wide and high as the template's page (150 x 100 mm, landscape).
    static const QRegularExpression box(QStringLiteral("/MediaBox \\[0 0 ([\\d.]+) ([\\d.]+)\\]"));
    const auto m = box.match(QString::fromLatin1(pdf));
    QVERIFY(m.hasMatch());
    // MediaBox is in points, 72 per inch; dividing by 72 and multiplying by 25.4 gives
    // millimetres, so 425.2 pt becomes 150 mm.
    QCOMPARE(qRound(m.captured(1).toDouble() / 72 * 25.4), 150);
    QCOMPARE(qRound(m.captured(2).toDouble() / 72 * 25.4), 100);
    // An unwritable place leaves nothing behind and says why.
    QVERIFY(!ReportPainter::writePdf(doc, dir.filePath(QStringLiteral("no/such/dir/x.pdf")), {}, &error));
    QVERIFY(error.contains(QStringLiteral("无法写入文件")));
    // A page paints: something dark on white.
    const QImage image = ReportPainter::pageImage(doc, 0, 96);
    // At 96 dpi a 150 mm page is 150 / 25.4 * 96 ≈ 567 pixels wide and a 100 mm page ≈ 378 pixels
    // high.
    QCOMPARE(image.size(), QSize(qRound(150 / 25.4 * 96), qRound(100 / 25.4 * 96)));
    bool ink = false;
    // Stops at the first pixel darker than mid grey.
    for (int y = 0; y < image.height() && !ink; ++y)
        for (int x = 0; x < image.width() && !ink; ++x)
            ink = qGray(image.pixel(x, y)) < 128;
    QVERIFY(ink);
}

void TestReport::previewTurnsPagesAndZooms()
{
    test::FakePrompt prompt;
    test::ScriptedDialogs dialogs;
    // Thirty rows without a summary still need three pages; dialogs records which dialogs ran and
    // prompt records the messages shown, as the checks at the end read.
    ReportPreview preview(ReportEngine(listTemplate(false), lines(30), now).render(), QStringLiteral("清单"), dialogs,
                          prompt);
    // The zoom is set before any size is checked, since the canvas width depends on it.
    preview.zoomBox()->setCurrentIndex(2); // 100%
    auto *label = preview.findChild<QLabel *>(QStringLiteral("pageLabel"));
    auto *canvas = preview.findChild<QLabel *>(QStringLiteral("page"));
    QCOMPARE(label->text(), QStringLiteral("第 1 页 / 共 3 页"));
    // On the first page the prior button is disabled; on the last, next is.
    QVERIFY(!preview.button(QStringLiteral("prior"))->isEnabled());
    QTest::mouseClick(preview.button(QStringLiteral("next")), Qt::LeftButton);
    QCOMPARE(preview.currentPage(), 1);
    QTest::mouseClick(preview.button(QStringLiteral("last")), Qt::LeftButton);
    QCOMPARE(label->text(), QStringLiteral("第 3 页 / 共 3 页"));
    QVERIFY(!preview.button(QStringLiteral("next"))->isEnabled());
    // PageUp sent to the preview itself steps back one page, from index 2 to 1.
    QTest::keyClick(&preview, Qt::Key_PageUp);
    QCOMPARE(preview.currentPage(), 1);
    const int width100 = canvas->width();
    // At 100% the canvas is the page at 96 pixels per inch, 567 pixels for 150 mm.
    QCOMPARE(width100, qRound(150 / 25.4 * 96));
    preview.zoomBox()->setCurrentIndex(5); // 200%
    QCOMPARE(canvas->width(), qRound(150 / 25.4 * 96 * 2));
    // 存为PDF cancelled writes nothing and says nothing.
    QTest::mouseClick(preview.button(QStringLiteral("pdf")), Qt::LeftButton);
    QCOMPARE(dialogs.ran, QStringList{QStringLiteral("pdfDialog")});
    QVERIFY(prompt.shown.isEmpty());
    // savePdf to an unwritable path returns false and reports it through prompt exactly once.
    QVERIFY(!preview.savePdf(QStringLiteral("/nonexistent-dir/x.pdf")));
    QCOMPARE(prompt.shown.size(), 1);
}

QTEST_MAIN(TestReport)
#include "tst_report.moc"
