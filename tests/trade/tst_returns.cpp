/*
 * Drives the return windows of both trade sides end to end against a test account, checking the
 * database directly after each step. Each test builds an Office, which seeds master data and menu
 * rights, wires a Session, scripted prompt and dialogs and a fixed clock into a MainForm, and
 * opens document windows through main-menu commands. Side rows pick the sales or purchase tables,
 * fields and messages, so each test runs once per side. The helpers must be used in order: open a
 * form, save a header with newDocument, then type lines, copy from a source or approve, since
 * dialog answers are queued before the command that shows them.
 */
#include "ApproveDialog.h"
#include "Clock.h"
#include "Decimal.h"
#include "DocumentForm.h"
#include "FakePrompt.h"
#include "MainForm.h"
#include "Session.h"
#include "SourcePickerDialog.h"
#include "TestEnv.h"
#include "TradeWindows.h"
#include "WindowHost.h"
#include "WindowRegistry.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

using namespace tevaro;
using test::FakePrompt;
using test::ScriptedDialogs;
using test::TestAccountSet;

namespace {

// Master rows every test account starts with. A1 carries 2.00 and B2 1.00 in the jhj column; typed
// A1 lines are expected at 2.00 on both sides. The one warehouse '01' is the one every stock query
// reads.
const QStringList kMasters = {
    "INSERT INTO LBDA (lbid, lbname) VALUES (1, '饮料')",
    "INSERT INTO CKDA (code, name) VALUES ('01', '主仓')",
    "INSERT INTO GHSDA (code, name) VALUES ('G01', '供应商甲')",
    "INSERT INTO GHSDA (code, name) VALUES ('G02', '供应商乙')",
    "INSERT INTO KHDA (code, name) VALUES ('K01', '客户甲')",
    "INSERT INTO KHDA (code, name) VALUES ('K02', '客户乙')",
    "INSERT INTO RYDA (code, name, ywybz) VALUES ('01', '张三', 1)",
    "INSERT INTO CZYDA (czyid, czyname) VALUES ('SYSTEM', '系统管理员')",
    "INSERT INTO FPLX (fpname) VALUES ('增值税发票')",
    "INSERT INTO FPLX (fpname) VALUES ('普通发票')",
    "INSERT INTO FKFS (FKFS) VALUES ('现金')",
    "INSERT INTO SPDA (code, name, lb, jldw, bzgg, jhj, lsj, sybz) VALUES ('A1', '可乐', '饮料', '瓶', 12, 2.00, 3.00, 1)",
    "INSERT INTO SPDA (code, name, lb, jldw, bzgg, jhj, lsj, sybz) VALUES ('B2', '雪碧', '饮料', '瓶', 0, 1.00, 1.50, 1)",
};

// One side of the trade: the return, the posted document it copies, the order
// before that, and the payment that settles.
struct Side
{
    // Command names passed to MainForm::runCommand to open the return, source and order windows.
    const char *returnItem, *sourceItem, *orderItem; // main-menu commands
    QString returnHeader, returnLines, sourceHeader, sourceLines, orderHeader, orderLines;
    QString partnerField, orderPartnerField, partnerTable, partnerA, partnerB;
    QString warehouseMessage, sourceCaption, remark, paymentHeader, paymentLines;
    // +1 on the sales side, where a return raises stock, and -1 on the purchase side, where it
    // lowers it. With 50 in stock, returning 10 gives 60 or 40.
    int stockSign; // what the return does to stock
};

// Index 0 is the sales side and 1 the purchase side; sideRows only ever feeds these two values,
// and any other index reads past the array.
const Side &sideAt(int i)
{
    static const Side sides[] = {
        {"N29", "N28", "N27", "XSTH001", "XSTH002", "XSCH001", "XSCH002", "XSDD001", "XSDD002", "KH", "kh", "KHDA",
         "K01", "K02", QStringLiteral("请选择退入仓."), QStringLiteral("调销售单"), QStringLiteral("销售退货款(单号:"),
         "XSSK001", "XSSK002", 1},
        {"N33", "N32", "N31", "CGTH001", "CGTH002", "CGSH001", "CGSH002", "CGDD001", "CGDD002", "ghs", "ghs", "GHSDA",
         "G01", "G02", QStringLiteral("请选择退货仓."), QStringLiteral("调收货单"), QStringLiteral("采购退货款(单号:"),
         "CGFK001", "CGFK002", -1},
    };
    return sides[i];
}

// Shared _data function, so a test without extra columns runs once as "sales" and once as
// "purchase".
void sideRows()
{
    QTest::addColumn<int>("side");
    QTest::newRow("sales") << 0;
    QTest::newRow("purchase") << 1;
}

// Formats a database value to two decimals for string comparison. When fromVariant yields no value
// the result is "-999.00", which makes the comparison fail with a visible value.
QString dec(const QVariant &v)
{
    return Decimal::fromVariant(v).value_or(Decimal(-999)).toString(2);
}

// Per-test fixture: one fresh account, session and main window. Members are built in declaration
// order, so account and clock exist before the constructor body uses them; main is built last.
struct Office
{
    TestAccountSet account{kMasters};
    Session session;
    FakePrompt prompt;
    ScriptedDialogs dialogs;
    FixedClock clock{QDateTime(QDate(2026, 12, 12), QTime(9, 30))};
    WindowRegistry registry;
    std::unique_ptr<MainForm> main;
    // Refers into the static array in sideAt, so it stays valid for the fixture's whole life.
    const Side &side;

