/*
 * Drives the trade windows end to end against a test database. Each test builds an Office, which
 * seeds master rows, grants menu rights and opens the main window with a fake prompt, scripted
 * dialogs and a fixed clock. Tests open windows through main-window commands and fill documents
 * through their DocumentController. They approve through the approve dialog, whose script and
 * prompt answers must be queued before the command that opens it. Results are checked by reading
 * the tables back and by what the windows show.
 */
#include "ApproveDialog.h"
#include "Clock.h"
#include "Decimal.h"
#include "DocumentForm.h"
#include "FakePrompt.h"
#include "LineArithmetic.h"
#include "MainForm.h"
#include "WindowHost.h"
#include "Session.h"
#include "TestEnv.h"
#include "TradeWindows.h"
#include "WindowRegistry.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

using namespace tevaro;
using test::FakePrompt;
using test::ScriptedDialogs;
using test::TestAccountSet;

namespace {

// Master rows every Office seeds: one warehouse, two partners in each of GHSDA and KHDA whose
// names differ by one trailing letter, one RYDA person used as ywy, the SYSTEM operator, two FKFS
// methods, A1 with pack size 12 and B2 with pack size 0. approvalPaymentNumber expects the approve
// dialog to list the methods in this insert order, and approveDialogOpensAfresh picks them by
// index 0 and 1.
const QStringList kMasters = {
    "INSERT INTO LBDA (lbid, lbname) VALUES (1, '饮料')",
    "INSERT INTO CKDA (code, name) VALUES ('01', '主仓')",
    "INSERT INTO GHSDA (code, name) VALUES ('G01', 'ABC')",
    "INSERT INTO GHSDA (code, name) VALUES ('G02', 'ABCD')",
    "INSERT INTO KHDA (code, name) VALUES ('K01', 'ABC')",
    "INSERT INTO KHDA (code, name) VALUES ('K02', 'ABCD')",
    "INSERT INTO RYDA (code, name, ywybz) VALUES ('01', '张三', 1)",
    "INSERT INTO CZYDA (czyid, czyname) VALUES ('SYSTEM', '系统管理员')",
    "INSERT INTO FKFS (FKFS) VALUES ('现金')",
    "INSERT INTO FKFS (FKFS) VALUES ('支票')",
    "INSERT INTO SPDA (code, name, lb, jldw, bzgg, jhj, lsj) VALUES ('A1', '可乐', '饮料', '瓶', 12, 2.00, 3.00)",
    "INSERT INTO SPDA (code, name, lb, jldw, bzgg, jhj, lsj) VALUES ('B2', '雪碧', '饮料', '瓶', 0, 1.00, 1.50)",
};

// Reads a stored or shown value as a Decimal. Anything that does not convert becomes -999, so a
// null or unconvertible value fails comparison against every expected amount used here.
Decimal dec(const QVariant &v)
{
    return Decimal::fromVariant(v).value_or(Decimal(-999));
}

// Parses a literal written in the test. The literal must parse, since the result is dereferenced
// directly.
Decimal d(const char *s)
{
    return *Decimal::parse(QString::fromLatin1(s));
}

// The program as an operator uses it: the main window with the trade windows,
// the rights in `menu`, the seams.
struct Office
{
    // Declared first, so it is built before and destroyed after every member that uses its
    // connection.
    TestAccountSet account{kMasters};
    Session session;
    FakePrompt prompt;
    ScriptedDialogs dialogs;
    // Every document and payment date the windows stamp comes from this fixed moment, which is why
    // the expected payment numbers and kdrq checks in approvalPaymentNumber are constants.
    FixedClock clock{QDateTime(QDate(2026, 12, 12), QTime(9, 30))};
    WindowRegistry registry;
    // Created in the constructor body only after the rights, connection, operator and registry are
    // set, since MainForm takes them all. As the last member it is also destroyed first.
    std::unique_ptr<MainForm> main;

    // The default grants the four rights the trade flows need; approveDialogCases passes a shorter
    // list to approve without the payment right.
    explicit Office(const QStringList &rights = {"采购收货", "采购付款单", "销售出货", "销售收款单"})
    {
        // Each right becomes a menu row for SYSTEM, the operator set just below.
        for (const QString &r : rights)
            account.exec("INSERT INTO menu (czyid, czyname, menuname) VALUES ('SYSTEM', 'x', ?)", {r});
        session.setConnection(account.name(), account.db().connectionName());
        session.setOperatorId(QStringLiteral("SYSTEM"));
        TradeWindows::registerWindows(registry);
        main = std::make_unique<MainForm>(session, prompt, dialogs, clock, registry);
    }

    // Runs a main-window command such as N32. qobject_cast yields null when the window it returns
    // is not a DocumentForm, so callers QVERIFY the result where it matters.
    DocumentForm *open(const char *item) { return qobject_cast<DocumentForm *>(main->runCommand(QLatin1String(item))); }
    QVariant q(const QString &sql, const QVariantList &params = {}) { return account.scalar(sql, params); }

