/*
 * Drives a purchase-receipt DocumentForm through its buttons, grid keys and item picker, and
 * checks both what the widgets show and what ends up in the account's tables. Each test builds a
 * fresh Fixture: a Workstation seeded with four goods, with the form shown active so key and focus
 * events reach it. Before Bit5 is clicked Bit6 is disabled, so the line tests follow one order:
 * click Bit5, set the ck header value, then click Bit6, and only then add lines. Stored results
 * are read back through the Workstation's account, and DocumentController calls stand in for steps
 * the test does not drive by keys.
 */
#include "Clock.h"
#include "CommandRunner.h"
#include "Decimal.h"
#include "DocumentForm.h"
#include "FakePrompt.h"
#include "ItemPickerDialog.h"
#include "LineGrid.h"
#include "Session.h"
#include "TestEnv.h"
#include "Workstation.h"
#include "TradeKinds.h"
#include "TradeWindows.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace tevaro;
using test::FakePrompt;
using test::ScriptedDialogs;
using test::TestAccountSet;

namespace {

// Adds one operator and four goods to the basic masters: 1201 with pack size 12, 1202 with pack
// size 0, 1203 with sybz 0, which itemPicker expects the picker to leave out, and 2001, whose code
// starts with the 20 that the picker test types.
const QStringList kMasters = test::basicMasters() + QStringList{
    "INSERT INTO CZYDA (czyid, czyname) VALUES ('SYSTEM', '系统管理员')",
    "INSERT INTO SPDA (code, name, lb, jldw, bzgg, jhj, lsj, barcode) VALUES ('1201', '可乐', '饮料', '瓶', 12, 2.50, 3.00, '690001')",
    "INSERT INTO SPDA (code, name, lb, jldw, bzgg, jhj, lsj, barcode) VALUES ('1202', '雪碧', '饮料', '瓶', 0, 1.20, 2.00, '690002')",
    "INSERT INTO SPDA (code, name, lb, jhj, barcode, sybz) VALUES ('1203', '停用品', '饮料', 1.00, '690003', 0)",
    "INSERT INTO SPDA (code, name, lb, jhj, barcode) VALUES ('2001', '冰红茶', '饮料', 1.10, '770001')",
};

// Builds the form on the Workstation's context with the TradeWindows satellites. The QVERIFY fails
// the test if the form cannot be shown active, because later key clicks rely on it having focus.
struct Fixture : test::Workstation
{
    std::unique_ptr<DocumentForm> form;

    Fixture() : Workstation(kMasters)
    {
        form = std::make_unique<DocumentForm>(TradeKinds::purchaseReceipt(),
                                              context(),
                                              TradeWindows::satellites());
        QVERIFY(test::showActive(*form));
    }
    DocumentController &doc() { return form->controller(); }
    void click(const char *button) { QTest::mouseClick(form->button(QLatin1String(button)), Qt::LeftButton); }
    // Counts stored rows in CGSH002. This is how the tests tell a line stored in the database from
    // one held only by the controller.
    int lines() { return account.scalar("SELECT COUNT(*) FROM CGSH002").toInt(); }
};

} // namespace

class TestDocumentForm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { TEVARO_REQUIRE_BACKEND(); }
    void buttonsFollowTheState();
    void typingLinesAndTheFooter();
    void minusDeletesALineOnlyOutsideAnEditor();
    void itemPicker();
};