    explicit Office(int sideIndex) : side(sideAt(sideIndex))
    {
        // Grants operator SYSTEM every trade menu before MainForm is built.
        for (const char *r : {"采购订单", "采购收货", "采购退货", "采购付款单", "销售订单", "销售出货", "销售退货", "销售收款单"})
            account.exec("INSERT INTO menu (czyid, czyname, menuname) VALUES ('SYSTEM', 'x', ?)", {QString::fromUtf8(r)});
        session.setConnection(account.name(), account.db().connectionName());
        session.setOperatorId(QStringLiteral("SYSTEM"));
        // The period starts at the fixed clock's day.
        session.resetPeriod(clock.today());
        // Windows must be registered before MainForm takes the registry, or runCommand finds
        // nothing to open.
        TradeWindows::registerWindows(registry);
        main = std::make_unique<MainForm>(session, prompt, dialogs, clock, registry);
    }

    // Null when the command opened nothing or something other than a DocumentForm; callers QVERIFY
    // it.
    DocumentForm *open(const char *item) { return qobject_cast<DocumentForm *>(main->runCommand(QLatin1String(item))); }
    QVariant q(const QString &sql, const QVariantList &params = {}) { return account.scalar(sql, params); }
    QString stock(const char *spcode)
    {
        // Sums over warehouse '01' only; with no row the COALESCE gives 0, printed as "0.00".
        return dec(q("SELECT COALESCE(SUM(kcsl), 0) FROM SPKCDA WHERE ckcode = '01' AND spcode = ?", {QLatin1String(spcode)}));
    }
    QString balance(const QString &partner)
    {
        // Reads the partner's ye from the side's partner table; a missing partner row gives an
        // empty result, so dec prints "-999.00".
        return dec(q(QStringLiteral("SELECT COALESCE(ye, 0) FROM %1 WHERE code = ?").arg(side.partnerTable), {partner}));
    }

    // A posted source document of partner A: A1 x 10 at 2, B2 x 0, B2 x 4 at 1.5.
    QString postedSource(const QString &code)
    {
        // The header is inserted unposted, with the lines added after it, and is flipped to posted
        // only once they are in place.
        account.exec(QStringLiteral("INSERT INTO %1 (code, %2, ck, ywy, fplx, zt, kdr) VALUES (?, ?, '01', '01', '增值税发票', '未审核', 'SYSTEM')")
                         .arg(side.sourceHeader, side.partnerField),
                     {code, side.partnerA});
        // The middle line has quantity 0; the expected copy leaves it out, so the copied return
        // holds 20 + 6 = 26.
        for (const char *line : {"'A1', '可乐', '瓶', 12, 0, 10, 10, 2, 0, 20", "'B2', '雪碧', '瓶', 0, 0, 0, 0, 1.5, 0, 0",
                                 "'B2', '雪碧', '瓶', 0, 0, 4, 4, 1.5, 0, 6"})
            account.exec(QStringLiteral("INSERT INTO %1 (code, spcode, spname, jldw, bzgg, js, ss, sl, dj, sui, je) VALUES (?, %2)")
                             .arg(side.sourceLines, QString::fromUtf8(line)),
                         {code});
        account.exec(QStringLiteral("UPDATE %1 SET zt = '审核入账' WHERE code = ?").arg(side.sourceHeader), {code});
        return code;
    }

