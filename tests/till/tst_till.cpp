/*
 * Exercises the till side of the books on whichever backend the run selects. It covers ringing
 * goods up from the catalog, writing a sale through TillSaleWriter, cashier login, promotion
 * prices, sale numbers, the setup a till reads and the tevaro-till command-line tool. Most cases
 * make a fresh TestAccountSet, fill it with seedShop() and check the rows written; cases that only
 * read share one shop made on first use. Refusal cases take a trace() before and after, so a
 * refused sale must leave row counts and warehouse 01 stock unchanged. Figures are compared as
 * text at a fixed scale through num(), so both engines' numeric types compare alike.
 */
#include "CashierLogin.h"
#include "Decimal.h"
#include "SqlDate.h"
#include "TestEnv.h"
#include "TillCatalog.h"
#include "TillCommandLine.h"
#include "TillSaleNumbers.h"
#include "TillSaleWriter.h"
#include "TillSetup.h"

#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTest>

#include <memory>

using namespace tevaro;
using tevaro::test::TestAccountSet;

namespace {

const QDate kDay(2024, 5, 6);
// Falls inside B2's promotion: 6 May is between 1 and 10 May, and 14:23:45 is between 08:00 and
// 20:00.
const QDateTime kAt(kDay, QTime(14, 23, 45));

QVariant ts(const QDate &d, const QTime &t = QTime(0, 0))
{
    // The time defaults to midnight, so a date alone binds as the start of that day.
    return SqlDate::bind(QDateTime(d, t));
}

// A small shop: two warehouses, the tills sell from 01; A1 is weighed, B2 is
// on promotion in early May during the day.
void seedShop(TestAccountSet &a)
{
    const QStringList rows = {
        "INSERT INTO QYDA (code, name) VALUES ('MD01', '门店')",
        "INSERT INTO LBDA (lbid, lbname) VALUES (1, '食品')",
        "INSERT INTO CKDA (code, name) VALUES ('01', '门店仓')",
        "INSERT INTO CKDA (code, name) VALUES ('02', '总仓')",
        "INSERT INTO SPDA (code, name, lb, jldw, barcode, lsj) VALUES ('A1', '苹果', '食品', '千克', '6900001', 12.80)",
        "INSERT INTO SPDA (code, name, lb, jldw, barcode, lsj) VALUES ('B2', '牛奶', '食品', '盒', '6900002', 3.50)",
        "INSERT INTO skyda (skyid, skyname) VALUES ('S1', '新收银员')",
        "INSERT INTO skyda (skyid, skyname, skypass) VALUES ('S2', '王芳', 's3cret')",
        "INSERT INTO skyda (skyid, skyname, skypass) VALUES ('S3', '李明', '')",
        "INSERT INTO syfkfs (code, name, yn_ce) VALUES ('02', '银行卡', '否')",
        "INSERT INTO syfkfs (code, name, yn_ce) VALUES ('01', '现金', '是')",
        "INSERT INTO POSCK (code) VALUES ('01')",
        "INSERT INTO HYDA (code, name) VALUES ('H001', '会员甲')",
        "INSERT INTO posprntx (text) VALUES ('谢谢惠顾')",
        "INSERT INTO posprntx (text) VALUES ('欢迎再来')",
        "INSERT INTO qx001 (passw) VALUES ('1234')",
        "UPDATE SPKCDA SET kcsl = 10 WHERE spcode IN ('A1', 'B2')",
    };
    // Each row is checked on its own so a failing statement is named in the message.
    for (const QString &r : rows)
        QVERIFY2(a.exec(r), qPrintable(r));
    // The daily hours are stored as times on 1900-01-01 and the days as dates at midnight.
    // Together they give 1–10 May, 08:00 to 20:00 each day.
    QVERIFY(a.exec("INSERT INTO xscx_t (spcode, cxj, rq_s, rq_e, time_s, time_e) VALUES ('B2', 2.99, ?, ?, ?, ?)",
                   {ts(QDate(2024, 5, 1)), ts(QDate(2024, 5, 10)), ts(QDate(1900, 1, 1), QTime(8, 0)),
                    ts(QDate(1900, 1, 1), QTime(20, 0))}));
}

Decimal dec(const char *text)
{
    // Only for literals that parse; value() on an empty optional throws.
    return Decimal::parse(QString::fromLatin1(text)).value();
}

QString num(const QVariant &v, int scale)
{
    const auto d = Decimal::fromVariant(v);
    // Shows "NULL" for anything that is not a number, including the invalid QVariant that scalar()
    // returns when there is no row.
    return d ? d->toString(scale) : QStringLiteral("NULL");
}

// 0.345 kg of A1 at 12.80 and two B2 at the promotion price with 10% off:
// 4.42 + (5.98 − 0.60) = 9.80 due, 0.60 discount.
TillSale sampleSale(const QString &number)
{
    TillSale s;
    s.store = QStringLiteral("MD01");
    s.till = QStringLiteral("001");
    s.number = number;
    s.cashier = QStringLiteral("S2");
    s.at = kAt;
    // A1: 0.345 × 12.80 = 4.416, which is 4.42. B2: 2 × 2.99 = 5.98, less 10% (0.598, which is
    // 0.60), gives 5.38. The total is 9.80.
    s.lines << TillSaleLine{QStringLiteral("A1"), dec("0.345"), dec("12.80"), Decimal(), false}
            << TillSaleLine{QStringLiteral("B2"), Decimal(2), dec("2.99"), Decimal(10), true};
    // One cash tender of 20 against 9.80 due leaves 10.20 in change.
    s.tenders << TillTender{QStringLiteral("01"), Decimal(20)};
    return s;
}

// "01:5;02:3.5" → tenders.
QList<TillTender> tenders(const QString &text)
{
    QList<TillTender> out;
    // SkipEmptyParts makes an empty text an empty list and ignores a trailing ';'.
    for (const QString &part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList kv = part.split(QLatin1Char(':'));
        out << TillTender{kv.at(0), Decimal::parse(kv.at(1)).value()};
    }
    return out;
}

QString storedText(const QList<TillTender> &stored)
{
    QStringList parts;
    for (const TillTender &t : stored)
        parts << t.method + QLatin1Char(':') + t.amount.toString(2);
    return parts.join(QLatin1Char(';'));
}

// Everything a sale can leave behind, for "nothing was written" checks.
struct Trace
{
    int sales, lines, payments, members;
    QString stockA1, stockB2;
    // The defaulted == compares all six fields; QCOMPARE prints a mismatch through the toString
    // specialisation below.
    bool operator==(const Trace &) const = default;
};

Trace trace(TestAccountSet &a)
{
    auto count = [&](const char *table) { return a.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(); };
    auto stock = [&](const char *code) {
        // Only warehouse 01, the one the tills sell from, at two places.
        return num(a.scalar("SELECT kcsl FROM SPKCDA WHERE ckcode = '01' AND spcode = ?", {QString::fromLatin1(code)}), 2);
    };
    return Trace{count("spxs_m"), count("spxs_s"), count("syfk"), count("HYXF"), stock("A1"), stock("B2")};
}

} // namespace

