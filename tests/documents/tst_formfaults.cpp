/*
 * Runs one data-driven Qt test whose rows are free functions, each taking an Office: the main
 * window on screen with the trade windows registered, a fixed clock, a fake prompt and scripted
 * dialogs. faults_data lists the cases as std::function values, which Q_DECLARE_METATYPE lets
 * QTest carry. faults builds a fresh Office for every row, so no case sees another case's
 * documents or refusal rules. Office's helpers open windows through the main form's commands,
 * build a payment to G01 or a saved receipt, and install database refusals so that failure paths
 * can be reached. Cases act through keys, clicks and controller calls, then check prompts, widget
 * state and rows read back with q.
 */
#include "ApproveDialog.h"
#include "Clock.h"
#include "Decimal.h"
#include "DocumentForm.h"
#include "FakePrompt.h"
#include "LineGrid.h"
#include "LookupEdit.h"
#include "MainForm.h"
#include "RenumberDialog.h"
#include "Session.h"
#include "TestEnv.h"
#include "Workstation.h"
#include "TradeWindows.h"
#include "WindowHost.h"
#include "WindowRegistry.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <functional>

using namespace tevaro;
using test::FakePrompt;
using test::ScriptedDialogs;
using test::TestAccountSet;

namespace {

// Payment methods stored cash first, so a list sorted by name would put the
// cheque first.
const QStringList kMasters = {
    "INSERT INTO LBDA (lbid, lbname) VALUES (1, '饮料')",
    "INSERT INTO CKDA (code, name) VALUES ('01', '主仓')",
    "INSERT INTO GHSDA (code, name) VALUES ('G01', '供应商甲')",
    "INSERT INTO RYDA (code, name, ywybz, csrq) VALUES ('01', '张三', 1, '1986-06-28 00:00:00.000')",
    "INSERT INTO CZYDA (czyid, czyname) VALUES ('SYSTEM', '系统管理员')",
    "INSERT INTO FKFS (FKFS) VALUES ('现金')",
    "INSERT INTO FKFS (FKFS) VALUES ('支票')",
    "INSERT INTO SPDA (code, name, lb, jldw, bzgg, jhj, lsj) VALUES ('A1', '可乐', '饮料', '瓶', 12, 2.00, 3.00)",
    // A posted receipt of 100 with nothing paid: what a payment settles.
    "INSERT INTO CGSH001 (code, kdrq, ghs, ck, ywy, kdr, zje, yfje, zt) "
    "VALUES ('R1', '2026-12-01 00:00:00.000', 'G01', '01', '01', 'SYSTEM', 100, 0, '审核入账')",
};

Decimal dec(const QVariant &v)
{
    // Any value fromVariant cannot read becomes -999, so a comparison against a real amount fails
    // visibly instead of matching a zero.
    return Decimal::fromVariant(v).value_or(Decimal(-999));
}

// The program as the clerk has it: the main window on screen with the trade
// windows, the rights, the seams.
struct Office
{
    TestAccountSet account{kMasters};
    Session session;
    FakePrompt prompt;
    ScriptedDialogs dialogs;
    // A fixed time gives new documents a known date, which datesShowNothingWithoutADocument
    // compares against.
    FixedClock clock{QDateTime(QDate(2026, 12, 12), QTime(9, 30))};
    WindowRegistry registry;
    // Declared last, so every member it is constructed from already exists when the constructor
    // body builds it.
    std::unique_ptr<MainForm> main;

    Office()
    {
        // One menu row per listed name for operator SYSTEM, the operator set on the session below.
        for (const char *r : {"采购收货", "采购付款单"})
            account.exec("INSERT INTO menu (czyid, czyname, menuname) VALUES ('SYSTEM', 'x', ?)", {QString::fromUtf8(r)});
        // The session uses the test account's own connection, which is the connection q reads
        // through.
        session.setConnection(account.name(), account.db().connectionName());
        session.setOperatorId(QStringLiteral("SYSTEM"));
        TradeWindows::registerWindows(registry);
        main = std::make_unique<MainForm>(session, prompt, dialogs, clock, registry);
        main->resize(1200, 760);
        QVERIFY(test::showActive(*main));
    }