    // A saved document with partner, (warehouse,) salesman and a non-default invoice type.
    void newDocument(DocumentForm *form, const QString &partner, bool withWarehouse = true)
    {
        // Saving the header is what makes currentCode usable and lets lines be appended.
        DocumentController &c = form->controller();
        QVERIFY(c.newDocument());
        c.setHeaderValue(side.partnerField, partner);
        if (withWarehouse)
            c.setHeaderValue("ck", "01");
        c.setHeaderValue("ywy", "01");
        c.setHeaderValue("fplx", QStringLiteral("普通发票"));
        // QVERIFY returns only from this helper on failure, so the calling test keeps running; the
        // later comparisons are what catch it.
        QVERIFY(c.save());
    }
    // Types the item and quantity as a user would, so price and amount are filled by the
    // controller, then stores the line.
    void typeLine(DocumentForm *form, const char *spcode, const char *sl)
    {
        DocumentController &c = form->controller();
        QVERIFY(c.appendLine());
        c.lineTextTyped(c.lines().currentIndex(), "spcode", QLatin1String(spcode));
        c.lineTextTyped(c.lines().currentIndex(), "sl", QLatin1String(sl));
        QVERIFY(c.storePendingLine());
    }

    // F9 in the form, choosing `code` in its source picker; the listed codes are kept.
    QStringList copyFrom(DocumentForm *form, const QString &code)
    {
        QStringList listed;
        // The script runs synchronously inside trigger(), so capturing listed by reference is
        // valid. It records every code the picker offers and rejects the dialog when the wanted
        // one is missing, so nothing is copied.
        dialogs.scripts << [&listed, code](QDialog &dlg) {
            auto &d = static_cast<SourcePickerDialog &>(dlg);
            QAbstractItemModel *m = d.orderGrid()->model();
            for (int r = 0; r < m->rowCount(); ++r)
                listed << m->index(r, 0).data().toString();
            if (!listed.contains(code))
                return int(QDialog::Rejected);
            d.orderGrid()->selectRow(int(listed.indexOf(code)));
            QTest::mouseClick(d.okButton(), Qt::LeftButton);
            return d.result();
        };
        // The copy command is N4, the same one whose caption sourceCopyReplacesTheLines checks.
        form->command("N4")->trigger();
        return listed;
    }

    void approve(DocumentForm *form, const QString &amount)
    {
        // Queues the approval dialog's behaviour: enter the settled amount, answer yes to the
        // prompt that follows, then press OK.
        dialogs.scripts << [amount, this](QDialog &dlg) {
            auto &a = static_cast<ApproveDialog &>(dlg);
            a.amountBox()->setText(amount);
            prompt.answers << true;
            QTest::mouseClick(a.okButton(), Qt::LeftButton);
            return dlg.result();
        };
        form->command("N3")->trigger();
    }

    // The return's lines: spcode|spname|sl|je|ddcode.
    QStringList lines(const QString &table, const QString &code)
    {
        QStringList out;
        QSqlQuery rows(account.db());
        rows.prepare(QStringLiteral("SELECT spcode, spname, sl, je, ddcode FROM %1 WHERE code = ? ORDER BY id").arg(table));
        rows.addBindValue(code);
        // A failed query yields a single marker entry, so the comparison prints it instead of an
        // empty list.
        if (!rows.exec())
            return {QStringLiteral("query failed")};
        while (rows.next())
            out << rows.value(0).toString() + "|" + rows.value(1).toString() + "|" + dec(rows.value(2)) + "|"
                       + dec(rows.value(3)) + "|" + rows.value(4).toString();
        return out;
    }
};

} // namespace

// Each test builds its own Office, so no state carries over between test functions or rows.
class TestReturns : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // init runs before every test function and every data row.
    void init() { TEVARO_REQUIRE_BACKEND(); }
    void sourceCopyReplacesTheLines_data() { sideRows(); }
    void sourceCopyReplacesTheLines();
    void warehouseIsAskedFor_data() { sideRows(); }
    void warehouseIsAskedFor();
    void approvalSettlesTheRefund_data();
    void approvalSettlesTheRefund();
    void staleApprovalPaysNothing_data() { sideRows(); }
    void staleApprovalPaysNothing();
    void wholeRoad_data() { sideRows(); }
    void wholeRoad();
};

