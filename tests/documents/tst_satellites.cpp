/*
 * Exercises the renumber and find dialogs that a document window opens, against a fresh account
 * set and through a real DocumentForm. Most tests push a script onto f.dialogs.scripts; when the
 * window opens a dialog, the script gets it, drives it with QTest and returns its result. The test
 * then checks f.dialogs.ran for the dialog's window name, the prompts FakePrompt recorded and the
 * rows left in the database. Fixture::receipt makes documents through the window's buttons so they
 * carry lines. Two tests change the database during the test, with a rule that refuses one number
 * or a second connection that posts the document while the dialog is open.
 */
#include "Clock.h"
#include "CommandRunner.h"
#include "DocumentForm.h"
#include "FakePrompt.h"
#include "FindDialog.h"
#include "GridHeader.h"
#include "GridProxyModel.h"
#include "LineGrid.h"
#include "BlockQueryModel.h"
#include "QueryRowsModel.h"
#include "RenumberDialog.h"
#include "SatelliteKinds.h"
#include "Satellites.h"
#include "Session.h"
#include "SqlDate.h"
#include "TestEnv.h"
#include "Workstation.h"
#include "TradeKinds.h"
#include "TradeWindows.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QListWidget>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

using namespace tevaro;
using test::FakePrompt;
using test::ScriptedDialogs;
using test::TestAccountSet;

namespace {

// Adds to the basic masters a customer, the SYSTEM operator and two goods, one with bzgg 12 and
// one with bzgg 0.
const QStringList kMasters = test::basicMasters() + QStringList{
    "INSERT INTO KHDA (code, name) VALUES ('K01', '客户乙')",
    "INSERT INTO CZYDA (czyid, czyname) VALUES ('SYSTEM', '系统管理员')",
    "INSERT INTO SPDA (code, name, lb, jldw, bzgg, jhj, lsj) VALUES ('1201', '可乐', '饮料', '瓶', 12, 2.50, 3.00)",
    "INSERT INTO SPDA (code, name, lb, jldw, bzgg, jhj, lsj) VALUES ('1202', '雪碧', '饮料', '瓶', 0, 1.20, 2.00)",
};

// kTaken, kBlank and kPosted are the exact texts expected for a number already in use, a blank
// number and a posted document, compared character for character with their punctuation.
const QString kTaken = QStringLiteral("您输入的单号已经存在，不能保存.");
const QString kBlank = QStringLiteral("单号不能为空.");
const QString kPosted = QStringLiteral("单据已经入账,不能再做修改.");

// A document window on a fresh account set; documents may be put into the
// database before the window opens (open()).
struct Fixture : test::Workstation
{
    // Stays null until open() is called, so tests can insert documents the window will read when
    // it opens.
    std::unique_ptr<DocumentForm> form;

    Fixture() : Workstation(kMasters) {}
    void open(const DocumentKind &kind = TradeKinds::purchaseReceipt())
    {
        form = std::make_unique<DocumentForm>(kind, context(),
                                              TradeWindows::satellites());
        QVERIFY(test::showActive(*form));
    }
    DocumentController &doc() { return form->controller(); }