    // A saved document with partner, warehouse and salesman.
    void newDocument(DocumentForm *form, const QString &partnerField, const QString &partner)
    {
        DocumentController &c = form->controller();
        // A QVERIFY in this void helper records the failure and returns from the helper only; the
        // calling test goes on.
        QVERIFY(c.newDocument());
        c.setHeaderValue(partnerField, partner);
        c.setHeaderValue("ck", "01");
        c.setHeaderValue("ywy", "01");
        QVERIFY(c.save());
    }

    // The outstanding lines of an order, copied as the source picker copies them.
    void copyOrder(DocumentForm *form, const QString &orderTable, const QString &orderLines, const QString &order,
                   const QString &partnerField, const QString &partner)
    {
        QList<QVariantMap> lines;
        QSqlQuery rows(account.db());
        // Lines come in id order, so the copy keeps the order's line order; columns 0 to 7 are
        // read by index below.
        rows.prepare(QStringLiteral("SELECT spcode, spname, jldw, bzgg, dj, sui, sl, shsl FROM %1 WHERE code = ? ORDER BY id").arg(orderLines));
        rows.addBindValue(order);
        QVERIFY(rows.exec());
        while (rows.next()) {
            // Only the part not yet received is copied: 100 ordered with 60 in shsl leaves 40.
            // Lines with nothing open are skipped.
            const Decimal open = dec(rows.value(6)) - dec(rows.value(7));
            if (open.sign() <= 0)
                continue;
            // LineValues derives quantity, packs, loose and amount from pack size, price and tax
            // as a typed quantity would, so the copied rows agree with each other; 40 at pack size
            // 12 gives 3 packs and 4 loose.
            LineValues v(form->controller().lines().table());
            v.packSize = Decimal::fromVariant(rows.value(3));
            v.price = dec(rows.value(4));
            v.tax = dec(rows.value(5));
            v.quantityTyped(open);
            lines.append({{"spcode", rows.value(0)}, {"spname", rows.value(1)}, {"jldw", rows.value(2)},
                          {"bzgg", rows.value(3)}, {"dj", QVariant::fromValue(v.price)}, {"sui", QVariant::fromValue(v.tax)},
                          {"sl", QVariant::fromValue(v.quantity)}, {"js", QVariant::fromValue(v.packs)},
                          {"ss", QVariant::fromValue(v.loose)}, {"je", QVariant::fromValue(v.amount)}, {"ddcode", order}});
        }
        Q_UNUSED(orderTable);
        // The lines go in with the order's partner, which may differ from the one the document was
        // saved with; purchaseRoad then finds G01 in a header saved with G02.
        QVERIFY(form->controller().copySourceLines(partnerField, partner, lines));
    }

    // 审核入账 through the approve dialog with this amount; `answer` to the question.
    void approve(DocumentForm *form, const QString &amount, bool answer = true)
    {
        // The script is queued before the command and runs against the approve dialog it opens; it
        // captures this to reach prompt.
        dialogs.scripts << [amount, answer, this](QDialog &dlg) {
            auto &a = static_cast<ApproveDialog &>(dlg);
            a.amountBox()->setText(amount);
            // The answer is queued before OK is clicked because the confirmation question is asked
            // while the click is handled; prompt.last() afterwards shows which message ended the
            // approval.
            prompt.answers << answer;
            QTest::mouseClick(a.okButton(), Qt::LeftButton);
            return dlg.result();
        };
        // N3 is the approve command of the document window.
        form->command("N3")->trigger();
    }
};

} // namespace

// Private slots are the test functions QTest runs in declaration order; each *_data slot supplies
// the rows for the slot of the same name, and init runs before every test.
class TestTradeFlow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { TEVARO_REQUIRE_BACKEND(); }
    void purchaseRoad();
    void salesRoad();
    void approveDialogCases_data();
    void approveDialogCases();
    void staleSecondApproval();
    void numberStoredWithTheApproval();
    void approvalPaymentNumber_data();
    void approvalPaymentNumber();
    void approveDialogOpensAfresh();
    void paymentFill();
    void sourceCopyKeepsAnUnsavedHeader();
};