namespace QTest {
template <>
char *toString(const Trace &t)
{
    // qstrdup because QTest frees the returned string with delete[].
    return qstrdup(qPrintable(QStringLiteral("sales %1 lines %2 payments %3 members %4 stock A1 %5 B2 %6")
                                  .arg(t.sales).arg(t.lines).arg(t.payments).arg(t.members)
                                  .arg(t.stockA1, t.stockB2)));
}
} // namespace QTest

class TestTill : public QObject
{
    Q_OBJECT
    // Shared by the cases that only read.
    std::unique_ptr<TestAccountSet> m_shop;

    // Made on first use and kept until cleanupTestCase. A set that failed is kept too, so each
    // case reports it through ok().
    TestAccountSet *shop()
    {
        if (!m_shop) {
            m_shop = std::make_unique<TestAccountSet>();
            if (m_shop->ok())
                seedShop(*m_shop);
        }
        return m_shop.get();
    }

private Q_SLOTS:
    // init() runs before every test function, so each one skips on its own when the backend is
    // missing.
    void init() { TEVARO_REQUIRE_BACKEND(); }
    // Dropped while the application still exists, so its destructor queues the server database for
    // the exit-time drop.
    void cleanupTestCase() { m_shop.reset(); }
    void saleRowsAsATillWritesThem();
    void weighedSaleMovesStockThroughTheTrigger();
    void payments_data();
    void payments();
    void duplicateSaleNumberRefusedWhole_data();
    void duplicateSaleNumberRefusedWhole();
    void refusedSaleLeavesNothing_data();
    void refusedSaleLeavesNothing();
    void figuresBeyondTheColumns_data();
    void figuresBeyondTheColumns();
    void toolAnswersOverflowWithOneLine();
    void toolSaysWhyItCannotOpen_data();
    void toolSaysWhyItCannotOpen();
    void toolRefusesAFigureBeyondItsColumn();
    void cashierLogin_data();
    void cashierLogin();
    void promotionPrice_data();
    void promotionPrice();
    void saleNumbers();
    void setupAsATillReadsIt();
};

