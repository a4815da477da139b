/*
 * Checks that F9 in a purchase receipt or sales shipment window opens a picker of open orders and
 * replaces the document's lines with the outstanding part of the chosen order's lines. Each test
 * builds a Fixture, which opens the window on a saved document with partner A, warehouse,
 * salesman, invoice type and one typed line, then inserts orders straight into the database. A
 * script queued with pickFrom drives the dialog when F9 opens it. The test then compares the rows,
 * header fields and total read back with SQL. Most tests run once per kind through kindRows, where
 * index 0 is the receipt and 1 the shipment.
 */
#include "Clock.h"
#include "CommandRunner.h"
#include "BlockQueryModel.h"
#include "Decimal.h"
#include "DocumentForm.h"
#include "FakePrompt.h"
#include "LineGrid.h"
#include "Session.h"
#include "SourcePickerDialog.h"
#include "TestEnv.h"
#include "Workstation.h"
#include "TradeKinds.h"
#include "TradeWindows.h"

#include <QAction>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

using namespace tevaro;
using test::FakePrompt;
using test::ScriptedDialogs;
using test::TestAccountSet;

namespace {

// The receiving document and the orders it copies from, per kind.
struct Kind
{
    // Called by the Fixture constructor to get the document kind the window is opened on.
    const DocumentKind &(*document)();
    QString header, lines;           // the document's tables
    QString partnerField;            // its partner column
    QString orderHeader, orderLines; // the order tables
    QString orderPartner;
    QString partnerA, partnerB, partnerBName;
    // window is the name dialogs.ran records for the picker and caption its expected title;
    // warehouseMessage is the prompt F9 gives when no warehouse is set.
    QString window, caption;
    QString warehouseMessage;
};

// Only 0 and 1 are valid, the values kindRows and the _data loops use.
const Kind &kindAt(int i)
{
    // A function-local static is built once, so the reference Fixture keeps stays valid for the
    // whole run.
    static const Kind kinds[] = {
        {&TradeKinds::purchaseReceipt, "CGSH001", "CGSH002", "ghs", "CGDD001", "CGDD002", "ghs", "G01", "G02",
         QStringLiteral("供应商乙"), "cgshxzcgdd", QStringLiteral("选择采购订单"), QStringLiteral("请选择进货仓.")},
        {&TradeKinds::salesShipment, "XSCH001", "XSCH002", "KH", "XSDD001", "XSDD002", "kh", "K01", "K02",
         QStringLiteral("客户乙"), "xschxzxsdd", QStringLiteral("选择销售订单"), QStringLiteral("请选择出货仓.")},
    };
    return kinds[i];
}

// B2 has a pack size of 0 and C3 none, so the copy tests cover both a zero and a NULL bzgg; A1's
// pack of 12 drives the split into packs and loose units.
const QStringList kMasters = test::basicMasters() + QStringList{
    "INSERT INTO GHSDA (code, name) VALUES ('G02', '供应商乙')",
    "INSERT INTO KHDA (code, name) VALUES ('K01', '客户甲')",
    "INSERT INTO KHDA (code, name) VALUES ('K02', '客户乙')",
    "INSERT INTO CZYDA (czyid, czyname) VALUES ('SYSTEM', '系统管理员')",
    "INSERT INTO FPLX (fpname) VALUES ('增值税发票')",
    "INSERT INTO FPLX (fpname) VALUES ('普通发票')",
    "INSERT INTO SPDA (code, name, lb, jldw, bzgg, jhj, lsj) VALUES ('A1', '可乐', '饮料', '瓶', 12, 2.50, 3.00)",
    "INSERT INTO SPDA (code, name, lb, jldw, bzgg, jhj, lsj) VALUES ('B2', '雪碧', '饮料', '瓶', 0, 1.20, 2.00)",
    // No pack size at all.
    "INSERT INTO SPDA (code, name, lb, jldw, jhj, lsj) VALUES ('C3', '红茶', '饮料', '盒', 4.00, 5.00)",
};

// One document window of the kind, on a saved document with partner A,
// warehouse, salesman, a non-default invoice type and one typed line (A1 × 3).
struct Fixture : test::Workstation
{
    const Kind &kind;
    std::unique_ptr<DocumentForm> form;