void TestTradeFlow::purchaseRoad()
{
    Office o;
    QVERIFY(o.account.ok());
    // An order of two lines: 100 A1 at 2.00, 50 B2 at 1.00 with 10% tax.
    QVERIFY(o.account.exec("INSERT INTO CGDD001 (code, ghs, kdrq) VALUES ('D1', 'G01', '2026-12-01 00:00:00.000')"));
    // A1: 100 at 2 without tax is 200. B2: 50 at 1 with tax 10 is 55, the je stored with it.
    QVERIFY(o.account.exec("INSERT INTO CGDD002 (code, spcode, spname, bzgg, sl, dj, sui, je) VALUES ('D1', 'A1', '可乐', 12, 100, 2, 0, 200)"));
    QVERIFY(o.account.exec("INSERT INTO CGDD002 (code, spcode, spname, bzgg, sl, dj, sui, je) VALUES ('D1', 'B2', '雪碧', 0, 50, 1, 10, 55)"));

    DocumentForm *receipt = o.open("N32");
    QVERIFY(receipt);
    // Saved with G02, then filled from order D1 with G01; the copy moves the header to G01 and
    // tags each line with ddcode D1.
    o.newDocument(receipt, "ghs", "G02");
    o.copyOrder(receipt, "CGDD001", "CGDD002", "D1", "ghs", "G01");
    const QString r1 = receipt->controller().currentCode();
    QCOMPARE(o.q("SELECT ghs FROM CGSH001 WHERE code = ?", {r1}).toString(), QStringLiteral("G01"));
    QCOMPARE(o.q("SELECT COUNT(*) FROM CGSH002 WHERE code = ? AND ddcode = 'D1'", {r1}).toInt(), 2);
    // One quantity retyped: 60 of the 100.
    receipt->controller().lines().first();
    // Retyping the quantity and storing the line recomputes the header total zje.
    receipt->controller().lineTextTyped(0, "sl", "60");
    QVERIFY(receipt->controller().storePendingLine());
    QCOMPARE(dec(o.q("SELECT zje FROM CGSH001 WHERE code = ?", {r1})), d("175")); // 120 + 55
    // Approved with a part payment of 100.
    o.approve(receipt, "100");
    QCOMPARE(o.prompt.last(), QStringLiteral("此单据已审核入账成功."));
    QCOMPARE(o.q("SELECT zt FROM CGSH001 WHERE code = ?", {r1}).toString(), QStringLiteral("审核入账"));
    // Posting adds each line's quantity to warehouse 01 stock and to shsl on the order line. The
    // order stays open while A1 still has 40 outstanding.
    QCOMPARE(dec(o.q("SELECT kcsl FROM SPKCDA WHERE ckcode = '01' AND spcode = 'A1'")), d("60"));
    QCOMPARE(dec(o.q("SELECT kcsl FROM SPKCDA WHERE ckcode = '01' AND spcode = 'B2'")), d("50"));
    QCOMPARE(dec(o.q("SELECT shsl FROM CGDD002 WHERE spcode = 'A1'")), d("60"));
    QCOMPARE(dec(o.q("SELECT shsl FROM CGDD002 WHERE spcode = 'B2'")), d("50"));
    QCOMPARE(o.q("SELECT zt FROM CGDD001 WHERE code = 'D1'").toString(), QStringLiteral("正在执行"));
    // The balance is the total less the part paid, 175 − 100 = 75. The 100 becomes one posted
    // payment with the first FKFS method, and one line for r1 with 175 owed, 100 paid and nothing
    // paid before.
    QCOMPARE(dec(o.q("SELECT ye FROM GHSDA WHERE code = 'G01'")), d("75"));
    QCOMPARE(dec(o.q("SELECT yfje FROM CGSH001 WHERE code = ?", {r1})), d("100"));
    QCOMPARE(o.q("SELECT COUNT(*) FROM CGFK001 WHERE zt = '审核入账' AND fkje = 100 AND ghs = 'G01' AND ywy = '01' AND fkfs = '现金'").toInt(), 1);
    QCOMPARE(o.q("SELECT COUNT(*) FROM CGFK002 WHERE cgdh = ? AND djje = 175 AND fkje = 100 AND yfje = 0", {r1}).toInt(), 1);
    // The payment window shows the new payment.
    auto *payments = qobject_cast<DocumentForm *>(o.main->host().find("cgfkd"));
    QVERIFY(payments);
    QCOMPARE(payments->controller().header().text("zt"), QStringLiteral("审核入账"));

    // A second receipt takes the rest and closes the order.
    o.newDocument(receipt, "ghs", "G01");
    o.copyOrder(receipt, "CGDD001", "CGDD002", "D1", "ghs", "G01");
    const QString r2 = receipt->controller().currentCode();
    QCOMPARE(o.q("SELECT COUNT(*) FROM CGSH002 WHERE code = ?", {r2}).toInt(), 1);
    QCOMPARE(dec(o.q("SELECT js FROM CGSH002 WHERE code = ?", {r2})), d("3")); // 40 in packs of 12
    QCOMPARE(dec(o.q("SELECT ss FROM CGSH002 WHERE code = ?", {r2})), d("4"));
    // Approving with 0 posts without a payment. A1 stock becomes 60 + 40 = 100, the balance 75 +
    // 80 = 155, and the order is complete.
    o.approve(receipt, "0");
    QCOMPARE(o.q("SELECT zt FROM CGDD001 WHERE code = 'D1'").toString(), QStringLiteral("执行完毕"));
    QCOMPARE(dec(o.q("SELECT kcsl FROM SPKCDA WHERE ckcode = '01' AND spcode = 'A1'")), d("100"));
    QCOMPARE(dec(o.q("SELECT ye FROM GHSDA WHERE code = 'G01'")), d("155"));
    QCOMPARE(o.q("SELECT COUNT(*) FROM CGFK001").toInt(), 1); // no payment for 0

    // A payment by hand settles the rest.
    DocumentController &pay = payments->controller();
    QVERIFY(pay.newDocument());
    // Choosing the partner fills one line per open receipt of G01: r1 with 75 open and r2 with 80.
    QVERIFY(pay.changePaymentPartner("G01"));
    QCOMPARE(pay.lines().count(), 2);
    pay.setHeaderValue("ywy", "01");
    // 155 covers both open amounts exactly.
    pay.setHeaderValue("fkje", QVariant::fromValue(d("155")));
    QVERIFY(pay.save());
    // What the lines held before (here something stored meanwhile) is not
    // what the window shows after: the posting records on each line what was
    // settled before it.
    QVERIFY(o.account.exec("UPDATE CGFK002 SET yfje = 1"));
    o.prompt.answers << true;
    QVERIFY(pay.approveDirect());
    for (int i = 0; i < pay.lines().count(); ++i)
        QCOMPARE(dec(pay.lines().value(i, "yfje")),
                 dec(o.q("SELECT yfje FROM CGFK002 WHERE id = ?", {pay.lines().value(i, "id")})));
    // Each line records what its receipt had paid before this payment, 100 for r1 and 0 for r2, so
    // the sum is 100.
    QCOMPARE(dec(o.q("SELECT SUM(yfje) FROM CGFK002 WHERE code = ?", {pay.currentCode()})), d("100"));
    // Both receipts end fully paid (r1 100 + 75, r2 0 + 80) and the balance is 155 − 155 = 0, so
    // CGYFK_V lists nothing and approval is no longer offered.
    QCOMPARE(dec(o.q("SELECT yfje FROM CGSH001 WHERE code = ?", {r1})), d("175"));
    QCOMPARE(dec(o.q("SELECT yfje FROM CGSH001 WHERE code = ?", {r2})), d("80"));
    QCOMPARE(dec(o.q("SELECT ye FROM GHSDA WHERE code = 'G01'")), d("0"));
    QCOMPARE(o.q("SELECT COUNT(*) FROM CGYFK_V").toInt(), 0);
    QVERIFY(!pay.approveEnabled());
}

