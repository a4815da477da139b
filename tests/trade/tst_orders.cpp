/*
 * Drives the purchase-order and sales-order windows through their buttons, commands, grid and item
 * picker, then checks what lands in the books and what the prompt shows. Each data-driven test
 * runs once per kind, and a kind only names the header table, line table and partner field, so one
 * test body covers both order types. A Fixture builds a workstation with masters plus seeded rows,
 * opens a DocumentForm and exposes its controller, commands and stored values. Dialog scripts
 * queued on the fixture answer the picker when a command or double-click opens it. Prompts are
 * collected rather than shown, so tests compare their texts.
 */
#include "Decimal.h"
#include "DocumentForm.h"
#include "FakePrompt.h"
#include "GridTyping.h"
#include "ItemPickerDialog.h"
#include "LineGrid.h"
#include "TestEnv.h"
#include "TradeKinds.h"
#include "TradeWindows.h"
#include "Workstation.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

using namespace tevaro;
using test::FakePrompt;

namespace {

// Refusal text expected whenever a closed order is changed, whether its state was seeded closed or
// changed in the database behind the window.
const QString kClosed = QStringLiteral("单据已经入账,不能再做修改.");

// Per-kind table names and the partner column and code a seeded order uses, so SQL in the tests
// can be built with arg().
struct Kind
{
    const DocumentKind &(*document)();
    QString header, lines, partnerField, partner;
};

// The index must be 0 (purchase) or 1 (sales), the same values kindRows feeds to every data-driven
// test.
const Kind &kindAt(int i)
{
    // Static so the references held by Fixture::kind stay valid for the whole run.
    static const Kind kinds[] = {
        {&TradeKinds::purchaseOrder, "CGDD001", "CGDD002", "ghs", "G01"},
        {&TradeKinds::salesOrder, "XSDD001", "XSDD002", "kh", "K01"},
    };
    return kinds[i];
}

void kindRows()
{
    // Row order matters: the integer is used as an index into kindAt and compared against 0 in
    // some tests to pick per-kind expectations.
    QTest::addColumn<int>("kind");
    QTest::newRow("purchase order") << 0;
    QTest::newRow("sales order") << 1;
}

// Goods A1 is the one every test types or seeds; its jhj 2.50, lsj 3.00 and bzgg 12 are the price
// and package figures the assertions expect, and SYSTEM is the kdr a new order gets.
const QStringList kMasters = test::basicMasters() + QStringList{
    "INSERT INTO KHDA (code, name) VALUES ('K01', '客户甲')",
    "INSERT INTO CZYDA (czyid, czyname) VALUES ('SYSTEM', '系统管理员')",
    "INSERT INTO SPDA (code, name, lb, jldw, bzgg, jhj, lsj, sybz) VALUES ('A1', '可乐', '饮料', '瓶', 12, 2.50, 3.00, 1)",
};

struct Fixture : test::Workstation
{
    // Refers into kindAt's static table, so no copy is needed.
    const Kind &kind;
    std::unique_ptr<DocumentForm> form;

    // `rows` are put into the books before the window opens (at its last order).
    explicit Fixture(int kindIndex, const QStringList &rows = {}) : Workstation(kMasters + rows), kind(kindAt(kindIndex))
    {
        // Built after the base class has written the masters and any seeded rows, so the window's
        // first read already sees them.
        form = std::make_unique<DocumentForm>(kind.document(), context(), TradeWindows::satellites());
        QVERIFY(test::showActive(*form));
    }
    DocumentController &doc() { return form->controller(); }
    QAction *command(const char *name) { return form->findChild<QAction *>(QLatin1String(name)); }
    QVariant stored(const QString &field, const QString &code)
    {
        // Reads one header column of the current kind by document code; the column name is spliced
        // into the SQL, only the code is bound.
        return account.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE code = ?").arg(field, kind.header), {code});
    }
    int lineCount(const QString &code)
    {
        return account.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE code = ?").arg(kind.lines), {code}).toInt();
    }
    // One order with one line of A1 x 3, in the given state.
    static QStringList order(const Kind &k, const QString &state, int stopped = 0)
    {
        // The state text goes into zt and `stopped` into zzzx; the line has sl 3, dj 2.5 and je
        // 7.5 with nothing received in shsl.
        return {QStringLiteral("INSERT INTO %1 (code, %2, zt, zzzx, kdr) VALUES ('D1', '%3', '%4', %5, 'SYSTEM')")
                    .arg(k.header, k.partnerField, k.partner, state)
                    .arg(stopped),
                QStringLiteral("INSERT INTO %1 (code, spcode, spname, jldw, bzgg, js, ss, sl, dj, sui, je, shsl) "
                               "VALUES ('D1', 'A1', '可乐', '瓶', 12, 0, 3, 3, 2.5, 0, 7.5, 0)")
                    .arg(k.lines)};
    }
    // Triggers the named QAction directly, skipping the menu, so the command's own checks are what
    // is tested.
    void runCommand(const char *name) { command(name)->trigger(); }
};

QString dec(const QVariant &v)
{
    // A value that is not readable as a Decimal becomes -1.00, which never matches an expected
    // figure and so fails the comparison instead of passing as empty.
    return Decimal::fromVariant(v).value_or(Decimal(-1)).toString(2);
}

} // namespace