void TestDocumentForm::buttonsFollowTheState()
{
    Fixture f;
    QVERIFY(f.account.ok());
    QCOMPARE(f.form->windowTitle(), QStringLiteral("采购收货单"));
    // At least 567 by 350; wider where the header needs it in this font.
    QVERIFY(f.form->minimumWidth() >= 567 && f.form->minimumHeight() >= 350);
    // With no document open for editing, neither Bit8 nor Bit6 can be pressed.
    QVERIFY(!f.form->button("Bit8")->isEnabled());
    QVERIFY(!f.form->button("Bit6")->isEnabled());
    // 删除 has no accelerator of its own: Alt+D is 下单's.
    QCOMPARE(f.form->button("Bit8")->text(), QStringLiteral("删除"));
    QCOMPARE(f.form->button("Bit3")->text(), QStringLiteral("下单&D"));
    // Bit5 enables Bit6 and Bit7, disables itself and locks the grid's first column. Bit6 then
    // re-enables Bit5, lifts the lock and enables Bit8.
    f.click("Bit5");
    QVERIFY(f.form->button("Bit6")->isEnabled());
    QVERIFY(f.form->button("Bit7")->isEnabled());
    QVERIFY(!f.form->button("Bit5")->isEnabled());
    QVERIFY(f.form->grid()->isColumnLocked(0));
    f.click("Bit6");
    QVERIFY(f.form->button("Bit5")->isEnabled());
    QVERIFY(!f.form->grid()->isColumnLocked(0));
    QVERIFY(f.form->button("Bit8")->isEnabled());
    // Commands are offered when their dialogs exist.
    for (const char *c : {"N2", "N3", "N4", "N9", "N13"})
        QVERIFY2(f.form->command(c)->isEnabled(), c);
    // Lists the popup menu by object name and writes each separator as "-", so the comparison
    // checks both the order of the entries and where the separators fall.
    const QStringList popup = [&] {
        QStringList names;
        for (QAction *a : f.form->popupMenu()->actions())
            names << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
        return names;
    }();
    QCOMPARE(popup, (QStringList{"N2", "Bit1", "Bit4", "-", "N4", "N9", "N10", "N11", "N3", "-", "N13"}));
}

void TestDocumentForm::typingLinesAndTheFooter()
{
    Fixture f;
    f.click("Bit5");
    f.doc().setHeaderValue("ck", "01");
    f.click("Bit6");
    LineGrid *grid = f.form->grid();
    grid->setFocus();
    // Types into row 0 of the given column the way a clerk does. F2 opens the cell editor, which
    // must be the focused QLineEdit while the grid reports editing. The text replaces everything
    // the cell held, and Return commits it.
    auto typeInto = [grid](int column, const char *text) {
        grid->setCurrentIndex(grid->model()->index(0, column));
        QTest::keyClick(grid, Qt::Key_F2);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor && grid->isEditing());
        editor->selectAll(); // typed over what the cell shows
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
    };
    // Enter past the last cell appends a line; typing a barcode fills it with the goods' code.
    f.doc().appendLine();
    typeInto(0, "690001");
    QCOMPARE(f.doc().lines().text("spcode"), QStringLiteral("1201"));
    // Quantity column: 13 in packs of 12 at 2.50.
    typeInto(6, "13");
    QCOMPARE(grid->footerText(0), QStringLiteral("合计"));
    QCOMPARE(grid->footerText(6), QStringLiteral("13.00"));
    // Trace of the footer: the amount column 9 is 13 × 2.50 = 32.50, column 6 sums the single
    // line's quantity to 13.00, and column 0 carries the caption.
    QCOMPARE(grid->footerText(9), QStringLiteral("32.50"));
    QCOMPARE(grid->model()->index(0, 4).data().toString(), QStringLiteral("1.00"));
    // Until storePendingLine the line lives only in the controller. After it, CGSH002 holds one
    // row and the header's zje carries the same 32.50 as the footer.
    QVERIFY(f.doc().storePendingLine());
    QCOMPARE(f.lines(), 1);
    QCOMPARE(Decimal::fromVariant(f.account.scalar("SELECT zje FROM CGSH001"))->toString(2), QStringLiteral("32.50"));
    // Figures stand right by their column's type, 包装 (a float column) too; codes and names left.
    const auto right = [grid](int column) {
        return bool(grid->model()->index(0, column).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight);
    };
    // Column 3 shows the pack size 12 with no decimals, yet it must still be right-aligned, while
    // the code and name in columns 0 and 1 must not be.
    QCOMPARE(grid->model()->index(0, 3).data().toString(), QStringLiteral("12"));
    QVERIFY(right(3));
    QVERIFY(right(6));
    QVERIFY(!right(0));
    QVERIFY(!right(1));
}

