/*
 * Tests the account-set schema against SchemaSource and against what the engine does with plain
 * SQL. Each test function builds its own TestAccountSet, and all but the first seed the same
 * master rows with seedMasters. Each then runs rows of SQL from its _data table. The cases cover
 * defaults after a minimal insert, which key renames flow into referencing rows, which deletes and
 * duplicate keys are refused, and how generated numbers and column widths behave. Refusals go
 * through tryExec so the raw QSqlError can be classified with classifyError instead of failing the
 * test.
 */
#include "DbError.h"
#include "Decimal.h"
#include "SchemaSource.h"
#include "TestEnv.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace tevaro;
using tevaro::test::TestAccountSet;

namespace {

// The master rows most cases need, inserted as the archive windows would.
void seedMasters(TestAccountSet &a)
{
    // The rows go in an order where each referenced row exists before the row that names it:
    // region, category and department come before the customers, suppliers, staff and goods that
    // name them by text, and supplier G01 comes before goods A1, whose mainghs names it.
    // Warehouses 01 and 02, goods A1 and B2, operator 001, cashier S1 and company QY are the keys
    // that the data rows below build on.
    const QStringList rows = {
        "INSERT INTO QYDA (code, name) VALUES ('QY', '公司')",
        "INSERT INTO DQDA (dqid, dqname) VALUES (1, '华东')",
        "INSERT INTO LBDA (lbid, lbname) VALUES (1, '饮料')",
        "INSERT INTO BMDA (bmname) VALUES ('销售部')",
        "INSERT INTO CKDA (code, name) VALUES ('01', '主仓')",
        "INSERT INTO CKDA (code, name) VALUES ('02', '二仓')",
        "INSERT INTO KHDA (code, name, dq) VALUES ('K01', '客户甲', '华东')",
        "INSERT INTO GHSDA (code, name, dq) VALUES ('G01', '供应商甲', '华东')",
        "INSERT INTO RYDA (code, name, bm) VALUES ('01', '张三', '销售部')",
        "INSERT INTO CZYDA (czyid, czyname) VALUES ('001', '操作员')",
        "INSERT INTO SPDA (code, name, lb, mainghs) VALUES ('A1', '可乐', '饮料', 'G01')",
        "INSERT INTO SPDA (code, name, lb) VALUES ('B2', '雪碧', '饮料')",
        "INSERT INTO skyda (skyid, skyname) VALUES ('S1', '收银一')",
        "INSERT INTO syfkfs (code, name) VALUES ('01', '现金')",
    };
    // On a failed row QVERIFY2 records the failure with the statement as its message and returns
    // from this helper only, not from the calling test.
    for (const QString &r : rows)
        QVERIFY2(a.exec(r), qPrintable(r));
}

// Runs sql straight on the connection and returns its last error, NoError on success, so callers
// can expect a refusal; a.exec returns only a bool, which the tests wrap in QVERIFY.
QSqlError tryExec(TestAccountSet &a, const QString &sql)
{
    QSqlQuery q(a.db());
    q.exec(sql);
    return q.lastError();
}

} // namespace

// Qt Test slot table: init runs before every test function, and each name_data slot supplies the
// rows that its namesake runs once per row.
class TestSchema : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { TEVARO_REQUIRE_BACKEND(); }
    void sameTablesAndColumnsAsTheSource();
    void defaultsOfAMinimalInsert_data();
    void defaultsOfAMinimalInsert();
    void renamesCascade_data();
    void renamesCascade();
    void deletes_data();
    void deletes();
    void uniqueKeys_data();
    void uniqueKeys();
    void identities();
};