void TestTradeFlow::salesRoad()
{
    Office o;
    // Ensures a stock row of 0 for A1 in warehouse 01 without duplicating one that already exists.
    QVERIFY(o.account.exec("INSERT INTO SPKCDA (ckcode, spcode, kcsl) SELECT '01', 'A1', 0 WHERE NOT EXISTS (SELECT 1 FROM SPKCDA WHERE ckcode = '01' AND spcode = 'A1')"));
    QVERIFY(o.account.exec("INSERT INTO XSDD001 (code, kh, kdrq) VALUES ('S1', 'K01', '2026-12-01 00:00:00.000')"));
    QVERIFY(o.account.exec("INSERT INTO XSDD002 (code, spcode, spname, bzgg, sl, dj, sui, je) VALUES ('S1', 'A1', '可乐', 12, 10, 3, 0, 30)"));
    DocumentForm *shipment = o.open("N28");
    QVERIFY(shipment);
    // The title confirms that N28 opened the shipment window.
    QCOMPARE(shipment->windowTitle(), QStringLiteral("销售出货单"));
    o.newDocument(shipment, "KH", "K02");
    o.copyOrder(shipment, "XSDD001", "XSDD002", "S1", "KH", "K01");
    const QString c1 = shipment->controller().currentCode();
    shipment->controller().lines().first();
    // 4 of the 10 at 3 makes a total of 12.
    shipment->controller().lineTextTyped(0, "sl", "4");
    QVERIFY(shipment->controller().storePendingLine());
    o.approve(shipment, "5");
    // Stock may go negative; the order stays open; the customer owes the rest.
    QCOMPARE(dec(o.q("SELECT kcsl FROM SPKCDA WHERE ckcode = '01' AND spcode = 'A1'")), d("-4"));
    QCOMPARE(dec(o.q("SELECT shsl FROM XSDD002 WHERE code = 'S1'")), d("4"));
    QCOMPARE(o.q("SELECT zt FROM XSDD001 WHERE code = 'S1'").toString(), QStringLiteral("正在执行"));
    // 12 owed less 5 collected leaves 7; the 5 becomes an XSSK002 line tied to the shipment.
    QCOMPARE(dec(o.q("SELECT ye FROM KHDA WHERE code = 'K01'")), d("7"));
    QCOMPARE(dec(o.q("SELECT yfje FROM XSCH001 WHERE code = ?", {c1})), d("5"));
    QCOMPARE(o.q("SELECT COUNT(*) FROM XSSK002 WHERE cgdh = ? AND fkje = 5", {c1}).toInt(), 1);
    // The rest of the order, then a collection of everything open.
    o.newDocument(shipment, "KH", "K01");
    // The remaining 6 at 3, that is 18, is approved without collection, raising the balance to 25.
    o.copyOrder(shipment, "XSDD001", "XSDD002", "S1", "KH", "K01");
    o.approve(shipment, "0");
    QCOMPARE(o.q("SELECT zt FROM XSDD001 WHERE code = 'S1'").toString(), QStringLiteral("执行完毕"));
    auto *collections = o.open("N53");
    DocumentController &c = collections->controller();
    QVERIFY(c.newDocument());
    // Two lines result: the first shipment with 7 open and the second with 18.
    QVERIFY(c.changePaymentPartner("K01"));
    QCOMPARE(c.lines().count(), 2);
    c.setHeaderValue("ywy", "01");
    // 25 settles both lines, bringing the balance to 0 and emptying XSYSK_V.
    c.setHeaderValue("fkje", QVariant::fromValue(d("25")));
    QVERIFY(c.save());
    o.prompt.answers << true;
    QVERIFY(c.approveDirect());
    QCOMPARE(dec(o.q("SELECT ye FROM KHDA WHERE code = 'K01'")), d("0"));
    QCOMPARE(o.q("SELECT COUNT(*) FROM XSYSK_V").toInt(), 0);
}