    // Returns null when the command gives no DocumentForm, which is why payment and receipt check
    // the result before using it.
    DocumentForm *open(const char *item) { return qobject_cast<DocumentForm *>(main->runCommand(QLatin1String(item))); }
    QVariant q(const QString &sql, const QVariantList &params = {}) { return account.scalar(sql, params); }

    // A payment to G01 with its one line settling R1 (100 open).
    DocumentForm *payment()
    {
        DocumentForm *f = open("N55");
        if (!f)
            return nullptr;
        DocumentController &c = f->controller();
        // newDocument comes first so that the header values and the partner go into the new
        // document. Choosing G01 gives the payment its one line against R1, as the single row in
        // paymentGridOffersNoInsert shows.
        c.newDocument();
        c.setHeaderValue("ywy", "01");
        c.changePaymentPartner("G01");
        return f;
    }

    // A saved receipt from G01 into warehouse 01, with a line of 5 A1 at 2.00.
    DocumentForm *receipt(bool withLine = true)
    {
        DocumentForm *f = open("N32");
        if (!f)
            return nullptr;
        DocumentController &c = f->controller();
        c.newDocument();
        c.setHeaderValue("ghs", "G01");
        c.setHeaderValue("ck", "01");
        c.setHeaderValue("ywy", "01");
        // The header is saved before any line is added. The line is then typed to sl 5 and stored
        // on its own, so a receipt with a line has both a stored header and a stored line.
        c.save();
        if (withLine) {
            c.addGoodsLine({{"code", "A1"}, {"name", "可乐"}, {"jldw", "瓶"}, {"bzgg", 12}, {"jhj", "2.00"}}, "jhj");
            c.lineTextTyped(c.lines().currentIndex(), "sl", "5");
            c.storePendingLine();
        }
        return f;
    }

    // The database refuses rows of `table` that meet `condition` (on NEW).
    void refuse(const QString &table, const QString &when, const QString &condition)
    {
        // refuseRows must report success. The condition is written against NEW and applies to the
        // operation named by when.
        QVERIFY(account.refuseRows(table, when, condition));
    }

    // F10 with the question answered Yes.
    void approveDirect()
    {
        // The answer is queued before the key so the question F10 raises is answered. The key goes
        // to whichever widget has focus, so callers set focus first.
        prompt.answers << true;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
    }
};

// Opens the cell's editor from the keyboard and types over it; Enter unless
// the editor is to stay open.
void typeCell(LineGrid *grid, int row, int column, const QString &text, bool enter = true)
{
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(row, column));
    QTest::keyClick(grid, Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor && grid->isEditing());
    editor->selectAll();
    QTest::keyClicks(editor, text);
    // With enter false the editor stays open and the text is typed but not committed, which
    // closingStoresATypedLine relies on.
    if (enter)
        QTest::keyClick(editor, Qt::Key_Return);
}

QMdiSubWindow *subWindowOf(QWidget *form)
{
    // Null unless the form sits directly in a QMdiSubWindow.
    return qobject_cast<QMdiSubWindow *>(form->parentWidget());
}

// ---- the cases --------------------------------------------------------------