    // A complete receipt made through the window, with one line per goods code.
    QString receipt(const QStringList &goods)
    {
        // Bit5 starts a numbered new header and Bit6 saves it, so the lines are added to a header
        // that is already stored; setHeaderValue fills the fields without going through their
        // editors.
        QTest::mouseClick(form->button(QStringLiteral("Bit5")), Qt::LeftButton);
        doc().setHeaderValue("ghs", "G01");
        doc().setHeaderValue("ck", "01");
        doc().setHeaderValue("ywy", "01");
        QTest::mouseClick(form->button(QStringLiteral("Bit6")), Qt::LeftButton);
        for (const QString &code : goods)
            doc().addGoodsLine({{"code", code}, {"name", code}, {"jhj", "2.50"}}, "jhj");
        // The number the window gave the new document, used by the tests to query its rows.
        return doc().currentCode();
    }
    // A failed query gives an invalid QVariant, which reads as 0.
    int count(const QString &sql, const QVariantList &params = {}) { return account.scalar(sql, params).toInt(); }
};

// The grid shows a GridProxyModel over a BlockQueryModel; the static casts rely on that layering.
BlockQueryModel &rowsOf(FindDialog &d)
{
    auto *proxy = static_cast<GridProxyModel *>(d.grid()->model());
    return *static_cast<BlockQueryModel *>(proxy->sourceModel());
}

// Reads through the proxy, so the result follows the grid's current sort and filter, not the
// query's order.
QStringList column(FindDialog &d, int col)
{
    QStringList out;
    for (int r = 0; r < d.grid()->model()->rowCount(); ++r)
        out << d.grid()->model()->index(r, col).data().toString();
    return out;
}

} // namespace

class TestSatellites : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { TEVARO_REQUIRE_BACKEND(); }
    void everyDocumentKindHasItsDialogs_data();
    void everyDocumentKindHasItsDialogs();
    void renumberRefused_data();
    void renumberRefused();
    void renumberMovesTheLines();
    void renumberOfADocumentPostedMeanwhile();
    void findMovesTheForm_data();
    void findMovesTheForm();
    void findListsTheKind_data();
    void findListsTheKind();
    void findWithAnEmptyList();
};

void TestSatellites::everyDocumentKindHasItsDialogs_data()
{
    QTest::addColumn<const DocumentKind *>("kind");
    QTest::newRow("purchase receipt") << &TradeKinds::purchaseReceipt();
    QTest::newRow("sales shipment") << &TradeKinds::salesShipment();
    QTest::newRow("purchase payment") << &TradeKinds::purchasePayment();
    QTest::newRow("sales collection") << &TradeKinds::salesCollection();
}

// The controller is built without a form from the fixture's parts; building the FindDialog runs
// its query, so any prompt shown means that query failed. fieldIndex below 0 means a listed column
// is missing from the query's result.
void TestSatellites::everyDocumentKindHasItsDialogs()
{
    // The window names of the document kinds and of the dialog descriptors
    // must meet, and every column a find dialog shows must be in its view.
    QFETCH(const DocumentKind *, kind);
    const Satellites &satellites = TradeWindows::satellites();
    QVERIFY(satellites.contains(kind->renumber));
    QVERIFY(satellites.contains(kind->find));
    const FindDialogDef *def = SatelliteKinds::findDialog(kind->find);
    QVERIFY(def);
    Fixture f;
    QVERIFY(f.account.ok());
    DocumentController doc(*kind, WindowContext{f.session, f.prompt, f.dialogs, f.clock, f.commands});
    FindDialog dialog(*def, doc);
    QVERIFY2(f.prompt.shown.isEmpty(), qPrintable(f.prompt.last()));
    for (const QueryRowsModel::Column &c : def->columns)
        QVERIFY2(rowsOf(dialog).fieldIndex(c.field) >= 0, qPrintable(c.field));
}

void TestSatellites::renumberRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // empty: the database's own error text
    // The taken-number rows show that the number is trimmed and compared without regard to case
    // before it is checked; BAD1 is refused by the database rule the test adds.
    QTest::newRow("blanks only") << "   " << kBlank;
    QTest::newRow("another receipt's number") << "CGA1" << kTaken;
    QTest::newRow("another's number with blanks around it") << "  CGA1  " << kTaken;
    QTest::newRow("another's number in other letter case") << "cga1" << kTaken;
    QTest::newRow("a failure that is no taken number") << "BAD1" << QString();
}

