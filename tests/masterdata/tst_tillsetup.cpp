/*
 * Drives the till setup windows (cashiers, payment methods, receipt footer, sales password, till
 * warehouse and promotions) through their grids, navigators and boxes as a user would. Each test
 * then checks the account database with direct queries. Every test builds a Workstation from seed
 * SQL rows, opens a window on its context, and reads the prompts and scripted dialogs the
 * workstation recorded. The helpers click navigator buttons only when they are enabled, gather
 * every shown text so that secrets can be checked absent, and fetch the configuration statements
 * that seed a fresh account set.
 */
#include "AccountSetTemplate.h"
#include "BlockQueryModel.h"
#include "DataNavigator.h"
#include "GridPreviewDialog.h"
#include "GridTyping.h"
#include "LineGrid.h"
#include "LookupEdit.h"
#include "PromotionsWindow.h"
#include "RecordSet.h"
#include "SetupTableWindow.h"
#include "SqlDate.h"
#include "TableEditor.h"
#include "TillSettings.h"
#include "TillSettingsWindow.h"
#include "TillSetupKinds.h"
#include "Workstation.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QTest>
#include <QTimeEdit>

using namespace tevaro;
using test::typeInto;
using test::typeText;
using test::Workstation;

namespace {

using B = DataNavigator::Button;

// Records a failure naming the button's caption when the button is disabled, so a click that would
// be swallowed silently shows which step lost its enabled state; QVERIFY2 returns from this helper
// only, and the calling test goes on.
void click(DataNavigator *nav, B b)
{
    QVERIFY2(nav->button(b)->isEnabled(), qPrintable(nav->button(b)->text()));
    QTest::mouseClick(nav->button(b), Qt::LeftButton);
}

// Every text the window shows: its widgets and every cell of its grids.
QString shownText(QWidget &w)
{
    // Each line edit gives its text, display text and placeholder, so a secret in a Password-echo
    // box is still found through text().
    QStringList out;
    for (QLineEdit *e : w.findChildren<QLineEdit *>())
        out << e->text() << e->displayText() << e->placeholderText();
    for (QLabel *l : w.findChildren<QLabel *>())
        out << l->text();
    // Every grid cell gives both its display and edit role, since a model may show something other
    // than what it holds.
    for (QAbstractItemView *v : w.findChildren<QAbstractItemView *>())
        if (QAbstractItemModel *m = v->model())
            for (int r = 0; r < m->rowCount(); ++r)
                for (int c = 0; c < m->columnCount(); ++c)
                    out << m->index(r, c).data().toString() << m->index(r, c).data(Qt::EditRole).toString();
    // The values are joined with '|' so that one contains() check on the result finds any single
    // value; a window with nothing shown gives an empty string.
    return out.join(QLatin1Char('|'));
}

// Gets the statements that build a fresh account set's configuration for the test backend and
// schema; on failure the error text is dropped and an empty list comes back, which the caller's
// isEmpty check catches.
QStringList configuration()
{
    QString error;
    const auto rows = AccountSetTemplate::statements(AccountSetTemplate::Kind::Configuration, test::backend(),
                                                     test::serverConfig().schema, &error);
    return rows.value_or(QStringList());
}

} // namespace

class TestTillSetup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // init runs before every test slot, so the backend requirement is checked per test rather than
    // once.
    void init() { TEVARO_REQUIRE_BACKEND(); }
    void newCashierGetsTheDefaultPasswordUnseen();
    void paymentMethodsPickTheirOverpayFlag();
    void footerKeepsOrderAndWidth();
    void salesPasswordIsSetOnly();
    void tillWarehouseInAFreshAccountSet();
    void promotionsLookUpAddAndDelete();
    void promotionPriceChecks_data();
    void promotionPriceChecks();
};

