/*
 * Checks the print dialogs of trade, archive and stock kinds, together with the report designer,
 * the preview and PDF output, against a seeded account database. Each test builds a Fixture, which
 * is a test::Workstation holding master rows, one purchase receipt and two stored templates. It
 * then drives PrintDialog either directly or through its buttons. Modal dialogs do not wait for a
 * user: each one is answered by the next lambda queued in dialogs.scripts, and questions are
 * answered from prompt.answers. The seeded-template tests share one demonstration workstation,
 * which demo() builds lazily and cleanupTestCase() releases. printedLines() reads line rows back
 * out of a rendered ReportDocument by their column captions.
 */
#include "AccountSetTemplate.h"
#include "ArchivePrintKinds.h"
#include "DocumentForm.h"
#include "PdfTextReader.h"
#include "PrintDialog.h"
#include "ReportDesigner.h"
#include "ReportHex.h"
#include "ReportPreview.h"
#include "StockPrintKinds.h"
#include "TradeKinds.h"
#include "TradePrintKinds.h"
#include "TradeWindows.h"
#include "Workstation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTreeWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace tevaro;
using test::ScriptedDialogs;

namespace {

// Customers are inserted as K02, K01, K03 so that the archive print can show it sorts by code. The
// receipt's three lines repeat goods 1201 and must print in the order inserted. Two operators
// exist, SYSTEM and 001.
const QStringList kRows = test::basicMasters() + QStringList{
    "INSERT INTO CZYDA (czyid, czyname) VALUES ('SYSTEM', '系统管理员')",
    "INSERT INTO CZYDA (czyid, czyname) VALUES ('001', '李明华')",
    "INSERT INTO QYDA (code, name) VALUES ('1024', '恒通商贸')",
    "INSERT INTO SPDA (code, name, lb, jldw, bzgg, jhj, barcode) VALUES ('1201', '可乐', '饮料', '瓶', 12, 2.50, '690001')",
    "INSERT INTO SPDA (code, name, lb, jldw, bzgg, jhj, barcode) VALUES ('1202', '雪碧', '饮料', '瓶', 6, 1.20, '690002')",
    "INSERT INTO KHDA (code, name) VALUES ('K02', '乙客户')",
    "INSERT INTO KHDA (code, name) VALUES ('K01', '甲客户')",
    "INSERT INTO KHDA (code, name) VALUES ('K03', '丙客户')",
    "INSERT INTO CGSH001 (code, kdrq, kdr, ghs, ck, ywy, bz) VALUES ('20261212001', '2026-12-12 00:00:00.000', 'SYSTEM', 'G01', '01', '01', '存档备注')",
    "INSERT INTO CGSH002 (code, spcode, spname, sl, dj, je) VALUES ('20261212001', '1201', '可乐', 10, 2.5, 25)",
    "INSERT INTO CGSH002 (code, spcode, spname, sl, dj, je) VALUES ('20261212001', '1202', '雪碧', 5, 1.2, 6)",
    "INSERT INTO CGSH002 (code, spcode, spname, sl, dj, je) VALUES ('20261212001', '1201', '可乐', 1, 2.5, 2.5)",
};

// Sets only the position x, the width and the text of a ReportObject, and leaves every other
// member as a default-constructed ReportObject has it.
ReportObject text(double x, double w, const QString &t)
{
    ReportObject o;
    o.x = x;
    o.w = w;
    o.text = t;
    return o;
}

// A receipt template: header fields, one row a line with the goods' barcode.
ReportTemplate receiptTemplate()
{
    ReportTemplate t;
    // The 主表 label and the 备注→bz field alias let the page header write [主表."备注"] for the bz column
    // of ADOQuery1.
    t.datasets = {{QStringLiteral("ADOQuery1"), QStringLiteral("主表"), {{QStringLiteral("备注"), QStringLiteral("bz")}}}};
    // The page header is 12 high; designerPicksAndDragsOnThePreview relies on this height to find
    // the first line's cell. The master band is 6 high and repeats per ADOQuery2 row.
    t.bands = {{ReportBand::Kind::PageHeader, 12, {},
                {text(0, 60, QStringLiteral("[ADOTable1.name] [主表.code]")), text(60, 60, QStringLiteral("[主表.\"备注\"]")),
                 text(120, 60, QStringLiteral("[ADOTable3.name]/[ADOTable6.name]/[ADOTable2.name]"))}},
               {ReportBand::Kind::MasterData, 6, QStringLiteral("ADOQuery2"),
                {text(0, 80, QStringLiteral("[ADOQuery2.spname]:[ADOTable4.barcode]:[ADOQuery2.sl]"))}}};
    return t;
}

ReportTemplate customerTemplate()
{
    ReportTemplate t;
    // A single line band over khda.Table1, so each customer prints one "code name" text, in the
    // order the dialog's data gives them.
    t.bands = {{ReportBand::Kind::MasterData, 6, QStringLiteral("khda.Table1"),
                {text(0, 80, QStringLiteral("[khda.Table1.code] [khda.Table1.name]"))}}};
    return t;
}

// What a reader finds in a report's printed line rows under the given column
// captions, a row at a time through the pages: "10101 2160.00".
QStringList printedLines(const ReportDocument &doc, int lineBand, const QStringList &captions)
{
    // Column spans come from caption texts outside the line band. If a caption occurs more than
    // once, the last match wins. If it is absent, the span stays invalid and its cells stay empty.
    QStringList out;
    for (const ReportPage &page : doc.pages) {
        QList<QRectF> columns;
        for (const QString &caption : captions) {
            QRectF column;
            for (const ReportItem &i : page.items)
                if (i.kind == ReportObject::Kind::Text && i.band != lineBand && i.text == caption)
                    column = i.rect;
            columns << column;
        }
        // Keying the rows by their top edge puts them in page order and merges texts that share a
        // line; a QMap iterates its keys in ascending order.
        QMap<double, QStringList> rows;
        for (const ReportItem &i : page.items) {
            if (i.kind != ReportObject::Kind::Text || i.band != lineBand)
                continue;
            // A line-band text creates its row even when its centre falls under no caption, and
            // such a row joins to blank cells.
            QStringList &cells = rows[i.rect.top()];
            cells.resize(captions.size());
            for (int c = 0; c < columns.size(); ++c)
                if (columns[c].isValid() && i.rect.center().x() > columns[c].left()
                    && i.rect.center().x() < columns[c].right())
                    cells[c] = i.text;
        }
        for (const QStringList &cells : std::as_const(rows))
            out << cells.join(QLatin1Char(' '));
    }
    return out;
}

// Inclusive at both ends: codeRange(10000, 10012) gives 13 strings, "10000" to "10012". It gives
// an empty list when first > last.
QStringList codeRange(int first, int last)
{
    QStringList out;
    for (int c = first; c <= last; ++c)
        out << QString::number(c);
    return out;
}

// Documents beside the demonstration business, so that every kind prints
// lines of its own: two lines each, not in code order.
const QStringList kDemoDocuments = {
    "INSERT INTO XSDD001 (code, kdrq, kdr, kh, ywy, zt) VALUES "
    "('20261212101', '2026-12-12 00:00:00.000', '001', '10003', '孙丽华', '正在执行')",
    "INSERT INTO XSDD002 (code, spcode, spname, jldw, bzgg, js, ss, sl, dj, sui, je) VALUES "
    "('20261212101', '10205', '牛奶巧克力', '盒', 24, 0, 10, 10, 12.50, 0, 125.00), "
    "('20261212101', '10104', '可乐330ml罐装', '罐', 24, 1, 0, 24, 2.50, 0, 60.00)",
    "INSERT INTO XSTH001 (code, kdrq, kdr, KH, ck, ywy) VALUES "
    "('20261212102', '2026-12-12 00:00:00.000', '001', '10001', '001', '1020')",
    "INSERT INTO XSTH002 (code, spcode, spname, jldw, bzgg, js, ss, sl, dj, sui, je) VALUES "
    "('20261212102', '10301', '红烧牛肉面', '袋', 24, 0, 5, 5, 2.40, 0, 12.00), "
    "('20261212102', '10101', '矿泉水550ml', '瓶', 24, 1, 0, 24, 1.10, 0, 26.40)",
    "INSERT INTO CGTH001 (code, kdrq, kdr, ghs, ck, ywy) VALUES "
    "('20261212103', '2026-12-12 00:00:00.000', '001', '10002', '001', '1013')",
    "INSERT INTO CGTH002 (code, spcode, spname, jldw, bzgg, js, ss, sl, dj, sui, je) VALUES "
    "('20261212103', '10302', '酸菜牛肉面', '袋', 24, 0, 10, 10, 2.10, 0, 21.00), "
    "('20261212103', '10101', '矿泉水550ml', '瓶', 24, 2, 0, 48, 0.90, 0, 43.20)",
    "INSERT INTO XSSK001 (code, kh, fkfs, fkje, ywy, kdrq, kdr) VALUES "
    "('20261212104', '10000', '现金', 200.50, '1020', '2026-12-12 00:00:00.000', '001')",
    "INSERT INTO XSSK002 (code, cgdh, djje, fkje) VALUES "
    "('20261212104', '20261202001', 3048.00, 148.00), ('20261212104', '20261102001', 860.00, 52.50)",
    "INSERT INTO CGFK001 (code, ghs, fkfs, fkje, ywy, kdrq, kdr) VALUES "
    "('20261212105', '10000', '现金', 500.50, '1013', '2026-12-12 00:00:00.000', '001')",
    "INSERT INTO CGFK002 (code, cgdh, djje, fkje) VALUES "
    "('20261212105', '20261128001', 4680.00, 380.00), ('20261212105', '20261122001', 5184.00, 120.50)",
    // A member whose code sorts before the one the account set starts with.
    "INSERT INTO HYDA (code, name) VALUES ('000', '陈晓')",
};

template<class T>
T *as(QDialog &d)
{
    // Returns null when the dialog being answered is not a T.
    return qobject_cast<T *>(&d);
}

// Each test gets its own Fixture, whose REPORT table starts with exactly two rows. Tests check
// COUNT(*) = 2 to prove that a design or a file was not stored again.
struct Fixture : test::Workstation
{
    // operatorId becomes the logged-in operator; onlySystemDesigns passes other ids to lose design
    // rights.
    explicit Fixture(const QString &operatorId = QStringLiteral("SYSTEM")) : Workstation(kRows, operatorId)
    {
        // The receipt template goes in first. newStockTemplateDesignedAndPrinted then expects its
        // new row to have id 3.
        account.exec(QStringLiteral("INSERT INTO REPORT (rplx, rpname, rpdata) VALUES (?, ?, ?)"),
                     {QStringLiteral("采购收货单"), QStringLiteral("默认报表"), ReportHex::encode(receiptTemplate().toStream())});
        account.exec(QStringLiteral("INSERT INTO REPORT (rplx, rpname, rpdata) VALUES (?, ?, ?)"),
                     {QStringLiteral("客户档案表"), QStringLiteral("默认报表"), ReportHex::encode(customerTemplate().toStream())});
    }
    std::unique_ptr<PrintDialog> dialog(const char *window, const QString &number = {})
    {
        // Trade kinds are tried before archive kinds; both are looked up by the print window name,
        // such as "dycgshd".
        const PrintDialogDef *def = TradePrintKinds::find(QLatin1String(window));
        if (!def)
            def = ArchivePrintKinds::find(QLatin1String(window));
        auto d = std::make_unique<PrintDialog>(*def, context(), number);
        // Selects the first listed template so that renderCurrent() and the print buttons have
        // something to act on.
        d->selectRow(0);
        return d;
    }
    QByteArray stored(const QString &where)
    {
        // The where text is appended to the SQL as it is. The result is the hex-encoded rpdata
        // exactly as stored, so tests can compare bytes before and after.
        return account.scalar(QStringLiteral("SELECT rpdata FROM REPORT WHERE ") + where).toByteArray();
    }
    // The next preview is answered with 存为PDF, its file dialog with `pdf`.
    void saveNextPreviewAs(const QString &pdf)
    {
        // The 存为PDF click opens the file dialog while the preview is still open. The second script
        // answers that file dialog. Returning Rejected then ends the preview itself.
        dialogs.scripts << [](QDialog &dlg) {
            QTest::mouseClick(as<ReportPreview>(dlg)->button(QStringLiteral("pdf")), Qt::LeftButton);
            return int(QDialog::Rejected);
        };
        dialogs.scripts << [pdf](QDialog &dlg) {
            as<QFileDialog>(dlg)->selectFile(pdf);
            return int(QDialog::Accepted);
        };
    }
};

} // namespace