class TestOrders : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls init before every test function, including each data row.
    void init() { TEVARO_REQUIRE_BACKEND(); }
    void newOrder_data() { kindRows(); }
    void newOrder();
    void closedOrderRefusesEveryChange_data() { kindRows(); }
    void closedOrderRefusesEveryChange();
    void stoppedOrderStaysChangeable_data() { kindRows(); }
    void stoppedOrderStaysChangeable();
    void linesStartUnfulfilledAndArePriced_data();
    void linesStartUnfulfilledAndArePriced();
    void orderClosedElsewhereIsRefused_data() { kindRows(); }
    void orderClosedElsewhereIsRefused();
    void salesmanKeptByName();
    void pickedGoodsLeaveTheOrderOpen_data() { kindRows(); }
    void pickedGoodsLeaveTheOrderOpen();
    void figuresKeepTheirColumnsPlaces_data();
    void figuresKeepTheirColumnsPlaces();
};

void TestOrders::newOrder()
{
    // Fetches the row index that kindRows or a custom _data function supplied.
    QFETCH(int, kind);
    Fixture f(kind);
    QVERIFY(f.account.ok());
    // Bit5 starts a new document; the controller's current code is then the new order's number.
    QTest::mouseClick(f.form->button("Bit5"), Qt::LeftButton);
    const QString code = f.doc().currentCode();
    QVERIFY(!code.isEmpty());
    QCOMPARE(f.stored("zt", code).toString(), QStringLiteral("正在执行"));
    QCOMPARE(f.stored("zzzx", code).toInt(), 0);
    QCOMPARE(f.stored("kdr", code).toString(), QStringLiteral("SYSTEM"));
    QVERIFY(f.stored("jhrq", code).isNull());
    QVERIFY(f.stored("jhdz", code).toString().isEmpty());
    QVERIFY(f.stored("ywy", code).isNull());
    // No approval and no source: neither is offered.
    QVERIFY(!f.command("N3")->isVisible());
    QVERIFY(!f.command("N4")->isVisible());
    QStringList popup;
    for (QAction *a : f.form->findChild<QMenu *>(QStringLiteral("PopupMenu1"))->actions())
        if (!a->isSeparator())
            popup << a->text();
    // Compares visible entries only; separators are skipped so layout changes in the menu do not
    // break the check.
    QCOMPARE(popup, (QStringList{"修改单号", "第 一 单", "最后一单", "选择货品", "删除货品", "历史价格", "单据查找"}));
    // An empty delivery date stays empty through a save; the stop flag is stored.
    auto *stop = f.form->findChild<QCheckBox *>(QStringLiteral("Ed8"));
    QVERIFY(stop && stop->isEnabled());
    QCOMPARE(stop->text(), QStringLiteral("中止执行订单"));
    stop->setChecked(true);
    // Bit6 saves; zzzx then follows the Ed8 check box while jhrq stays null.
    QTest::mouseClick(f.form->button("Bit6"), Qt::LeftButton);
    QCOMPARE(f.stored("zzzx", code).toInt(), 1);
    QVERIFY(f.stored("jhrq", code).isNull());
    QVERIFY(f.prompt.shown.isEmpty());
}