// A cashier added in the grid is stored with the default password from the till setting, and
// neither that password nor the seeded one ever appears in the window.
void TestTillSetup::newCashierGetsTheDefaultPasswordUnseen()
{
    // The scoped setting holds the default for this test only; the seeded row's password differs,
    // so both can be checked absent from the window.
    const test::ScopedSetting cashierDefault(QStringLiteral("till/cashierDefaultPassword"), QStringLiteral("Neu9pw"));
    Workstation ws({QStringLiteral("INSERT INTO skyda (skyid, skyname, skypass) VALUES ('01', '王芳', 'geheim')")});
    QVERIFY(ws.account.ok());
    SetupTableWindow w(TillSetupKinds::cashiers(), ws.context());
    QVERIFY(test::showActive(w));
    TableEditor &e = *w.editor();
    LineGrid &g = *e.grid();
    // Only code and name are columns, so no password can reach a grid cell.
    QCOMPARE(g.model()->columnCount(), 2);

    click(e.navigator(), B::Insert);
    // Eight characters are typed, and the stored code is the first six, C12345, as the query below
    // checks.
    typeInto(g, 1, 0, QStringLiteral("C1234567")); // the code takes 6 characters
    typeInto(g, 1, 1, QStringLiteral("新收银员"));
    click(e.navigator(), B::Post);
    QVERIFY(ws.prompt.shown.isEmpty());
    QSqlQuery q(ws.account.db());
    // The seeded row has code 01, so the row read here is the one just posted.
    QVERIFY(q.exec(QStringLiteral("SELECT skyid, skyname, skypass FROM skyda WHERE skyid <> '01'")) && q.next());
    QCOMPARE(q.value(0).toString() + ' ' + q.value(1).toString() + ' ' + q.value(2).toString(),
             QStringLiteral("C12345 新收银员 Neu9pw"));
    const QString shown = shownText(w);
    QVERIFY(!shown.contains(QStringLiteral("Neu9pw")) && !shown.contains(QStringLiteral("geheim")));

    // A new row left without a code is dropped, without a word.
    click(e.navigator(), B::Insert);
    // The seeded row, the posted row and the new empty row make three; moving the current cell to
    // row 0 leaves the empty row, which drops it.
    QCOMPARE(g.model()->rowCount(), 3);
    g.setCurrentIndex(g.model()->index(0, 0));
    QCOMPARE(g.model()->rowCount(), 2);
    QVERIFY(ws.prompt.shown.isEmpty() && !e.records().isEditing());
    // A code that is taken is refused and the row stays in editing.
    click(e.navigator(), B::Insert);
    // The lower-case code collides with the stored C12345, as the refusal below shows.
    typeInto(g, 2, 0, QStringLiteral("c12345"));
    click(e.navigator(), B::Post);
    QCOMPARE(ws.prompt.last(), QStringLiteral("编码不能重复。"));
    QVERIFY(e.records().isEditing());
    click(e.navigator(), B::Cancel);
    // After Cancel only the seeded row and the first posted one remain.
    QCOMPARE(ws.account.scalar(QStringLiteral("SELECT COUNT(*) FROM skyda")).toInt(), 2);
}

// A payment method posted without touching the overpay column gets that column's default, and the
// seeded row's flag is changed through the combo box editor F2 opens.
void TestTillSetup::paymentMethodsPickTheirOverpayFlag()
{
    Workstation ws({QStringLiteral("INSERT INTO syfkfs (code, name, yn_ce) VALUES ('001', '现金', '是')")});
    QVERIFY(ws.account.ok());
    SetupTableWindow w(TillSetupKinds::paymentMethods(), ws.context());
    QVERIFY(test::showActive(w));
    TableEditor &e = *w.editor();
    LineGrid &g = *e.grid();
    click(e.navigator(), B::Insert);
    typeInto(g, 1, 0, QStringLiteral("002"));
    typeInto(g, 1, 1, QStringLiteral("支票"));
    click(e.navigator(), B::Post);
    // Not chosen: the column's default.
    QCOMPARE(ws.account.scalar(QStringLiteral("SELECT yn_ce FROM syfkfs WHERE code = '002'")).toString(), QStringLiteral("否"));
    // Row 0 is the seeded 001 row and column 2 its overpay flag; F2 opens its editor, which takes
    // the focus.
    g.setCurrentIndex(g.model()->index(0, 2));
    QTest::keyClick(&g, Qt::Key_F2);
    auto *picks = qobject_cast<QComboBox *>(QApplication::focusWidget());
    QVERIFY(picks);
    // Two choices, and index 1 is the one stored as 否.
    QCOMPARE(picks->count(), 2);
    QCOMPARE(picks->itemText(1), QStringLiteral("否"));
    picks->setCurrentIndex(1);
    // Enter on the last cell leaves the row, which posts it.
    QTest::keyClick(picks, Qt::Key_Return);
    QVERIFY(!e.records().isEditing());
    QCOMPARE(ws.account.scalar(QStringLiteral("SELECT yn_ce FROM syfkfs WHERE code = '001'")).toString(), QStringLiteral("否"));
}