// Table names are sorted and lowered on both sides, so only the set of names counts, not their
// case or order. Column lists are lowered but not sorted, so each table's columns must come back
// in the order SchemaSource declares them.
void TestSchema::sameTablesAndColumnsAsTheSource()
{
    TestAccountSet a;
    QVERIFY2(a.ok(), qPrintable(a.status().message()));
    const SchemaSource &src = SchemaSource::accountSet();
    QStringList expected;
    for (const TableDef &t : src.tables())
        expected << t.name.toLower();
    expected.sort();
    QStringList actual;
    for (const QString &t : a.dialect().tableNames(a.db()))
        actual << t.toLower();
    actual.sort();
    // The count is fixed at 68 apart from SchemaSource, so adding or dropping a table in the
    // source fails here until this number changes as well.
    QCOMPARE(actual.size(), 68);
    QCOMPARE(actual, expected);
    // An extra, missing or reordered column in any table fails that table's QCOMPARE.
    for (const TableDef &t : src.tables()) {
        QStringList cols;
        for (const ColumnDef &c : t.columns)
            cols << c.name.toLower();
        QStringList got;
        for (const QString &c : a.dialect().columnNames(a.db(), t.name))
            got << c.toLower();
        QCOMPARE(got, cols);
    }
}

// Each row has an insert naming only the columns it needs, a select of a single value, and the
// expected text. Numbers are compared as decimals, so an expected '0' matches 0 or 0.00 whatever
// numeric type the engine returns.
void TestSchema::defaultsOfAMinimalInsert_data()
{
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QString>("select");
    QTest::addColumn<QString>("expected"); // "NULL" for SQL NULL, "SET" for any value
    QTest::newRow("operator has no built-in password")
        << "INSERT INTO CZYDA (czyid, czyname) VALUES ('X1', 'x')" << "SELECT pass FROM CZYDA WHERE czyid = 'X1'" << "NULL";
    // The expected '' is neither marker, so the value must be non-null: an engine that stored the
    // empty password as NULL fails this row.
    QTest::newRow("operator keeps an empty password")
        << "INSERT INTO CZYDA (czyid, czyname, pass) VALUES ('X2', 'y', '')" << "SELECT pass FROM CZYDA WHERE czyid = 'X2'" << "";
    QTest::newRow("cashier default password from settings")
        << "INSERT INTO skyda (skyid) VALUES ('C9')" << "SELECT skypass FROM skyda WHERE skyid = 'C9'" << "kelvimor";
    QTest::newRow("customer opening debt is NULL")
        << "INSERT INTO KHDA (code, name) VALUES ('K9', 'k')" << "SELECT qc FROM KHDA WHERE code = 'K9'" << "NULL";
    QTest::newRow("customer balance 0")
        << "INSERT INTO KHDA (code, name) VALUES ('K8', 'k8')" << "SELECT ye FROM KHDA WHERE code = 'K8'" << "0";
    QTest::newRow("customer creation date")
        << "INSERT INTO KHDA (code, name) VALUES ('K7', 'k7')" << "SELECT rq FROM KHDA WHERE code = 'K7'" << "SET";
    QTest::newRow("supplier opening balance 0")
        << "INSERT INTO GHSDA (code, name) VALUES ('G9', 'g')" << "SELECT qc FROM GHSDA WHERE code = 'G9'" << "0";
    // Three flags are added so one row checks all three defaults; with 0/1 flags, 3 means each
    // defaults to 1.
    QTest::newRow("staff is a salesman")
        << "INSERT INTO RYDA (code, name) VALUES ('R9', 'r')" << "SELECT ywybz + zzbz + fgzbz FROM RYDA WHERE code = 'R9'" << "3";
    // The two flags are packed into one number: with 0/1 flags, 10 means sybz = 1 and zhsp = 0,
    // while a kit default would give 11.
    QTest::newRow("goods in use, not a kit")
        << "INSERT INTO SPDA (code, name, lb) VALUES ('Z9', 'z', '饮料')"
        << "SELECT sybz * 10 + zhsp FROM SPDA WHERE code = 'Z9'" << "10";
    QTest::newRow("receipt starts unapproved")
        << "INSERT INTO CGSH001 (code) VALUES ('R1')" << "SELECT zt FROM CGSH001 WHERE code = 'R1'" << "未审核";
    // If either total defaulted to NULL, the SQL sum would be NULL and fail the non-null check.
    QTest::newRow("receipt totals 0")
        << "INSERT INTO CGSH001 (code) VALUES ('R2')" << "SELECT zje + yfje FROM CGSH001 WHERE code = 'R2'" << "0";
    QTest::newRow("order starts running")
        << "INSERT INTO CGDD001 (code) VALUES ('O1')" << "SELECT zt FROM CGDD001 WHERE code = 'O1'" << "正在执行";
    QTest::newRow("order not stopped")
        << "INSERT INTO XSDD001 (code) VALUES ('O2')" << "SELECT zzzx FROM XSDD001 WHERE code = 'O2'" << "0";
    QTest::newRow("stock document unapproved")
        << "INSERT INTO SYD001 (code) VALUES ('L1')" << "SELECT zt FROM SYD001 WHERE code = 'L1'" << "未审核";
    QTest::newRow("till payment method not over-tender")
        << "INSERT INTO syfkfs (code) VALUES ('99')" << "SELECT yn_ce FROM syfkfs WHERE code = '99'" << "否";
    QTest::newRow("till payment unsettled")
        << "INSERT INTO syfk (xsid, fkje) VALUES ('1', 1)" << "SELECT zt FROM syfk WHERE xsid = '1'" << "未结款";
    QTest::newRow("promotion document")
        << "INSERT INTO rcx_m (bz) VALUES ('p')" << "SELECT zt FROM rcx_m WHERE bz = 'p'" << "未审核";
    // The select has no WHERE and relies on this insert giving the table's only row.
    QTest::newRow("stocktake result zero")
        << "INSERT INTO pdykb (ckcode, spcode) VALUES ('01', 'A1')" << "SELECT zcsl + spsl + yksl FROM pdykb" << "0";
    QTest::newRow("order line received 0")
        << "INSERT INTO CGDD002 (spcode) VALUES ('A1')" << "SELECT shsl + sui FROM CGDD002" << "0";
}