void TestTradeFlow::approveDialogCases_data()
{
    QTest::addColumn<QStringList>("rights");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("posted");
    QTest::addColumn<int>("payments");
    const QStringList all{"采购收货", "采购付款单"};
    // Each row's receipt is 10 of A1 at 3, a total of 30; payments is the count of posted payments
    // expected.
    QTest::newRow("amount = total") << all << "30.00" << true << "此单据已审核入账成功." << true << 1;
    QTest::newRow("zero") << all << "0" << true << "此单据已审核入账成功." << true << 0;
    // Zero and negative amounts both post the receipt without making a payment.
    QTest::newRow("negative") << all << "-5" << true << "此单据已审核入账成功." << true << 0;
    // One cent above the total is refused, and nothing posts.
    QTest::newRow("above total") << all << "30.01" << true << "结算金额大于单据金额." << false << 0;
    // 37 digits are beyond the range the amount accepts; the message quotes the text as typed.
    QTest::newRow("37 digits") << all << "1234567890123456789012345678901234567" << true
                               << "“1234567890123456789012345678901234567”超出了允许的范围." << false << 0;
    // A letter O in place of a zero makes the text not a number.
    QTest::newRow("not a number") << all << "3O" << true << "“3O”不是有效的数字." << false << 0;
    QTest::newRow("question answered No") << all << "30" << false << "审核入账后将不能修改单据,是否继续?" << false << 0;
    // Without the payment right the receipt still posts; only the payment is left out.
    QTest::newRow("no payment right") << QStringList{"采购收货"} << "10" << true << "此单据已审核入账成功." << true << 0;
}

void TestTradeFlow::approveDialogCases()
{
    QFETCH(QStringList, rights);
    QFETCH(QString, amount);
    QFETCH(bool, answer);
    QFETCH(QString, message);
    QFETCH(bool, posted);
    QFETCH(int, payments);
    Office o(rights);
    DocumentForm *receipt = o.open("N32");
    o.newDocument(receipt, "ghs", "G01");
    // Adds A1 priced from jhj, here 3, so 10 of it make 30.
    receipt->controller().addGoodsLine({{"code", "A1"}, {"name", "可乐"}, {"jhj", "3"}}, "jhj");
    receipt->controller().lineTextTyped(0, "sl", "10");
    QVERIFY(receipt->controller().storePendingLine());
    o.approve(receipt, amount, answer);
    QCOMPARE(o.prompt.last(), message);
    // Each case has only one CGSH001 row, so zt is read without a condition.
    QCOMPARE(o.q("SELECT zt FROM CGSH001").toString() == QStringLiteral("审核入账"), posted);
    QCOMPARE(o.q("SELECT COUNT(*) FROM CGFK001 WHERE zt = '审核入账'").toInt(), payments);
    if (!rights.contains("采购付款单") && posted)
        QVERIFY(o.prompt.texts().contains(QStringLiteral("您无权执行该功能。")));
    // Posted and paid in full leaves 0; posted unpaid leaves 30; not posted leaves the balance
    // untouched at 0.
    QCOMPARE(dec(o.q("SELECT ye FROM GHSDA WHERE code = 'G01'")),
             posted ? (payments ? d("0") : d("30")) : d("0"));
    if (posted)
        QVERIFY(!receipt->command("N3")->isEnabled());
}

void TestTradeFlow::staleSecondApproval()
{
    Office o;
    DocumentForm *receipt = o.open("N32");
    o.newDocument(receipt, "ghs", "G01");
    receipt->controller().addGoodsLine({{"code", "A1"}, {"name", "可乐"}, {"jhj", "3"}}, "jhj");
    receipt->controller().lineTextTyped(0, "sl", "10");
    QVERIFY(receipt->controller().storePendingLine());
    // Another workstation posts it first.
    QSqlDatabase other = o.account.openAnother("other");
    QSqlQuery q(other);
    QVERIFY(q.exec("UPDATE CGSH001 SET zt = '审核入账'"));
    // finish() releases the query on the other connection before the approval runs.
    q.finish();
    o.approve(receipt, "30");
    // The approval rereads the state and refuses; no payment is made.
    QCOMPARE(o.prompt.last(), QStringLiteral("单据已经入账,不能再做修改."));
    QCOMPARE(o.q("SELECT COUNT(*) FROM CGFK001").toInt(), 0);
    QCOMPARE(dec(o.q("SELECT kcsl FROM SPKCDA WHERE ckcode = '01' AND spcode = 'A1'")), d("10")); // posted once
}