void TestReturns::sourceCopyReplacesTheLines()
{
    QFETCH(int, side);
    Office o(side);
    QVERIFY(o.account.ok());
    // S1 is posted with partner A; S2 below is unposted, and only S1 may appear in the picker.
    const QString source = o.postedSource("S1");
    // An unposted document is not offered.
    o.account.exec(QStringLiteral("INSERT INTO %1 (code, %2, zt) VALUES ('S2', ?, '未审核')").arg(o.side.sourceHeader, o.side.partnerField),
                   {o.side.partnerA});
    DocumentForm *ret = o.open(o.side.returnItem);
    QVERIFY(ret);
    QCOMPARE(ret->command("N4")->text(), o.side.sourceCaption);
    o.newDocument(ret, o.side.partnerB);
    // This typed B2 line must be gone after the copy: the source's lines replace it rather than
    // adding to it.
    o.typeLine(ret, "B2", "7");
    const QString r1 = ret->controller().currentCode();
    QCOMPARE(o.copyFrom(ret, source), QStringList{"S1"});
    const QStringList copied{"A1|可乐|10.00|20.00|S1", "B2|雪碧|4.00|6.00|S1"};
    QCOMPARE(o.lines(o.side.returnLines, r1), copied);
    const auto header = [&](const char *field, const QString &code) {
        return o.q(QStringLiteral("SELECT %1 FROM %2 WHERE code = ?").arg(QLatin1String(field), o.side.returnHeader), {code}).toString();
    };
    // The copy overwrites the partner (B becomes A) and keeps the return's own invoice type (普通发票
    // instead of the source's 增值税发票); ck and ywy are '01' on both documents, so they are equal
    // either way.
    QCOMPARE(header(o.side.partnerField.toLatin1().constData(), r1), o.side.partnerA);
    QCOMPARE(header("ck", r1), QStringLiteral("01"));
    QCOMPARE(header("ywy", r1), QStringLiteral("01"));
    QCOMPARE(header("fplx", r1), QStringLiteral("普通发票"));
    QCOMPARE(dec(header("zje", r1)), QStringLiteral("26.00"));
    // The same document copied into a second return, in full again.
    o.newDocument(ret, o.side.partnerB);
    const QString r2 = ret->controller().currentCode();
    // Copying S1 a second time still gives the full quantities: the first return does not reduce
    // what the source offers.
    o.copyFrom(ret, source);
    QCOMPARE(o.lines(o.side.returnLines, r2), copied);
    // Neither copy showed any message.
    QVERIFY(o.prompt.shown.isEmpty());
}

void TestReturns::warehouseIsAskedFor()
{
    QFETCH(int, side);
    Office o(side);
    QVERIFY(o.account.ok());
    DocumentForm *ret = o.open(o.side.returnItem);
    QVERIFY(ret);
    o.newDocument(ret, o.side.partnerA, false);
    o.typeLine(ret, "A1", "1");
    // Each of these commands, run with no warehouse on the header, must stop with the side's
    // warehouse message: a warning for approval (N3), an error for the other two.
    for (const char *command : {"N9", "N4", "N3"}) {
        o.prompt.clear();
        ret->command(QLatin1String(command))->trigger();
        QCOMPARE(o.prompt.texts(), QStringList{o.side.warehouseMessage});
        QCOMPARE(o.prompt.shown.first().icon, QLatin1String(command) == QLatin1String("N3") ? FakePrompt::Icon::Warning
                                                                                             : FakePrompt::Icon::Error);
    }
    // No dialog opened, so the picker and the approval dialog were never reached.
    QVERIFY(o.dialogs.ran.isEmpty());
}

void TestReturns::approvalSettlesTheRefund_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<QString>("amount");
    // Starting from 0, the return of 20 gives -20. A positive settlement is added back: 20 gives 0
    // and 25 gives 5. A zero or negative amount settles nothing, so -5 still gives -20.
    QTest::addColumn<QString>("balance"); // the partner's, after: the return lowers it by 20
    for (int s : {0, 1}) {
        const char *name = s == 0 ? "sales" : "purchase";
        QTest::addRow("%s, nothing settled", name) << s << "0" << "-20.00";
        QTest::addRow("%s, below zero", name) << s << "-5" << "-20.00";
        QTest::addRow("%s, the total", name) << s << "20" << "0.00";
        QTest::addRow("%s, above the total", name) << s << "25" << "5.00";
    }
}