// Each slot is run by QtTest in declaration order. init() runs before each one.
class TestPrint : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { TEVARO_REQUIRE_BACKEND(); }
    void onlySystemDesigns_data();
    void onlySystemDesigns();
    void newReportSavedTwiceIsOneRow();
    void designWithoutSaveKeepsTheTemplate();
    void designerPicksAndDragsOnThePreview();
    void receiptPrintsAsStored();
    void archivePrintsEveryRowInOrder();
    void goodsPrintNamesTheMainSupplier();
    void foreignTemplatesAreRefused();
    void openFileStartsBesideTheProgram();
    void newStockTemplateDesignedAndPrinted();
    void printedPdfReadsAsPrinted();
    void seededTemplatesPrint_data();
    void seededTemplatesPrint();
    void stockKindsStartWithoutTemplates();
    // Releases the shared demonstration workstation once every test has run.
    void cleanupTestCase() { m_demo.reset(); }

private:
    // Builds the demonstration workstation on first use and returns the same one afterwards.
    test::Workstation &demo();
    std::unique_ptr<test::Workstation> m_demo;
};

void TestPrint::onlySystemDesigns_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<bool>("designs");
    QTest::newRow("SYSTEM") << "SYSTEM" << true;
    // Lowercase "system" is refused, so design rights depend on an exact, case-sensitive operator
    // id.
    QTest::newRow("system") << "system" << false;
    QTest::newRow("001") << "001" << false;
}

