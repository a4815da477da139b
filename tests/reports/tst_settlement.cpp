/*
 * Tests cashier settlement three ways: through the settlement window with typed keys and clicks,
 * through CashierSettlement directly, and through the query window that lists saved settlements.
 * Most tests build a Workstation from the insert statements of shop(), act, and then compare the
 * grid, the scripted prompts and the rows in syjkb, syfk and syjk_v. Tills are played by direct
 * inserts made between building the rows and saving them. These check that a save made after such
 * a change counts again instead of settling payments nobody saw. They also check that a refused
 * save leaves nothing behind and that two connections settle a cashier only once.
 */
#include "BlockQueryModel.h"
#include "CashierSettlement.h"
#include "GridPreviewDialog.h"
#include "GridTyping.h"
#include "DataGrid.h"
#include "LineGrid.h"
#include "QueryWindow.h"
#include "ReportKinds.h"
#include "SettlementWindow.h"
#include "SqlDate.h"
#include "Workstation.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

using namespace tevaro;
using test::Workstation;

namespace {

// Cashier S1 sold three times on two days: cash 145 and 1020, a cheque of 95.
// S2 has an unsettled cash payment of his own.
QStringList shop()
{
    return {QStringLiteral("INSERT INTO QYDA (code, name) VALUES ('MD', '门店')"),
            QStringLiteral("INSERT INTO skyda (skyid, skyname) VALUES ('S1', '王芳')"),
            QStringLiteral("INSERT INTO skyda (skyid, skyname) VALUES ('S2', '李明')"),
            QStringLiteral("INSERT INTO syfkfs (code, name, yn_ce) VALUES ('001', '现金', '是')"),
            QStringLiteral("INSERT INTO syfkfs (code, name, yn_ce) VALUES ('002', '支票', '否')"),
            QStringLiteral("INSERT INTO spxs_m (mdid, xsid, xsrq, skyid, xsje) VALUES ('MD', '2612100001', '2026-12-10 00:00:00.000', 'S1', 145)"),
            QStringLiteral("INSERT INTO spxs_m (mdid, xsid, xsrq, skyid, xsje) VALUES ('MD', '2612120001', '2026-12-12 00:00:00.000', 'S1', 1115)"),
            QStringLiteral("INSERT INTO spxs_m (mdid, xsid, xsrq, skyid, xsje) VALUES ('MD', '2612120002', '2026-12-12 00:00:00.000', 'S2', 30)"),
            QStringLiteral("INSERT INTO syfk (mdid, xsid, fkfsid, fkje) VALUES ('MD', '2612100001', '001', 145)"),
            QStringLiteral("INSERT INTO syfk (mdid, xsid, fkfsid, fkje) VALUES ('MD', '2612120001', '001', 1020)"),
            QStringLiteral("INSERT INTO syfk (mdid, xsid, fkfsid, fkje) VALUES ('MD', '2612120001', '002', 95)"),
            QStringLiteral("INSERT INTO syfk (mdid, xsid, fkfsid, fkje) VALUES ('MD', '2612120002', '001', 30)")};
}

// What a till writes for one more cash sale of S1.
bool tillSells(test::TestAccountSet &a, const QString &number, const QSqlDatabase &db = {})
{
    // A default-built QSqlDatabase is invalid, so leaving db out writes through the account's own
    // connection.
    QSqlDatabase target = db.isValid() ? db : a.db();
    QSqlQuery q(target);
    // The payment insert runs only if the sale insert succeeded, and the result is true only when
    // both did.
    return q.exec(QStringLiteral("INSERT INTO spxs_m (mdid, xsid, xsrq, skyid, xsje) VALUES ('MD', '%1', '2026-12-12 00:00:00.000', 'S1', 8)").arg(number))
        && q.exec(QStringLiteral("INSERT INTO syfk (mdid, xsid, fkfsid, fkje) VALUES ('MD', '%1', '001', 8)").arg(number));
}

// Formats an amount with two decimals, e.g. 1165 gives "1165.00"; a value Decimal cannot read
// gives the text NULL, so a SUM over no rows still compares as text.
QString money(const QVariant &v)
{
    const auto d = Decimal::fromVariant(v);
    return d ? d->toString(2) : QStringLiteral("NULL");
}

// Collects the display text of one grid column, top row first, so whole columns compare against a
// QStringList in one step.
QStringList column(const LineGrid &g, int col)
{
    QStringList out;
    for (int r = 0; r < g.model()->rowCount(); ++r)
        out << g.model()->index(r, col).data().toString();
    return out;
}

} // namespace