void TestOrders::closedOrderRefusesEveryChange()
{
    QFETCH(int, kind);
    Fixture f(kind, Fixture::order(kindAt(kind), QStringLiteral("执行完毕")));
    QVERIFY(f.account.ok());
    QCOMPARE(f.doc().currentCode(), QStringLiteral("D1"));
    // Closed state (zt seeded closed) locks both the header editors and the stop check box.
    QVERIFY(!f.doc().headerEditorsEditable());
    QVERIFY(!f.form->findChild<QCheckBox *>(QStringLiteral("Ed8"))->isEnabled());
    // Each of these commands must give the same error prompt; the prompt is cleared per command so
    // one refusal cannot satisfy the next check.
    for (const char *name : {"N2", "N9", "N10"}) {
        f.prompt.clear();
        f.runCommand(name);
        QCOMPARE(f.prompt.texts(), QStringList{kClosed});
        QCOMPARE(f.prompt.shown.first().icon, FakePrompt::Icon::Error);
    }
    f.prompt.clear();
    // The Bit8 button is refused the same way, and no dialog may have been opened on the way.
    QTest::mouseClick(f.form->button("Bit8"), Qt::LeftButton);
    QCOMPARE(f.prompt.texts(), QStringList{kClosed});
    QVERIFY(f.dialogs.ran.isEmpty());
    // The header and its single line must both survive every refused change.
    QCOMPARE(f.stored("code", "D1").toString(), QStringLiteral("D1"));
    QCOMPARE(f.lineCount("D1"), 1);
}

void TestOrders::stoppedOrderStaysChangeable()
{
    QFETCH(int, kind);
    // Open state with zzzx 1: a stopped order differs from a closed one and stays editable.
    Fixture f(kind, Fixture::order(kindAt(kind), QStringLiteral("正在执行"), 1));
    QVERIFY(f.account.ok());
    auto *stop = f.form->findChild<QCheckBox *>(QStringLiteral("Ed8"));
    QVERIFY(stop->isChecked());
    QVERIFY(stop->isEnabled());
    QVERIFY(f.doc().headerEditorsEditable());
    // Resumed and saved, then renumbered and deleted.
    stop->setChecked(false);
    QTest::mouseClick(f.form->button("Bit6"), Qt::LeftButton);
    QCOMPARE(f.stored("zzzx", "D1").toInt(), 0);
    // Renumbering must carry the line along to D2, as the line count under the new code checks.
    QCOMPARE(f.doc().renumber("D2"), DocumentController::RenumberResult::Done);
    QCOMPARE(f.lineCount("D2"), 1);
    QVERIFY(f.doc().deleteDocument());
    QCOMPARE(f.account.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(f.kind.header)).toInt(), 0);
    QCOMPARE(f.lineCount("D2"), 0);
    // Deleting prompts once for confirmation and nothing else.
    QCOMPARE(f.prompt.texts(), QStringList{"删除后将不能恢复,是否删除此单据?"});
}

void TestOrders::linesStartUnfulfilledAndArePriced_data()
{
    QTest::addColumn<int>("kind");
    // A typed code prices from jhj on both kinds, so only the picked line's price differs per
    // kind.
    QTest::addColumn<QString>("picked"); // price the picker brings; a typed code brings jhj on both
    QTest::newRow("purchase order") << 0 << "2.50";
    QTest::newRow("sales order") << 1 << "3.00";
}

void TestOrders::linesStartUnfulfilledAndArePriced()
{
    QFETCH(int, kind);
    QFETCH(QString, picked);
    Fixture f(kind);
    QVERIFY(f.account.ok());
    QTest::mouseClick(f.form->button("Bit5"), Qt::LeftButton);
    QTest::mouseClick(f.form->button("Bit6"), Qt::LeftButton);
    const QString code = f.doc().currentCode();
    f.doc().appendLine();
    f.doc().lineTextTyped(f.doc().lines().currentIndex(), "spcode", "A1");
    f.doc().lineTextTyped(f.doc().lines().currentIndex(), "sl", "4");
    // Typed line is stored first: 4 at jhj 2.50 makes je 10.00, which is the total checked below.
    QVERIFY(f.doc().storePendingLine());
    // Picker script enters A1 in the code box and adds it, returning Accepted as the dialog
    // result.
    f.dialogs.scripts << [](QDialog &d) {
        auto &p = static_cast<ItemPickerDialog &>(d);
        QTest::keyClicks(p.codeBox(), "A1");
        p.addToDocument();
        return int(QDialog::Accepted);
    };
    f.runCommand("N9");
    QCOMPARE(f.dialogs.ran.size(), 1);
    QSqlQuery q(f.account.db());
    q.prepare(QStringLiteral("SELECT dj, shsl FROM %1 WHERE code = ? ORDER BY id").arg(f.kind.lines));
    q.addBindValue(code);
    QVERIFY(q.exec());
    QStringList rows;
    while (q.next())
        rows << dec(q.value(0)) + "|" + dec(q.value(1));
    // Both lines start with shsl 0.00; ordering by id puts the typed line before the picked one.
    QCOMPARE(rows, (QStringList{"2.50|0.00", picked + "|0.00"}));
    // 删除货品 leaves the total of what is left.
    QCOMPARE(dec(f.stored("zje", code)), QStringLiteral("10.00"));
    f.doc().lines().moveTo(0);
    QVERIFY(f.doc().deleteLine());
    QCOMPARE(dec(f.stored("zje", code)), QStringLiteral("0.00"));
}