void paymentGridOffersNoInsert(Office &o)
{
    DocumentForm *f = o.payment();
    QVERIFY(f);
    LineGrid *grid = f->grid();
    QCOMPARE(grid->model()->rowCount(), 1);
    // Enter on the last cell, Down on the last row, Insert: no new line.
    typeCell(grid, 0, 4, QStringLiteral("ok30"));
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Insert);
    QCOMPARE(grid->model()->rowCount(), 1);
    QTest::keyClick(grid, Qt::Key_Up);
    QVERIFY(f->controller().storePendingLine());
    // Even a line made some other way is never stored without its document.
    f->controller().lines().append();
    QVERIFY(f->controller().storePendingLine());
    // The one CGFK002 row has its cgdh set and holds the typed remark, so the line appended above
    // did not become a second row.
    QCOMPARE(o.q("SELECT COUNT(*) FROM CGFK002").toInt(), 1);
    QCOMPARE(o.q("SELECT COUNT(*) FROM CGFK002 WHERE cgdh IS NULL").toInt(), 0);
    QCOMPARE(o.q("SELECT bz FROM CGFK002").toString(), QStringLiteral("ok30"));
}

void approvalKeepsATypedPaymentLine(Office &o)
{
    DocumentForm *pay = o.payment();
    QVERIFY(pay);
    // Keeps the payment's code so its line can be found after the receipt window takes over.
    const QString first = pay->controller().currentCode();
    typeCell(pay->grid(), 0, 3, QStringLiteral("40"));
    QVERIFY(pay->controller().lines().isEditing()); // typed, not yet stored
    DocumentForm *receipt = o.receipt();
    QVERIFY(receipt);
    // The approve dialog script enters 10 as the amount, queues yes for the confirmation and
    // clicks OK.
    o.dialogs.scripts << [&o](QDialog &d) {
        auto &a = static_cast<ApproveDialog &>(d);
        a.amountBox()->setText(QStringLiteral("10"));
        o.prompt.answers << true;
        QTest::mouseClick(a.okButton(), Qt::LeftButton);
        return d.result();
    };
    receipt->command("N3")->trigger();
    QCOMPARE(o.prompt.last(), QStringLiteral("此单据已审核入账成功."));
    // The 40 typed in the payment window was stored as that payment's fkje, and there is one
    // approved payment header with fkje 10, so approving from the receipt did not drop the pending
    // line.
    QCOMPARE(dec(o.q("SELECT fkje FROM CGFK002 WHERE code = ?", {first})), Decimal(40));
    QCOMPARE(o.q("SELECT COUNT(*) FROM CGFK001 WHERE zt = '审核入账' AND fkje = 10").toInt(), 1);
}

void renumberSavesPendingHeaderEdits(Office &o)
{
    DocumentForm *f = o.receipt(false);
    QVERIFY(f);
    auto *remark = qobject_cast<QLineEdit *>(f->editor("Ed7"));
    remark->setFocus();
    QTest::keyClicks(remark, QStringLiteral("call first"));
    // Typing into Ed7 puts the header into editing without saving it.
    QVERIFY(f->controller().headerEditing());
    // The renumber dialog script sets Edit1 to NEW-1 and clicks BitBtn1.
    o.dialogs.scripts << [](QDialog &d) {
        d.findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(QStringLiteral("NEW-1"));
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("BitBtn1")), Qt::LeftButton);
        return d.result();
    };
    f->command("N2")->trigger();
    // The remark is found under the new code, so the pending edit was saved as part of
    // renumbering. Afterwards nothing is being edited and Bit6 is disabled.
    QCOMPARE(o.q("SELECT bz FROM CGSH001 WHERE code = 'NEW-1'").toString(), QStringLiteral("call first"));
    QVERIFY(!f->controller().headerEditing());
    QVERIFY(!f->button("Bit6")->isEnabled());
}