void TestTill::saleRowsAsATillWritesThem()
{
    TestAccountSet a;
    QVERIFY2(a.ok(), qPrintable(a.status().message()));
    seedShop(a);

    // Rung up as the till does: by barcode and code, priced from the catalog.
    TillCatalog catalog(a.db());
    Status st;
    TillSale sale = sampleSale(QStringLiteral("2405060001"));
    sale.memberCard = QStringLiteral("H001");
    // A1 is rung by its barcode and B2 by its code with 10% off; both are priced at kAt, so B2
    // gets 2.99.
    const auto apple = catalog.ring(QStringLiteral("6900001"), dec("0.345"), Decimal(), kAt, &st);
    const auto milk = catalog.ring(QStringLiteral("B2"), Decimal(2), Decimal(10), kAt, &st);
    QVERIFY2(apple && milk, qPrintable(st.message()));
    sale.lines = {*apple, *milk};
    QCOMPARE(sale.total(), dec("9.80"));

    QList<TillTender> stored;
    Decimal change;
    // stored receives the tender rows written, and change what is given back: 20 − 9.80 = 10.20.
    st = TillSaleWriter(a.db()).write(sale, &stored, &change);
    QVERIFY2(st.ok(), qPrintable(st.message()));
    QCOMPARE(change.toString(2), QStringLiteral("10.20"));

    QSqlQuery q(a.db());
    QVERIFY(q.exec("SELECT mdid, posid, xsid, xsrq, skyid, xsje, zkje, xssd FROM spxs_m"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("MD01"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("001"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("2405060001"));
    // xsrq keeps the day only, at midnight.
    QCOMPARE(SqlDate::read(q.value(3)), QDateTime(kDay, QTime(0, 0)));
    QCOMPARE(q.value(4).toString(), QStringLiteral("S2"));
    QCOMPARE(num(q.value(5), 4), QStringLiteral("9.8000"));
    QCOMPARE(num(q.value(6), 4), QStringLiteral("0.6000"));
    // xssd is the hour of the sale: 14 from 14:23:45.
    QCOMPARE(q.value(7).toString(), QStringLiteral("14"));
    QVERIFY(!q.next());

    QVERIFY(q.exec("SELECT xsid, spcode, dj, sl, je, zk, zkje, xsrq, sfcx FROM spxs_s ORDER BY spcode"));
    // A1 has no discount and is not on promotion (否). B2 is 5.98 − 0.60 = 5.38 and on promotion
    // (是).
    const QList<QStringList> expectedLines = {
        {"2405060001", "A1", "12.8000", "0.3450", "4.4200", "0.0000", "0.0000", "否"},
        {"2405060001", "B2", "2.9900", "2.0000", "5.3800", "10.0000", "0.6000", "是"},
    };
    for (const QStringList &e : expectedLines) {
        QVERIFY(q.next());
        const QStringList actual = {q.value(0).toString(), q.value(1).toString(), num(q.value(2), 4),
                                    num(q.value(3), 4),   num(q.value(4), 4),    num(q.value(5), 4),
                                    num(q.value(6), 4),   q.value(8).toString()};
        QCOMPARE(actual, e);
        QCOMPARE(SqlDate::read(q.value(7)), QDateTime(kDay, QTime(0, 0)));
    }
    QVERIFY(!q.next());

    QVERIFY(q.exec("SELECT mdid, posid, xsrq, xsid, fkfsid, fkje, zt FROM syfk"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("MD01"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("001"));
    QCOMPARE(SqlDate::read(q.value(2)), QDateTime(kDay, QTime(0, 0)));
    QCOMPARE(q.value(3).toString(), QStringLiteral("2405060001"));
    QCOMPARE(q.value(4).toString(), QStringLiteral("01"));
    QCOMPARE(num(q.value(5), 2), QStringLiteral("9.80")); // net of the change
    QCOMPARE(q.value(6).toString(), QStringLiteral("未结款"));
    QVERIFY(!q.next());

    QVERIFY(q.exec("SELECT hyid, xsid FROM HYXF"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("H001"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("2405060001"));
    QVERIFY(!q.next());

    // The reports read it: the member purchase view and the settlement view.
    QCOMPARE(a.scalar("SELECT COUNT(*) FROM hyxf_v WHERE hyid = 'H001'").toInt(), 2);
    QCOMPARE(num(a.scalar("SELECT SUM(fkje) FROM syjk_v WHERE skyid = 'S2' AND zt = '未结款'"), 2),
             QStringLiteral("9.80"));
}

void TestTill::weighedSaleMovesStockThroughTheTrigger()
{
    TestAccountSet a;
    QVERIFY2(a.ok(), qPrintable(a.status().message()));
    seedShop(a);
    // 10.00 in every warehouse, so a move in the wrong one shows.
    QVERIFY(a.exec("UPDATE SPKCDA SET kcsl = 10.00"));
    // Codes come as typed, trailing blanks and all; they are stored as the books compare them.
    TillSale sale = sampleSale(QStringLiteral("W1 "));
    sale.store += QLatin1String("  ");
    sale.cashier += QLatin1Char(' ');
    sale.tenders.first().method += QLatin1Char(' ');
    sale.lines = {TillSaleLine{QStringLiteral("A1 "), dec("0.345"), dec("12.80"), Decimal(), false}};
    const Status st = TillSaleWriter(a.db()).write(sale);
    QVERIFY2(st.ok(), qPrintable(st.message()));
    QCOMPARE(a.scalar("SELECT xsid || mdid || skyid FROM spxs_m").toString(), QStringLiteral("W1MD01S2"));
    QCOMPARE(a.scalar("SELECT xsid || spcode FROM spxs_s").toString(), QStringLiteral("W1A1"));
    QCOMPARE(a.scalar("SELECT xsid || fkfsid FROM syfk").toString(), QStringLiteral("W101"));
    // Stock keeps the weighed quantity's decimals.
    QCOMPARE(num(a.scalar("SELECT kcsl FROM SPKCDA WHERE ckcode = '01' AND spcode = 'A1'"), 4), QStringLiteral("9.6550"));
    // Only the till warehouse moves.
    QCOMPARE(num(a.scalar("SELECT kcsl FROM SPKCDA WHERE ckcode = '02' AND spcode = 'A1'"), 2), QStringLiteral("10.00"));
    QCOMPARE(num(a.scalar("SELECT kcsl FROM SPKCDA WHERE ckcode = '01' AND spcode = 'B2'"), 2), QStringLiteral("10.00"));
}

void TestTill::payments_data()
{
    QTest::addColumn<QString>("tendered");
    QTest::addColumn<QString>("stored"); // empty: refused
    QTest::addColumn<QString>("change");
    // The sample sale is due 9.80. 01 is cash (may exceed), 02 a card (may not).
    QTest::newRow("exact cash") << "01:9.80" << "01:9.80" << "0.00";
    QTest::newRow("cash with change") << "01:20" << "01:9.80" << "10.20";
    QTest::newRow("card exactly") << "02:9.80" << "02:9.80" << "0.00";
    QTest::newRow("card part, change from cash") << "02:5;01:10" << "02:5.00;01:4.80" << "5.20";
    QTest::newRow("cash twice is one row") << "01:5;01:10" << "01:9.80" << "5.20";
    QTest::newRow("cash all given back") << "02:9.80;01:5" << "02:9.80" << "5.00";
    QTest::newRow("card above the amount due") << "02:10" << "" << "";
    QTest::newRow("card above due beside cash") << "01:5;02:9.90" << "" << "";
    QTest::newRow("short") << "01:9.79" << "" << "";
    QTest::newRow("unknown method") << "09:20" << "" << "";
    QTest::newRow("zero tender") << "01:0;01:9.80" << "" << "";
}

void TestTill::payments()
{
    QFETCH(QString, tendered);
    QFETCH(QString, stored);
    QFETCH(QString, change);
    TestAccountSet a;
    QVERIFY2(a.ok(), qPrintable(a.status().message()));
    seedShop(a);
    const Trace before = trace(a);

    TillSale sale = sampleSale(QStringLiteral("P1"));
    sale.tenders = tenders(tendered);
    QList<TillTender> written;
    Decimal back;
    const Status st = TillSaleWriter(a.db()).write(sale, &written, &back);
    if (stored.isEmpty()) {
        QVERIFY(!st.ok());
        // A refused sale must leave every table it touches as it was.
        QCOMPARE(trace(a), before);
        return;
    }
    QVERIFY2(st.ok(), qPrintable(st.message()));
    QCOMPARE(storedText(written), stored);
    QCOMPARE(back.toString(2), change);
    QSqlQuery q(a.db());
    QVERIFY(q.exec("SELECT fkfsid, fkje FROM syfk WHERE xsid = 'P1'"));
    QList<TillTender> rows;
    while (q.next())
        rows << TillTender{q.value(0).toString(), Decimal::fromVariant(q.value(1)).value()};
    // Row order is not fixed, so both sides are sorted by method.
    std::sort(rows.begin(), rows.end(), [](const TillTender &x, const TillTender &y) { return x.method < y.method; });
    QList<TillTender> expected = tenders(stored);
    std::sort(expected.begin(), expected.end(), [](const TillTender &x, const TillTender &y) { return x.method < y.method; });
    QCOMPARE(storedText(rows), storedText(expected));
}

void TestTill::duplicateSaleNumberRefusedWhole_data()
{
    QTest::addColumn<QString>("second");
    QTest::newRow("same number") << "AB0001";
    // Sale numbers are compared regardless of case, so this is refused as a duplicate too.
    QTest::newRow("differs in case only") << "ab0001";
}

void TestTill::duplicateSaleNumberRefusedWhole()
{
    QFETCH(QString, second);
    TestAccountSet a;
    QVERIFY2(a.ok(), qPrintable(a.status().message()));
    seedShop(a);
    TillSale first = sampleSale(QStringLiteral("AB0001"));
    // The first sale is A1 alone, 4.42, paid exactly in cash.
    first.lines.removeLast();
    first.tenders = tenders("01:4.42");
    QVERIFY(TillSaleWriter(a.db()).write(first).ok());
    const Trace after = trace(a);

    // The second sale would add lines, payments, a member row and stock moves.
    TillSale again = sampleSale(second);
    again.memberCard = QStringLiteral("H001");
    again.tenders = tenders("02:5;01:10");
    const Status st = TillSaleWriter(a.db()).write(again);
    QVERIFY(!st.ok());
    QCOMPARE(st.kind(), DbErrorKind::Unique);
    QCOMPARE(st.message(), QStringLiteral("销售单号 %1 已存在.").arg(second));
    QCOMPARE(trace(a), after);
}

void TestTill::refusedSaleLeavesNothing_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("secondGoods");
    QTest::addColumn<QString>("member");
    // One character longer than the ten-character numbers TillSaleNumbers hands out.
    QTest::newRow("number of 11 characters") << "24050600011" << "B2" << "";
    // The first line has already lowered stock when the second one fails.
    QTest::newRow("unknown goods on the second line") << "R1" << "ZZ" << "";
    QTest::newRow("unknown member card") << "R1" << "B2" << "H999";
}

void TestTill::figuresBeyondTheColumns_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("tender");
    QTest::addColumn<QString>("message");
    // The first three rows overflow B2's line, either its quantity or its amount; the last
    // overflows the payment, which has a message of its own.
    QTest::newRow("10^20 units") << "100000000000000000000" << "1" << "20" << "商品 B2 的数量或金额超出了允许的范围.";
    QTest::newRow("38-digit quantity") << "12345678901234567890123456789012345678" << "2.99" << "20"
                                       << "商品 B2 的数量或金额超出了允许的范围.";
    QTest::newRow("amount beyond money") << "100000000000" << "100000000" << "20"
                                         << "商品 B2 的数量或金额超出了允许的范围.";
    QTest::newRow("38-digit payment") << "2" << "2.99" << "12345678901234567890123456789012345678"
                                      << "付款金额超出了允许的范围.";
}

void TestTill::figuresBeyondTheColumns()
{
    QFETCH(QString, quantity);
    QFETCH(QString, price);
    QFETCH(QString, tender);
    QFETCH(QString, message);
    // The shared shop is used because each case writes nothing, as the trace comparison shows.
    TestAccountSet &a = *shop();
    const Trace before = trace(a);
    TillSale sale = sampleSale(QStringLiteral("R9"));
    // lines[1] is B2.
    sale.lines[1].quantity = *Decimal::parse(quantity);
    sale.lines[1].price = *Decimal::parse(price);
    sale.tenders = QList<TillTender>{TillTender{QStringLiteral("01"), *Decimal::parse(tender)}};
    const Status st = TillSaleWriter(a.db()).write(sale);
    QCOMPARE(st.message(), message);
    QCOMPARE(trace(a), before);
}

void TestTill::toolAnswersOverflowWithOneLine()
{
    TestAccountSet &a = *shop();
    const Trace before = trace(a);
    // The tool finds the account set as a till would: the engine and server
    // on its command line, the server's user and catalog in the settings.
    const ServerConfig c = test::serverConfig();
    const test::ScopedSetting user(QStringLiteral("pg/user"), c.pgUser);
    const test::ScopedSetting catalog(QStringLiteral("pg/masterDb"), c.pgMasterDb);
    const QStringList where{"--backend", backendKey(c.backend), "--server",
                            c.backend == Backend::Sqlite ? c.sqliteDataDir : c.server};
    // 39 nines, of which 38 are used. The first item has a 38-digit quantity paid with 20; the
    // second has a quantity of 1 paid with a 38-digit amount.
    const QString nines(39, QLatin1Char('9'));
    for (const QString &item : {QStringLiteral("B2:") + nines.left(38), QStringLiteral("B2:1")}) {
        QString out, err;
        QTextStream o(&out), e(&err);
        // The prompt answers with S2's password, so login passes and the refusal comes from the
        // figures.
        TillCommandLine cli(o, e, [] { return QStringLiteral("s3cret"); });
        const QStringList pay = item.endsWith(QLatin1String(":1")) ? QStringList{"--pay", "01:" + nines.left(38)}
                                                                    : QStringList{"--pay", "01:20"};
        const int status = cli.run(QStringList{"tevaro-till"} + where
                                   + QStringList{"--account-set", a.name(), "sale", "--till", "001", "--cashier", "S2",
                                                 "--item", item}
                                   + pay);
        // Status 1 means a refused sale; 2, seen further on, means the books could not be opened.
        QCOMPARE(status, 1);
        QCOMPARE(err, QStringLiteral("tevaro-till: 数值超出了允许的范围.\n"));
    }
    QCOMPARE(trace(a), before);
}

namespace {

// Runs the tool as a till's operator would, on `server` (this run's data
// folder or server unless given); its status, what it printed and its errors.
struct ToolRun
{
    int status;
    QString out, err;
};

ToolRun runTool(const QStringList &args, const QString &backendKey, const QString &server)
{
    const ServerConfig c = test::serverConfig();
    // On the server the tool takes its role from the settings, as at a shop.
    QSettings settings;
    // Only the server needs pg/user. It is removed afterwards so later cases find no setting.
    if (c.backend == Backend::Postgres)
        settings.setValue(QStringLiteral("pg/user"), c.pgUser);
    ToolRun r;
    QTextStream o(&r.out), e(&r.err);
    TillCommandLine cli(o, e, [] { return QStringLiteral("s3cret"); });
    r.status = cli.run(QStringList{"tevaro-till", "--backend", backendKey, "--server", server} + args);
    if (c.backend == Backend::Postgres)
        settings.remove(QStringLiteral("pg/user"));
    return r;
}

QString thisServer()
{
    const ServerConfig c = test::serverConfig();
    // On the embedded engine the tool's "server" is the data folder.
    return c.backend == Backend::Sqlite ? c.sqliteDataDir : c.server;
}

} // namespace

void TestTill::toolSaysWhyItCannotOpen_data()
{
    QTest::addColumn<bool>("stoppedServer");
    QTest::addColumn<QString>("accountSet");
    QTest::addColumn<QString>("err");
    QTest::newRow("a stopped server") << true << "SHOP"
                                      << "tevaro-till: 账套 SHOP 无法打开: 连接数据库时出错,请检查服务器是否已启动.\n";
    QTest::newRow("no such account set") << false << "NOSUCH" << "tevaro-till: 账套 NOSUCH 不存在.\n";
}

// Whatever keeps the tool from the books is said in words, never in the
// engine's or the server library's text.
void TestTill::toolSaysWhyItCannotOpen()
{
    QFETCH(bool, stoppedServer);
    QFETCH(QString, accountSet);
    QFETCH(QString, err);
    // The postgresql backend is pointed at an empty folder whatever backend the run uses.
    QTemporaryDir noServer; // a socket folder no server listens in
    const ToolRun r = stoppedServer
                          ? runTool({"--account-set", accountSet, "setup"}, QStringLiteral("postgresql"), noServer.path())
                          : runTool({"--account-set", accountSet, "setup"}, backendKey(test::backend()), thisServer());
    // Nothing at all goes to standard output.
    QCOMPARE(r.status, 2);
    QCOMPARE(r.err, err);
    QCOMPARE(r.out, QString());
}

// A quantity the tool's own check lets pass but the books cannot hold (on
// the server the stock it leaves, on the embedded engine the quantity
// itself, see the README) is refused with the range line and leaves nothing.
void TestTill::toolRefusesAFigureBeyondItsColumn()
{
    TestAccountSet a;
    QVERIFY2(a.ok(), qPrintable(a.status().message()));
    seedShop(a);
    // B2 in warehouse 01 starts near the column's lower end on the server. Taking away 10^12 gives
    // −100999999999990, which the stock cannot hold.
    if (test::backend() == Backend::Postgres)
        QVERIFY(a.exec("UPDATE SPKCDA SET kcsl = -99999999999990 WHERE ckcode = '01' AND spcode = 'B2'"));
    const Trace before = trace(a);
    // 1 June is outside the promotion, so B2 costs 3.50. 10^12 × 3.50 = 3.5 × 10^12, and the
    // payment of 4 × 10^12 covers it.
    const ToolRun r = runTool({"--account-set", a.name(), "sale", "--till", "001", "--cashier", "S2", "--at",
                               "2024-06-01 09:00:00", "--item", "B2:1000000000000", "--pay", "01:4000000000000"},
                              backendKey(test::backend()), thisServer());
    QCOMPARE(r.err, QStringLiteral("tevaro-till: 数值超出了允许的范围.\n"));
    QCOMPARE(r.status, 1);
    QCOMPARE(trace(a), before);
}

void TestTill::refusedSaleLeavesNothing()
{
    QFETCH(QString, number);
    QFETCH(QString, secondGoods);
    QFETCH(QString, member);
    TestAccountSet a;
    QVERIFY2(a.ok(), qPrintable(a.status().message()));
    seedShop(a);
    const Trace before = trace(a);
    TillSale sale = sampleSale(number);
    sale.lines[1].goodsCode = secondGoods;
    sale.memberCard = member;
    // The whole write is refused, including any stock the first line had already moved.
    QVERIFY(!TillSaleWriter(a.db()).write(sale).ok());
    QCOMPARE(trace(a), before);
}

void TestTill::cashierLogin_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("name"); // empty: refused
    QTest::newRow("right password") << "S2" << "s3cret" << "王芳";
    QTest::newRow("wrong password") << "S2" << "secret" << "";
    QTest::newRow("password in other case") << "S2" << "S3CRET" << "";
    QTest::newRow("password with a blank") << "S2" << "s3cret " << "";
    // Codes are matched in upper case, and the returned id is upper-case.
    QTest::newRow("code typed in lower case") << "s2" << "s3cret" << "王芳";
    QTest::newRow("new cashier, default password") << "S1" << "kelvimor" << "新收银员";
    // An empty stored password is matched by an empty entry.
    QTest::newRow("cashier without a password") << "S3" << "" << "李明";
    // The default password opens nothing for a code that skyda lacks.
    QTest::newRow("unknown cashier") << "S9" << "kelvimor" << "";
}

void TestTill::cashierLogin()
{
    QFETCH(QString, id);
    QFETCH(QString, password);
    QFETCH(QString, name);
    TestAccountSet &a = *shop();
    QVERIFY2(a.ok(), qPrintable(a.status().message()));
    Status st;
    const auto cashier = CashierLogin(a.db()).login(id, password, &st);
    if (name.isEmpty()) {
        QVERIFY(!cashier);
        // The same answer for an unknown code and a wrong password, and
        // never the password itself.
        QCOMPARE(st.message(), QStringLiteral("收银员编码或密码不正确."));
        return;
    }
    QVERIFY2(cashier, qPrintable(st.message()));
    // Compared with id.toUpper() because a lower-case code also logs in.
    QCOMPARE(cashier->id, id.toUpper());
    QCOMPARE(cashier->name, name);
}

void TestTill::promotionPrice_data()
{
    QTest::addColumn<QDateTime>("at");
    QTest::addColumn<QString>("price");
    QTest::addColumn<bool>("promotion");
    // B2: 2.99 from 1 to 10 May, 08:00:00 to 20:00:00 each day; retail 3.50.
    QTest::newRow("inside") << kAt << "2.99" << true;
    // Both bounds count: the first day at 08:00:00 and the last day at 20:00:00.
    QTest::newRow("first day at the start") << QDateTime(QDate(2024, 5, 1), QTime(8, 0)) << "2.99" << true;
    QTest::newRow("last day at the end") << QDateTime(QDate(2024, 5, 10), QTime(20, 0)) << "2.99" << true;
    QTest::newRow("a second before the daily start") << QDateTime(kDay, QTime(7, 59, 59)) << "3.50" << false;
    QTest::newRow("a second after the daily end") << QDateTime(kDay, QTime(20, 0, 1)) << "3.50" << false;
    QTest::newRow("the day after") << QDateTime(QDate(2024, 5, 11), QTime(12, 0)) << "3.50" << false;
    QTest::newRow("the day before") << QDateTime(QDate(2024, 4, 30), QTime(12, 0)) << "3.50" << false;
}

void TestTill::promotionPrice()
{
    QFETCH(QDateTime, at);
    QFETCH(QString, price);
    QFETCH(bool, promotion);
    TestAccountSet &a = *shop();
    QVERIFY2(a.ok(), qPrintable(a.status().message()));
    Status st;
    // 6900002 is B2's barcode.
    const auto line = TillCatalog(a.db()).ring(QStringLiteral("6900002"), Decimal(1), Decimal(), at, &st);
    QVERIFY2(line, qPrintable(st.message()));
    QCOMPARE(line->goodsCode, QStringLiteral("B2"));
    QCOMPARE(line->price.toString(2), price);
    QCOMPARE(line->promotion, promotion);
    // Goods without a promotion sell at the retail price.
    const auto apple = TillCatalog(a.db()).ring(QStringLiteral("A1"), Decimal(1), Decimal(), at, &st);
    QVERIFY(apple && !apple->promotion && apple->price == dec("12.80"));
}

void TestTill::saleNumbers()
{
    TestAccountSet a;
    QVERIFY2(a.ok(), qPrintable(a.status().message()));
    seedShop(a);
    TillSaleNumbers numbers(a.db());
    Status st;
    // The number is the day as yymmdd followed by a four-digit count starting at 0001.
    QCOMPARE(numbers.next(kDay, &st).value_or(QString()), QStringLiteral("2405060001"));
    TillSale s = sampleSale(QStringLiteral("2405060001"));
    QVERIFY(TillSaleWriter(a.db()).write(s).ok());
    // Another till took the third number: the count says 0003, which is
    // taken, so the next free one follows.
    s.number = QStringLiteral("2405060003");
    QVERIFY(TillSaleWriter(a.db()).write(s).ok());
    // Two sales that day make the count give 0003; that number is taken, so 0004 comes back.
    QCOMPARE(numbers.next(kDay, &st).value_or(QString()), QStringLiteral("2405060004"));
    // Other days count on their own.
    QCOMPARE(numbers.next(kDay.addDays(1), &st).value_or(QString()), QStringLiteral("2405070001"));
}

void TestTill::setupAsATillReadsIt()
{
    TestAccountSet a;
    QVERIFY2(a.ok(), qPrintable(a.status().message()));
    seedShop(a);
    // With POSCK holding 01 and 02, warehouse() still gives 01.
    QVERIFY(a.exec("INSERT INTO POSCK (code) VALUES ('02')"));
    TillSetup setup(a.db());
    Status st;
    QCOMPARE(setup.store(&st).value_or(QString()), QStringLiteral("MD01"));
    QCOMPARE(setup.warehouse(&st).value_or(QString()), QStringLiteral("01"));
    const QList<TillPaymentMethod> methods = setup.paymentMethods(&st);
    // Ordered by code: 01 comes first although it was inserted after 02.
    QCOMPARE(methods.size(), 2);
    QCOMPARE(methods.at(0).code, QStringLiteral("01"));
    QCOMPARE(methods.at(0).mayExceed, true);
    QCOMPARE(methods.at(1).name, QStringLiteral("银行卡"));
    QCOMPARE(methods.at(1).mayExceed, false);
    QCOMPARE(setup.receiptFooter(&st), (QStringList{QStringLiteral("谢谢惠顾"), QStringLiteral("欢迎再来")}));
    QVERIFY(setup.salesPermissionMatches(QStringLiteral("1234"), &st));
    // Only an exact match passes: 12345 is refused.
    QVERIFY(!setup.salesPermissionMatches(QStringLiteral("12345"), &st));
    QVERIFY(a.exec("DELETE FROM POSCK"));
    // With no POSCK row there is no warehouse, and the status stays ok, as absence is not an
    // error.
    QVERIFY(!setup.warehouse(&st).has_value());
    QVERIFY(st.ok());
}

QTEST_GUILESS_MAIN(TestTill)
#include "tst_till.moc"