void TestOrders::orderClosedElsewhereIsRefused()
{
    QFETCH(int, kind);
    Fixture f(kind, Fixture::order(kindAt(kind), QStringLiteral("正在执行")));
    QVERIFY(f.account.ok());
    QVERIFY(f.doc().headerEditorsEditable());
    // Another workstation's receipt or shipment closes the order; this window has not read it.
    f.account.exec(QStringLiteral("UPDATE %1 SET zt = '执行完毕' WHERE code = 'D1'").arg(f.kind.header));
    QCOMPARE(f.doc().renumber("D9"), DocumentController::RenumberResult::Stale);
    QCOMPARE(f.prompt.texts(), QStringList{kClosed});
    QVERIFY(!f.doc().headerEditorsEditable()); // re-read: closed now
    f.account.exec(QStringLiteral("UPDATE %1 SET zt = '正在执行' WHERE code = 'D1'").arg(f.kind.header));
    f.doc().refreshAll();
    f.account.exec(QStringLiteral("UPDATE %1 SET zt = '执行完毕' WHERE code = 'D1'").arg(f.kind.header));
    f.prompt.clear();
    QVERIFY(!f.doc().deleteDocument());
    QCOMPARE(f.prompt.texts(), (QStringList{"删除后将不能恢复,是否删除此单据?", kClosed}));
    QCOMPARE(f.stored("code", "D1").toString(), QStringLiteral("D1"));
    QCOMPARE(f.lineCount("D1"), 1);
}

void TestOrders::salesmanKeptByName()
{
    // Purchase kind only; the check concerns the header's ywy field, not the kind.
    Fixture f(0);
    QVERIFY(f.account.ok());
    QTest::mouseClick(f.form->button("Bit5"), Qt::LeftButton);
    const QString code = f.doc().currentCode();
    f.doc().setHeaderValue("ywy", QStringLiteral("张三"));
    QVERIFY(f.doc().save());
    QCOMPARE(f.stored("ywy", code).toString(), QStringLiteral("张三"));
    f.account.exec(QStringLiteral("UPDATE RYDA SET name = '李四' WHERE code = '01'"));
    // The second read must give the renamed person, so ywy has to follow RYDA row '01' rather than
    // keep the text set earlier.
    QCOMPARE(f.stored("ywy", code).toString(), QStringLiteral("李四"));
}

