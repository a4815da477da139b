/*
 * Drives one shop from set-up to settlement against a live backend, with each stage reading rows
 * the earlier stages wrote, so the steps must run in this order. The configuration template's
 * statements, plus a store, a warehouse, a category and two goods, seed a Workstation. The
 * back-office windows then add cashier C1 and change his password, choose the till warehouse, add
 * a receipt footer and set a whole-day promotion on barcode 6900002. A second connection signs the
 * cashier on, rings two goods and writes the sale. The settlement window then settles C1, and the
 * settlement query reads the result back.
 */
#include "AccountSetTemplate.h"
#include "BlockQueryModel.h"
#include "CashierLogin.h"
#include "DataNavigator.h"
#include "GridTyping.h"
#include "DataGrid.h"
#include "LineGrid.h"
#include "LookupEdit.h"
#include "PasswordWindow.h"
#include "PromotionsWindow.h"
#include "QueryWindow.h"
#include "RecordSet.h"
#include "ReportKinds.h"
#include "SetupTableWindow.h"
#include "SettlementWindow.h"
#include "TableEditor.h"
#include "TillCatalog.h"
#include "TillSaleWriter.h"
#include "TillSettingsWindow.h"
#include "TillSetup.h"
#include "TillSetupKinds.h"
#include "Workstation.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimeEdit>

using namespace tevaro;
using test::typeInto;
using test::Workstation;

namespace {

using B = DataNavigator::Button;

// Focus comes first so the window's Return handling runs on the right box. Setting the text
// directly skips per-key handlers, and the Return then commits the box as a user would.
void enter(QLineEdit *box, const QString &text)
{
    box->setFocus();
    box->setText(text);
    QTest::keyClick(box, Qt::Key_Return);
}

// Calls value() with no check, so the literal must parse; the callers only pass fixed quantities
// such as "1" and "2".
Decimal dec(const char *text)
{
    return Decimal::parse(QString::fromLatin1(text)).value();
}

} // namespace

// A shop made from the configuration template sets its till up through the
// windows, a till sells with that set-up, and the cashier is settled and the
// settlement queried.
class TestTillRoad : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs init before every test function, so the backend requirement applies to each
    // one.
    void init() { TEVARO_REQUIRE_BACKEND(); }
    void setUpSellSettleAndQuery();
};