void TestPrint::onlySystemDesigns()
{
    QFETCH(QString, op);
    QFETCH(bool, designs);
    Fixture f(op);
    auto d = f.dialog("dycgshd");
    QCOMPARE(d->windowTitle(), QStringLiteral("打印采购收货单"));
    QCOMPARE(d->size(), QSize(463, 241));
    // BitBtn1, BitBtn3 and in-place renaming in the list follow the same rule as design rights.
    QCOMPARE(d->button(QStringLiteral("BitBtn1"))->isEnabled(), designs);
    QCOMPARE(d->button(QStringLiteral("BitBtn3"))->isEnabled(), designs);
    QCOMPARE(d->list()->editTriggers() != QAbstractItemView::NoEditTriggers, designs);
    QCOMPARE(d->list()->rowCount(), 1);
    QCOMPARE(d->list()->item(0, 1)->text(), QStringLiteral("默认报表"));
    // A rename in the list reaches REPORT only for SYSTEM.
    d->list()->item(0, 1)->setText(QStringLiteral("收货单A"));
    QCOMPARE(f.account.scalar("SELECT rpname FROM REPORT WHERE rplx = '采购收货单'").toString(),
             designs ? QStringLiteral("收货单A") : QStringLiteral("默认报表"));
    // 设计报表 pressed anyway opens nothing for the others.
    d->designReport();
    QCOMPARE(f.dialogs.ran, designs ? QStringList{QStringLiteral("ReportDesigner")} : QStringList{});
    // Ctrl+Del removes a template after a question, for SYSTEM only.
    f.prompt.clear();
    QTest::keyClick(d.get(), Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(f.prompt.texts(), designs ? QStringList{QStringLiteral("删除当前报表吗?")} : QStringList{});
    // No answer is queued, and yet SYSTEM's template is gone afterwards, while the other operators
    // are never asked.
    QCOMPARE(f.account.scalar("SELECT COUNT(*) FROM REPORT WHERE rplx = '采购收货单'").toInt(), designs ? 0 : 1);
    QCOMPARE(d->list()->rowCount(), designs ? 0 : 1);
}

void TestPrint::newReportSavedTwiceIsOneRow()
{
    Fixture f;
    auto d = f.dialog("dycgshd");
    // Saved three times: the first save inserts the row, the second rewrites that same row with
    // the new title, and the third has nothing to write. The count of 1 below proves no duplicate
    // row was added.
    f.dialogs.scripts << [](QDialog &dlg) {
        auto *designer = as<ReportDesigner>(dlg);
        designer->defaultLayout();
        [&] { QVERIFY(designer->save()); }();
        designer->changeTemplate([](ReportTemplate &t) { t.title = QStringLiteral("第二稿"); });
        [&] { QVERIFY(designer->save()); }();
        // Saved unchanged: nothing to write.
        [&] { QVERIFY(designer->save()); }();
        return int(QDialog::Accepted);
    };
    QTest::mouseClick(d->button(QStringLiteral("BitBtn1")), Qt::LeftButton);
    QCOMPARE(f.account.scalar("SELECT COUNT(*) FROM REPORT WHERE rpname = '新建报表'").toInt(), 1);
    QCOMPARE(f.account.scalar("SELECT rplx FROM REPORT WHERE rpname = '新建报表'").toString(), QStringLiteral("采购收货单"));
    QString error;
    const auto saved = ReportTemplate::fromStream(ReportHex::decode(f.stored("rpname = '新建报表'")), &error);
    QVERIFY2(saved, qPrintable(error));
    QCOMPARE(saved->title, QStringLiteral("第二稿"));
    // The stored hex text ends with '#'.
    QVERIFY(f.stored("rpname = '新建报表'").endsWith('#'));
    // The new row is listed at once and prints over the document's lines.
    QCOMPARE(d->list()->rowCount(), 2);
    QCOMPARE(d->list()->currentRow(), 1);
}

void TestPrint::designWithoutSaveKeepsTheTemplate()
{
    Fixture f;
    const QByteArray before = f.stored("rplx = '采购收货单'");
    auto d = f.dialog("dycgshd");
    // Queued for the question the designer asks when it is closed with unsaved changes; false
    // leaves the stored bytes untouched.
    f.prompt.answers << false; // 报表已修改, 保存吗? No
    f.dialogs.scripts << [](QDialog &dlg) {
        auto *designer = as<ReportDesigner>(dlg);
        designer->select(0, 0);
        designer->changeObject([](ReportObject &o) { o.text = QStringLiteral("改过"); });
        designer->close();
        return int(QDialog::Rejected);
    };
    d->designReport();
    QCOMPARE(f.prompt.texts(), QStringList{QStringLiteral("报表已修改, 保存吗?")});
    QCOMPARE(f.stored("rplx = '采购收货单'"), before);

    // With Save the design reaches the row it came from; the change is typed
    // into the property editor as a user does.
    f.dialogs.scripts << [](QDialog &dlg) {
        auto *designer = as<ReportDesigner>(dlg);
        designer->select(0, 0);
        // The property editor's 内容 field takes the text and commits it on Return. Only after that
        // does the designer report itself modified.
        auto *content = designer->findChild<QLineEdit *>(QStringLiteral("内容"));
        [&] { QVERIFY(content); }();
        content->setText(QStringLiteral("改过"));
        QTest::keyClick(content, Qt::Key_Return);
        [&] { QVERIFY(designer->isModified()); }();
        QTest::mouseClick(designer->button(QStringLiteral("save")), Qt::LeftButton);
        [&] { QVERIFY(!designer->isModified()); }();
        return int(QDialog::Accepted);
    };
    d->designReport();
    const auto saved = ReportTemplate::fromStream(ReportHex::decode(f.stored("rplx = '采购收货单'")), nullptr);
    QVERIFY(saved);
    QCOMPARE(saved->bands.at(0).objects.at(0).text, QStringLiteral("改过"));
    // Still two rows: saving an opened template rewrites the row it came from.
    QCOMPARE(f.account.scalar("SELECT COUNT(*) FROM REPORT").toInt(), 2);
}

void TestPrint::designerPicksAndDragsOnThePreview()
{
    Fixture f;
    auto d = f.dialog("dycgshd", QStringLiteral("20261212001"));
    double movedX = -1, movedY = -1;
    int band = -1;
    f.dialogs.scripts << [&](QDialog &dlg) {
        auto *designer = as<ReportDesigner>(dlg);
        QLabel *preview = designer->previewLabel();
        // The first line's cell: 10 mm margin, below the 12 mm page header.
        const QPoint cell = designer->previewPoint(QPointF(20, 24));
        QTest::mousePress(preview, Qt::LeftButton, {}, cell);
        // Dragging from (20, 24) to (30, 26) moves the object by 10 mm and 2 mm. It goes from x 0
        // to 10, and to y 2 within its band.
        QTest::mouseMove(preview, designer->previewPoint(QPointF(30, 26)));
        QTest::mouseRelease(preview, Qt::LeftButton, {}, designer->previewPoint(QPointF(30, 26)));
        const ReportObject &o = designer->design().bands.at(1).objects.at(0);
        movedX = o.x;
        movedY = o.y;
        // The tree's current item carries the selected band's index in Qt::UserRole. The index is
        // 1 for the master band under the page header.
        band = designer->tree()->currentItem()->data(0, Qt::UserRole).toInt();
        return int(QDialog::Rejected);
    };
    // Declines to save the dragged design when the designer closes.
    f.prompt.answers << false;
    d->designReport();
    QCOMPARE(band, 1);
    // Moved by the drag, to the preview's pixel.
    QVERIFY2(qAbs(movedX - 10) <= 0.2, qPrintable(QString::number(movedX)));
    QVERIFY2(qAbs(movedY - 2) <= 0.2, qPrintable(QString::number(movedY)));
}

void TestPrint::receiptPrintsAsStored()
{
    Fixture f;
    DocumentForm form(TradeKinds::purchaseReceipt(), f.context(), TradeWindows::satellites());
    QVERIFY(test::showActive(form));
    QVERIFY(form.button(QStringLiteral("BitBtn6"))->isEnabled());
    // This unsaved note must not print. The expected 存档备注 comes from the stored CGSH001 row, so
    // printing reads the database rather than the open form.
    form.controller().setHeaderValue(QStringLiteral("bz"), QStringLiteral("未保存的备注"));
    QStringList texts;
    f.dialogs.scripts << [&texts](QDialog &dlg) {
        auto *print = as<PrintDialog>(dlg);
        [&] { QVERIFY(print); }();
        // renderCurrent() returns an empty optional when there is nothing to render; texts stay
        // empty, and the comparison below fails.
        if (const auto doc = print->renderCurrent()) {
            texts = doc->texts(0);
            [&] { QVERIFY2(doc->errors.isEmpty(), qPrintable(doc->errors.join(QLatin1Char('\n')))); }();
        }
        return int(QDialog::Rejected);
    };
    QTest::mouseClick(form.button(QStringLiteral("BitBtn6")), Qt::LeftButton);
    QCOMPARE(f.dialogs.ran, QStringList{QStringLiteral("dycgshd")});
    // Lines keep the order they were inserted in, and quantities print with two decimals, so sl 10
    // reads "10.00".
    QCOMPARE(texts, (QStringList{QStringLiteral("恒通商贸 20261212001"), QStringLiteral("存档备注"),
                                 QStringLiteral("供应商甲/主仓/张三"), QStringLiteral("可乐:690001:10.00"),
                                 QStringLiteral("雪碧:690002:5.00"), QStringLiteral("可乐:690001:1.00")}));
}

// A goods template reads the main supplier's name the goods list shows
// beside its code.
void TestPrint::goodsPrintNamesTheMainSupplier()
{
    Fixture f;
    ReportTemplate t;
    t.bands = {{ReportBand::Kind::MasterData, 6, QStringLiteral("spda.Table1"),
                {text(0, 80, QStringLiteral("[spda.Table1.code]:[spda.Table1.mainghs]:[spda.Table1.ghsname]"))}}};
    QVERIFY(f.account.exec(QStringLiteral("INSERT INTO REPORT (rplx, rpname, rpdata) VALUES (?, ?, ?)"),
                           {QStringLiteral("货品档案表"), QStringLiteral("默认报表"), ReportHex::encode(t.toStream())}));
    // Only 1202 gets a main supplier. 1201 therefore prints empty supplier code and name:
    // "1201::".
    QVERIFY(f.account.exec(QStringLiteral("UPDATE SPDA SET mainghs = 'G01' WHERE code = '1202'")));
    auto d = f.dialog("dyspda");
    const auto doc = d->renderCurrent();
    QVERIFY(doc);
    QVERIFY2(doc->errors.isEmpty(), qPrintable(doc->errors.join(QLatin1Char('\n'))));
    QCOMPARE(doc->texts(0), (QStringList{QStringLiteral("1201::"), QStringLiteral("1202:G01:供应商甲")}));
}

void TestPrint::archivePrintsEveryRowInOrder()
{
    Fixture f;
    auto d = f.dialog("dykhda");
    QCOMPARE(d->windowTitle(), QStringLiteral("打印客户档案表"));
    const auto doc = d->renderCurrent();
    QVERIFY(doc);
    // Inserted as K02, K01, K03, the customers print in code order.
    QCOMPARE(doc->texts(0), (QStringList{QStringLiteral("K01 甲客户"), QStringLiteral("K02 乙客户"),
                                         QStringLiteral("K03 丙客户")}));
    // Preview runs as a modal window of its own with the pages laid out.
    int pages = 0;
    f.dialogs.scripts << [&pages](QDialog &dlg) {
        pages = int(as<ReportPreview>(dlg)->document().pages.size());
        return int(QDialog::Rejected);
    };
    // BitBtn4 opens the preview, which the script answers after counting its pages.
    QTest::mouseClick(d->button(QStringLiteral("BitBtn4")), Qt::LeftButton);
    QCOMPARE(f.dialogs.ran, QStringList{QStringLiteral("ReportPreview")});
    QCOMPARE(pages, 1);
}

void TestPrint::foreignTemplatesAreRefused()
{
    Fixture f;
    // The explicit length 31 (five leading bytes plus the 26-character text) keeps the leading
    // zero byte, which a plain C string would end at.
    const QByteArray foreign = ReportHex::encode(QByteArray("\x00\x01\x02\x03\x04" "Another Engine Report File", 31));
    f.account.exec(QStringLiteral("UPDATE REPORT SET rpdata = ? WHERE rplx = '采购收货单'"), {foreign});
    auto d = f.dialog("dycgshd");
    QTest::mouseClick(d->button(QStringLiteral("BitBtn4")), Qt::LeftButton);
    d->designReport();
    // One refusal comes from the preview button and one from designReport(). Neither opens a
    // dialog, and the foreign bytes stay as stored.
    QCOMPARE(f.prompt.texts(), (QStringList{QStringLiteral("这不是本系统的报表格式, 无法打开."),
                                            QStringLiteral("这不是本系统的报表格式, 无法打开.")}));
    QVERIFY(f.dialogs.ran.isEmpty());
    QCOMPARE(f.stored("rplx = '采购收货单'"), foreign);
    // No template text at all prints an empty report.
    f.account.exec(QStringLiteral("UPDATE REPORT SET rpdata = NULL WHERE rplx = '采购收货单'"));
    const auto empty = d->renderCurrent();
    QVERIFY(empty);
    QVERIFY(empty->texts(0).isEmpty());
}

void TestPrint::openFileStartsBesideTheProgram()
{
    Fixture f;
    QTemporaryDir elsewhere;
    // The folder beside the program, made for the test when it is missing.
    const bool made = QDir().mkpath(PrintDialog::templateFolder()) && QDir(PrintDialog::templateFolder()).isEmpty();
    const QString before = QDir::currentPath();
    // Moving the current directory elsewhere shows that the open dialog starts in the program's
    // report folder, not the working directory.
    QDir::setCurrent(elsewhere.path());
    auto d = f.dialog("dycgshd");
    const QString file = elsewhere.filePath(QStringLiteral("收货单.rmf"));
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(receiptTemplate().toStream());
    }
    QString folder;
    f.dialogs.scripts << [&](QDialog &dlg) {
        auto *open = as<QFileDialog>(dlg);
        folder = open->directory().absolutePath();
        open->selectFile(file);
        return int(QDialog::Accepted);
    };
    // Rejects the preview that opening the file leads to.
    f.dialogs.scripts << [](QDialog &) { return int(QDialog::Rejected); };
    QTest::mouseClick(d->button(QStringLiteral("BitBtn6")), Qt::LeftButton);
    // Restored before any QCOMPARE, because a failed comparison returns from the test and would
    // leave the working directory changed.
    QDir::setCurrent(before);
    QCOMPARE(QDir::cleanPath(PrintDialog::templateFolder()),
             QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/report")));
    QCOMPARE(folder, QDir(PrintDialog::templateFolder()).absolutePath());
    if (made)
        QDir().rmdir(PrintDialog::templateFolder());
    QCOMPARE(f.dialogs.ran, (QStringList{QStringLiteral("OpenDialog1"), QStringLiteral("ReportPreview")}));
    // The file is shown, not stored.
    QCOMPARE(f.account.scalar("SELECT COUNT(*) FROM REPORT").toInt(), 2);
}

// SYSTEM lays out a first template for a kind that has none, adds the
// document number from the field list, saves, and prints it to PDF.
void TestPrint::newStockTemplateDesignedAndPrinted()
{
    Fixture f;
    // An 仓库对调单 document with two lines, so the new template has data to print.
    f.account.exec(QStringLiteral("INSERT INTO CKDD001 (code, kdrq, dkr, dcck, drck, ywy) VALUES "
                                  "('20261212009', '2026-12-12 00:00:00.000', 'SYSTEM', '01', '01', '01')"));
    f.account.exec(QStringLiteral("INSERT INTO CKDD002 (code, spcode, spname, sl, jhj, je) VALUES "
                                  "('20261212009', '1201', '可乐', 4, 2.5, 10), ('20261212009', '1202', '雪碧', 2, 1.2, 2.4)"));
    PrintDialog d(*StockPrintKinds::find(QStringLiteral("dyckdd")), f.context(), QStringLiteral("20261212009"));
    QCOMPARE(d.windowTitle(), QStringLiteral("打印仓库对调单"));
    // No template exists for this stock kind, so the new design is the first.
    QVERIFY(d.rows().isEmpty());
    QStringList palette;
    int previewPages = 0;
    QString errors;
    f.dialogs.scripts << [&](QDialog &dlg) {
        auto *designer = as<ReportDesigner>(dlg);
        // Records the datasets the designer offers as top-level field tree items, in the order
        // shown.
        for (int i = 0; i < designer->fields()->topLevelItemCount(); ++i)
            palette << designer->fields()->topLevelItem(i)->text(0);
        designer->defaultLayout();
        designer->addBand(ReportBand::Kind::Summary);
        // Inserts the document number field of ADOQuery1 into the summary band just added, and
        // widens the new object to 60.
        designer->insertField(QStringLiteral("ADOQuery1"), QStringLiteral("code"));
        designer->changeObject([](ReportObject &o) { o.w = 60; });
        // The preview and its error label are read inside the designer before saving; an empty
        // label means every name resolved.
        previewPages = designer->previewPages();
        errors = designer->errorLabel()->text();
        designer->save();
        return int(QDialog::Accepted);
    };
    d.newReport();
    QCOMPARE(palette, (QStringList{"ADOQuery1", "ADOQuery2", "ADOTable1", "ADOTable2", "ADOTable6", "ADOTable4", "ADOTable5"}));
    QCOMPARE(previewPages, 1);
    QCOMPARE(errors, QString());
    QCOMPARE(d.rows().size(), 1);
    QCOMPARE(f.account.scalar("SELECT rplx FROM REPORT WHERE rpname = '新建报表'").toString(), QStringLiteral("仓库对调单"));
    // The id follows the fixture's two stored templates.
    QCOMPARE(f.account.scalar("SELECT MAX(id) FROM REPORT WHERE rpname = '新建报表'").toInt(), 3);

    const auto doc = d.renderCurrent();
    QVERIFY(doc);
    const QStringList texts = doc->texts(0);
    QVERIFY(texts.contains(QStringLiteral("1201")));
    QVERIFY(texts.contains(QStringLiteral("1202")));
    QVERIFY(texts.contains(QStringLiteral("20261212009")));
    // The texts include the number placed from the field list and the kind's name.
    QVERIFY(texts.contains(QStringLiteral("仓库对调单")));

    // Preview, then 存为PDF through the file dialog.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("对调单.pdf"));
    f.saveNextPreviewAs(pdf);
    QTest::mouseClick(d.button(QStringLiteral("BitBtn4")), Qt::LeftButton);
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A written PDF file begins with the "%PDF" header.
    QVERIFY(file.readAll().startsWith("%PDF"));
}

// The text a reader searches or copies out of a printed PDF is the text
// printed, ideographs that the font draws like radicals (小, 日, 人, 页) too.
void TestPrint::printedPdfReadsAsPrinted()
{
    Fixture f;
    // The company name and the note use the ideographs named above, so the PDF text layer must map
    // them back to those characters.
    QVERIFY(f.account.exec(QStringLiteral("UPDATE QYDA SET name = '日日鲜小超市'")));
    QVERIFY(f.account.exec(QStringLiteral("UPDATE CGSH001 SET bz = '人工核对第1页'")));
    auto d = f.dialog("dycgshd", QStringLiteral("20261212001"));
    const auto doc = d->renderCurrent();
    QVERIFY(doc);
    const QStringList texts = doc->texts(0);
    QCOMPARE(texts.mid(0, 2), (QStringList{QStringLiteral("日日鲜小超市 20261212001"), QStringLiteral("人工核对第1页")}));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("收货单.pdf"));
    f.saveNextPreviewAs(pdf);
    QTest::mouseClick(d->button(QStringLiteral("BitBtn4")), Qt::LeftButton);
    // The page header's three texts stand on one line, each line below on its own.
    QCOMPARE(test::pdfTextLines(pdf), (QStringList{texts.mid(0, 3).join(QLatin1Char(' '))} + texts.mid(3)));
}