void TestSatellites::renumberRefused()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    Fixture f;
    f.open();
    // The other receipt is renamed in the database alone, so the window is not told of CGA1.
    const QString other = f.receipt({"1201"});
    QVERIFY(f.account.exec("UPDATE CGSH001 SET code = 'CGA1' WHERE code = ?", {other}));
    // A rule of the database that refuses one number, as a site's own constraint might.
    QSqlQuery ddl(f.account.db());
    // Postgres gets a CHECK constraint and the other backend a trigger; either makes an update of
    // code to BAD1 fail.
    QVERIFY(ddl.exec(test::backend() == Backend::Postgres
                         ? QStringLiteral("ALTER TABLE cgsh001 ADD CONSTRAINT test_no_bad CHECK (code <> 'BAD1')")
                         : QStringLiteral("CREATE TRIGGER test_no_bad BEFORE UPDATE OF code ON CGSH001 "
                                          "WHEN NEW.code = 'BAD1' BEGIN SELECT RAISE(ABORT, 'BAD1 is refused here'); END")));
    // Releases the statement before the window uses the same connection.
    ddl.finish();
    const QString mine = f.receipt({"1201", "1202"});

    bool openAfter = false;
    QString textAfter;
    // A refused number must leave the dialog open with the typed text still in its box, so both
    // are read right after OK and before Cancel closes it.
    f.dialogs.scripts << [&](QDialog &d) {
        auto &dialog = static_cast<RenumberDialog &>(d);
        d.show();
        dialog.numberBox()->setText(typed);
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        openAfter = d.isVisible();
        textAfter = dialog.numberBox()->text();
        QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
        return d.result();
    };
    QTest::keyClick(f.form.get(), Qt::Key_F5);
    // xgcgshdh is the window name of the renumber dialog for receipts; only one dialog may have
    // run.
    QCOMPARE(f.dialogs.ran, QStringList{"xgcgshdh"});
    QVERIFY(openAfter);
    QCOMPARE(textAfter, typed);
    QCOMPARE(f.prompt.shown.size(), 1);
    QCOMPARE(f.prompt.shown[0].caption, QStringLiteral("提示"));
    QCOMPARE(f.prompt.shown[0].icon, Prompt::Icon::Error);
    // For the database's own refusal only the absence of kTaken and a non-empty text are checked,
    // since the wording depends on the backend.
    if (message.isEmpty()) {
        QVERIFY(f.prompt.last() != kTaken);
        QVERIFY(!f.prompt.last().isEmpty());
    } else {
        QCOMPARE(f.prompt.last(), message);
    }
    // Both documents keep their numbers and lines; the window still shows this one.
    QCOMPARE(f.count("SELECT COUNT(*) FROM CGSH002 WHERE code = ?", {mine}), 2);
    // The renamed receipt keeps its single line, and there are still just the two headers.
    QCOMPARE(f.count("SELECT COUNT(*) FROM CGSH002 WHERE code = 'CGA1'"), 1);
    QCOMPARE(f.count("SELECT COUNT(*) FROM CGSH001"), 2);
    QCOMPARE(f.doc().currentCode(), mine);
    // A refused renumber must also leave the header out of editing.
    QVERIFY(!f.doc().headerEditing());
}