void TestTillRoad::setUpSellSettleAndQuery()
{
    QString error;
    // value_or turns a failed template into an empty list, and the next check then reports the
    // text the call left in error.
    QStringList rows = AccountSetTemplate::statements(AccountSetTemplate::Kind::Configuration, test::backend(),
                                                      test::serverConfig().schema, &error)
                           .value_or(QStringList());
    QVERIFY2(!rows.isEmpty(), qPrintable(error));
    rows << QStringLiteral("INSERT INTO QYDA (code, name) VALUES ('MD01', '门店')")
         << QStringLiteral("INSERT INTO CKDA (code, name) VALUES ('01', '门店仓')")
         << QStringLiteral("INSERT INTO LBDA (lbid, lbname) VALUES (1, '食品')")
         << QStringLiteral("INSERT INTO SPDA (code, name, lb, jldw, barcode, lsj) VALUES ('A1', '苹果', '食品', '千克', '6900001', 12.80)")
         << QStringLiteral("INSERT INTO SPDA (code, name, lb, jldw, barcode, lsj) VALUES ('B2', '牛奶', '食品', '盒', '6900002', 3.50)");
    // The account is built from the template rows plus the seed rows appended above, in that
    // order.
    Workstation ws(rows);
    QVERIFY(ws.account.ok());
    const WindowContext context = ws.context();

    // A cashier, with the default password he changes at once.
    {
        // Inserts C1 through the cashier set-up table rather than seeding it, so the password
        // window below meets the cashier with his default password.
        SetupTableWindow w(TillSetupKinds::cashiers(), context);
        QVERIFY(test::showActive(w));
        TableEditor &e = *w.editor();
        QTest::mouseClick(e.navigator()->button(B::Insert), Qt::LeftButton);
        const int row = e.records().currentIndex();
        typeInto(*e.grid(), row, 0, QStringLiteral("C1"));
        typeInto(*e.grid(), row, 1, QStringLiteral("王芳"));
        QTest::mouseClick(e.navigator()->button(B::Post), Qt::LeftButton);
    }
    {
        PasswordWindow w(PasswordWindow::Kind::Cashier, context);
        QVERIFY(test::showActive(w));
        enter(w.whoBox(), QStringLiteral("C1"));
        enter(w.oldBox(), test::serverConfig().schema.cashierDefaultPassword);
        enter(w.newBox(), QStringLiteral("pw1"));
        enter(w.repeatBox(), QStringLiteral("pw1"));
        QCOMPARE(ws.prompt.last(), QStringLiteral("密码已经更改。"));
    }
    // The till warehouse, a footer line and a promotion for the whole day.
    {
        TillSettingsWindow w(context);
        QVERIFY(test::showActive(w));
        // Emits activated(0) directly to pick the first warehouse; 01 is the only CKDA row seeded,
        // which is what the till reads back below.
        Q_EMIT w.warehouseBox()->activated(0);
        QTest::mouseClick(w.warehouseNavigator()->button(B::Post), Qt::LeftButton);
        QTest::mouseClick(w.footerNavigator()->button(B::Insert), Qt::LeftButton);
        // Insert on the footer navigator leaves a line editor in focus, and the footer text is
        // typed into that editor.
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->insert(QStringLiteral("谢谢惠顾"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::mouseClick(w.footerNavigator()->button(B::Post), Qt::LeftButton);
    }
    {
        PromotionsWindow w(context);
        QVERIFY(test::showActive(w));
        enter(w.codeBox(), QStringLiteral("6900002"));
        w.priceBox()->setText(QStringLiteral("2.99"));
        // A start time of midnight makes the promotion cover the whole day, so it applies at the
        // clock time used for the sale.
        w.startTime()->setTime(QTime(0, 0, 0));
        QTest::mouseClick(w.addButton(), Qt::LeftButton);
    }
    // Only the password change produced a prompt; the settings and promotion windows saved without
    // any message.
    QCOMPARE(ws.prompt.texts(), QStringList{QStringLiteral("密码已经更改。")});

    // The till signs the cashier on and sells with that set-up.
    QSqlDatabase till = ws.account.openAnother(QStringLiteral("till"));
    Status status;
    // The lowercase code "c1" still signs cashier C1 on, while the next line shows that a wrong
    // password is refused.
    QVERIFY(CashierLogin(till).login(QStringLiteral("c1"), QStringLiteral("pw1"), &status));
    QVERIFY(!CashierLogin(till).login(QStringLiteral("C1"), QStringLiteral("kelvimor"), &status));
    QCOMPARE(TillSetup(till).receiptFooter(&status), QStringList{QStringLiteral("谢谢惠顾")});
    QCOMPARE(TillSetup(till).warehouse(&status).value_or(QString()), QStringLiteral("01"));
    const QDateTime at = ws.clock.now();
    TillSale sale;
    sale.store = QStringLiteral("MD01");
    sale.till = QStringLiteral("01");
    sale.number = QStringLiteral("2612120001");
    sale.cashier = QStringLiteral("C1");
    sale.at = at;
    for (auto [code, qty] : {std::pair{"A1", "1"}, std::pair{"B2", "2"}}) {
        const auto line = TillCatalog(till).ring(QString::fromLatin1(code), dec(qty), Decimal(), at, &status);
        QVERIFY2(line, qPrintable(status.message()));
        sale.lines << *line;
    }
    QVERIFY(sale.lines[1].promotion);
    // 12.80 + 2 × 2.99 = 18.78: a cheque of 10, the rest in cash with 1.22 change.
    sale.tenders << TillTender{QStringLiteral("002"), Decimal(10)} << TillTender{QStringLiteral("001"), Decimal(10)};
    status = TillSaleWriter(till).write(sale);
    QVERIFY2(status.ok(), qPrintable(status.message()));
    // No stock row was seeded for B2, so selling 2 from warehouse 01 leaves its quantity at 0 − 2
    // = −2.00.
    QCOMPARE(Decimal::fromVariant(ws.account.scalar(QStringLiteral("SELECT kcsl FROM SPKCDA WHERE ckcode = '01' AND spcode = 'B2'")))->toString(2),
             QStringLiteral("-2.00"));

    // Settled at the back office, then queried.
    {
        SettlementWindow w(context);
        QVERIFY(test::showActive(w));
        QTest::keyClicks(w.cashierBox(), QStringLiteral("C1"));
        QTest::keyClick(w.cashierBox(), Qt::Key_Return);
        // Footer column 1 shows the sale total, 12.80 + 5.98 = 18.78.
        QCOMPARE(w.grid()->footerText(1), QStringLiteral("18.78"));
        QTest::mouseClick(w.saveButton(), Qt::LeftButton);
        QCOMPARE(ws.prompt.last(), QStringLiteral("是否现在结款？"));
    }
    QueryWindow q(ReportKinds::settlementQuery(), context);
    QTest::keyClicks(q.filterBox(QStringLiteral("Edit1")), QStringLiteral("1"));
    QTest::mouseClick(q.queryButton(), Qt::LeftButton);
    QCOMPARE(q.model()->rowCount(), 2);
    QCOMPARE(q.model()->value(0, QStringLiteral("skyname")).toString(), QStringLiteral("王芳"));
    QCOMPARE(q.grid()->footerText(4), QStringLiteral("18.78"));
    QCOMPARE(q.grid()->footerText(6), QStringLiteral("-18.78"));
    // After the save, no syfk row is left with zt equal to '未结款'.
    QCOMPARE(ws.account.scalar(QStringLiteral("SELECT COUNT(*) FROM syfk WHERE zt = '未结款'")).toInt(), 0);
}

QTEST_MAIN(TestTillRoad)
#include "tst_tillroad.moc"