void refusedLineStaysInEditing(Office &o)
{
    // Only updates are refused, so the line inserted with quantity 5 is stored, and later raising
    // it above 1000 fails.
    o.refuse("CGSH002", "UPDATE", "NEW.sl > 1000");
    DocumentForm *f = o.receipt();
    QVERIFY(f);
    // Cleared so that the single prompt counted below is the refusal.
    o.prompt.clear();
    LineGrid *grid = f->grid();
    typeCell(grid, 0, 6, QStringLiteral("5000"));
    QTest::keyClick(grid, Qt::Key_Down); // leaves the line: the database refuses it
    QCOMPARE(o.prompt.shown.size(), 1);
    QCOMPARE(o.prompt.shown.first().icon, Prompt::Icon::Error);
    QVERIFY(o.prompt.last().contains(QStringLiteral("数据库操作未能完成.")));
    DocumentController &c = f->controller();
    // The refused 5000 stays in the controller and in the grid, shown as 5000.00, and the Down key
    // added no second row.
    QVERIFY(c.lines().isEditing());
    QCOMPARE(dec(c.lines().value("sl")), Decimal(5000));
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(grid->model()->index(0, 6).data().toString(), QStringLiteral("5000.00"));
    // Moving to another document is held back too; corrected, the line goes in.
    f->button("Bit2")->click();
    QVERIFY(c.lines().isEditing());
    typeCell(grid, 0, 6, QStringLiteral("50"));
    // With 50 typed the same line stores, and the table holds 50.
    QVERIFY(c.storePendingLine());
    QCOMPARE(dec(o.q("SELECT sl FROM CGSH002")), Decimal(50));
}

void refusedDirectApprovalShowsTheStoredDocument(Office &o)
{
    o.refuse("CGFK001", "UPDATE", "NEW.zt = '审核入账'");
    DocumentForm *f = o.payment();
    QVERIFY(f);
    // The header amount is set to 100 and saved, so the approval acts on a stored document.
    f->controller().setHeaderValue("fkje", 100);
    QVERIFY(f->controller().save());
    // Focus goes into the grid so that approveDirect's F10 reaches the form.
    f->grid()->setFocus();
    o.prompt.clear();
    o.approveDirect();
    QCOMPARE(o.prompt.shown.size(), 2); // the question, then the database's refusal
    QCOMPARE(o.prompt.shown.last().icon, Prompt::Icon::Error);
    // After the refusal the form shows what is stored: no editing, Bit6 and Bit7 disabled, and
    // DBText1 showing the unapproved status.
    QVERIFY(!f->controller().headerEditing());
    QVERIFY(!f->button("Bit6")->isEnabled());
    QVERIFY(!f->button("Bit7")->isEnabled());
    QCOMPARE(f->findChild<QLabel *>("DBText1")->text(), QStringLiteral("未审核"));
}

void refusedDialogApprovalShowsTheStoredDocument(Office &o)
{
    o.refuse("CGSH001", "UPDATE", "NEW.zt = '审核入账'");
    DocumentForm *f = o.receipt();
    QVERIFY(f);
    // Enters 0, queues yes and clicks OK, but returns Rejected whatever the click did.
    o.dialogs.scripts << [&o](QDialog &d) {
        auto &a = static_cast<ApproveDialog &>(d);
        a.amountBox()->setText(QStringLiteral("0"));
        o.prompt.answers << true;
        QTest::mouseClick(a.okButton(), Qt::LeftButton);
        return int(QDialog::Rejected);
    };
    f->command("N3")->trigger();
    // Even with the update refused inside the dialog, the form ends up with the header out of
    // editing and Bit6 disabled.
    QVERIFY(!f->controller().headerEditing());
    QVERIFY(!f->button("Bit6")->isEnabled());
    QCOMPARE(f->findChild<QLabel *>("DBText1")->text(), QStringLiteral("未审核"));
}