    // withWarehouse false leaves ck empty, which guards uses to reach the warehouse check before
    // any dialog opens.
    explicit Fixture(int kindIndex, bool withWarehouse = true) : Workstation(kMasters), kind(kindAt(kindIndex))
    {
        form = std::make_unique<DocumentForm>(kind.document(),
                                              context(),
                                              TradeWindows::satellites());
        QVERIFY(test::showActive(*form));
        // Header fields are written between the clicks on Bit5 and Bit6, the same sequence
        // aPostedCopyClosesTheOrder repeats. QVERIFY inside the constructor returns from it early
        // on failure.
        QTest::mouseClick(form->button("Bit5"), Qt::LeftButton);
        doc().setHeaderValue(kind.partnerField, kind.partnerA);
        if (withWarehouse)
            doc().setHeaderValue("ck", "01");
        doc().setHeaderValue("ywy", "01");
        doc().setHeaderValue("fplx", QStringLiteral("普通发票"));
        QTest::mouseClick(form->button("Bit6"), Qt::LeftButton);
        doc().appendLine();
        // The typed line is A1 × 3; leavesTheDocument expects it to give a header total of 7.50
        // for either kind, the figure that failed and cancelled copies must leave untouched.
        doc().lineTextTyped(doc().lines().currentIndex(), "spcode", "A1");
        doc().lineTextTyped(doc().lines().currentIndex(), "sl", "3");
        QVERIFY(doc().storePendingLine());
    }
    DocumentController &doc() { return form->controller(); }
    QString code() { return doc().currentCode(); }

    // Writes an order header directly, with partner, state and stop flag; listsOpenOrdersOnly
    // shows that a state other than the default, or stopped set to 1, keeps the order out of the
    // picker.
    void order(const QString &code, const QVariant &partner, const QString &state = QStringLiteral("正在执行"),
               int stopped = 0)
    {
        account.exec(QStringLiteral("INSERT INTO %1 (code, %2, zt, zzzx) VALUES (?, ?, ?, ?)")
                         .arg(kind.orderHeader, kind.orderPartner),
                     {code, partner, state, stopped});
    }
    // Numbers as text, so both engines store exactly what is written.
    void orderLine(const QString &code, const QString &spcode, const QString &spname, const QVariant &bzgg,
                   const QString &sl, const QString &shsl, const QString &dj, const QString &sui, const QString &je)
    {
        // jldw is fixed, and bzgg is bound as a QVariant so that passing QVariant() stores NULL.
        account.exec(QStringLiteral("INSERT INTO %1 (code, spcode, spname, jldw, bzgg, sl, shsl, dj, sui, je) "
                                    "VALUES (?, ?, ?, '瓶', ?, ?, ?, ?, ?, ?)")
                         .arg(kind.orderLines),
                     {code, spcode, spname, bzgg, sl, shsl, dj, sui, je});
    }

    // F9 in the window, with the dialog driven by `script`.
    void pickFrom(std::function<int(SourcePickerDialog &)> script)
    {
        // The script is queued before the key press because the dialog opens inside it. The cast
        // assumes the dialog F9 opens is the source picker, and the script's int is what the
        // queued lambda returns.
        dialogs.scripts << [script](QDialog &d) { return script(static_cast<SourcePickerDialog &>(d)); };
        QTest::keyClick(form.get(), Qt::Key_F9);
    }