void TestDocumentForm::minusDeletesALineOnlyOutsideAnEditor()
{
    Fixture f;
    f.click("Bit5");
    f.doc().setHeaderValue("ck", "01");
    f.click("Bit6");
    // addGoodsLine stores the line at once, as the count of 1 shows, so the deletion below removes
    // a stored row.
    f.doc().addGoodsLine({{"code", "1201"}, {"name", "可乐"}, {"jhj", "2.50"}}, "jhj");
    QCOMPARE(f.lines(), 1);
    LineGrid *grid = f.form->grid();
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 6));
    // The keypad's minus never deletes (it starts typing a negative number);
    // nor does the main one while a cell is being typed.
    QTest::keyClick(grid, Qt::Key_Minus, Qt::KeypadModifier);
    QVERIFY(grid->isEditing());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Minus);
    QVERIFY(f.prompt.shown.isEmpty());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!grid->isEditing());
    // The queued true answers the confirmation. The question names the current line's goods, and
    // answering yes removes the row from CGSH002.
    f.prompt.answers = {true};
    QTest::keyClick(grid, Qt::Key_Minus);
    QCOMPARE(f.prompt.last(), QStringLiteral("是否要删除当前货品? 品名：可乐"));
    QCOMPARE(f.lines(), 0);
}

void TestDocumentForm::itemPicker()
{
    Fixture f;
    f.click("Bit5");
    f.doc().setHeaderValue("ck", "01");
    f.click("Bit6");
    int listed = -1;
    QStringList located;
    // Runs when the picker opens. It records how many goods are listed, types into each search box
    // and notes which goods become current after each, then clicks the add button three times and
    // closes with Rejected.
    f.dialogs.scripts << [&](QDialog &d) {
        auto &picker = static_cast<ItemPickerDialog &>(d);
        listed = picker.listedCount();
        auto selected = [&] { return picker.currentGoods().value("code").toString(); };
        picker.codeBox()->setText("20");
        located << selected();
        picker.nameBox()->setText(QStringLiteral("雪"));
        located << selected();
        picker.barcodeBox()->setText("690001");
        located << selected();
        picker.codeBox()->setText("99"); // no match: the position stays
        located << selected();
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(picker.addButton(), Qt::LeftButton);
        return int(QDialog::Rejected);
    };
    f.form->command("N9")->trigger();
    // Exactly one dialog went through the scripted dialogs, and it was the picker.
    QCOMPARE(f.dialogs.ran, QStringList{"cgshdxzsp"});
    QCOMPARE(listed, 3); // goods not in use are not offered
    // Trace: code "20" finds 2001, name "雪" finds 1202, barcode 690001 finds 1201, and code "99"
    // matches nothing, so 1201 stays current.
    QCOMPARE(located, (QStringList{"2001", "1202", "1201", "1201"}));
    QCOMPARE(f.lines(), 3);
    // Each of the three clicks stored the current goods, 1201, as its own line, with its jhj of
    // 2.50 as dj and a quantity of 0, even though the picker was then rejected.
    QCOMPARE(f.account.scalar("SELECT COUNT(*) FROM CGSH002 WHERE spcode = '1201' AND dj = 2.5 AND sl = 0").toInt(), 3);
    // 确定 on a line that holds goods gives it the picked goods and resets it.
    f.doc().lines().last();
    // Gives the last line a quantity of 4 and stores it, so the second picker run starts on a line
    // that already holds goods and a quantity.
    f.doc().lineTextTyped(2, "sl", "4");
    f.doc().storePendingLine();
    f.dialogs.scripts << [&](QDialog &d) {
        auto &picker = static_cast<ItemPickerDialog &>(d);
        picker.codeBox()->setText("2001");
        QTest::mouseClick(picker.okButton(), Qt::LeftButton);
        return d.result();
    };
    f.form->command("N9")->trigger();
    // The count stays at 3 and exactly one 2001 line has sl 0. The picked goods went into the
    // existing line, and the quantity of 4 set above did not survive.
    QCOMPARE(f.lines(), 3);
    QCOMPARE(f.account.scalar("SELECT COUNT(*) FROM CGSH002 WHERE spcode = '2001' AND sl = 0").toInt(), 1);
}

QTEST_MAIN(TestDocumentForm)
#include "tst_documentform.moc"