// A number changed and stored with the approval renames the lines as well:
// the window shows them under it.
void TestTradeFlow::numberStoredWithTheApproval()
{
    Office o;
    DocumentForm *receipt = o.open("N32");
    o.newDocument(receipt, "ghs", "G01");
    DocumentController &c = receipt->controller();
    c.addGoodsLine({{"code", "A1"}, {"name", "可乐"}, {"jhj", "3"}}, "jhj");
    c.lineTextTyped(0, "sl", "10");
    QVERIFY(c.storePendingLine());
    // The new number sits only in the header edit when the approval runs.
    c.setHeaderValue("code", "R9");
    QString error;
    // postState stores the pending header and posts in one step; Done means the document was
    // posted.
    QCOMPARE(c.postState(&error), DocumentController::PostResult::Done);
    QCOMPARE(o.q("SELECT code FROM CGSH002").toString(), QStringLiteral("R9"));
    QCOMPARE(c.lines().count(), 1);
    QCOMPARE(c.lines().value(0, "code").toString(), QStringLiteral("R9"));
}

void TestTradeFlow::approvalPaymentNumber_data()
{
    QTest::addColumn<QStringList>("before"); // payments already stored: "code date"
    QTest::addColumn<bool>("methods");
    QTest::addColumn<QString>("made");
    // The rows fit one rule: count the day's stored payments, add one, and step past any number
    // already used on any day. In the gap row the day holds two payments, so the third number is
    // tried and is free.
    QTest::newRow("first of the day") << QStringList{} << true << "20261212001";
    QTest::newRow("second of the day") << QStringList{"20261212001 2026-12-12"} << true << "20261212002";
    QTest::newRow("next number taken by another day")
        << QStringList{"20261212001 2026-12-11"} << true << "20261212002";
    QTest::newRow("the day's numbers with a gap")
        << QStringList{"20261212002 2026-12-12", "20261212004 2026-12-12"} << true << "20261212003";
    QTest::newRow("next number taken on the day") << QStringList{"20261212002 2026-12-12"} << true << "20261212003";
    QTest::newRow("taken twice over")
        << QStringList{"20261212002 2026-12-12", "20261212003 2026-12-11"} << true << "20261212004";
    QTest::newRow("no payment method") << QStringList{} << false << "20261212001";
}

// The payment an approval makes takes the day's next free number, whatever
// the numbers already stored; the dialog opens at the total with the methods
// as stored.
void TestTradeFlow::approvalPaymentNumber()
{
    QFETCH(QStringList, before);
    QFETCH(bool, methods);
    QFETCH(QString, made);
    Office o;
    // Each entry is split at the space into code and date. The stored payments belong to G02 and
    // stay unposted, so none is taken for the approval's payment.
    for (const QString &p : before)
        QVERIFY(o.account.exec("INSERT INTO CGFK001 (code, ghs, kdrq, fkje, zt) VALUES (?, 'G02', ?, 1, '未审核')",
                               {p.section(' ', 0, 0), p.section(' ', 1, 1) + " 00:00:00.000"}));
    if (!methods)
        QVERIFY(o.account.exec("DELETE FROM FKFS"));
    DocumentForm *receipt = o.open("N32");
    o.newDocument(receipt, "ghs", "G01");
    receipt->controller().addGoodsLine({{"code", "A1"}, {"name", "可乐"}, {"jhj", "3"}}, "jhj");
    receipt->controller().lineTextTyped(0, "sl", "10");
    QVERIFY(receipt->controller().storePendingLine());
    const QString code = receipt->controller().currentCode();
    QString opened;
    QStringList listed;
    // Records what the dialog opens with before overriding the amount with 12.5.
    o.dialogs.scripts << [&](QDialog &dlg) {
        auto &a = static_cast<ApproveDialog &>(dlg);
        opened = a.amountBox()->text();
        for (int i = 0; i < a.methodBox()->count(); ++i)
            listed << a.methodBox()->itemText(i);
        a.amountBox()->setText("12.5");
        o.prompt.answers << true;
        QTest::mouseClick(a.okButton(), Qt::LeftButton);
        return dlg.result();
    };
    receipt->command("N3")->trigger();
    QCOMPARE(o.prompt.last(), QStringLiteral("此单据已审核入账成功."));
    // The amount box opens at the receipt total, 10 × 3, with two decimals.
    QCOMPARE(opened, QStringLiteral("30.00"));
    QCOMPARE(listed, methods ? QStringList({"现金", "支票"}) : QStringList());
    QCOMPARE(o.q("SELECT COUNT(*) FROM CGFK001").toInt(), before.size() + 1);
    QCOMPARE(o.q("SELECT zt FROM CGFK001 WHERE code = ?", {made}).toString(), QStringLiteral("审核入账"));
    QCOMPARE(o.q("SELECT ghs FROM CGFK001 WHERE code = ?", {made}).toString(), QStringLiteral("G01"));
    QCOMPARE(dec(o.q("SELECT fkje FROM CGFK001 WHERE code = ?", {made})), d("12.5"));
    QCOMPARE(o.q("SELECT kdrq FROM CGFK001 WHERE code = ?", {made}).toDateTime().date(), QDate(2026, 12, 12));
    QCOMPARE(o.q("SELECT COUNT(*) FROM CGFK002 WHERE code = ? AND cgdh = ? AND djje = 30 AND yfje = 0 AND fkje = 12.5",
                 {made, code})
                 .toInt(),
             1);
    QCOMPARE(dec(o.q("SELECT yfje FROM CGSH001 WHERE code = ?", {code})), d("12.5"));
    // 30 − 12.5 leaves 17.5 owed.
    QCOMPARE(dec(o.q("SELECT ye FROM GHSDA WHERE code = 'G01'")), d("17.5"));
    // The payment window must show the new payment, both its header and its single line.
    auto *payments = qobject_cast<DocumentForm *>(o.main->host().find("cgfkd"));
    QVERIFY(payments);
    QCOMPARE(payments->controller().currentCode(), made);
    const RecordSet &shown = payments->controller().header();
    QCOMPARE(shown.text("zt"), QStringLiteral("审核入账"));
    QCOMPARE(shown.text("ghs"), QStringLiteral("G01"));
    QCOMPARE(dec(shown.value("fkje")), d("12.5"));
    QCOMPARE(shown.value("kdrq").toDateTime().date(), QDate(2026, 12, 12));
    QCOMPARE(payments->controller().lines().count(), 1);
    QCOMPARE(dec(payments->controller().lines().value(0, "fkje")), d("12.5"));
}