    // The document's lines in order: spcode|spname|jldw|bzgg|js|ss|sl|dj|sui|je|ddcode.
    QStringList storedLines()
    {
        QStringList out;
        QSqlQuery q(account.db());
        // Ordered by id, so rows come back in insertion order, the order the copy wrote them.
        q.prepare(QStringLiteral("SELECT spcode, spname, jldw, bzgg, js, ss, sl, dj, sui, je, ddcode FROM %1 "
                                 "WHERE code = ? ORDER BY id")
                      .arg(kind.lines));
        q.addBindValue(code());
        // A failed query yields a one-item list holding the error text, so the comparison fails
        // and shows why.
        if (!q.exec())
            return {q.lastError().text()};
        while (q.next()) {
            QStringList cells{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
            const auto pack = Decimal::fromVariant(q.value(3));
            // A NULL pack size prints as an empty cell; any other value prints with no decimal
            // places, e.g. 12.
            cells << (pack ? pack->toString(0) : QString());
            for (int i = 4; i < 10; ++i)
                cells << Decimal::fromVariant(q.value(i)).value_or(Decimal(-999)).toString(2);
            cells << q.value(10).toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    QString headerValue(const QString &field)
    {
        return account.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE code = ?").arg(field, kind.header), {code()}).toString();
    }
    QString total()
    {
        const auto z = Decimal::fromVariant(
            account.scalar(QStringLiteral("SELECT zje FROM %1 WHERE code = ?").arg(kind.header), {code()}));
        // An absent zje prints as NULL rather than 0.00, which keeps the two cases apart.
        return z ? z->toString(2) : QStringLiteral("NULL");
    }
};

// The listed order codes, in the order shown.
QStringList listedOrders(SourcePickerDialog &d)
{
    QStringList codes;
    // Column 0 of the upper grid holds the order code.
    QAbstractItemModel *m = d.orderGrid()->model();
    for (int r = 0; r < m->rowCount(); ++r)
        codes << m->index(r, 0).data().toString();
    return codes;
}

bool selectOrder(SourcePickerDialog &d, const QString &code)
{
    // indexOf gives -1 for an order the picker does not list, so callers can reject the dialog
    // instead of copying another order.
    const int row = int(listedOrders(d).indexOf(code));
    if (row < 0)
        return false;
    // Selecting a row makes it the current order; listsOpenOrdersOnly shows that the lower grid
    // then lists that order's lines.
    d.orderGrid()->selectRow(row);
    return true;
}

// A column of the lower grid, top to bottom.
QStringList shownLines(SourcePickerDialog &d, int column = 0)
{
    QStringList out;
    QAbstractItemModel *m = d.lineGrid()->model();
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, column).data().toString();
    return out;
}

int clickOk(SourcePickerDialog &d)
{
    // Returns the dialog's result after the click, so the queued script reports whether OK
    // actually accepted it.
    QTest::mouseClick(d.okButton(), Qt::LeftButton);
    return d.result();
}

// Rows shared by the per-kind tests: 0 is the receipt kind, 1 the shipment.
void kindRows()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("receipt") << 0;
    QTest::newRow("shipment") << 1;
}

} // namespace

class TestSourcePicker : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init before each test function and each of its data rows.
    void init() { TEVARO_REQUIRE_BACKEND(); }
    void copiesTheOutstandingPart_data() { kindRows(); }
    void copiesTheOutstandingPart();
    void listsOpenOrdersOnly_data() { kindRows(); }
    void listsOpenOrdersOnly();
    void manyOrdersReadInBlocks();
    void leavesTheDocument_data();
    void leavesTheDocument();
    void aFailedCopyKeepsTheOldLines_data() { kindRows(); }
    void aFailedCopyKeepsTheOldLines();
    void aPostedCopyClosesTheOrder_data() { kindRows(); }
    void aPostedCopyClosesTheOrder();
    void guards_data();
    void guards();
};