void TestSatellites::renumberMovesTheLines()
{
    Fixture f;
    f.open();
    const QString old = f.receipt({"1201", "1202"});
    QString preset;
    f.dialogs.scripts << [&](QDialog &d) {
        auto &dialog = static_cast<RenumberDialog &>(d);
        d.show();
        // The box opens with the current number, checked against old below.
        preset = dialog.numberBox()->text();
        dialog.numberBox()->setText(QStringLiteral("  CG-NEW-1  "));
        // Return must close the dialog with 确定, so OK is the default button.
        QTest::keyClick(dialog.numberBox(), Qt::Key_Return); // 确定 is the default button
        return d.result();
    };
    // The N2 command opens the same dialog as F5 above, as the identical ran check shows.
    f.form->command("N2")->trigger();
    QCOMPARE(f.dialogs.ran, QStringList{"xgcgshdh"});
    QCOMPARE(preset, old);
    QVERIFY(f.prompt.shown.isEmpty());
    // Stored without the blanks around it, the lines under it, and the window shows them.
    QCOMPARE(f.count("SELECT COUNT(*) FROM CGSH001 WHERE code = 'CG-NEW-1'"), 1);
    QCOMPARE(f.count("SELECT COUNT(*) FROM CGSH002 WHERE code = 'CG-NEW-1'"), 2);
    // No lines are left under the old number, so they were moved rather than copied.
    QCOMPARE(f.count("SELECT COUNT(*) FROM CGSH002 WHERE code = ?", {old}), 0);
    QCOMPARE(f.doc().currentCode(), QStringLiteral("CG-NEW-1"));
    // The grid reloads under the new number, with 1201 still first.
    QCOMPARE(f.form->grid()->model()->rowCount(), 2);
    QCOMPARE(f.form->grid()->model()->index(0, 0).data().toString(), QStringLiteral("1201"));
}

void TestSatellites::renumberOfADocumentPostedMeanwhile()
{
    Fixture f;
    f.open();
    const QString code = f.receipt({"1201"});
    // A second connection stands for another workstation, so the change is not made through the
    // window's own session.
    QSqlDatabase other = f.account.openAnother(QStringLiteral("other"));
    bool openAfter = true;
    f.dialogs.scripts << [&](QDialog &d) {
        auto &dialog = static_cast<RenumberDialog &>(d);
        d.show();
        // Another workstation posts the document while the dialog is open.
        QSqlQuery q(other);
        q.prepare(QStringLiteral("UPDATE CGSH001 SET zt = '审核入账' WHERE code = ?"));
        q.addBindValue(code);
        // If the update fails the script returns -1 at once, and the checks below then fail.
        if (!q.exec())
            return -1;
        dialog.numberBox()->setText(QStringLiteral("CG-LATE"));
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        openAfter = d.isVisible();
        return d.result();
    };
    f.form->command("N2")->trigger();
    // Unlike a refused number, a posted document closes the dialog; only kPosted is shown and the
    // number and line stay as they were.
    QVERIFY(!openAfter);
    QCOMPARE(f.prompt.texts(), QStringList{kPosted});
    QCOMPARE(f.count("SELECT COUNT(*) FROM CGSH001 WHERE code = ?", {code}), 1);
    QCOMPARE(f.count("SELECT COUNT(*) FROM CGSH002 WHERE code = ?", {code}), 1);
    QVERIFY(f.doc().isPosted());
}

void TestSatellites::findMovesTheForm_data()
{
    // row is a position in the grid as it stands after sorting or filtering, not in insertion
    // order.
    QTest::addColumn<int>("sortColumn"); // -1: the list's own order (by number)
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("expected");
    // Listed by number the rows are CG1, CG2, CG3, CG4, so row 1 is CG2; sorted descending, row 1
    // is CG3; Cancel leaves CG1, which the test locates first.
    QTest::newRow("确定") << -1 << 1 << "ok" << "CG2";
    QTest::newRow("double-click") << -1 << 2 << "double-click" << "CG3";
    QTest::newRow("取消") << -1 << 2 << "cancel" << "CG1";
    QTest::newRow("sorted by number, descending") << 0 << 1 << "ok" << "CG3";
    QTest::newRow("header filter on the number") << -1 << 0 << "filter CG2" << "CG2";
    // Listed, but made after the window read its documents.
    QTest::newRow("a document the window does not hold") << -1 << 3 << "ok" << "CG1";
}