// The footer grid keeps the seeded line order, cuts an overlong line to the column's width, and
// appends the inserted line last.
void TestTillSetup::footerKeepsOrderAndWidth()
{
    Workstation ws({QStringLiteral("INSERT INTO posprntx (text) VALUES ('谢谢惠顾')"),
                    QStringLiteral("INSERT INTO posprntx (text) VALUES ('第二行')"),
                    QStringLiteral("INSERT INTO posprntx (text) VALUES ('欢迎再来')")});
    QVERIFY(ws.account.ok());
    TillSettingsWindow w(ws.context());
    QVERIFY(test::showActive(w));
    LineGrid &g = *w.footerGrid();
    QCOMPARE(g.model()->rowCount(), 3);
    // 45 characters go into the second line, and 40 come back from the footer below, so the grid
    // cuts the text to 40.
    const QString long45 = QString(45, QLatin1Char('x'));
    typeInto(g, 1, 0, long45);
    click(w.footerNavigator(), B::Insert);
    // Insert opens the new row's editor at once, so the text is typed into the focused line edit.
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    typeText(editor, QStringLiteral("末行"));
    QTest::keyClick(editor, Qt::Key_Return);
    click(w.footerNavigator(), B::Post);
    QString error;
    const auto lines = TillSettings(ws.account.db()).footer(&error);
    QVERIFY2(lines, qPrintable(error));
    QCOMPARE(*lines, (QStringList{"谢谢惠顾", QString(40, QLatin1Char('x')), "欢迎再来", "末行"}));
    // Post is disabled once the footer is written: nothing is left pending.
    QVERIFY(!w.footerNavigator()->button(B::Post)->isEnabled());

    // A line the table refuses leaves the footer as it was, and on the server
    // no statement prepared for the refused write.
    if (test::backend() == Backend::Postgres)
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Unable to free statement")));
    // Counts the statements left prepared on the server before the refused write, so the count
    // afterwards shows that the write left none behind.
    const int before = test::strayStatements(ws.account.db());
    // setFooter refuses the 45-character line instead of cutting it, so the whole write fails: 新行
    // is not stored either, and the footer reads back the four lines from before.
    QVERIFY(!TillSettings(ws.account.db()).setFooter({QStringLiteral("新行"), long45}, &error));
    QCOMPARE(*TillSettings(ws.account.db()).footer(&error), *lines);
    QCOMPARE(test::strayStatements(ws.account.db()), before);
}

// The sales password is never shown, the box stays read-only until Edit, and posting replaces the
// single row rather than adding one.
void TestTillSetup::salesPasswordIsSetOnly()
{
    Workstation ws({QStringLiteral("INSERT INTO qx001 (passw) VALUES ('8888')")});
    QVERIFY(ws.account.ok());
    TillSettingsWindow w(ws.context());
    QVERIFY(test::showActive(w));
    // The seeded password is absent from every shown text, the box's own text included.
    QVERIFY(!shownText(w).contains(QStringLiteral("8888")));
    QCOMPARE(w.passwordBox()->echoMode(), QLineEdit::Password);
    QVERIFY(w.passwordBox()->isReadOnly());
    click(w.passwordNavigator(), B::Edit);
    QTest::keyClicks(w.passwordBox(), QStringLiteral("4321"));
    click(w.passwordNavigator(), B::Post);
    QCOMPARE(ws.account.scalar(QStringLiteral("SELECT COUNT(*) FROM qx001")).toInt(), 1);
    QCOMPARE(ws.account.scalar(QStringLiteral("SELECT passw FROM qx001")).toString(), QStringLiteral("4321"));
    // After Post the box is emptied and read-only again, so the new password is not left on
    // screen.
    QVERIFY(w.passwordBox()->text().isEmpty() && w.passwordBox()->isReadOnly());
}