void TestSourcePicker::copiesTheOutstandingPart()
{
    QFETCH(int, kind);
    Fixture f(kind);
    QVERIFY(f.account.ok());
    // The name is 150 characters long, more than the 100 a stored line keeps, as the expected
    // row's left(100) shows.
    const QString longName(150, QChar(u'长'));
    f.order("D1", f.kind.partnerB);
    // 100 ordered, 40 received: 60 left, in 5 packs of 12, taxed at 17%.
    f.orderLine("D1", "A1", "可乐", 12, "100", "40", "2.5", "17", "292.5");
    f.orderLine("D1", "B2", "雪碧", 0, "10", "10", "1.2", "0", "12");     // fully received
    f.orderLine("D1", "C3", "红茶", QVariant(), "5", "7", "4", "0", "20"); // received beyond the order
    // No packs; a price finer than the document keeps: the line stores the
    // price at its own places, the amount is the order's price times the quantity.
    f.orderLine("D1", "B2", "雪碧", 0, "8", "0", "1.255", "0", "10.04");
    f.orderLine("D1", "B2", "雪碧", 0, "60", "0", "1.005", "0", "60.3");
    // No pack size; a name longer than the document's lines keep.
    f.orderLine("D1", "C3", longName, QVariant(), "2.5", "0.5", "4", "10", "11");
    f.orderLine("D1", "ZZ", "已删除货品", QVariant(), "1", "0", "1", "0", "1"); // no such goods
    f.orderLine("D1", "A1", "可乐", 12, "30", "0", "2", "0", "60");          // 2 packs and 6 loose

    QStringList footer, shownFigures;
    QString title;
    f.pickFrom([&](SourcePickerDialog &d) {
        title = d.windowTitle();
        if (!selectOrder(d, "D1"))
            return int(QDialog::Rejected);
        // Footer column 2 sums the ordered quantity of all eight lines, fully received ones
        // included: 100+10+5+8+60+2.5+1+30 = 216.5. Column 5 sums their amounts to 466.84.
        footer << d.lineGrid()->footerText(2) << d.lineGrid()->footerText(5);
        // Each figure at its column's places: the order's total, a line's
        // price and received or shipped quantity.
        shownFigures << d.orderGrid()->currentIndex().siblingAtColumn(5).data().toString()
                     << d.lineGrid()->model()->index(0, 3).data().toString()
                     << d.lineGrid()->model()->index(0, 6).data().toString();
        return clickOk(d);
    });
    QCOMPARE(f.dialogs.ran, QStringList{f.kind.window});
    QCOMPARE(title, f.kind.caption);
    QCOMPARE(footer, (QStringList{"216.500", "466.840"}));
    QCOMPARE(shownFigures,
             (QStringList{f.kind.orderHeader == QLatin1String("XSDD001") ? "466.840" : "466.84", "2.500", "40.000"}));
    // Only five lines are copied: the fully received B2, the over-received C3 and the unknown ZZ
    // are skipped, and the typed A1 × 3 is gone. First A1: 60 left is 5 packs of 12, amount 60 ×
    // 2.5 × 1.17 = 175.50. C3: 2.5 - 0.5 = 2, amount 2 × 4 × 1.10 = 8.80, stored with the order
    // line's unit rather than the goods record's. Last A1: 30 is 2 packs and 6 loose.
    QCOMPARE(f.storedLines(), (QStringList{
                                  "A1|可乐|瓶|12|5.00|0.00|60.00|2.50|17.00|175.50|D1",
                                  "B2|雪碧|瓶|0|0.00|8.00|8.00|1.26|0.00|10.04|D1",
                                  "B2|雪碧|瓶|0|0.00|60.00|60.00|1.01|0.00|60.30|D1",
                                  "C3|" + longName.left(100) + "|瓶||0.00|2.00|2.00|4.00|10.00|8.80|D1",
                                  "A1|可乐|瓶|12|2.00|6.00|30.00|2.00|0.00|60.00|D1",
                              }));
    // The partner comes from the order; warehouse, salesman and invoice type stay.
    QCOMPARE(f.headerValue(f.kind.partnerField), f.kind.partnerB);
    QCOMPARE(f.headerValue("ck"), QStringLiteral("01"));
    QCOMPARE(f.headerValue("ywy"), QStringLiteral("01"));
    QCOMPARE(f.headerValue("fplx"), QStringLiteral("普通发票"));
    // 175.50 + 10.04 + 60.30 + 8.80 + 60.00 = 314.64, the sum of the copied amounts.
    QCOMPARE(f.total(), QStringLiteral("314.64"));
    // The window shows what was stored.
    QCOMPARE(f.doc().lines().count(), 5);
    QCOMPARE(f.doc().header().text(f.kind.partnerField), f.kind.partnerB);
    // No prompt at all: the copy completed without a message.
    QVERIFY(f.prompt.shown.isEmpty());
}