void closingStoresATypedLine(Office &o)
{
    DocumentForm *f = o.payment();
    QVERIFY(f);
    const QString code = f->controller().currentCode();
    typeCell(f->grid(), 0, 3, QStringLiteral("30"), false); // still in the cell editor
    // BitBtn3 closes the window while the cell editor is still open. The typed 30 is stored as
    // that payment's fkje, and the host no longer finds cgfkd.
    QTest::mouseClick(f->button("BitBtn3"), Qt::LeftButton);
    QCOMPARE(dec(o.q("SELECT fkje FROM CGFK002 WHERE code = ?", {code})), Decimal(30));
    QVERIFY(!o.main->host().find("cgfkd"));
    // A header being edited is asked about; Yes saves it.
    f = o.payment();
    QVERIFY(f);
    auto *remark = qobject_cast<QLineEdit *>(f->editor("Ed7"));
    remark->setFocus();
    QTest::keyClicks(remark, QStringLiteral("rest"));
    // The yes is queued for the save question that closing the sub-window raises while Ed7 is
    // being edited.
    o.prompt.answers << true;
    subWindowOf(f)->close();
    QCOMPARE(o.prompt.last(), QStringLiteral("单据已修改,是否要保存?"));
    QCOMPARE(o.q("SELECT COUNT(*) FROM CGFK001 WHERE bz = 'rest'").toInt(), 1);
}

void amountBoxRefusesText(Office &o)
{
    DocumentForm *f = o.payment();
    QVERIFY(f);
    auto *amount = qobject_cast<QLineEdit *>(f->editor("ED5"));
    amount->setFocus();
    amount->selectAll();
    QTest::keyClicks(amount, QStringLiteral("abc"));
    o.prompt.clear();
    QTest::keyClick(amount, Qt::Key_Return); // on to the grid: typing ends
    QCOMPARE(o.prompt.texts(), QStringList{QStringLiteral("“abc”不是有效的数字.")});
    // After the refusal the box shows 0.00 again, not the rejected text.
    QCOMPARE(amount->text(), QStringLiteral("0.00"));
    // F10 straight from the box: the text is refused before anything is asked.
    amount->setFocus();
    amount->selectAll();
    QTest::keyClicks(amount, QStringLiteral("12x"));
    o.prompt.clear();
    QTest::keyClick(amount, Qt::Key_F10);
    QCOMPARE(o.prompt.texts(), QStringList{QStringLiteral("“12x”不是有效的数字.")});
    QCOMPARE(amount->text(), QStringLiteral("12.00")); // what the record holds
    // Approval never ran, so the payment keeps its unapproved status.
    QCOMPARE(o.q("SELECT zt FROM CGFK001").toString(), QStringLiteral("未审核"));
}

void paymentMethodIsAChoiceAsStored(Office &o)
{
    DocumentForm *f = o.payment();
    QVERIFY(f);
    auto *method = qobject_cast<LookupEdit *>(f->editor("Ed6"));
    QVERIFY(method);
    // The method is not free text: the two FKFS values are offered in stored order, and the first
    // is preselected.
    QVERIFY(!method->isFreeText());
    QCOMPARE(method->count(), 2);
    QCOMPARE(method->itemText(0), QStringLiteral("现金"));
    QCOMPARE(method->currentText(), QStringLiteral("现金"));
    // The approve dialog offers them as stored too: cash first.
    DocumentForm *receipt = o.receipt();
    QVERIFY(receipt);
    QString offered;
    // The script only reads ComboBox1's current text and rejects, so nothing is approved.
    o.dialogs.scripts << [&offered](QDialog &d) {
        offered = d.findChild<QComboBox *>(QStringLiteral("ComboBox1"))->currentText();
        return int(QDialog::Rejected);
    };
    receipt->command("N3")->trigger();
    QCOMPARE(offered, QStringLiteral("现金"));
}