// How a value is checked depends on expected: NULL wants SQL NULL and SET wants any value. Any
// other value must be non-null and equal to expected, as decimals when both the value and the text
// read as decimals, otherwise as text, so '未审核' must match exactly.
void TestSchema::defaultsOfAMinimalInsert()
{
    QFETCH(QString, insert);
    QFETCH(QString, select);
    QFETCH(QString, expected);
    TestAccountSet a;
    QVERIFY(a.ok());
    seedMasters(a);
    QVERIFY(a.exec(insert));
    const QVariant v = a.scalar(select);
    if (expected == QLatin1String("NULL")) {
        QVERIFY(v.isNull());
    } else if (expected == QLatin1String("SET")) {
        QVERIFY(!v.isNull());
    } else {
        QVERIFY(!v.isNull());
        const auto d = Decimal::fromVariant(v);
        if (d && Decimal::parse(expected))
            QCOMPARE(*d, *Decimal::parse(expected));
        else
            QCOMPARE(v.toString(), expected);
    }
}

// Setup statements run after seedMasters and before change; check reads a single value afterwards.
// Most rows expect the new key to be copied into referencing rows. The last three rows expect the
// old value to stay: a quoted order number, a settled receipt number, and goods codes on receipt
// lines.
void TestSchema::renamesCascade_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("expected");
    QTest::newRow("region into customers")
        << QStringList() << "UPDATE DQDA SET dqname = '华南' WHERE dqid = 1" << "SELECT dq FROM KHDA WHERE code = 'K01'" << "华南";
    QTest::newRow("region into suppliers")
        << QStringList() << "UPDATE DQDA SET dqname = '华南' WHERE dqid = 1" << "SELECT dq FROM GHSDA WHERE code = 'G01'" << "华南";
    QTest::newRow("category into goods")
        << QStringList() << "UPDATE LBDA SET lbname = '酒水' WHERE lbid = 1" << "SELECT lb FROM SPDA WHERE code = 'A1'" << "酒水";
    // There is no WHERE: seedMasters adds a single department, so this renames that one.
    QTest::newRow("department into staff")
        << QStringList() << "UPDATE BMDA SET bmname = '业务部'" << "SELECT bm FROM RYDA WHERE code = '01'" << "业务部";
    QTest::newRow("salesman name into orders")
        << QStringList{"INSERT INTO XSDD001 (code, kh, ywy) VALUES ('D1', 'K01', '张三')"}
        << "UPDATE RYDA SET name = '张四' WHERE code = '01'" << "SELECT ywy FROM XSDD001 WHERE code = 'D1'" << "张四";
    QTest::newRow("staff code into receipts")
        << QStringList{"INSERT INTO CGSH001 (code, ywy) VALUES ('R1', '01')"}
        << "UPDATE RYDA SET code = '09' WHERE code = '01'" << "SELECT ywy FROM CGSH001 WHERE code = 'R1'" << "09";
    // There is no WHERE here either: the seeded company QY is the only QYDA row.
    QTest::newRow("company code into till sales")
        << QStringList{"INSERT INTO spxs_m (mdid, xsid) VALUES ('QY', 'X1')"}
        << "UPDATE QYDA SET code = 'QZ'" << "SELECT mdid FROM spxs_m WHERE xsid = 'X1'" << "QZ";
    QTest::newRow("company code into till payments")
        << QStringList{"INSERT INTO syfk (mdid, xsid, fkfsid) VALUES ('QY', 'X1', '01')"}
        << "UPDATE QYDA SET code = 'QZ'" << "SELECT mdid FROM syfk WHERE xsid = 'X1'" << "QZ";
    // The NOT EXISTS guard inserts the stock row only when the pair (02, ZZ) is absent, so the
    // pair is never duplicated. SET means the count under warehouse 03 after the rename must be
    // positive.
    QTest::newRow("warehouse code into stock rows")
        << QStringList{"INSERT INTO SPKCDA (ckcode, spcode, kcsl) SELECT '02', 'ZZ', 1 WHERE NOT EXISTS (SELECT 1 FROM SPKCDA WHERE ckcode = '02' AND spcode = 'ZZ')"}
        << "UPDATE CKDA SET code = '03' WHERE code = '02'" << "SELECT COUNT(*) FROM SPKCDA WHERE ckcode = '03'" << "SET";
    QTest::newRow("operator id into documents")
        << QStringList{"INSERT INTO SPRK001 (code, dkr) VALUES ('S1', '001')"}
        << "UPDATE CZYDA SET czyid = '002' WHERE czyid = '001'" << "SELECT dkr FROM SPRK001 WHERE code = 'S1'" << "002";
    // Renumbering a header must carry its line along: exactly one CGSH002 row must end up under
    // R9.
    QTest::newRow("renumber moves lines")
        << QStringList{"INSERT INTO CGSH001 (code) VALUES ('R1')", "INSERT INTO CGSH002 (code, spcode) VALUES ('R1', 'A1')"}
        << "UPDATE CGSH001 SET code = 'R9' WHERE code = 'R1'" << "SELECT COUNT(*) FROM CGSH002 WHERE code = 'R9'" << "1";
    QTest::newRow("source order number stays on receipt line")
        << QStringList{"INSERT INTO CGDD001 (code) VALUES ('D1')", "INSERT INTO CGSH001 (code) VALUES ('R1')",
                       "INSERT INTO CGSH002 (code, spcode, ddcode) VALUES ('R1', 'A1', 'D1')"}
        << "UPDATE CGDD001 SET code = 'D9' WHERE code = 'D1'" << "SELECT ddcode FROM CGSH002 WHERE code = 'R1'" << "D1";
    QTest::newRow("settled receipt number stays on payment line")
        << QStringList{"INSERT INTO CGSH001 (code) VALUES ('R1')", "INSERT INTO CGFK001 (code) VALUES ('F1')",
                       "INSERT INTO CGFK002 (code, cgdh) VALUES ('F1', 'R1')"}
        << "UPDATE CGSH001 SET code = 'R9' WHERE code = 'R1'" << "SELECT cgdh FROM CGFK002 WHERE code = 'F1'" << "R1";
    QTest::newRow("goods code into loss lines")
        << QStringList{"INSERT INTO SYD001 (code) VALUES ('L1')", "INSERT INTO SYD002 (code, spcode) VALUES ('L1', 'B2')"}
        << "UPDATE SPDA SET code = 'B3' WHERE code = 'B2'" << "SELECT spcode FROM SYD002 WHERE code = 'L1'" << "B3";
    QTest::newRow("goods code not into receipt lines")
        << QStringList{"INSERT INTO CGSH001 (code) VALUES ('R1')", "INSERT INTO CGSH002 (code, spcode) VALUES ('R1', 'B2')"}
        << "UPDATE SPDA SET code = 'B3' WHERE code = 'B2'" << "SELECT spcode FROM CGSH002 WHERE code = 'R1'" << "B2";
}