// More open orders than a block: the list reads only the rows it shows, and
// an order far down is taken like any other.
void TestSourcePicker::manyOrdersReadInBlocks()
{
    Fixture f(0);
    QVERIFY(f.account.ok());
    // Inserts 600 orders, D0001 to D0600: 10000 + i cast to text with its first digit dropped
    // gives a four-digit code. Even values of i get G01, odd values G02.
    QVERIFY(f.account.exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
        "INSERT INTO CGDD001 (code, ghs, zt, zzzx) "
        "SELECT 'D' || SUBSTR(CAST(10000 + i AS TEXT), 2), CASE WHEN i % 2 = 0 THEN 'G01' ELSE 'G02' END, '正在执行', 0 FROM n")));
    // Only D0555 gets a line: 10 ordered, 4 received.
    f.orderLine("D0555", "B2", "雪碧", 0, "10", "4", "1.2", "0", "12");

    int listed = 0, readAtOpen = 0, block = 0;
    QString partnerShown;
    f.pickFrom([&](SourcePickerDialog &d) {
        listed = d.orders()->rowCount();
        readAtOpen = d.orders()->cachedRows();
        block = d.orders()->blockSize();
        // Locates the row by key, so the test reaches an order beyond the first block without
        // scrolling there.
        const int row = d.orders()->rowOfKey({QStringLiteral("D0555")});
        d.orderGrid()->selectRow(row);
        partnerShown = d.orderGrid()->model()->index(row, 2).data().toString();
        return clickOk(d);
    });
    QCOMPARE(listed, 600);
    // Opening reads at most one block, although 600 orders are listed.
    QVERIFY(readAtOpen <= block);
    // 555 is odd, so the partner is G02, shown by its name.
    QCOMPARE(partnerShown, QStringLiteral("供应商乙"));
    // 6 outstanding at 1.2 gives 7.20; a pack size of 0 gives no packs.
    QCOMPARE(f.storedLines(), QStringList{"B2|雪碧|瓶|0|0.00|6.00|6.00|1.20|0.00|7.20|D0555"});
    QCOMPARE(f.headerValue("ghs"), QStringLiteral("G02"));
}

void TestSourcePicker::listsOpenOrdersOnly()
{
    QFETCH(int, kind);
    Fixture f(kind);
    // D3 is inserted before D1 yet listed after it, so the list is ordered by code, not by
    // insertion.
    f.order("D3", f.kind.partnerA);
    f.order("D1", f.kind.partnerB);
    f.order("D2", f.kind.partnerB, QStringLiteral("执行完毕"));
    f.order("D4", f.kind.partnerB, QStringLiteral("正在执行"), 1); // stopped
    f.orderLine("D1", "A1", "可乐", 12, "10", "0", "2", "0", "20");
    f.orderLine("D1", "B2", "雪碧", 0, "5", "0", "1", "0", "5");
    f.orderLine("D3", "C3", "红茶", QVariant(), "1", "0", "4", "0", "4");

    QStringList listed, partners, firstLines, otherLines, footer;
    f.pickFrom([&](SourcePickerDialog &d) {
        listed = listedOrders(d);
        for (int r = 0; r < d.orderGrid()->model()->rowCount(); ++r)
            partners << d.orderGrid()->model()->index(r, 2).data().toString();
        // The first order is selected when the dialog opens.
        firstLines = shownLines(d);
        selectOrder(d, "D3");
        otherLines = shownLines(d);
        footer << d.lineGrid()->footerText(2) << d.lineGrid()->footerText(5);
        QTest::mouseClick(d.cancelButton(), Qt::LeftButton);
        return d.result();
    });
    // D2, which is finished, and D4, which is stopped, are left out. D3 stays even though its
    // partner is A, the document's own.
    QCOMPARE(listed, (QStringList{"D1", "D3"}));
    QCOMPARE(partners.first(), f.kind.partnerBName);
    QCOMPARE(firstLines, (QStringList{"A1", "B2"}));
    QCOMPARE(otherLines, QStringList{"C3"});
    // D3's footer: quantity 1 and amount 4, each with three decimal places.
    QCOMPARE(footer, (QStringList{"1.000", "4.000"}));
}