void firstLineTypedIntoAnEmptyGrid(Office &o)
{
    DocumentForm *f = o.receipt(false);
    QVERIFY(f);
    LineGrid *grid = f->grid();
    QCOMPARE(grid->model()->rowCount(), 0);
    grid->setFocus();
    QTest::keyClicks(grid, QStringLiteral("A")); // the first key opens the new line's first cell
    QVERIFY(grid->isEditing());
    // "A" then "1" gives A1, and Return turns it into the goods' code and name.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    DocumentController &c = f->controller();
    QCOMPARE(c.lines().text("spcode"), QStringLiteral("A1"));
    QCOMPARE(c.lines().text("spname"), QStringLiteral("可乐"));
    QVERIFY(c.storePendingLine());
    QCOMPARE(o.q("SELECT COUNT(*) FROM CGSH002 WHERE spcode = 'A1'").toInt(), 1);
    // Down and Insert in an empty grid give a new line as well.
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Insert}) {
        c.newDocument();
        c.save();
        QCOMPARE(grid->model()->rowCount(), 0);
        grid->setFocus();
        QTest::keyClick(grid, key);
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(grid->currentIndex().row(), 0);
    }
}

void accelaratorsOfTheActiveWindowWin(Office &o)
{
    DocumentForm *f = o.receipt(false);
    QVERIFY(f);
    // Row count taken after the receipt's own save, so the only change measured is the one made by
    // Alt+N.
    const int before = o.q("SELECT COUNT(*) FROM CGSH001").toInt();
    auto *remark = qobject_cast<QLineEdit *>(f->editor("Ed7"));
    remark->setFocus();
    QTest::keyClicks(remark, QStringLiteral("x"));
    // One typed character is enough to make Bit6 available.
    QVERIFY(f->button("Bit6")->isEnabled());
    QTest::keyClick(remark, Qt::Key_S, Qt::AltModifier); // 保存&S, not the menu 基础档案(&S)
    QVERIFY(!QApplication::activePopupWidget());
    QVERIFY(!f->controller().headerEditing());
    QCOMPARE(o.q("SELECT bz FROM CGSH001 WHERE code = ?", {f->controller().currentCode()}).toString(), QStringLiteral("x"));
    QTest::keyClick(remark, Qt::Key_N, Qt::AltModifier); // 新开单&N
    QVERIFY(!QApplication::activePopupWidget());
    QCOMPARE(o.q("SELECT COUNT(*) FROM CGSH001").toInt(), before + 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier); // 取消&C
    QVERIFY(!f->controller().headerEditing());
    // The index after Alt+C must be above 0, so Alt+U has an earlier document to move to and Alt+D
    // brings it back to at.
    const int at = f->controller().header().currentIndex();
    QVERIFY(at > 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_U, Qt::AltModifier); // 上单&U
    QVERIFY(!QApplication::activePopupWidget());
    QCOMPARE(f->controller().header().currentIndex(), at - 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::AltModifier); // 下单&D, not 应收应付(&D)
    QVERIFY(!QApplication::activePopupWidget());
    QCOMPARE(f->controller().header().currentIndex(), at);
}

void approveOnAnEmptyNewLineAsksForGoods(Office &o)
{
    DocumentForm *f = o.receipt();
    QVERIFY(f);
    LineGrid *grid = f->grid();
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 0));
    QTest::keyClick(grid, Qt::Key_Down); // a new empty line under the stored one
    QCOMPARE(grid->model()->rowCount(), 2);
    o.prompt.clear();
    QTest::keyClick(grid, Qt::Key_F10);
    QCOMPARE(o.prompt.texts(), QStringList{QStringLiteral("请录入货品明细.")});
    // No dialog ran, so the goods prompt is shown before the approve dialog would open.
    QVERIFY(o.dialogs.ran.isEmpty());
}

void datesShowNothingWithoutADocument(Office &o)
{
    DocumentForm *f = o.open("N55");
    QVERIFY(f);
    QVERIFY(!f->controller().hasDocument());
    auto *date = qobject_cast<QDateEdit *>(f->editor("Ed2"));
    QVERIFY(date);
    // With no document, Ed2 shows blank text rather than a default date.
    QCOMPARE(date->text().trimmed(), QString());
    f->controller().newDocument();
    // newDocument takes its date from the fixed clock.
    QCOMPARE(date->text(), QStringLiteral("2026-12-12"));
}