// Any setup failure names its statement. SET accepts any positive count. Other values are compared
// as text, so a count is matched through toString, for example 1 against '1'.
void TestSchema::renamesCascade()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, change);
    QFETCH(QString, check);
    QFETCH(QString, expected);
    TestAccountSet a;
    QVERIFY(a.ok());
    seedMasters(a);
    for (const QString &s : setup)
        QVERIFY2(a.exec(s), qPrintable(s));
    QVERIFY2(a.exec(change), qPrintable(change));
    const QVariant v = a.scalar(check);
    if (expected == QLatin1String("SET"))
        QVERIFY(v.toInt() > 0);
    else
        QCOMPARE(v.toString(), expected);
}

// refused says whether the delete must fail as a reference error. check runs either way, and its
// count shows what the delete left: the row itself when the delete is refused, and the dependent
// rows (gone or kept) when it is allowed.
void TestSchema::deletes_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("del");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("check");   // evaluated after the delete
    QTest::addColumn<int>("expected");
    // Stock rows may already exist when the database makes them for new goods.
    auto stockRow = [](const char *goods) {
        return QStringLiteral("INSERT INTO SPKCDA (ckcode, spcode, kcsl) SELECT '02', '%1', 5 WHERE NOT EXISTS "
                              "(SELECT 1 FROM SPKCDA WHERE ckcode = '02' AND spcode = '%1')")
            .arg(QLatin1String(goods));
    };
    // Warehouse 02 is named only by a stock-entry header, so deleting it is allowed and must take
    // its SPKCDA rows with it (count 0). In the next row a receipt header naming it blocks the
    // delete.
    QTest::newRow("warehouse named by stock documents only, takes its stock rows")
        << QStringList{stockRow("A1"), "INSERT INTO SPRK001 (code, ck) VALUES ('S1', '02')"}
        << "DELETE FROM CKDA WHERE code = '02'" << false << "SELECT COUNT(*) FROM SPKCDA WHERE ckcode = '02'" << 0;
    QTest::newRow("warehouse named by a receipt")
        << QStringList{"INSERT INTO CGSH001 (code, ck) VALUES ('R1', '02')"}
        << "DELETE FROM CKDA WHERE code = '02'" << true << "SELECT COUNT(*) FROM CKDA WHERE code = '02'" << 1;
    QTest::newRow("customer named by a shipment")
        << QStringList{"INSERT INTO XSCH001 (code, KH) VALUES ('C1', 'K01')"}
        << "DELETE FROM KHDA WHERE code = 'K01'" << true << "SELECT COUNT(*) FROM KHDA" << 1;
    // No setup is needed: the seeded goods A1 names G01 through mainghs, so the delete must be
    // refused and the supplier count stays at 1.
    QTest::newRow("supplier named by goods")
        << QStringList() << "DELETE FROM GHSDA WHERE code = 'G01'" << true << "SELECT COUNT(*) FROM GHSDA" << 1;
    QTest::newRow("goods named by a loss line")
        << QStringList{"INSERT INTO SYD001 (code) VALUES ('L1')", "INSERT INTO SYD002 (code, spcode) VALUES ('L1', 'B2')"}
        << "DELETE FROM SPDA WHERE code = 'B2'" << true << "SELECT COUNT(*) FROM SPDA WHERE code = 'B2'" << 1;
    QTest::newRow("goods named by a till sale line")
        << QStringList{"INSERT INTO spxs_s (xsid, spcode, sl) VALUES ('X1', 'B2', 1)"}
        << "DELETE FROM SPDA WHERE code = 'B2'" << true << "SELECT COUNT(*) FROM SPDA WHERE code = 'B2'" << 1;
    // B2 may be deleted although receipt lines name it, and its stock row in warehouse 02 must
    // survive: the check counts 1.
    QTest::newRow("goods named by receipt lines only, stock rows stay")
        << QStringList{stockRow("B2"), "INSERT INTO CGSH001 (code) VALUES ('R1')",
                       "INSERT INTO CGSH002 (code, spcode) VALUES ('R1', 'B2')"}
        << "DELETE FROM SPDA WHERE code = 'B2'" << false << "SELECT COUNT(*) FROM SPKCDA WHERE spcode = 'B2' AND ckcode = '02'" << 1;
    QTest::newRow("header takes its lines")
        << QStringList{"INSERT INTO XSTH001 (code) VALUES ('T1')", "INSERT INTO XSTH002 (code, spcode) VALUES ('T1', 'A1')",
                       "INSERT INTO XSTH002 (code, spcode) VALUES ('T1', 'B2')"}
        << "DELETE FROM XSTH001 WHERE code = 'T1'" << false << "SELECT COUNT(*) FROM XSTH002" << 0;
    // The order may be deleted while a receipt line quotes it; the line keeps ddcode D1, so the
    // count is 1.
    QTest::newRow("order quoted by a receipt line")
        << QStringList{"INSERT INTO CGDD001 (code) VALUES ('D1')", "INSERT INTO CGSH001 (code) VALUES ('R1')",
                       "INSERT INTO CGSH002 (code, spcode, ddcode) VALUES ('R1', 'A1', 'D1')"}
        << "DELETE FROM CGDD001 WHERE code = 'D1'" << false << "SELECT COUNT(*) FROM CGSH002 WHERE ddcode = 'D1'" << 1;
    QTest::newRow("cashier with sales")
        << QStringList{"INSERT INTO spxs_m (xsid, skyid) VALUES ('X1', 'S1')"}
        << "DELETE FROM skyda WHERE skyid = 'S1'" << true << "SELECT COUNT(*) FROM skyda" << 1;
}