test::Workstation &TestPrint::demo()
{
    if (!m_demo) {
        QString error;
        // Statements of the demonstration account set, dated 2026-12-12. kDemoDocuments are added
        // to them so that every kind has lines to print.
        const auto seeds = AccountSetTemplate::statements(AccountSetTemplate::Kind::Demonstration, test::backend(),
                                                          SchemaParams{}, QDate(2026, 12, 12), &error);
        // On failure the workstation is still built, but from no statements. The tests using it
        // then check account.ok().
        if (!seeds)
            qWarning("template: %s", qPrintable(error));
        m_demo = std::make_unique<test::Workstation>(seeds ? *seeds + kDemoDocuments : QStringList());
    }
    return *m_demo;
}

void TestPrint::stockKindsStartWithoutTemplates()
{
    test::Workstation &w = demo();
    QVERIFY(w.account.ok());
    // In the demonstration set, every stock kind starts with no template listed and nothing to
    // render, and no prompt is shown while checking.
    for (const PrintDialogDef &def : StockPrintKinds::all()) {
        PrintDialog d(def, w.context(), QString());
        QVERIFY2(d.rows().isEmpty(), qPrintable(def.window));
        QVERIFY(d.renderCurrent() == std::nullopt);
    }
    QVERIFY(w.prompt.shown.isEmpty());
}