void TestReturns::approvalSettlesTheRefund()
{
    QFETCH(int, side);
    QFETCH(QString, amount);
    QFETCH(QString, balance);
    Office o(side);
    QVERIFY(o.account.ok());
    // Stock to take back out on the purchase side.
    QVERIFY(o.account.exec("UPDATE SPKCDA SET kcsl = 50 WHERE ckcode = '01' AND spcode = 'A1'"));
    DocumentForm *ret = o.open(o.side.returnItem);
    QVERIFY(ret);
    o.newDocument(ret, o.side.partnerA);
    o.typeLine(ret, "A1", "10"); // typed at the purchase price 2.00: 20
    const QString code = ret->controller().currentCode();
    o.approve(ret, amount);
    QCOMPARE(o.prompt.last(), QStringLiteral("此单据已审核入账成功."));
    QCOMPARE(o.q(QStringLiteral("SELECT zt FROM %1 WHERE code = ?").arg(o.side.returnHeader), {code}).toString(),
             QStringLiteral("审核入账"));
    QCOMPARE(o.stock("A1"), o.side.stockSign > 0 ? QStringLiteral("60.00") : QStringLiteral("40.00"));
    QCOMPARE(o.balance(o.side.partnerA), balance);
    // Only a strictly positive amount produces a payment document; "0" and "-5" leave the payment
    // tables empty.
    const bool paid = Decimal::parse(amount)->sign() > 0;
    QCOMPARE(o.q(QStringLiteral("SELECT COUNT(*) FROM %1").arg(o.side.paymentHeader)).toInt(), paid ? 1 : 0);
    // The settlement writes a payment header only, never payment lines.
    QCOMPARE(o.q(QStringLiteral("SELECT COUNT(*) FROM %1").arg(o.side.paymentLines)).toInt(), 0);
    if (paid) {
        QSqlQuery p(o.account.db());
        QVERIFY(p.exec(QStringLiteral("SELECT fkje, bz, zt, %1 FROM %2").arg(o.side.orderPartnerField, o.side.paymentHeader)));
        QVERIFY(p.next());
        // The payment amount is stored negated: settling 25 gives -25.00.
        QCOMPARE(dec(p.value(0)), "-" + Decimal::parse(amount)->toString(2));
        // The remark is the side's prefix, the return's code and a closing bracket.
        QCOMPARE(p.value(1).toString(), o.side.remark + code + ")");
        QCOMPARE(p.value(2).toString(), QStringLiteral("审核入账"));
        QCOMPARE(p.value(3).toString(), o.side.partnerA);
    }
    // Posted: read-only, no second approval. A new return is open again; back to the posted one, closed again.
    DocumentController &c = ret->controller();
    QVERIFY(!c.headerEditorsEditable());
    QVERIFY(!ret->command("N3")->isEnabled());
    o.newDocument(ret, o.side.partnerA);
    QVERIFY(c.headerEditorsEditable());
    QVERIFY(ret->command("N3")->isEnabled());
    c.first();
    QCOMPARE(c.currentCode(), code);
    QVERIFY(!c.headerEditorsEditable());
    QVERIFY(!ret->command("N3")->isEnabled());
}

void TestReturns::staleApprovalPaysNothing()
{
    QFETCH(int, side);
    Office o(side);
    QVERIFY(o.account.ok());
    DocumentForm *ret = o.open(o.side.returnItem);
    QVERIFY(ret);
    o.newDocument(ret, o.side.partnerA);
    o.typeLine(ret, "A1", "10");
    const QString code = ret->controller().currentCode();
    // Posted meanwhile at another workstation; this window still shows it open.
    QVERIFY(o.account.exec(QStringLiteral("UPDATE %1 SET zt = '审核入账' WHERE code = ?").arg(o.side.returnHeader), {code}));
    const QString balance = o.balance(o.side.partnerA);
    o.approve(ret, "20");
    QVERIFY(o.prompt.texts().contains(QStringLiteral("单据已经入账,不能再做修改.")));
    QVERIFY(!o.prompt.texts().contains(QStringLiteral("此单据已审核入账成功.")));
    QCOMPARE(o.q(QStringLiteral("SELECT COUNT(*) FROM %1").arg(o.side.paymentHeader)).toInt(), 0);
    QCOMPARE(o.balance(o.side.partnerA), balance);
    QVERIFY(!ret->controller().headerEditorsEditable());
}