void TestSourcePicker::leavesTheDocument_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("order");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("partnerTaken");
    QTest::addColumn<QString>("total");
    // Three rows per kind, named after the kind and the case.
    for (int k : {0, 1}) {
        const char *name = k == 0 ? "receipt" : "shipment";
        // An order without lines copies nothing at all.
        QTest::addRow("%s: order without lines", name) << k << "D9" << true << 1 << false << "7.50";
        // Cancelling after selecting D8 must change nothing.
        QTest::addRow("%s: cancelled", name) << k << "D8" << false << 1 << false << "7.50";
        // Nothing short: the typed lines go, the partner comes, the total is 0.
        QTest::addRow("%s: nothing outstanding", name) << k << "D8" << true << 0 << true << "0.00";
    }
}

void TestSourcePicker::leavesTheDocument()
{
    QFETCH(int, kind);
    QFETCH(QString, order);
    QFETCH(bool, ok);
    QFETCH(int, lines);
    QFETCH(bool, partnerTaken);
    QFETCH(QString, total);
    Fixture f(kind);
    f.order("D8", f.kind.partnerB);
    f.order("D9", f.kind.partnerB);
    // D8 has nothing left: A1 is 3 received of 3, and B2 is received beyond its 3.
    f.orderLine("D8", "A1", "可乐", 12, "3", "3", "2", "0", "6");
    f.orderLine("D8", "B2", "雪碧", 0, "3", "5", "1", "0", "3"); // shipped beyond the order keeps a sales order open
    // The fixture's typed line gives the starting total that every row compares against.
    QCOMPARE(f.total(), QStringLiteral("7.50"));
    f.pickFrom([&](SourcePickerDialog &d) {
        if (!selectOrder(d, order))
            return int(QDialog::Rejected);
        if (ok)
            return clickOk(d);
        QTest::mouseClick(d.cancelButton(), Qt::LeftButton);
        return d.result();
    });
    QCOMPARE(f.dialogs.ran.size(), 1);
    // D9 and the cancelled row keep the typed line; accepting D8 removes it without adding any.
    QCOMPARE(f.storedLines().size(), lines);
    QCOMPARE(f.headerValue(f.kind.partnerField), partnerTaken ? f.kind.partnerB : f.kind.partnerA);
    QCOMPARE(f.total(), total);
    QCOMPARE(f.headerValue("ck"), QStringLiteral("01"));
    QVERIFY(f.prompt.shown.isEmpty());
}

void TestSourcePicker::aFailedCopyKeepsTheOldLines()
{
    QFETCH(int, kind);
    Fixture f(kind);
    // The second line copied is refused by the database.
    QVERIFY(f.account.refuseRows(f.kind.lines, QStringLiteral("INSERT"), QStringLiteral("NEW.spcode = 'B2'")));
    const QStringList before = f.storedLines();
    QCOMPARE(before.size(), 1);
    f.order("D1", f.kind.partnerB);
    // A1 is copied first and succeeds, so keeping the old lines means that insert must be undone
    // too.
    f.orderLine("D1", "A1", "可乐", 12, "10", "0", "2", "0", "20");
    f.orderLine("D1", "B2", "雪碧", 0, "5", "0", "1", "0", "5");
    f.pickFrom([&](SourcePickerDialog &d) { return clickOk(d); });
    QCOMPARE(f.dialogs.ran, QStringList{f.kind.window});
    // Exactly one error prompt reports the failure.
    QCOMPARE(f.prompt.shown.size(), 1);
    QCOMPARE(f.prompt.shown.first().caption, QStringLiteral("提示"));
    QCOMPARE(f.prompt.shown.first().icon, Prompt::Icon::Error);
    QVERIFY2(f.prompt.last().contains(QStringLiteral("数据库操作未能完成.")), qPrintable(f.prompt.last()));
    // The stored lines, partner and total all match the state before F9, so the A1 insert that
    // went through was undone as well.
    QCOMPARE(f.storedLines(), before);
    QCOMPARE(f.headerValue(f.kind.partnerField), f.kind.partnerA);
    QCOMPARE(f.total(), QStringLiteral("7.50"));
    // The connection is usable again and the window shows the old line.
    QCOMPARE(f.doc().lines().count(), 1);
    QCOMPARE(f.doc().header().text(f.kind.partnerField), f.kind.partnerA);
    f.doc().appendLine();
    f.doc().lineTextTyped(f.doc().lines().currentIndex(), "spcode", "C3");
    QVERIFY(f.doc().storePendingLine());
    QCOMPARE(f.storedLines().size(), 2);
}