// The approve dialog of a window opens for each approval as if new: the
// document's own total, the first method, nothing kept from the last time.
void TestTradeFlow::approveDialogOpensAfresh()
{
    Office o;
    DocumentForm *receipt = o.open("N32");
    struct Opened
    {
        QString amount;
        QString method;
    };
    QList<Opened> opened;
    // Queues a script that records the dialog's starting amount and method, sets the given amount
    // and method index, and answers the question.
    auto approve = [&](const QString &amount, int method, bool answer) {
        // amount, method and answer are captured by value, so the queued script does not depend on
        // this call's parameters.
        o.dialogs.scripts << [&, amount, method, answer](QDialog &dlg) {
            auto &a = static_cast<ApproveDialog &>(dlg);
            opened.append({a.amountBox()->text(), a.methodBox()->currentText()});
            a.amountBox()->setText(amount);
            a.methodBox()->setCurrentIndex(method);
            o.prompt.answers << answer;
            QTest::mouseClick(a.okButton(), Qt::LeftButton);
            return dlg.result();
        };
        receipt->command("N3")->trigger();
    };
    QStringList codes;
    // Two receipts of A1 at 3: 10 make 30 and 5 make 15. The form is left on the second.
    for (const char *quantity : {"10", "5"}) {
        o.newDocument(receipt, "ghs", "G01");
        receipt->controller().addGoodsLine({{"code", "A1"}, {"name", "可乐"}, {"jhj", "3"}}, "jhj");
        receipt->controller().lineTextTyped(0, "sl", quantity);
        QVERIFY(receipt->controller().storePendingLine());
        codes << receipt->controller().currentCode();
    }
    approve("7", 1, false); // the second receipt, answered No: nothing posted
    QCOMPARE(o.prompt.last(), QStringLiteral("审核入账后将不能修改单据,是否继续?"));
    // The refused attempt kept nothing: this dialog again opens at 15.00 with the first method,
    // and index 1 stores the second FKFS method.
    approve("15", 1, true);
    QCOMPARE(o.prompt.last(), QStringLiteral("此单据已审核入账成功."));
    // Moves the form back to the first receipt, so the third dialog opens at its total of 30.00.
    QVERIFY(receipt->controller().locate(codes.first()));
    approve("30", 0, true);
    QCOMPARE(o.prompt.last(), QStringLiteral("此单据已审核入账成功."));
    QCOMPARE(opened.size(), 3);
    for (int i = 0; i < opened.size(); ++i) {
        QCOMPARE(opened[i].amount, i < 2 ? QStringLiteral("15.00") : QStringLiteral("30.00"));
        QCOMPARE(opened[i].method, QStringLiteral("现金"));
    }
    // Each payment keeps the method chosen in its own dialog.
    QCOMPARE(o.q("SELECT fkfs FROM CGFK001 WHERE fkje = 15").toString(), QStringLiteral("支票"));
    QCOMPARE(o.q("SELECT fkfs FROM CGFK001 WHERE fkje = 30").toString(), QStringLiteral("现金"));
    QCOMPARE(o.q("SELECT COUNT(*) FROM CGFK001").toInt(), 2);
}