void TestReturns::wholeRoad()
{
    QFETCH(int, side);
    Office o(side);
    QVERIFY(o.account.ok());
    const Side &s = o.side;
    // 100 in stock leaves room for both directions: the source moves 30 and the return moves 10
    // back.
    QVERIFY(o.account.exec("UPDATE SPKCDA SET kcsl = 100 WHERE ckcode = '01' AND spcode = 'A1'"));
    // The order: 30 A1 at 2.00.
    DocumentForm *order = o.open(s.orderItem);
    QVERIFY(order);
    QVERIFY(order->controller().newDocument());
    order->controller().setHeaderValue(s.orderPartnerField, s.partnerA);
    QVERIFY(order->controller().save());
    o.typeLine(order, "A1", "30");
    const QString orderCode = order->controller().currentCode();
    // 30 at 2.00 gives an order total of 60.00.
    QCOMPARE(dec(o.q(QStringLiteral("SELECT zje FROM %1 WHERE code = ?").arg(s.orderHeader), {orderCode})), QStringLiteral("60.00"));

    // The receipt or shipment copies it and is approved unpaid: the order closes.
    DocumentForm *source = o.open(s.sourceItem);
    QVERIFY(source);
    o.newDocument(source, s.partnerB);
    // The source is saved with partner B; copying the order, like a return's copy, brings in its
    // lines.
    QCOMPARE(o.copyFrom(source, orderCode), QStringList{orderCode});
    const QString sourceCode = source->controller().currentCode();
    // Approving with "0" posts the source unpaid, which takes the partner balance to 60 and must
    // mark the order 执行完毕.
    o.approve(source, "0");
    QCOMPARE(o.q(QStringLiteral("SELECT zt FROM %1 WHERE code = ?").arg(s.orderHeader), {orderCode}).toString(),
             QStringLiteral("执行完毕"));
    const QString afterSource = s.stockSign > 0 ? QStringLiteral("70.00") : QStringLiteral("130.00");
    QCOMPARE(o.stock("A1"), afterSource);
    QCOMPARE(o.balance(s.partnerA), QStringLiteral("60.00"));
    // The closed order is read-only in its window once read again.
    order->controller().refreshAll();
    QVERIFY(!order->controller().headerEditorsEditable());

    // A return of 10 of the 30, settled at once.
    DocumentForm *ret = o.open(s.returnItem);
    QVERIFY(ret);
    o.newDocument(ret, s.partnerB);
    o.copyFrom(ret, sourceCode);
    DocumentController &r = ret->controller();
    const QString returnCode = r.currentCode();
    // The whole source quantity (30, amount 60) is copied, with the source code in ddcode.
    QCOMPARE(o.lines(s.returnLines, returnCode), QStringList{"A1|可乐|30.00|60.00|" + sourceCode});
    r.lines().first();
    // Changing the first line to 10 reprices it to 20, the amount then settled in full.
    r.lineTextTyped(0, "sl", "10");
    QVERIFY(r.storePendingLine());
    o.approve(ret, "20");
    QCOMPARE(o.prompt.last(), QStringLiteral("此单据已审核入账成功."));
    // The return moves 10 back: 70 becomes 80 on the sales side and 130 becomes 120 on the
    // purchase side.
    QCOMPARE(o.stock("A1"), s.stockSign > 0 ? QStringLiteral("80.00") : QStringLiteral("120.00"));
    // 60 owed, 20 returned, 20 refunded: still 60.
    QCOMPARE(o.balance(s.partnerA), QStringLiteral("60.00"));
    // What the source still has open is untouched by the return and its refund.
    QCOMPARE(dec(o.q(QStringLiteral("SELECT zje - COALESCE(yfje, 0) FROM %1 WHERE code = ?").arg(s.sourceHeader), {sourceCode})),
             QStringLiteral("60.00"));
    // Only one payment exists, the return's refund, stored as -20.00; approving the source with 0
    // created none.
    QCOMPARE(dec(o.q(QStringLiteral("SELECT fkje FROM %1").arg(s.paymentHeader))), QStringLiteral("-20.00"));
}

// Generates main(), which runs every private slot of TestReturns once per data row.
QTEST_MAIN(TestReturns)
#include "tst_returns.moc"