void TestPrint::seededTemplatesPrint_data()
{
    // id is the expected REPORT row of the seeded template. number is empty for archive kinds,
    // which list every row instead of one document.
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("lines");
    const QStringList goods = QStringList{"货品编码", "金额"};
    const QStringList paid = QStringList{"销售单号", "本次结算"};
    QTest::newRow("dyckda") << 20 << "dyckda" << "仓库档案表" << QString() << QStringList{"仓库编码"}
                            << QStringList{"001", "005"};
    QTest::newRow("dykhda") << 21 << "dykhda" << "客户档案表" << QString() << QStringList{"客户编码"}
                            << codeRange(10000, 10012);
    QTest::newRow("dyghsda") << 22 << "dyghsda" << "供货商档案表" << QString() << QStringList{"编码"}
                             << codeRange(10000, 10024);
    QTest::newRow("dyryda") << 23 << "dyryda" << "人员档案表" << QString() << QStringList{"编码"}
                            << codeRange(1001, 1054);
    QTest::newRow("dyspda") << 24 << "dyspda" << "货品资料档案表" << QString() << QStringList{"货品编码"}
                            << codeRange(10101, 10115) + codeRange(10201, 10213) + codeRange(10301, 10313)
                                   + QStringList{"10901"} + codeRange(20101, 20106) + codeRange(20201, 20205)
                                   + codeRange(20301, 20303) + QStringList{"20401"};
    QTest::newRow("dyhyda") << 25 << "dyhyda" << "会员档案表" << QString() << QStringList{"编码"}
                            << QStringList{"000", "001"};
    QTest::newRow("dyxsdd") << 26 << "dyxsdd" << "〖销 售 订 货 单〗" << "20261212101" << goods
                            << QStringList{"10205 125.00", "10104 60.00"};
    QTest::newRow("dycgdd") << 27 << "dycgdd" << "〖采 购 订 货 单〗" << "20261122001" << goods
                            << QStringList{"10101 2160.00", "10301 3024.00"};
    // This 销售出货单 has three lines in the demonstration set, the last one with a zero amount.
    QTest::newRow("dyxschd") << 28 << "dyxschd" << "〖销 售 出 货 单〗" << "20261202001" << goods
                             << QStringList{"10101 1320.00", "10301 1728.00", "10101 0.00"};
    QTest::newRow("dycgshd") << 30 << "dycgshd" << "〖采 购 收 货 单〗" << "20261128001" << goods
                             << QStringList{"10101 2160.00", "10301 2520.00"};
    QTest::newRow("dyxsthd") << 32 << "dyxsthd" << "〖销 售 退 货 单〗" << "20261212102" << goods
                             << QStringList{"10301 12.00", "10101 26.40"};
    QTest::newRow("dycgthd") << 33 << "dycgthd" << "〖采 购 退 货 单〗" << "20261212103" << goods
                             << QStringList{"10302 21.00", "10101 43.20"};
    QTest::newRow("dyxsskd") << 34 << "dyxsskd" << "〖销 售 收 款 单〗" << "20261212104" << paid
                             << QStringList{"20261202001 148.00", "20261102001 52.50"};
    QTest::newRow("dycgfkd") << 35 << "dycgfkd" << "〖采 购 付 款 单〗" << "20261212105" << paid
                             << QStringList{"20261128001 380.00", "20261122001 120.50"};
}