void TestTradeFlow::paymentFill()
{
    Office o;
    // Posted receipts of two partners named "ABC" and "ABCD", one unposted, one settled.
    const QStringList rows = {
        "INSERT INTO CGSH001 (code, ghs, zje, yfje, zt) VALUES ('R1', 'G01', 100, 0, '审核入账')",
        "INSERT INTO CGSH001 (code, ghs, zje, yfje, zt) VALUES ('R2', 'G01', 50, 50, '审核入账')",
        "INSERT INTO CGSH001 (code, ghs, zje, yfje, zt) VALUES ('R3', 'G01', 70, 0, '未审核')",
        "INSERT INTO CGSH001 (code, ghs, zje, yfje, zt) VALUES ('R4', 'G02', 40, 10, '审核入账')",
    };
    for (const QString &r : rows)
        QVERIFY(o.account.exec(r));
    // N55 opens the payment window.
    DocumentForm *form = o.open("N55");
    DocumentController &pay = form->controller();
    QVERIFY(pay.newDocument());
    QVERIFY(pay.changePaymentPartner("G01"));
    QCOMPARE(pay.lines().count(), 1); // only R1: posted and still open, of this partner only
    QCOMPARE(pay.lines().text("cgdh"), QStringLiteral("R1"));
    // The line's amount starts at what is open, 100 − 0.
    QCOMPARE(dec(pay.lines().value("fkje")), d("100"));
    // Typed down, then the same partner again: the lines stay as typed.
    pay.lineTextTyped(0, "fkje", "60");
    QVERIFY(pay.storePendingLine());
    // Picking the partner already chosen keeps the stored lines rather than refilling them.
    QVERIFY(pay.changePaymentPartner("G01"));
    QCOMPARE(dec(o.q("SELECT fkje FROM CGFK002 WHERE cgdh = 'R1'")), d("60"));
    // Above what is open is held at the open amount; below 0 at 0.
    pay.lineTextTyped(0, "fkje", "150");
    QCOMPARE(dec(pay.lines().value("fkje")), d("100"));
    pay.lineTextTyped(0, "fkje", "-1");
    QCOMPARE(dec(pay.lines().value("fkje")), d("0"));
    // cancel() drops the clamped pending edit, so the stored 60 stands.
    pay.lines().cancel();
    // Another partner replaces the lines.
    QVERIFY(pay.changePaymentPartner("G02"));
    QCOMPARE(pay.lines().count(), 1);
    QCOMPARE(pay.lines().text("cgdh"), QStringLiteral("R4"));
    QCOMPARE(dec(pay.lines().value("fkje")), d("30"));
    QCOMPARE(o.q("SELECT ghs FROM CGFK001").toString(), QStringLiteral("G02"));
    // Lines above the header amount are refused; a payment without lines passes.
    pay.setHeaderValue("ywy", "01");
    // 20 in the header is below the 30 in the line, so approval is refused with the message
    // checked next.
    pay.setHeaderValue("fkje", QVariant::fromValue(d("20")));
    QVERIFY(pay.save());
    QVERIFY(!pay.approveDirect());
    QCOMPARE(o.prompt.last(), QStringLiteral("付款金额不能小于明细金额."));
    // Deleting the line: asked, then gone; the header amount stays.
    o.prompt.answers << true;
    QVERIFY(pay.deleteLine());
    QVERIFY(o.prompt.texts().contains(QStringLiteral("是否要删除当前记录?")));
    o.prompt.answers << true;
    QVERIFY(pay.approveDirect());
    // The 20 without lines changes only the partner balance, 0 − 20 = -20; R4's paid amount stays
    // untouched.
    QCOMPARE(dec(o.q("SELECT ye FROM GHSDA WHERE code = 'G02'")), d("-20"));
    QCOMPARE(dec(o.q("SELECT yfje FROM CGSH001 WHERE code = 'R4'")), d("10"));
}

void TestTradeFlow::sourceCopyKeepsAnUnsavedHeader()
{
    Office o;
    QVERIFY(o.account.exec("INSERT INTO CGDD001 (code, ghs) VALUES ('D1', 'G01')"));
    QVERIFY(o.account.exec("INSERT INTO CGDD002 (code, spcode, spname, sl, dj, sui) VALUES ('D1', 'A1', '可乐', 5, 2, 0)"));
    DocumentForm *receipt = o.open("N32");
    QVERIFY(receipt->controller().newDocument());
    // The warehouse is chosen but not saved when the order is copied in.
    receipt->controller().setHeaderValue("ck", "01");
    // The header is still in edit, holding the unsaved warehouse, when the copy runs.
    QVERIFY(receipt->controller().headerEditing());
    o.copyOrder(receipt, "CGDD001", "CGDD002", "D1", "ghs", "G01");
    QCOMPARE(o.q("SELECT ck FROM CGSH001").toString(), QStringLiteral("01"));
    QCOMPARE(o.q("SELECT ghs FROM CGSH001").toString(), QStringLiteral("G01"));
    // The copy saves the pending header together with the order's partner; 5 at 2 gives 10.
    QCOMPARE(dec(o.q("SELECT zje FROM CGSH001")), d("10"));
}

// QTEST_MAIN supplies main(). The moc include is needed because TestTradeFlow declares Q_OBJECT in
// this .cpp.
QTEST_MAIN(TestTradeFlow)
#include "tst_tradeflow.moc"