class TestSettlement : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test function, so every test starts with the backend check.
    void init() { TEVARO_REQUIRE_BACKEND(); }
    void settlesACashierThroughTheWindow();
    void paymentsWrittenMeanwhileAreNotSettledUnseen();
    void recountKeepsTheAmountsHandedIn_data();
    void recountKeepsTheAmountsHandedIn();
    void twoWorkstationsSettleOnce();
    void manySalesSettleWhole();
    void refusedSaveLeavesNothingAndSavesAgain();
    void goingToAnotherWindowKeepsTheRows();
    void queryMatchesCodesEndingWithTheText_data();
    void queryMatchesCodesEndingWithTheText();
};

void TestSettlement::settlesACashierThroughTheWindow()
{
    Workstation ws(shop());
    QVERIFY(ws.account.ok());
    SettlementWindow w(ws.context());
    QVERIFY(test::showActive(w));
    // The date field starts at 2026-12-12, the same date the saved rows carry in jkrq below.
    QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("Edit2"))->text(), QStringLiteral("2026-12-12"));

    // Lowercase s1 still finds cashier S1, so the lookup does not depend on case.
    QTest::keyClicks(w.cashierBox(), QStringLiteral("s1"));
    QTest::keyClick(w.cashierBox(), Qt::Key_Return);
    LineGrid &g = *w.grid();
    // One row per payment method, with columns method, due, handed in and difference. Cash due is
    // 145 + 1020 = 1165 over both days; the cheque is 95.
    QCOMPARE(column(g, 0), (QStringList{"现金", "支票"}));
    QCOMPARE(column(g, 1), (QStringList{"1165.00", "95.00"}));
    QCOMPARE(column(g, 2), (QStringList{"0.00", "0.00"}));
    // Difference is handed in minus due, so with nothing typed yet it is the negated due.
    QCOMPARE(column(g, 3), (QStringList{"-1165.00", "-95.00"}));

    // 1160 handed in for cash: 5 short.
    test::typeInto(g, 0, 2, QStringLiteral("1160"));
    // 1160 - 1165 = -5 for cash; the cheque row is untouched.
    QCOMPARE(column(g, 3), (QStringList{"-5.00", "-95.00"}));
    QCOMPARE(g.footerText(1), QStringLiteral("1260.00"));
    QCOMPARE(g.footerText(2), QStringLiteral("1160.00"));
    // Footers are column sums: due 1165 + 95 = 1260, handed in 1160 + 0, difference -5 + -95 =
    // -100.
    QCOMPARE(g.footerText(3), QStringLiteral("-100.00"));

    // Not now: nothing is written.
    ws.prompt.answers = {false};
    QTest::mouseClick(w.saveButton(), Qt::LeftButton);
    QCOMPARE(ws.prompt.last(), QStringLiteral("是否现在结款？"));
    QCOMPARE(ws.account.scalar(QStringLiteral("SELECT COUNT(*) FROM syjkb")).toInt(), 0);

    // The scripted answer has been used up, so this click goes on to save.
    QTest::mouseClick(w.saveButton(), Qt::LeftButton);
    QSqlQuery q(ws.account.db());
    QVERIFY(q.exec(QStringLiteral("SELECT jkrq, syy, fkfs, ysje, ssje FROM syjkb ORDER BY fkfs DESC")));
    QStringList saved;
    while (q.next())
        saved << SqlDate::read(q.value(0)).toString(QStringLiteral("yyyy-MM-dd HH:mm")) + ' ' + q.value(1).toString()
                     + ' ' + q.value(2).toString() + ' ' + money(q.value(3)) + ' ' + money(q.value(4));
    // Sorted by method name descending so cash comes first. The cheque row is saved with 0.00
    // handed in because nothing was typed for it.
    QCOMPARE(saved, (QStringList{"2026-12-12 00:00 S1 现金 1165.00 1160.00", "2026-12-12 00:00 S1 支票 95.00 0.00"}));
    // Every payment of S1, of both days, is settled; S2's is not.
    QCOMPARE(ws.account.scalar(QStringLiteral("SELECT COUNT(*) FROM syjk_v WHERE skyid = 'S1' AND zt = '已结款'")).toInt(), 3);
    QCOMPARE(ws.account.scalar(QStringLiteral("SELECT zt FROM syjk_v WHERE skyid = 'S2'")).toString(), QStringLiteral("未结款"));
    QVERIFY(w.cashierBox()->text().isEmpty());
    QCOMPARE(g.model()->rowCount(), 0);

    // Nothing left for S1: the box keeps the focus.
    QTest::keyClicks(w.cashierBox(), QStringLiteral("S1"));
    QTest::keyClick(w.cashierBox(), Qt::Key_Return);
    QCOMPARE(g.model()->rowCount(), 0);
    // QTRY lets queued events run, since the focus may be given back by a posted call rather than
    // at once.
    QTRY_VERIFY(w.cashierBox()->hasFocus());
    QCOMPARE(ws.account.scalar(QStringLiteral("SELECT COUNT(*) FROM syjkb")).toInt(), 2);
}