void numbersAreNeverCut(Office &o)
{
    DocumentForm *f = o.receipt();
    QVERIFY(f);
    DocumentController &c = f->controller();
    c.lines().first();
    // 2400 × 1968.75 = 4725000.00, a figure long enough to test the widths of the cells and the
    // footer.
    c.lineTextTyped(0, "sl", "2400");
    c.lineTextTyped(0, "dj", "1968.75");
    QVERIFY(c.storePendingLine());
    LineGrid *grid = f->grid();
    QCOMPARE(grid->footerText(9), QStringLiteral("4725000.00"));
    const QFontMetrics fm(grid->font());
    for (int column : {4, 6, 7, 9}) {
        const QString cell = grid->model()->index(0, column).data().toString();
        // Every listed cell must be wider than its text. A footer cell counts as fitting when its
        // width is 0 or when it is wider than the footer text.
        QVERIFY2(grid->columnWidth(column) > fm.horizontalAdvance(cell), qPrintable(cell));
        QVERIFY2(grid->footerCellRect(column).width() == 0 || grid->footerCellRect(column).width() > fm.horizontalAdvance(grid->footerText(column)),
                 qPrintable(grid->footerText(column)));
    }
}

void dropDownsShowCaptionsAndDates(Office &o)
{
    DocumentForm *f = o.receipt(false);
    QVERIFY(f);
    auto header = [f](const char *editor) {
        QStringList captions;
        auto *edit = qobject_cast<LookupEdit *>(f->editor(QLatin1String(editor)));
        // The captions come from the header data of the list view's model, one per column.
        for (int c = 0; c < edit->listView()->model()->columnCount(); ++c)
            captions << edit->listView()->model()->headerData(c, Qt::Horizontal).toString();
        return captions;
    };
    QCOMPARE(header("Ed3"), (QStringList{"代号", "名称", "所属地区", "联系人", "联系电话", "传真", "联系地址"}));
    QCOMPARE(header("Ed5"), (QStringList{"代号", "名称", "地址", "电话", "传真", "联系人"}));
    QCOMPARE(header("Ed4"), (QStringList{"编号", "姓名", "部门", "性别", "出生日期", "电话", "住址"}));
    auto *salesman = qobject_cast<LookupEdit *>(f->editor("Ed4"));
    // Column 4 of the first salesman row shows the stored birth date with no time part.
    QCOMPARE(salesman->listView()->model()->index(0, 4).data().toString(), QStringLiteral("1986-06-28"));
    QCOMPARE(salesman->maxVisibleItems(), 12);
}

void longTextsShowTheirStart(Office &o)
{
    DocumentForm *f = o.receipt(false);
    QVERIFY(f);
    // Three copies of a long remark, far wider than the box.
    const QString remark = QStringLiteral("上海市闵行区莘庄工业区申富路518号主仓库东门卸货,到货前请先电话联系仓库管理员确认卸货时间")
                               .repeated(3);
    f->controller().setHeaderValue("bz", remark);
    QVERIFY(f->controller().save());
    auto *box = qobject_cast<QLineEdit *>(f->editor("Ed7"));
    QVERIFY(box);
    QCOMPARE(box->text(), remark);
    QVERIFY(box->fontMetrics().horizontalAdvance(remark) > box->width());
    // The cursor at 0 means the box shows the start of the text, not its end.
    QCOMPARE(box->cursorPosition(), 0);
}