// In a fresh account set with no till warehouse row, choosing a warehouse and posting creates the
// one row, and a later window replaces it.
void TestTillSetup::tillWarehouseInAFreshAccountSet()
{
    QStringList rows = configuration();
    // An empty list means the configuration statements could not be built, so the test stops here.
    QVERIFY(!rows.isEmpty());
    rows << QStringLiteral("INSERT INTO CKDA (code, name) VALUES ('01', '门店仓')")
         << QStringLiteral("INSERT INTO CKDA (code, name) VALUES ('02', '总仓')");
    Workstation ws(rows);
    QVERIFY(ws.account.ok());
    // POSCK starts empty, so the configuration adds no till warehouse.
    QCOMPARE(ws.account.scalar(QStringLiteral("SELECT COUNT(*) FROM POSCK")).toInt(), 0);
    // 02 comes first and 01 second, so the second pass must update the existing row rather than
    // insert another, and the count stays 1.
    for (const char *choice : {"02", "01"}) {
        TillSettingsWindow w(ws.context());
        LookupEdit &box = *w.warehouseBox();
        // Post starts disabled in each new window, whether or not a warehouse is already stored.
        QVERIFY(!w.warehouseNavigator()->button(B::Post)->isEnabled());
        // Emits activated with index 1 for 02 and 0 for 01, and the key check below confirms which
        // warehouse each index picked.
        Q_EMIT box.activated(QString::fromLatin1(choice) == QLatin1String("02") ? 1 : 0);
        QCOMPARE(box.key().toString(), QString::fromLatin1(choice));
        click(w.warehouseNavigator(), B::Post);
        QCOMPARE(ws.account.scalar(QStringLiteral("SELECT COUNT(*) FROM POSCK")).toInt(), 1);
        QCOMPARE(ws.account.scalar(QStringLiteral("SELECT code FROM POSCK")).toString(), QString::fromLatin1(choice));
    }
}