void TestSettlement::paymentsWrittenMeanwhileAreNotSettledUnseen()
{
    Workstation ws(shop());
    QVERIFY(ws.account.ok());
    SettlementWindow w(ws.context());
    QVERIFY(test::showActive(w));
    QTest::keyClicks(w.cashierBox(), QStringLiteral("S1"));
    QTest::keyClick(w.cashierBox(), Qt::Key_Return);
    QCOMPARE(column(*w.grid(), 1), (QStringList{"1165.00", "95.00"}));

    // The new sale is written after the rows were counted but before the save.
    QVERIFY(tillSells(ws.account, QStringLiteral("2612120009")));
    QTest::mouseClick(w.saveButton(), Qt::LeftButton);
    // The save refuses: it writes no statement rows and marks no payment as settled.
    QCOMPARE(ws.prompt.last(), QStringLiteral("结款期间该收银员的付款有变动，已重新汇总，请核对后再保存。"));
    QCOMPARE(ws.account.scalar(QStringLiteral("SELECT COUNT(*) FROM syjkb")).toInt(), 0);
    QCOMPARE(ws.account.scalar(QStringLiteral("SELECT COUNT(*) FROM syfk WHERE zt = '已结款'")).toInt(), 0);
    // The rows now count the new sale; saving them settles it.
    QCOMPARE(column(*w.grid(), 1), (QStringList{"1173.00", "95.00"}));
    QTest::mouseClick(w.saveButton(), Qt::LeftButton);
    // 1173 + 95 = 1268, so the second save includes the sale written in between.
    QCOMPARE(money(ws.account.scalar(QStringLiteral("SELECT SUM(ysje) FROM syjkb"))), QStringLiteral("1268.00"));
    QCOMPARE(ws.account.scalar(QStringLiteral("SELECT COUNT(*) FROM syjk_v WHERE skyid = 'S1' AND zt = '未结款'")).toInt(), 0);
}

void TestSettlement::recountKeepsTheAmountsHandedIn_data()
{
    QTest::addColumn<QString>("method");       // of the sale a till writes meanwhile
    QTest::addColumn<QStringList>("methods");  // the rows counted again
    QTest::addColumn<QStringList>("due");
    QTest::addColumn<QStringList>("received");
    // A cash sale raises cash due by 8 (1165 to 1173), and the typed amounts 1160 and 90 stay as
    // they were.
    QTest::newRow("a cash sale") << QStringLiteral("001") << QStringList{"现金", "支票"}
                                 << QStringList{"1173.00", "95.00"} << QStringList{"1160.00", "90.00"};
    // A sale in method 003 adds a third row due 8.00 with nothing handed in. The earlier rows keep
    // both their due and their typed amounts.
    QTest::newRow("a sale in a method not counted before")
        << QStringLiteral("003") << QStringList{"现金", "支票", "银行卡"} << QStringList{"1165.00", "95.00", "8.00"}
        << QStringList{"1160.00", "90.00", "0.00"};
}