// The delete goes through tryExec so a refusal is data, not a failure. A refused delete must
// classify as DbErrorKind::Reference for the backend under test, and an allowed one must report
// NoError; the check count is compared last in both cases.
void TestSchema::deletes()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, del);
    QFETCH(bool, refused);
    QFETCH(QString, check);
    QFETCH(int, expected);
    TestAccountSet a;
    QVERIFY(a.ok());
    seedMasters(a);
    for (const QString &s : setup)
        QVERIFY2(a.exec(s), qPrintable(s));
    const QSqlError e = tryExec(a, del);
    if (refused)
        QCOMPARE(classifyError(e, test::backend()), DbErrorKind::Reference);
    else
        QVERIFY2(e.type() == QSqlError::NoError, qPrintable(e.text()));
    QCOMPARE(a.scalar(check).toInt(), expected);
}

// first must succeed; second is tried and must either fail as a unique-key error (refused) or go
// through. Several pairs differ only by letter case, such as 'North' and 'NORTH' or 'x1' and 'X1',
// so those keys must clash without regard to case.
void TestSchema::uniqueKeys_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("refused");
    QTest::newRow("warehouse name, other case")
        << "INSERT INTO CKDA (code, name) VALUES ('07', 'North')" << "INSERT INTO CKDA (code, name) VALUES ('08', 'NORTH')" << true;
    QTest::newRow("goods code, other case")
        << "INSERT INTO SPDA (code, name, lb) VALUES ('x1', 'a', '饮料')" << "INSERT INTO SPDA (code, name, lb) VALUES ('X1', 'b', '饮料')" << true;
    // One customer without a name is accepted next to a named one, but two unnamed customers
    // clash, so NULL names count as equal here, unlike the usual SQL rule that NULLs never clash
    // in a unique key.
    QTest::newRow("one NULL customer name")
        << "INSERT INTO KHDA (code) VALUES ('K7')" << "INSERT INTO KHDA (code, name) VALUES ('K8', '客户乙')" << false;
    QTest::newRow("two NULL customer names")
        << "INSERT INTO KHDA (code) VALUES ('K7')" << "INSERT INTO KHDA (code) VALUES ('K8')" << true;
    QTest::newRow("two NULL category names")
        << "INSERT INTO LBDA (lbid) VALUES (7)" << "INSERT INTO LBDA (lbid) VALUES (8)" << true;
    // Receipts without a number clash with each other, and so do two receipts numbered with the
    // empty string.
    QTest::newRow("two receipts without number")
        << "INSERT INTO CGSH001 (bz) VALUES ('a')" << "INSERT INTO CGSH001 (bz) VALUES ('b')" << true;
    QTest::newRow("two receipts numbered empty")
        << "INSERT INTO CGSH001 (code) VALUES ('')" << "INSERT INTO CGSH001 (code) VALUES ('')" << true;
    // Document numbers are unique per table only: the same N1 is accepted in a receipt table and
    // in a shipment table.
    QTest::newRow("same number in two document tables")
        << "INSERT INTO CGSH001 (code) VALUES ('N1')" << "INSERT INTO XSCH001 (code) VALUES ('N1')" << false;
    QTest::newRow("operator name")
        << "INSERT INTO CZYDA (czyid, czyname) VALUES ('a', 'Li')" << "INSERT INTO CZYDA (czyid, czyname) VALUES ('b', 'LI')" << true;
    // 'QQ' and then 'qq' for the same warehouse must clash as one stock row.
    QTest::newRow("stock row per warehouse and goods")
        << "INSERT INTO SPKCDA (ckcode, spcode) SELECT '01', 'QQ' WHERE 1 = 1"
        << "INSERT INTO SPKCDA (ckcode, spcode) VALUES ('01', 'qq')" << true;
    QTest::newRow("till sale number")
        << "INSERT INTO spxs_m (xsid) VALUES ('T1')" << "INSERT INTO spxs_m (xsid) VALUES ('t1')" << true;
    QTest::newRow("one promotion per goods")
        << "INSERT INTO xscx_t (spcode, cxj) VALUES ('A1', 1)" << "INSERT INTO xscx_t (spcode, cxj) VALUES ('a1', 2)" << true;
    QTest::newRow("invoice type")
        << "INSERT INTO FPLX (fpname) VALUES ('普通发票')" << "INSERT INTO FPLX (fpname) VALUES ('普通发票')" << true;
}