// 新开单, 保存, a double-click in the grid, then in the picker: 1001 添加到单据,
// 1002 添加到单据, 1003 确定 — each row clicked first. Every picked row is a
// line of its own with nothing received, the order stays open and its
// quantities can be typed; typing another code over a line keeps it open too.
void TestOrders::pickedGoodsLeaveTheOrderOpen()
{
    QFETCH(int, kind);
    Fixture f(kind, {"INSERT INTO SPDA (code, name, lb, jldw, bzgg, jhj, lsj) VALUES ('1001', '橙汁', '饮料', '瓶', 6, 4.00, 5.00)",
                     "INSERT INTO SPDA (code, name, lb, jldw, bzgg, jhj, lsj) VALUES ('1002', '绿茶', '饮料', '瓶', 0, 2.00, 3.00)",
                     "INSERT INTO SPDA (code, name, lb, jldw, bzgg, jhj, lsj) VALUES ('1003', '矿泉水', '饮料', '瓶', 24, 1.00, 1.50)"});
    QVERIFY(f.account.ok());
    QTest::mouseClick(f.form->button("Bit5"), Qt::LeftButton);
    // Partner and salesman are set so the save leaves a complete header before lines are added.
    f.doc().setHeaderValue(f.kind.partnerField, f.kind.partner);
    f.doc().setHeaderValue("ywy", QStringLiteral("张三"));
    QTest::mouseClick(f.form->button("Bit6"), Qt::LeftButton);
    const QString code = f.doc().currentCode();
    // After the save the header is no longer in edit mode, which is the state a grid double-click
    // opens the picker from.
    QVERIFY(!f.doc().headerEditing());

    f.dialogs.scripts << [](QDialog &d) {
        auto &picker = static_cast<ItemPickerDialog &>(d);
        d.show();
        // Clicks on an unexposed window would land nowhere, so the script gives up with Rejected.
        if (!QTest::qWaitForWindowExposed(&d))
            return int(QDialog::Rejected);
        QTableView *grid = picker.grid();
        // Finds the goods row by its code in column 0 and clicks column 1 to select it; scrollTo
        // makes sure the rectangle is on screen.
        auto clickRow = [grid](const QString &goods) {
            for (int row = 0; row < grid->model()->rowCount(); ++row)
                if (grid->model()->index(row, 0).data().toString() == goods) {
                    grid->scrollTo(grid->model()->index(row, 1));
                    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                                      grid->visualRect(grid->model()->index(row, 1)).center());
                }
        };
        clickRow("1001");
        QTest::mouseClick(picker.addButton(), Qt::LeftButton);
        clickRow("1002");
        QTest::mouseClick(picker.addButton(), Qt::LeftButton);
        clickRow("1003");
        QTest::mouseClick(picker.okButton(), Qt::LeftButton);
        return d.result();
    };
    LineGrid *grid = f.form->grid();
    const QRect cell = grid->visualRect(grid->model()->index(0, 0));
    // With no line yet, row 0 has no valid rectangle, so a fixed point inside the viewport is
    // double-clicked instead.
    const QPoint inGrid = cell.isValid() ? cell.center() : QPoint(20, 10);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, inGrid);
    // Only the picker for this kind must have run, named per kind.
    QCOMPARE(f.dialogs.ran, QStringList{kind == 0 ? "cgddxzsp" : "xsddxzsp"});

    auto lines = [&f, &code] {
        QSqlQuery q(f.account.db());
        q.prepare(QStringLiteral("SELECT spcode, sl, shsl FROM %1 WHERE code = ? ORDER BY id").arg(f.kind.lines));
        q.addBindValue(code);
        QStringList rows;
        if (q.exec())
            while (q.next())
                rows << q.value(0).toString() + "|" + dec(q.value(1)) + "|" + dec(q.value(2));
        return rows;
    };
    // Three picks give three separate lines, each with quantity and received both 0.00, in pick
    // order.
    QCOMPARE(lines(), (QStringList{"1001|0.00|0.00", "1002|0.00|0.00", "1003|0.00|0.00"}));
    QCOMPARE(f.stored("zt", code).toString(), QStringLiteral("正在执行"));
    QVERIFY(f.doc().lineColumnsEditable());
    QVERIFY(f.prompt.shown.isEmpty());

    // Another code typed over a line, a quantity into another.
    QVERIFY(test::showActive(*f.form));
    grid->setFocus();
    // Each cell clicked, typed into and left with Enter.
    auto typeAt = [grid](int row, int column, const QString &text) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, column)).center());
        QCOMPARE(grid->currentIndex(), grid->model()->index(row, column));
        QTest::keyClick(grid, Qt::Key_F2);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor && grid->isEditing());
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
    };
    // Code 1001 over row 2 and quantity 8 into column 6 of row 1 (goods 1002).
    typeAt(2, 0, QStringLiteral("1001"));
    typeAt(1, 6, QStringLiteral("8"));
    QVERIFY(f.doc().storePendingLine());
    QCOMPARE(lines(), (QStringList{"1001|0.00|0.00", "1002|8.00|0.00", "1001|0.00|0.00"}));
    QCOMPARE(f.stored("zt", code).toString(), QStringLiteral("正在执行"));
    // Only row 1 has a quantity: 8 x 2.00 (1002's jhj) = 16.00 for a purchase, 8 x 3.00 (its lsj)
    // = 24.00 for a sale.
    QCOMPARE(dec(f.stored("zje", code)), kind == 0 ? QStringLiteral("16.00") : QStringLiteral("24.00"));
    QVERIFY(f.doc().lineColumnsEditable());
    QVERIFY(f.prompt.shown.isEmpty());
}