// The amounts the cashier handed in, typed before a till wrote another sale,
// stay typed after the save counts his payments again; only what is due
// changes, and the next save records them.
void TestSettlement::recountKeepsTheAmountsHandedIn()
{
    QFETCH(QString, method);
    QFETCH(QStringList, methods);
    QFETCH(QStringList, due);
    QFETCH(QStringList, received);
    QStringList rows = shop();
    // Method 003 is defined here only, so the shared shop() rows stay the same for the other
    // tests.
    rows << QStringLiteral("INSERT INTO syfkfs (code, name, yn_ce) VALUES ('003', '银行卡', '否')");
    Workstation ws(rows);
    QVERIFY(ws.account.ok());
    SettlementWindow w(ws.context());
    QVERIFY(test::showActive(w));
    QTest::keyClicks(w.cashierBox(), QStringLiteral("S1"));
    QTest::keyClick(w.cashierBox(), Qt::Key_Return);
    LineGrid &g = *w.grid();
    test::typeInto(g, 0, 2, QStringLiteral("1160"));
    test::typeInto(g, 1, 2, QStringLiteral("90"));

    QSqlQuery q(ws.account.db());
    QVERIFY(q.exec(QStringLiteral("INSERT INTO spxs_m (mdid, xsid, xsrq, skyid, xsje) VALUES ('MD', '2612120009', '2026-12-12 00:00:00.000', 'S1', 8)")));
    QVERIFY(q.exec(QStringLiteral("INSERT INTO syfk (mdid, xsid, fkfsid, fkje) VALUES ('MD', '2612120009', '%1', 8)").arg(method)));
    QTest::mouseClick(w.saveButton(), Qt::LeftButton);
    QCOMPARE(ws.prompt.last(), QStringLiteral("结款期间该收银员的付款有变动，已重新汇总，请核对后再保存。"));
    QCOMPARE(column(g, 0), methods);
    QCOMPARE(column(g, 1), due);
    QCOMPARE(column(g, 2), received);

    QTest::mouseClick(w.saveButton(), Qt::LeftButton);
    // Ordering by handed-in amount descending (1160, 90, 0) gives the same order as the expected
    // method rows in both data rows.
    QVERIFY(q.exec(QStringLiteral("SELECT fkfs, ssje FROM syjkb ORDER BY ssje DESC")));
    QStringList saved;
    while (q.next())
        saved << q.value(0).toString() + ' ' + money(q.value(1));
    QStringList expected;
    for (int i = 0; i < methods.size(); ++i)
        expected << methods[i] + ' ' + received[i];
    QCOMPARE(saved, expected);
}

void TestSettlement::twoWorkstationsSettleOnce()
{
    Workstation ws(shop());
    QVERIFY(ws.account.ok());
    // A second connection to the same account stands for another workstation.
    QSqlDatabase other = ws.account.openAnother(QStringLiteral("second"));
    CashierSettlement here(ws.account.db());
    CashierSettlement there(other);
    QString error;
    QVERIFY(here.build(QStringLiteral("S1"), &error));
    // Both settlements are built from the same unsettled payments before either one saves.
    QVERIFY(there.build(QStringLiteral("S1"), &error));
    QCOMPARE(here.save(QDate(2026, 12, 12), &error), CashierSettlement::Outcome::Saved);
    // The second save finds that the payments it counted are already settled and reports Changed
    // without writing anything.
    QCOMPARE(there.save(QDate(2026, 12, 12), &error), CashierSettlement::Outcome::Changed);
    QCOMPARE(ws.account.scalar(QStringLiteral("SELECT COUNT(*) FROM syjkb")).toInt(), 2);
    // Only one set of rows exists, 1165 + 95 = 1260, so S1 was settled once.
    QCOMPARE(money(ws.account.scalar(QStringLiteral("SELECT SUM(ysje) FROM syjkb"))), QStringLiteral("1260.00"));
    QVERIFY(there.build(QStringLiteral("S1"), &error));
    // Built again, the second workstation finds nothing left for S1.
    QVERIFY(there.rows().isEmpty());
}

void TestSettlement::manySalesSettleWhole()
{
    Workstation ws(shop());
    QVERIFY(ws.account.ok());
    // More sales than one statement settles: every one of them is settled, once.
    QSqlDatabase db = ws.account.db();
    // One transaction around the 3000 inserts keeps the setup as a single commit.
    QVERIFY(db.transaction());
    QSqlQuery sale(db), payment(db);
    sale.prepare(QStringLiteral("INSERT INTO spxs_m (mdid, xsid, xsrq, skyid, xsje) VALUES ('MD', ?, '2026-12-11 00:00:00.000', 'S2', 1)"));
    payment.prepare(QStringLiteral("INSERT INTO syfk (mdid, xsid, fkfsid, fkje) VALUES ('MD', ?, ?, 0.5)"));
    for (int i = 0; i < 1000; ++i) {
        // Sale numbers M000000 to M000999, zero-padded to six digits.
        const QString number = QStringLiteral("M%1").arg(i, 6, 10, QLatin1Char('0'));
        sale.addBindValue(number);
        QVERIFY(sale.exec());
        // Each sale gets two payments of 0.5, one in 001 and one in 002.
        for (const char *method : {"001", "002"}) {
            payment.addBindValue(number);
            payment.addBindValue(QString::fromLatin1(method));
            QVERIFY(payment.exec());
        }
    }
    QVERIFY(db.commit());
    CashierSettlement s(db);
    QString error;
    QVERIFY(s.build(QStringLiteral("S2"), &error));
    QCOMPARE(s.rows().size(), 2);
    // Row 0 is cash: 1000 × 0.5 plus S2's earlier 30 from shop() gives 530.
    QCOMPARE(s.rows()[0].due.toString(2), QStringLiteral("530.00"));
    QCOMPARE(s.save(QDate(2026, 12, 12), &error), CashierSettlement::Outcome::Saved);
    QCOMPARE(ws.account.scalar(QStringLiteral("SELECT COUNT(*) FROM syjk_v WHERE skyid = 'S2' AND zt = '未结款'")).toInt(), 0);
    // 1000 × 2 new payments plus S2's cash payment of 30 gives 2001, so none were skipped or
    // counted twice.
    QCOMPARE(ws.account.scalar(QStringLiteral("SELECT COUNT(*) FROM syfk WHERE zt = '已结款'")).toInt(), 2001);
    // Cash 530 + cheque 1000 × 0.5 = 1030.
    QCOMPARE(money(ws.account.scalar(QStringLiteral("SELECT SUM(ysje) FROM syjkb"))), QStringLiteral("1030.00"));
}