// Every seeded "默认报表" of the demonstration account set prints its
// dialog's data: no name it uses is unknown, the heading and page numbers are
// there, and its line rows read, under their column captions, the document's
// lines or the list's rows in order.
void TestPrint::seededTemplatesPrint()
{
    QFETCH(int, id);
    QFETCH(QString, window);
    QFETCH(QString, heading);
    QFETCH(QString, number);
    QFETCH(QStringList, captions);
    QFETCH(QStringList, lines);
    test::Workstation &w = demo();
    QVERIFY(w.account.ok());
    const PrintDialogDef *def = TradePrintKinds::find(window);
    if (!def)
        def = ArchivePrintKinds::find(window);
    QVERIFY(def);
    // Kinds that have an ADOQuery1 dataset print one document, with a header and lines; the others
    // print a list.
    const bool document = def->dataset(QStringLiteral("ADOQuery1")) != nullptr;
    PrintDialog dialog(*def, w.context(), number);
    QCOMPARE(dialog.rows().size(), 1);
    QCOMPARE(dialog.rows().first().id, id);
    QCOMPARE(dialog.rows().first().name, QStringLiteral("默认报表"));
    dialog.selectRow(0);
    const auto doc = dialog.renderCurrent();
    QVERIFY(doc);
    QVERIFY2(doc->errors.isEmpty(), qPrintable(doc->errors.join(QLatin1Char('\n'))));
    QStringList all;
    for (int p = 0; p < doc->pages.size(); ++p) {
        const QStringList texts = doc->texts(p);
        // Every page carries its own number and the page count, e.g. "第1页 共2页" on the first of two
        // pages.
        QVERIFY(texts.contains(QStringLiteral("第%1页 共%2页").arg(p + 1).arg(doc->pages.size())));
        all += texts;
    }
    // The heading is expected exactly once per page, found by substring among all the texts.
    QVERIFY2(all.filter(heading).size() == doc->pages.size(), qPrintable(all.join(QLatin1Char('|'))));

    const auto tmpl = ReportTemplate::fromStream(
        ReportHex::decode(w.account.scalar(QStringLiteral("SELECT rpdata FROM REPORT WHERE id = ?"), {id}).toByteArray()),
        nullptr);
    QVERIFY(tmpl);
    const ReportBand *lineBand = tmpl->band(ReportBand::Kind::MasterData);
    QVERIFY(lineBand);
    // The band index is the line band's offset in the template's bands, the same index a
    // ReportItem keeps in band.
    QCOMPARE(printedLines(*doc, int(lineBand - tmpl->bands.constData()), captions), lines);

    if (document) {
        // Documents carry a page subtotal on every page and one grand total.
        QCOMPARE(all.filter(QStringLiteral("页计")).size(), int(doc->pages.size()));
        QCOMPARE(all.filter(QStringLiteral("总计")).size(), 1);
        QVERIFY(all.contains(QStringLiteral("【Tevaro软件】")));
        QVERIFY(all.contains(QStringLiteral("单号：") + number));
    } else {
        // Rows numbered 1 to the list's count, and no further.
        const int rows = int(lines.size());
        // Lists number their rows from 1. For dykhda's 13 customers, 1 to 13 must appear and 14
        // must not.
        for (int k = 1; k <= rows; ++k)
            QVERIFY2(all.contains(QString::number(k)), qPrintable(QString::number(k)));
        QVERIFY(!all.contains(QString::number(rows + 1)));
        QVERIFY(all.contains(QStringLiteral("打印日期：2026-12-12")));
    }
}

QTEST_MAIN(TestPrint)
#include "tst_print.moc"