// Promotions: goods looked up by code or barcode, a promotion added with its days and times,
// deletes refused and confirmed, and the print preview.
void TestTillSetup::promotionsLookUpAddAndDelete()
{
    Workstation ws({QStringLiteral("INSERT INTO LBDA (lbid, lbname) VALUES (1, '食品')"),
                    QStringLiteral("INSERT INTO SPDA (code, name, lb, jldw, barcode, lsj, cxj) VALUES ('A1', '苹果', '食品', '千克', '6900001', 12.8, 9.9)"),
                    // Its barcode reads as the other record's code: the code wins.
                    QStringLiteral("INSERT INTO SPDA (code, name, lb, jldw, barcode, lsj) VALUES ('B2', '牛奶', '食品', '盒', 'A1X', 3.5)"),
                    QStringLiteral("INSERT INTO SPDA (code, name, lb, jldw, barcode, lsj) VALUES ('A1X', '梨', '食品', '千克', '6900003', 6)")});
    QVERIFY(ws.account.ok());
    PromotionsWindow w(ws.context());
    QVERIFY(test::showActive(w));
    // The first day and start time open on fixed values, which the stored row below carries.
    QCOMPARE(w.firstDay()->date(), QDate(2026, 12, 12));
    QCOMPARE(w.startTime()->time(), QTime(7, 1, 1));
    // Delete on an empty list asks nothing.
    QTest::mouseClick(w.deleteButton(), Qt::LeftButton);
    QVERIFY(ws.prompt.shown.isEmpty());
    // An empty box changes nothing.
    w.codeBox()->setFocus();
    QTest::keyClick(w.codeBox(), Qt::Key_Return);
    QVERIFY(ws.prompt.shown.isEmpty());
    // Add stays disabled until a lookup finds goods.
    QVERIFY(!w.addButton()->isEnabled());
    // An unknown code.
    w.codeBox()->setFocus();
    QTest::keyClicks(w.codeBox(), QStringLiteral("ZZ"));
    QTest::keyClick(w.codeBox(), Qt::Key_Return);
    QCOMPARE(ws.prompt.last(), QStringLiteral("没有此商品."));
    QCOMPARE(ws.prompt.shown.last().caption, QStringLiteral("错误"));
    QCOMPARE(ws.prompt.shown.last().icon, Prompt::Icon::Error);
    QVERIFY(!w.addButton()->isEnabled());
    QCOMPARE(w.nameLabel()->text(), QStringLiteral("商品名称"));
    // QTRY waits for the focus to come back to the code box after the prompt; the unknown code
    // stays there for correcting.
    QTRY_VERIFY(w.codeBox()->hasFocus());
    QCOMPARE(w.codeBox()->text(), QStringLiteral("ZZ"));
    // A barcode is replaced by its goods code; the promotion price starts from the goods record.
    w.codeBox()->clear();
    // 6900001 is A1's barcode: the box shows the code, the label the name, and the retail and
    // promotion prices come from lsj and cxj with two decimals.
    QTest::keyClicks(w.codeBox(), QStringLiteral("6900001"));
    QTest::keyClick(w.codeBox(), Qt::Key_Return);
    QCOMPARE(w.codeBox()->text(), QStringLiteral("A1"));
    QCOMPARE(w.nameLabel()->text(), QStringLiteral("苹果"));
    QCOMPARE(w.retailBox()->text(), QStringLiteral("12.80"));
    QCOMPARE(w.priceBox()->text(), QStringLiteral("9.90"));
    QVERIFY(w.addButton()->isEnabled());
    w.lastDay()->setDate(QDate(2026, 12, 20));
    w.endTime()->setTime(QTime(20, 30, 0));
    QTest::mouseClick(w.addButton(), Qt::LeftButton);
    QSqlQuery q(ws.account.db());
    // rq_s is read with its time part, which is midnight, the last day is compared by date only,
    // and the two time columns by time only.
    QVERIFY(q.exec(QStringLiteral("SELECT spcode, cxj, rq_s, rq_e, time_s, time_e FROM xscx_t")) && q.next());
    QCOMPARE(q.value(0).toString() + ' ' + Decimal::fromVariant(q.value(1))->toString(2) + ' '
                 + SqlDate::read(q.value(2)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + ' '
                 + SqlDate::read(q.value(3)).toString(QStringLiteral("yyyy-MM-dd")) + ' '
                 + SqlDate::read(q.value(4)).toString(QStringLiteral("HH:mm:ss")) + ' '
                 + SqlDate::read(q.value(5)).toString(QStringLiteral("HH:mm:ss")),
             QStringLiteral("A1 9.90 2026-12-12 00:00:00 2026-12-20 07:01:01 20:30:00"));
    // After a successful add the inputs reset: Add is disabled, the code box is empty, and the
    // label is back to its caption.
    QVERIFY(!w.addButton()->isEnabled());
    QVERIFY(w.codeBox()->text().isEmpty());
    QCOMPARE(w.nameLabel()->text(), QStringLiteral("商品名称"));
    // A code that is another record's barcode finds the record with that code.
    QTest::keyClicks(w.codeBox(), QStringLiteral("a1x"));
    QTest::keyClick(w.codeBox(), Qt::Key_Return);
    QCOMPARE(w.codeBox()->text(), QStringLiteral("A1X"));
    QTest::mouseClick(w.addButton(), Qt::LeftButton);
    // The new row is appended as row 1 and made current, so Delete below works on A1X.
    QCOMPARE(w.model()->rowCount(), 2);
    QCOMPARE(w.grid()->currentIndex().row(), 1);
    QCOMPARE(w.model()->value(1, QStringLiteral("spcode")).toString(), QStringLiteral("A1X"));
    // Deleting asks first.
    ws.prompt.answers = {false};
    QTest::mouseClick(w.deleteButton(), Qt::LeftButton);
    QCOMPARE(ws.prompt.last(), QStringLiteral("是否删除当前记录？"));
    QCOMPARE(ws.account.scalar(QStringLiteral("SELECT COUNT(*) FROM xscx_t")).toInt(), 2);
    QTest::mouseClick(w.deleteButton(), Qt::LeftButton);
    QCOMPARE(ws.account.scalar(QStringLiteral("SELECT spcode FROM xscx_t")).toString(), QStringLiteral("A1"));
    QCOMPARE(w.model()->rowCount(), 1);
    // 打印&P: the list on A4 under its title, the page count on the right.
    QStringList seen;
    // The scripted dialog reads the preview layout and rejects, so nothing is printed; seen gets
    // the title, 1 or 0 for an A4 page, page 0's right header and its row count.
    ws.dialogs.scripts << [&seen](QDialog &d) {
        const GridPrintLayout &layout = static_cast<GridPreviewDialog &>(d).layout();
        seen << layout.settings().title << QString::number(layout.settings().pageSize.id() == QPageSize::A4)
             << layout.headerRightText(0) << QString::number(layout.rowCountOf(0));
        return int(QDialog::Rejected);
    };
    QTest::mouseClick(w.printButton(), Qt::LeftButton);
    QCOMPARE(ws.dialogs.ran, QStringList{QStringLiteral("gridPreview")});
    // The one remaining row fits on a single page.
    QCOMPARE(seen, (QStringList{"促销商品表", "1", "第1页共1页", "1"}));
}

// Each row gives the price typed and the prompt expected; the @again row adds the same goods
// twice.
void TestTillSetup::promotionPriceChecks_data()
{
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("message"); // empty: added
    QTest::newRow("negative") << "-1" << "促销价不能小于零。";
    QTest::newRow("not a number") << "abc" << "请输入正确的促销价。";
    QTest::newRow("full-width digits") << "２.５" << "";
    QTest::newRow("second promotion of the goods") << "@again" << "该商品已经设置了促销，不能重复设置。";
}

// Full-width digits are read as 2.5; a refused price leaves Add enabled and the code in the box
// for correcting.
void TestTillSetup::promotionPriceChecks()
{
    QFETCH(QString, price);
    QFETCH(QString, message);
    Workstation ws({QStringLiteral("INSERT INTO LBDA (lbid, lbname) VALUES (1, '食品')"),
                    QStringLiteral("INSERT INTO SPDA (code, name, lb, lsj) VALUES ('A1', '苹果', '食品', 12.8)")});
    QVERIFY(ws.account.ok());
    PromotionsWindow w(ws.context());
    QVERIFY(test::showActive(w));
    // Each add looks A1 up again, which refills the price box, then overwrites the price before
    // clicking Add.
    auto addWith = [&w](const QString &p) {
        w.codeBox()->setFocus();
        QTest::keyClicks(w.codeBox(), QStringLiteral("A1"));
        QTest::keyClick(w.codeBox(), Qt::Key_Return);
        w.priceBox()->setText(p);
        QTest::mouseClick(w.addButton(), Qt::LeftButton);
    };
    // For @again a first promotion at 5 is added, and the second one at 4 must be refused as a
    // duplicate.
    if (price == QLatin1String("@again")) {
        addWith(QStringLiteral("5"));
        price = QStringLiteral("4");
    }
    addWith(price);
    // The rows with an empty message expect no prompt text after the add.
    QCOMPARE(ws.prompt.last(), message);
    if (message.isEmpty()) {
        QCOMPARE(Decimal::fromVariant(ws.account.scalar(QStringLiteral("SELECT cxj FROM xscx_t")))->toString(2),
                 QStringLiteral("2.50"));
    } else {
        // Refused: the inputs stay for correcting.
        QVERIFY(w.addButton()->isEnabled());
        QCOMPARE(w.codeBox()->text(), QStringLiteral("A1"));
    }
}

QTEST_MAIN(TestTillSetup)
#include "tst_tillsetup.moc"