// The database refuses a settlement row inside the save's transaction: nothing
// is settled or recorded, no statement is left behind on the server, and the
// same settlement, corrected, saves on the same connection.
void TestSettlement::refusedSaveLeavesNothingAndSavesAgain()
{
    Workstation ws(shop());
    QVERIFY(ws.account.ok());
    // The refusal applies only to syjkb inserts with more than 5000 handed in, so only the cheque
    // row below is refused.
    QVERIFY(ws.account.refuseRows(QStringLiteral("syjkb"), QStringLiteral("INSERT"), QStringLiteral("NEW.ssje > 5000")));
    const QSqlDatabase db = ws.account.db();
    CashierSettlement s(db);
    QString error;
    QVERIFY(s.build(QStringLiteral("S1"), &error));
    // Counts the statements open on the server before the save, so the failed save can be shown to
    // leave none open.
    const int stray = test::strayStatements(db);
    s.setReceived(0, Decimal(1165));
    s.setReceived(1, Decimal(9000)); // refused
    // The cash row alone would pass; it must not stay saved once the cheque row is refused.
    QCOMPARE(s.save(QDate(2026, 12, 12), &error), CashierSettlement::Outcome::Failed);
    QVERIFY2(error.contains(QStringLiteral("数据库操作未能完成.")), qPrintable(error));
    QCOMPARE(ws.account.scalar(QStringLiteral("SELECT COUNT(*) FROM syjkb")).toInt(), 0);
    QCOMPARE(ws.account.scalar(QStringLiteral("SELECT COUNT(*) FROM syfk WHERE zt = '已结款'")).toInt(), 0);
    QCOMPARE(test::strayStatements(db), stray);

    // The same settlement object on the same connection saves after the correction, with no new
    // build.
    s.setReceived(1, Decimal(95));
    QCOMPARE(s.save(QDate(2026, 12, 12), &error), CashierSettlement::Outcome::Saved);
    // 1165 + 95 = 1260 handed in.
    QCOMPARE(money(ws.account.scalar(QStringLiteral("SELECT SUM(ssje) FROM syjkb"))), QStringLiteral("1260.00"));
    QCOMPARE(ws.account.scalar(QStringLiteral("SELECT COUNT(*) FROM syjk_v WHERE skyid = 'S1' AND zt = '已结款'")).toInt(), 3);
    QCOMPARE(test::strayStatements(db), stray);
}

void TestSettlement::goingToAnotherWindowKeepsTheRows()
{
    Workstation ws(shop());
    QVERIFY(ws.account.ok());
    QWidget desk;
    auto *w = new SettlementWindow(ws.context(), &desk);
    // A line edit outside the settlement window takes the focus later, standing for another
    // window.
    auto *other = new QLineEdit(&desk); // another window's box
    other->move(0, 400);
    QVERIFY(test::showActive(desk));
    w->cashierBox()->setFocus();
    QTest::keyClicks(w->cashierBox(), QStringLiteral("S1"));
    QTest::keyClick(w->cashierBox(), Qt::Key_Return);
    // Two rows, cash and cheque, were counted for S1 while the box had the focus.
    QCOMPARE(w->grid()->model()->rowCount(), 2);
    // Typed again but left for another window: nothing is counted anew, and
    // the focus is not pulled back.
    w->cashierBox()->setFocus();
    QTest::keyClicks(w->cashierBox(), QStringLiteral("X"));
    other->setFocus();
    // A count set off by leaving the box would give the focus back by a
    // posted call; this marker, posted after it, comes after it.
    bool delivered = false;
    QObject marker;
    // A zero-delay timer is queued behind any call already posted, and QTRY_VERIFY runs the event
    // loop until it fires.
    QTimer::singleShot(0, &marker, [&delivered] { delivered = true; });
    QTRY_VERIFY(delivered);
    QVERIFY(other->hasFocus());
    // The grid still holds S1's two rows: leaving the box with the new text "X" did not count
    // again.
    QCOMPARE(w->grid()->model()->rowCount(), 2);
}