// A failing first insert fails the row outright; only second is classified, and a refusal must be
// DbErrorKind::Unique.
void TestSchema::uniqueKeys()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, refused);
    TestAccountSet a;
    QVERIFY(a.ok());
    seedMasters(a);
    QVERIFY2(a.exec(first), qPrintable(first));
    const QSqlError e = tryExec(a, second);
    if (refused)
        QCOMPARE(classifyError(e, test::backend()), DbErrorKind::Unique);
    else
        QVERIFY2(e.type() == QSqlError::NoError, qPrintable(e.text()));
}

void TestSchema::identities()
{
    TestAccountSet a;
    QVERIFY(a.ok());
    seedMasters(a);
    // Promotion documents are numbered from 10000; line ids follow insertion order.
    QVERIFY(a.exec("INSERT INTO rcx_m (bz) VALUES ('a')"));
    QVERIFY(a.exec("INSERT INTO rcx_m (bz) VALUES ('b')"));
    // code is read through toInt, so it must be numeric: 'a' gets 10000 and 'b' the next number,
    // 10001.
    QCOMPARE(a.scalar("SELECT code FROM rcx_m WHERE bz = 'a'").toInt(), 10000);
    QCOMPARE(a.scalar("SELECT code FROM rcx_m WHERE bz = 'b'").toInt(), 10001);
    QVERIFY(a.exec("INSERT INTO CGSH001 (code) VALUES ('R1')"));
    // Each ? is bound from the list passed to exec. B2 goes in twice, so ordering by id must keep
    // the two identical lines apart and return them in insertion order.
    for (const char *sp : {"B2", "A1", "B2"})
        QVERIFY(a.exec("INSERT INTO CGSH002 (code, spcode) VALUES ('R1', ?)", {QString::fromLatin1(sp)}));
    QSqlQuery q(a.db());
    QVERIFY(q.exec("SELECT spcode FROM CGSH002 WHERE code = 'R1' ORDER BY id"));
    QStringList order;
    while (q.next())
        order << q.value(0).toString();
    QCOMPARE(order, (QStringList{"B2", "A1", "B2"}));
    // Widths are enforced: a six-character warehouse code does not fit.
    QVERIFY(tryExec(a, "INSERT INTO CKDA (code, name) VALUES ('123456', 'w')").type() != QSqlError::NoError);
    // Five characters fit while six do not, so the width limit is exactly five.
    QVERIFY(a.exec("INSERT INTO CKDA (code, name) VALUES ('12345', 'w')"));
}

// QTEST_GUILESS_MAIN runs every private slot without a GUI application; the moc include supplies
// the meta-object for the Q_OBJECT class declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