void TestSatellites::findMovesTheForm()
{
    QFETCH(int, sortColumn);
    QFETCH(int, row);
    QFETCH(QString, how);
    QFETCH(QString, expected);
    Fixture f;
    // The numbers are inserted out of order so that the list order must come from sorting, not
    // from insertion.
    for (const char *code : {"CG3", "CG1", "CG2"})
        QVERIFY(f.account.exec("INSERT INTO CGSH001 (code, kdrq, kdr, ghs, ck, ywy) VALUES (?, ?, 'SYSTEM', 'G01', '01', '01')",
                               {QString::fromLatin1(code), SqlDate::bindDate(QDate(2026, 12, 12))}));
    f.open();
    // Makes CG1 current, the document expected whenever the dialog changes nothing.
    QVERIFY(f.doc().locate(QStringLiteral("cg1"))); // without regard to case
    // CG4 is inserted after the window read its documents: the find list shows it, but choosing it
    // leaves the window on CG1.
    QVERIFY(f.account.exec("INSERT INTO CGSH001 (code, kdrq) VALUES ('CG4', ?)", {SqlDate::bindDate(QDate(2026, 12, 12))}));
    QStringList listed;
    f.dialogs.scripts << [&](QDialog &d) {
        auto &dialog = static_cast<FindDialog &>(d);
        d.show();
        // The grid and header need real geometry for the clicks below; an unexposed window ends
        // the script with -1.
        if (!QTest::qWaitForWindowExposed(&d))
            return -1;
        // Read before any sorting, so it records the list's own order.
        listed = column(dialog, 0);
        if (sortColumn >= 0)
            dialog.grid()->sortByColumn(sortColumn, Qt::DescendingOrder);
        if (how.startsWith(QLatin1String("filter "))) {
            // The number column's drop-down lists every number; choosing one keeps its row.
            auto *header = static_cast<GridHeader *>(dialog.grid()->horizontalHeader());
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, header->filterButtonRect(0).center());
            auto *list = QApplication::activePopupWidget() ? QApplication::activePopupWidget()->findChild<QListWidget *>() : nullptr;
            // The popup must hold five entries, one more than the four numbers listed.
            if (!list || list->count() != 5)
                return -1;
            const QString wanted = how.mid(7);
            QListWidgetItem *item = list->findItems(wanted, Qt::MatchExactly).value(0);
            if (!item)
                return -1;
            // The signal is emitted directly, as a click on the item would emit it.
            Q_EMIT list->itemClicked(item);
            if (dialog.grid()->model()->rowCount() != 1)
                return -1;
        }
        // A double-click picks its own row, so selecting one beforehand would hide a failure.
        if (how != QLatin1String("double-click")) // a double-click selects the row it hits
            dialog.grid()->selectRow(row);
        const QModelIndex cell = dialog.grid()->model()->index(row, 1);
        if (how == QLatin1String("ok") || how.startsWith(QLatin1String("filter ")))
            QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        else if (how == QLatin1String("cancel"))
            QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
        else {
            // As the window system delivers it.
            const QPoint p = dialog.grid()->visualRect(cell).center();
            // Click, press, double-click and release in the order the window system sends them.
            QTest::mouseClick(dialog.grid()->viewport(), Qt::LeftButton, {}, p);
            QTest::mousePress(dialog.grid()->viewport(), Qt::LeftButton, {}, p);
            QTest::mouseDClick(dialog.grid()->viewport(), Qt::LeftButton, {}, p);
            QTest::mouseRelease(dialog.grid()->viewport(), Qt::LeftButton, {}, p);
        }
        return d.result();
    };
    // F3 opens the find dialog, whose window name is cgshdcx.
    QTest::keyClick(f.form.get(), Qt::Key_F3);
    QCOMPARE(f.dialogs.ran, QStringList{"cgshdcx"});
    QCOMPARE(listed, (QStringList{"CG1", "CG2", "CG3", "CG4"}));
    QCOMPARE(f.doc().currentCode(), expected);
    QVERIFY(f.prompt.shown.isEmpty());
}