void TestSettlement::queryMatchesCodesEndingWithTheText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QStringList>("listed");
    const QDate today(2026, 12, 12);
    // Only codes ending in 01 match, so 010 is left out even though it contains 01.
    QTest::newRow("ends with 01") << "01" << today << QStringList{"001 现金", "101 现金"};
    QTest::newRow("empty lists all of today") << "" << today << QStringList{"001 现金", "010 现金", "101 现金"};
    // With the start moved back to the 1st, 001's older row dated the 5th is listed too. 101 does
    // not end with 001, so it is excluded.
    QTest::newRow("earlier days when asked") << "001" << QDate(2026, 12, 1) << QStringList{"001 现金", "001 现金"};
}

void TestSettlement::queryMatchesCodesEndingWithTheText()
{
    QFETCH(QString, typed);
    QFETCH(QDate, from);
    QFETCH(QStringList, listed);
    // Static, so the database is built once and shared by all three data rows. Each row only sets
    // the filter and the start date.
    static std::unique_ptr<Workstation> ws;
    if (!ws) {
        QStringList rows;
        for (const char *c : {"001", "101", "010"})
            rows << QStringLiteral("INSERT INTO skyda (skyid, skyname) VALUES ('%1', '收银员')").arg(QLatin1String(c))
                 << QStringLiteral("INSERT INTO syjkb (jkrq, syy, fkfs, ysje, ssje) VALUES ('2026-12-12 00:00:00.000', '%1', '现金', 10, 9)").arg(QLatin1String(c));
        rows << QStringLiteral("INSERT INTO syjkb (jkrq, syy, fkfs, ysje, ssje) VALUES ('2026-12-05 00:00:00.000', '001', '现金', 3, 3)");
        ws = std::make_unique<Workstation>(rows);
    }
    QVERIFY(ws->account.ok());
    QueryWindow w(ReportKinds::settlementQuery(), ws->context());
    // The start date begins at 2026-12-12, the day of the newest rows.
    QCOMPARE(w.startPicker()->date(), QDate(2026, 12, 12));
    w.filterBox(QStringLiteral("Edit1"))->setText(typed);
    w.startPicker()->setDate(from);
    QTest::mouseClick(w.queryButton(), Qt::LeftButton);
    QStringList got;
    for (int r = 0; r < w.model()->rowCount(); ++r)
        got << w.model()->value(r, QStringLiteral("syy")).toString() + ' ' + w.model()->value(r, QStringLiteral("fkfs")).toString();
    // Sorted, because the comparison must not depend on the order the query returns rows in.
    got.sort();
    QCOMPARE(got, listed);
    // The footer and print checks run once, for the "01" data row only.
    if (typed != QLatin1String("01"))
        return;
    // Two listed rows at 9 - 10 = -1 each make -2.00.
    QCOMPARE(w.grid()->footerText(6), QStringLiteral("-2.00"));
    // 打印: the preview of the rows listed, under the window's print title.
    QString title;
    int rows = -1;
    // The scripted dialog reads the preview's title and first row count, then rejects, so no
    // printing happens.
    ws->dialogs.scripts << [&](QDialog &d) {
        auto &preview = static_cast<GridPreviewDialog &>(d);
        title = preview.layout().settings().title;
        rows = preview.layout().rowCountOf(0);
        return int(QDialog::Rejected);
    };
    QTest::mouseClick(w.printButton(), Qt::LeftButton);
    QCOMPARE(ws->dialogs.ran.last(), QStringLiteral("gridPreview"));
    QCOMPARE(title, QStringLiteral("收银员结款表"));
    QCOMPARE(rows, 2);
}

// Creates the application object that the widgets in these tests need, then runs each test
// function in order.
QTEST_MAIN(TestSettlement)
#include "tst_settlement.moc"