void TestSourcePicker::aPostedCopyClosesTheOrder()
{
    QFETCH(int, kind);
    Fixture f(kind);
    f.order("D1", f.kind.partnerB);
    f.orderLine("D1", "A1", "可乐", 12, "10", "4", "2", "0", "20");
    f.orderLine("D1", "B2", "雪碧", 0, "5", "0", "1", "0", "5");
    f.order("D2", f.kind.partnerB);
    f.pickFrom([&](SourcePickerDialog &d) { return clickOk(d); });
    QCOMPARE(f.storedLines().size(), 2);
    // Posting the document adds its quantities to the order lines named in ddcode.
    QVERIFY(f.account.exec(QStringLiteral("UPDATE %1 SET zt = '审核入账' WHERE code = ?").arg(f.kind.header), {f.code()}));
    QCOMPARE(f.account.scalar(QStringLiteral("SELECT zt FROM %1 WHERE code = 'D1'").arg(f.kind.orderHeader)).toString(),
             QStringLiteral("执行完毕"));
    // refreshAll reloads the posted state before the window is used again.
    f.doc().refreshAll();
    QTest::mouseClick(f.form->button("Bit5"), Qt::LeftButton);
    f.doc().setHeaderValue("ck", "01");
    QTest::mouseClick(f.form->button("Bit6"), Qt::LeftButton);
    QStringList listed;
    // D2 has no lines and stays open, so it is the only order listed now.
    f.pickFrom([&](SourcePickerDialog &d) {
        listed = listedOrders(d);
        return int(QDialog::Rejected);
    });
    QCOMPARE(listed, QStringList{"D2"});
}

void TestSourcePicker::guards_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("posted");
    for (int k : {0, 1}) {
        const char *name = k == 0 ? "receipt" : "shipment";
        // The no-warehouse row leaves ck empty and the posted row sets it, so each row trips one
        // guard only.
        QTest::addRow("%s: no warehouse", name) << k << false;
        QTest::addRow("%s: posted", name) << k << true;
    }
}

void TestSourcePicker::guards()
{
    QFETCH(int, kind);
    QFETCH(bool, posted);
    Fixture f(kind, /* withWarehouse */ posted);
    f.order("D1", f.kind.partnerB);
    f.orderLine("D1", "B2", "雪碧", 0, "5", "0", "1", "0", "5");
    if (posted) {
        QVERIFY(f.account.exec(QStringLiteral("UPDATE %1 SET zt = '审核入账' WHERE code = ?").arg(f.kind.header), {f.code()}));
        f.doc().refreshAll();
    }
    // F9 is pressed directly rather than through pickFrom: no script is queued because no dialog
    // may open.
    QTest::keyClick(f.form.get(), Qt::Key_F9);
    QVERIFY(f.dialogs.ran.isEmpty());
    QCOMPARE(f.prompt.last(), posted ? QStringLiteral("单据已经入账,不能再做修改.") : f.kind.warehouseMessage);
    // The typed line is still the only one.
    QCOMPARE(f.storedLines().size(), 1);
}

// QTEST_MAIN supplies main, and the moc include is needed because a Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestSourcePicker)
#include "tst_sourcepicker.moc"