void TestSatellites::findListsTheKind_data()
{
    QTest::addColumn<const DocumentKind *>("kind");
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("shown"); // the first row, column by column
    // Amounts are expected at two places (12.5 as 12.50) and the date without its time.
    QTest::newRow("purchase receipt")
        << &TradeKinds::purchaseReceipt()
        << "INSERT INTO CGSH001 (code, kdrq, kdr, fplx, ghs, ck, ywy, zje, yfje, zt, bz) VALUES "
           "(?, ?, 'SYSTEM', '增值税发票', 'G01', '01', '01', 12.5, 2, '审核入账', '备')"
        << "cgshdcx" << "查找采购收货单"
        << QStringList{"A1", "供应商甲", "12.50", "2.00", "增值税发票", "主仓", "张三",
                       "审核入账", "SYSTEM", "2026-12-01", "01", "G01", "01", "备"};
    QTest::newRow("sales shipment")
        << &TradeKinds::salesShipment()
        << "INSERT INTO XSCH001 (code, kdrq, kdr, fplx, KH, ck, ywy, zje, yfje, zt, bz) VALUES "
           "(?, ?, 'SYSTEM', '增值税发票', 'K01', '01', '01', 12.5, 2, '审核入账', '备')"
        << "xschdcx" << "查找销售出货单"
        << QStringList{"A1", "客户乙", "12.50", "2.00", "增值税发票", "主仓", "张三",
                       "审核入账", "SYSTEM", "2026-12-01", "01", "K01", "01", "备"};
}

void TestSatellites::findListsTheKind()
{
    QFETCH(const DocumentKind *, kind);
    QFETCH(QString, insert);
    QFETCH(QString, window);
    QFETCH(QString, caption);
    QFETCH(QStringList, shown);
    Fixture f;
    // B2 is inserted before A1, yet A1 must come first, so the list is ordered by number.
    for (const char *code : {"B2", "A1"})
        QVERIFY(f.account.exec(insert, {QString::fromLatin1(code), SqlDate::bindDate(QDate(2026, 12, 1))}));
    f.open(*kind);
    QStringList headers;
    QStringList first;
    QString title;
    f.dialogs.scripts << [&](QDialog &d) {
        auto &dialog = static_cast<FindDialog &>(d);
        title = d.windowTitle();
        QAbstractItemModel *m = dialog.grid()->model();
        for (int c = 0; c < m->columnCount(); ++c) {
            headers << m->headerData(c, Qt::Horizontal).toString();
            first << m->index(0, c).data().toString();
        }
        // The dialog is only read, never shown or clicked, and is rejected so the window stays
        // where it is.
        return int(QDialog::Rejected);
    };
    f.form->command("N13")->trigger();
    QCOMPARE(f.dialogs.ran, QStringList{window});
    QCOMPARE(title, caption);
    // Only the partner columns' headers differ by kind: name at column 1 and code at column 11.
    const QString partner = kind == &TradeKinds::purchaseReceipt() ? QStringLiteral("供货商") : QStringLiteral("客户");
    QCOMPARE(headers.size(), 14);
    QCOMPARE(headers[1], partner + QStringLiteral("名称"));
    QCOMPARE(headers[11], partner + QStringLiteral("编码"));
    QCOMPARE(first, shown); // in number order
}

// OK on an empty list must do nothing: no prompt, no document opened and no header written.
void TestSatellites::findWithAnEmptyList()
{
    Fixture f;
    f.open();
    int listed = -1;
    f.dialogs.scripts << [&](QDialog &d) {
        auto &dialog = static_cast<FindDialog &>(d);
        d.show();
        listed = dialog.grid()->model()->rowCount();
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        return d.result();
    };
    f.form->command("N13")->trigger();
    QCOMPARE(f.dialogs.ran, QStringList{"cgshdcx"});
    QCOMPARE(listed, 0);
    QVERIFY(f.prompt.shown.isEmpty());
    QVERIFY(!f.doc().hasDocument());
    QCOMPARE(f.count("SELECT COUNT(*) FROM CGSH001"), 0);
}

QTEST_MAIN(TestSatellites)
#include "tst_satellites.moc"