void approvalPostedMeanwhileElsewhere(Office &o)
{
    DocumentForm *f = o.receipt();
    QVERIFY(f);
    const QString code = f->controller().currentCode();
    {
        // Another workstation approves the same receipt first.
        QSqlDatabase other = o.account.openAnother(QStringLiteral("other"));
        QSqlQuery q(other);
        q.prepare(QStringLiteral("UPDATE CGSH001 SET zt = '审核入账' WHERE code = ?"));
        q.addBindValue(code);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
    o.dialogs.scripts << [&o](QDialog &d) {
        auto &a = static_cast<ApproveDialog &>(d);
        a.amountBox()->setText(QStringLiteral("0"));
        o.prompt.answers << true;
        QTest::mouseClick(a.okButton(), Qt::LeftButton);
        return d.result();
    };
    o.prompt.clear();
    f->command("N3")->trigger();
    // The form finds the receipt already posted and refuses. It then shows the stored status,
    // disables N3 and leaves nothing being edited.
    QCOMPARE(o.prompt.last(), QStringLiteral("单据已经入账,不能再做修改."));
    QCOMPARE(f->findChild<QLabel *>("DBText1")->text(), QStringLiteral("审核入账"));
    QVERIFY(!f->command("N3")->isEnabled());
    QVERIFY(!f->controller().headerEditing());
    // 5 is the quantity of the receipt's one line, so the stock was raised only by the other
    // workstation's approval.
    QCOMPARE(dec(o.q("SELECT kcsl FROM SPKCDA WHERE ckcode = '01' AND spcode = 'A1'")), Decimal(5)); // posted once
}

using Case = std::function<void(Office &)>;

} // namespace

// Lets a Case be stored in a QTest data column and fetched back with QFETCH.
Q_DECLARE_METATYPE(Case)

class TestFormFaults : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { TEVARO_REQUIRE_BACKEND(); }
    void faults_data();
    void faults();
};

// Each row: what a clerk does at the keyboard or with the mouse in the real
// windows, and what must be stored and shown afterwards.
void TestFormFaults::faults_data()
{
    // The single column holds the function each row runs against its own Office.
    QTest::addColumn<Case>("run");
    QTest::newRow("payment grid offers no insert; no line without its document") << Case(paymentGridOffersNoInsert);
    QTest::newRow("approval keeps a payment line typed in the payment window") << Case(approvalKeepsATypedPaymentLine);
    QTest::newRow("renumber saves the pending header edits") << Case(renumberSavesPendingHeaderEdits);
    QTest::newRow("a line the database refuses stays in editing") << Case(refusedLineStaysInEditing);
    QTest::newRow("refused direct approval shows the stored document") << Case(refusedDirectApprovalShowsTheStoredDocument);
    QTest::newRow("refused dialog approval shows the stored document") << Case(refusedDialogApprovalShowsTheStoredDocument);
    QTest::newRow("closing stores a typed line and asks for a header") << Case(closingStoresATypedLine);
    QTest::newRow("amount box refuses text") << Case(amountBoxRefusesText);
    QTest::newRow("payment method is a choice, listed as stored") << Case(paymentMethodIsAChoiceAsStored);
    QTest::newRow("first line typed into an empty grid") << Case(firstLineTypedIntoAnEmptyGrid);
    QTest::newRow("accelerators of the active window win") << Case(accelaratorsOfTheActiveWindowWin);
    QTest::newRow("approve on an empty new line asks for goods") << Case(approveOnAnEmptyNewLineAsksForGoods);
    QTest::newRow("dates show nothing without a document") << Case(datesShowNothingWithoutADocument);
    QTest::newRow("numbers are never cut") << Case(numbersAreNeverCut);
    QTest::newRow("drop-downs show captions and dates") << Case(dropDownsShowCaptionsAndDates);
    QTest::newRow("approval posted meanwhile at another workstation") << Case(approvalPostedMeanwhileElsewhere);
    QTest::newRow("a long header text shows its start") << Case(longTextsShowTheirStart);
}

void TestFormFaults::faults()
{
    QFETCH(Case, run);
    Office o;
    QVERIFY(o.account.ok());
    // A failed QVERIFY inside Office's constructor returns only from the constructor, so the
    // failure is checked here before the case runs on a half-built Office.
    if (QTest::currentTestFailed())
        return;
    run(o);
}

QTEST_MAIN(TestFormFaults)
#include "tst_formfaults.moc"