void TestOrders::figuresKeepTheirColumnsPlaces_data()
{
    QTest::addColumn<int>("kind");
    // Columns 7, 8 and 6 of the grid; the quantity is typed last so the amount is computed from an
    // already-set price and tax.
    QTest::addColumn<QStringList>("typed");  // 单价, 税率, 数量, typed in that order
    QTest::addColumn<QStringList>("stored"); // je, zje
    QTest::addColumn<QStringList>("shown");  // 包装, 单价, 金额, 收货/发货数量, and the amount's footer
    // 1.005 x 1.17 = 1.17585 gives je 1.176 at three places and zje 1.18 at two.
    QTest::newRow("purchase order 1 x 1.005 at 17%") << 0 << QStringList{"1.005", "17", "1"}
                                                     << QStringList{"1.176", "1.18"}
                                                     << QStringList{"12", "1.005", "1.176", "0.000", "1.176"};
    // 3 x 0.335 = 1.005 stays 1.005 on the line, while the two-place total rounds half away from
    // zero to 1.01.
    QTest::newRow("purchase order 3 x 0.335") << 0 << QStringList{"0.335", "0", "3"} << QStringList{"1.005", "1.01"}
                                              << QStringList{"12", "0.335", "1.005", "0.000", "1.005"};
    QTest::newRow("sales order 1 x 1.005") << 1 << QStringList{"1.005", "0", "1"} << QStringList{"1.005", "1.005"}
                                           << QStringList{"12", "1.005", "1.005", "0.000", "1.005"};
    // -3 x 0.335 x 1.03 = -1.03515 rounds to -1.035; a sales total keeps three places, so both
    // agree.
    QTest::newRow("sales order -3 x 0.335 at 3%") << 1 << QStringList{"0.335", "3", "-3"}
                                                  << QStringList{"-1.035", "-1.035"}
                                                  << QStringList{"12", "0.335", "-1.035", "0.000", "-1.035"};
}

// Amounts are rounded once, half away from zero, to the places of the column
// they are written to (order lines keep three, a purchase order's total two),
// and every figure is shown at its column's places.
void TestOrders::figuresKeepTheirColumnsPlaces()
{
    QFETCH(int, kind);
    QFETCH(QStringList, typed);
    QFETCH(QStringList, stored);
    QFETCH(QStringList, shown);
    Fixture f(kind);
    QVERIFY(f.account.ok());
    QTest::mouseClick(f.form->button("Bit5"), Qt::LeftButton);
    QTest::mouseClick(f.form->button("Bit6"), Qt::LeftButton);
    const QString code = f.doc().currentCode();
    LineGrid &grid = *f.form->grid();
    grid.setFocus();
    f.doc().appendLine();
    test::typeInto(grid, 0, 0, QStringLiteral("A1"));
    test::typeInto(grid, 0, 7, typed[0]);
    test::typeInto(grid, 0, 8, typed[1]);
    test::typeInto(grid, 0, 6, typed[2]);
    QVERIFY(f.doc().storePendingLine());
    // Three-place reading of je; the -999 fallback makes an unreadable value fail loudly.
    const auto exact = [](const QVariant &v) { return Decimal::fromVariant(v).value_or(Decimal(-999)).toString(3); };
    // A purchase total is compared at two places and a sales total at three, the places the test
    // comment above gives each column.
    const int totalPlaces = kind == 0 ? 2 : 3;
    const auto total = [&] {
        return Decimal::fromVariant(f.stored("zje", code)).value_or(Decimal(-999)).toString(totalPlaces);
    };
    QCOMPARE((QStringList{exact(f.account.scalar(QStringLiteral("SELECT je FROM %1 WHERE code = ?").arg(f.kind.lines),
                                                 {code})),
                          total()}),
             stored);
    QStringList cells;
    // Columns 3, 7, 9 and 10 are package, price, amount and received or shipped quantity; the
    // footer of column 9 sums the amounts.
    for (int column : {3, 7, 9, 10})
        cells << grid.model()->index(0, column).data().toString();
    cells << grid.footerText(9);
    QCOMPARE(cells, shown);
    QVERIFY(f.prompt.shown.isEmpty());
    // A second line deleted again: the total of what is left keeps its places.
    f.doc().appendLine();
    test::typeInto(grid, 1, 0, QStringLiteral("A1"));
    test::typeInto(grid, 1, 6, QStringLiteral("1"));
    QVERIFY(f.doc().storePendingLine());
    // The extra line is deleted again, so the recomputed total must come back to the first line's
    // figure with the same places.
    f.doc().lines().moveTo(1);
    QVERIFY(f.doc().deleteLine());
    QCOMPARE(total(), stored[1]);
}

QTEST_MAIN(TestOrders)
#include "tst_orders.moc"
