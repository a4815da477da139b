/*
 * Runs the same statements on one account set on whichever engine the suite was started for, and
 * compares stored figures and refusals as text. initTestCase builds a shared set with the masters.
 * sameFigures and anotherWriterOnEngineDefaults pass their rows to runCase, which keeps each row
 * inside a transaction that is rolled back. figuresKeptExactlyOrRefused writes edge figures both
 * inlined and bound, and matches the outcome against ColumnDef::holds and Decimal::heldByDouble.
 * kitSweep builds its own set and assembles, then dismantles, 400 single-component kits over 43
 * counts and three stock levels.
 */
#include "DbError.h"
#include "Decimal.h"
#include "Dialect.h"
#include "SchemaSource.h"
#include "TableChecks.h"
#include "TestEnv.h"

#include <QDateTime>
#include <QHash>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <memory>

using namespace tevaro;
using namespace tevaro::test;

// One account set, two engines, the same books: every case below runs the
// same statements on whichever engine the suite was started for and expects
// the same stored figures and the same refusals, so the SQLite and the
// PostgreSQL run of this suite together prove both engines agree.

namespace {

// Two warehouses, three goods (one a kit), a supplier, a customer, a
// salesman, the shop, a cashier, a till payment method and a member, with 10
// of every goods record in both warehouses.
const QStringList &masters()
{
    // Built once on first call. The till rows (shop M1, cashier C1, payment 01, member H1, till
    // warehouse W1) are what the till-sale cases below refer to.
    static const QStringList rows = postingMasters() + QStringList{
        "INSERT INTO QYDA (code, name) VALUES ('M1', '本店')",
        "INSERT INTO skyda (skyid, skyname) VALUES ('C1', '收银一')",
        "INSERT INTO syfkfs (code, name, yn_ce) VALUES ('01', '现金', '是')",
        "INSERT INTO HYDA (code, name) VALUES ('H1', '会员')",
        "INSERT INTO POSCK (code) VALUES ('W1')",
        stockTen(),
    };
    return rows;
}

// W1's stock ordered by goods code. The expected strings write it as code=quantity pairs joined by
// spaces, e.g. A=1.675 B=10 KIT=47.
const QString stockW1 = QStringLiteral("SELECT spcode, kcsl FROM SPKCDA WHERE ckcode = 'W1' ORDER BY spcode");
// Expected text for W1 when a case must leave stock as the masters set it.
const QString untouched = untouchedStock();

QSqlError run(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    q.exec(sql);
    return q.lastError();
}

// A statement that must be refused, in a savepoint so the case goes on.
QString refusal(const QSqlDatabase &db, const QString &sql)
{
    // The savepoint lets a refused statement be undone without ending the case's transaction; on
    // PostgreSQL a failed statement would otherwise abort the whole transaction. Errors from these
    // three control statements are ignored.
    run(db, QStringLiteral("SAVEPOINT refusal"));
    const QSqlError e = run(db, sql);
    run(db, QStringLiteral("ROLLBACK TO SAVEPOINT refusal"));
    run(db, QStringLiteral("RELEASE SAVEPOINT refusal"));
    // Empty when the statement was refused. Otherwise returns "accepted: " plus the SQL, so the
    // caller's failure names it. The rollback runs either way, so an accepted statement's effect
    // is undone too.
    return e.type() == QSqlError::NoError ? QStringLiteral("accepted: ") + sql : QString();
}

// The figure a query's first value reads as in the program, at `scale`
// places ("-" for no row or NULL).
QString num(const QSqlDatabase &db, const QString &sql, int scale)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        return QStringLiteral("-");
    // fromVariant gives an optional; when it is empty the result is "-", the same as a missing
    // row.
    const auto d = Decimal::fromVariant(q.value(0));
    return d ? d->toString(scale) : QStringLiteral("-");
}

} // namespace

class TestParity : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    // Releases the shared set after the last case.
    void cleanupTestCase() { m_set.reset(); }
    void sameFigures_data();
    void sameFigures();
    void kitSweep();
    void figuresKeptExactlyOrRefused_data();
    void figuresKeptExactlyOrRefused();
    void anotherWriterOnEngineDefaults_data();
    void anotherWriterOnEngineDefaults();

private:
    void runCase(QSqlDatabase db);

    // Shared set holding the masters. Every case rolls its writes back, so it is back at the
    // masters for the next row.
    std::unique_ptr<TestAccountSet> m_set;
};

void TestParity::initTestCase()
{
    TEVARO_REQUIRE_BACKEND();
    m_set = std::make_unique<TestAccountSet>();
    QVERIFY2(m_set->ok(), qPrintable(m_set->status().message()));
    // Written outside any case transaction, so every case starts from them.
    for (const QString &row : masters())
        QVERIFY2(m_set->exec(row), qPrintable(row));
}

// Each case writes on top of the masters, tries statements that must be
// refused, and compares what the tables hold. A case runs in one transaction
// that is rolled back, so the cases do not see each other.
void TestParity::sameFigures_data()
{
    QTest::addColumn<QStringList>("writes");
    QTest::addColumn<QStringList>("refused");
    QTest::addColumn<Checks>("expected");

    // ---- kits: a component moves by recipe x kits rounded to the scale of stock
    QTest::newRow("37 kits of a 0.225 recipe take exactly 8.325")
        << QStringList{"INSERT INTO ZHSPDA (code, spcode, sl) VALUES ('KIT', 'A', 0.225)",
                       "INSERT INTO SPZZ001 (code, ck) VALUES ('Z1', 'W1')",
                       "INSERT INTO SPZZ002 (code, spcode, sl) VALUES ('Z1', 'KIT', 37)", approve("SPZZ001", "Z1")}
        << QStringList{} << Checks{{stockW1, "A=1.675 B=10 KIT=47"}};

    // A: 0.37 × 0.225 = 0.08325, rounded to 0.0833, so 10 − 0.0833 = 9.9167. B: 0.37 × 1.005 =
    // 0.37185, rounded to 0.3719, so 9.6281. KIT gains 0.37.
    QTest::newRow("a fractional kit's component is rounded half away from zero to four places")
        << QStringList{"INSERT INTO ZHSPDA (code, spcode, sl) VALUES ('KIT', 'A', 0.225)",
                       "INSERT INTO ZHSPDA (code, spcode, sl) VALUES ('KIT', 'B', 1.005)",
                       "INSERT INTO SPZZ001 (code, ck) VALUES ('Z1', 'W1')",
                       "INSERT INTO SPZZ002 (code, spcode, sl) VALUES ('Z1', 'KIT', 0.37)", approve("SPZZ001", "Z1")}
        << QStringList{} << Checks{{stockW1, "A=9.9167 B=9.6281 KIT=10.37"}};

    // Each line takes 0.08325, rounded to 0.0833, so two lines take 0.1666 and A = 9.8334.
    // Rounding the total 0.1665 once would give 9.8335.
    QTest::newRow("each kit line's components are rounded on their own")
        << QStringList{"INSERT INTO ZHSPDA (code, spcode, sl) VALUES ('KIT', 'A', 0.225)",
                       "INSERT INTO SPZZ001 (code, ck) VALUES ('Z1', 'W1')",
                       "INSERT INTO SPZZ002 (code, spcode, sl) VALUES ('Z1', 'KIT', 0.37)",
                       "INSERT INTO SPZZ002 (code, spcode, sl) VALUES ('Z1', 'KIT', 0.37)", approve("SPZZ001", "Z1")}
        << QStringList{} << Checks{{stockW1, "A=9.8334 B=10 KIT=10.74"}};

    // Assembles 1 and 0.37 kits, then dismantles them in the other order. Each line rounds the
    // same way both ways, so W1 ends as it began.
    QTest::newRow("assembling and dismantling the same kits gives back the stock")
        << QStringList{"INSERT INTO ZHSPDA (code, spcode, sl) VALUES ('KIT', 'A', 0.225)",
                       "INSERT INTO ZHSPDA (code, spcode, sl) VALUES ('KIT', 'B', 1.005)",
                       "INSERT INTO SPZZ001 (code, ck) VALUES ('Z1', 'W1')",
                       "INSERT INTO SPZZ002 (code, spcode, sl) VALUES ('Z1', 'KIT', 1)",
                       "INSERT INTO SPZZ002 (code, spcode, sl) VALUES ('Z1', 'KIT', 0.37)",
                       "INSERT INTO SPCX001 (code, ck) VALUES ('X1', 'W1')",
                       "INSERT INTO SPCX002 (code, spcode, sl) VALUES ('X1', 'KIT', 0.37)",
                       "INSERT INTO SPCX002 (code, spcode, sl) VALUES ('X1', 'KIT', 1)", approve("SPZZ001", "Z1"),
                       approve("SPCX001", "X1")}
        << QStringList{} << Checks{{stockW1, untouched}};

    // ---- stock keeps the till's four decimals
    {
        // Ten sale lines of 0.345 take 3.45 in all, so A = 10 − 3.45 = 6.55.
        QStringList sale;
        for (int i = 0; i < 10; ++i)
            sale << "INSERT INTO spxs_s (xsid, spcode, dj, sl, je) VALUES ('X1', 'A', 20, 0.345, 6.9)";
        QTest::newRow("ten weighed till lines of 0.345 take exactly 3.45")
            << sale << QStringList{} << Checks{{stockW1, "A=6.55 B=10 KIT=10"}};
    }
    // Stocktake quantities keep four places as written: 1.2345, 1.5 and 0.2655.
    QTest::newRow("stocktake tables keep four decimals")
        << QStringList{"INSERT INTO PDZCB (ckcode, spcode, sl) VALUES ('W1', 'A', 1.2345)",
                       "INSERT INTO pdykb (ckcode, spcode, zcsl, spsl, yksl) VALUES ('W1', 'A', 1.2345, 1.5, 0.2655)"}
        << QStringList{}
        << Checks{{"SELECT sl FROM PDZCB", "1.2345"}, {"SELECT zcsl, spsl, yksl FROM pdykb", "1.2345=1.5=0.2655"}};

    // ---- numbers: rounded to the column's scale, text refused, range kept
    QTest::newRow("numbers written unrounded are rounded half away from zero to the column's scale")
        << QStringList{"UPDATE SPDA SET jhj = 12.345678, lsj = 2.675, suilu = 16.5 WHERE code = 'A'",
                       "UPDATE GHSDA SET qc = 1.234567",
                       "INSERT INTO ZHSPDA (code, spcode, sl) VALUES ('KIT', 'A', 0.22549)",
                       "INSERT INTO spxs_s (xsid, spcode, dj, sl, je) VALUES ('X1', 'B', 1.00005, 0.12345, '2.5')",
                       "INSERT INTO LBDA (lbid, lbname) VALUES ('7', '文具')"}
        << QStringList{}
        << Checks{{"SELECT jhj, lsj, suilu FROM SPDA WHERE code = 'A'", "12.35=2.68=17"},
                  {"SELECT qc FROM GHSDA", "1.2346"},
                  {"SELECT sl FROM ZHSPDA", "0.225"},
                  {"SELECT dj, sl, je FROM spxs_s", "1.0001=0.1235=2.5"},
                  {stockW1, "A=10 B=9.8765 KIT=10"},
                  {"SELECT lbid FROM LBDA WHERE lbname = '文具'", "7"}};

    // Unlike the numeric text '2.5' and '7' in the row above, which are taken as numbers, text
    // that is not a plain number, a comma decimal or a blob is refused. Stock and A's price stay
    // at the masters.
    QTest::newRow("text in numeric, money and integer columns is refused")
        << QStringList{}
        << QStringList{"UPDATE SPDA SET jhj = 'abc' WHERE code = 'A'", "UPDATE GHSDA SET qc = '1,5'",
                       "UPDATE SPKCDA SET kcsl = 'x' WHERE spcode = 'A'", "UPDATE SPKCDA SET kcsl = X'01' WHERE spcode = 'A'",
                       "INSERT INTO spxs_s (xsid, spcode, dj, sl) VALUES ('X1', 'A', 1, '1,5')",
                       "INSERT INTO LBDA (lbid, lbname) VALUES ('abc', '文具')"}
        << Checks{{stockW1, untouched}, {"SELECT jhj FROM SPDA WHERE code = 'A'", "0"}};

    // 99999999999.9999 fits a sale quantity and is accepted. Each refused figure is past its
    // column's range. W2's three stock rows stay at 10 and only one sale line is stored.
    QTest::newRow("a value beyond the column's precision is refused")
        << QStringList{"INSERT INTO spxs_s (xsid, spcode, dj, sl, je) VALUES ('X1', 'B', 1, 99999999999.9999, 1)"}
        << QStringList{"INSERT INTO spxs_s (xsid, spcode, dj, sl, je) VALUES ('X2', 'A', 1, 100000000000000000000, 1)",
                       "INSERT INTO spxs_s (xsid, spcode, dj, sl, je) VALUES ('X2', 'A', 1, -1000000000000000, 1)",
                       "INSERT INTO spxs_s (xsid, spcode, dj, sl, je) VALUES ('X2', 'A', 1000000000000000, 1, 1)",
                       "UPDATE SPDA SET jhj = 10000000000000000 WHERE code = 'A'",
                       "UPDATE SPKCDA SET kcsl = 100000000000000 WHERE spcode = 'B'",
                       "UPDATE SPDA SET bzgg = 1000000000000000000 WHERE code = 'A'",
                       "INSERT INTO LBDA (lbid, lbname) VALUES (2147483648, '文具')"}
        << Checks{{"SELECT COUNT(*) FROM spxs_s", "1"},
                  {"SELECT kcsl FROM SPKCDA WHERE ckcode = 'W2' ORDER BY spcode", "10 10 10"}};

    // 1 and 0 are accepted. 2, −1 and text are refused in the bit columns.
    QTest::newRow("bit columns hold 0 or 1 only")
        << QStringList{"UPDATE SPDA SET cxbz = 1, sybz = 0 WHERE code = 'A'"}
        << QStringList{"UPDATE SPDA SET cxbz = 2 WHERE code = 'A'", "UPDATE SPDA SET sybz = -1 WHERE code = 'B'",
                       "UPDATE SPDA SET czsp = 'yes' WHERE code = 'B'"}
        << Checks{{"SELECT code, cxbz, sybz, czsp FROM SPDA ORDER BY code", "A=1=0=0 B=0=1=0 KIT=0=1=0"}};

    // ---- datetimes: the canonical form, or refused
    QTest::newRow("datetimes are stored in the canonical form")
        << QStringList{"UPDATE KHDA SET rq = '2024-01-05'", "UPDATE GHSDA SET rq = '2024-01-05T10:11:12'",
                       "UPDATE RYDA SET rzrq = '2024-02-29 10:11', csrq = '2024-01-05 10:11:12.3456'"}
        << QStringList{}
        << Checks{{"SELECT rq FROM KHDA", "2024-01-05 00:00:00.000"},
                  {"SELECT rq FROM GHSDA", "2024-01-05 10:11:12.000"},
                  {"SELECT rzrq, csrq FROM RYDA", "2024-02-29 10:11:00.000=2024-01-05 10:11:12.346"}};

    // After the row above: a date alone gains 00:00:00.000, and .3456 seconds is stored rounded to
    // .346. Here a non-existent day, 29 February in the non-leap 2023, month 13, hour 25 and free
    // text are each refused. The canonical value written first is what stays.
    QTest::newRow("datetimes that are not one are refused")
        << QStringList{"UPDATE KHDA SET rq = '2024-01-05 08:00:00.000'"}
        << QStringList{"UPDATE KHDA SET rq = '2024-02-30'", "UPDATE KHDA SET rq = '2023-02-29 10:00'",
                       "UPDATE KHDA SET rq = '2024-13-01'", "UPDATE KHDA SET rq = 'abc'",
                       "UPDATE KHDA SET rq = '2024-01-05 25:00'", "UPDATE KHDA SET rq = '05/01/2024 x'"}
        << Checks{{"SELECT rq FROM KHDA", "2024-01-05 08:00:00.000"}};

    // ---- renames that change only the letter case
    QTest::newRow("a rename that changes only the letter case reaches every reference")
        << QStringList{"INSERT INTO CGSH001 (code, ghs, ck, ywy) VALUES ('R1', 'G1', 'W1', 'Y1')",
                       "INSERT INTO spxs_m (mdid, xsid, skyid) VALUES ('M1', 'X1', 'C1')",
                       "UPDATE CKDA SET code = 'w1' WHERE code = 'W1'", "UPDATE GHSDA SET code = 'g1'",
                       "UPDATE RYDA SET code = 'y1'", "UPDATE skyda SET skyid = 'c1'", "UPDATE QYDA SET code = 'm1'"}
        << QStringList{}
        << Checks{{"SELECT DISTINCT ckcode FROM SPKCDA ORDER BY ckcode", "w1 W2"},
                  {"SELECT ck, ghs, ywy FROM CGSH001", "w1=g1=y1"},
                  {"SELECT mdid, skyid FROM spxs_m", "m1=c1"}};

    // ---- identities, order and letter case
    QTest::newRow("an explicit id does not let the next default repeat it")
        << QStringList{"INSERT INTO ZHSPDA (id, code, spcode, sl) VALUES (1000, 'KIT', 'A', 1)",
                       "INSERT INTO ZHSPDA (code, spcode, sl) VALUES ('KIT', 'B', 1)",
                       "INSERT INTO rcx_m (code, bz) VALUES (20000, 'a')", "INSERT INTO rcx_m (bz) VALUES ('b')"}
        << QStringList{"INSERT INTO ZHSPDA (id, code, spcode, sl) VALUES (1001, 'KIT', 'A', 2)",
                       "INSERT INTO rcx_m (code, bz) VALUES (20001, 'c')"}
        << Checks{{"SELECT id, spcode FROM ZHSPDA WHERE id >= 1000 ORDER BY id", "1000=A 1001=B"},
                  {"SELECT code, bz FROM rcx_m WHERE code >= 20000 ORDER BY code", "20000=a 20001=b"}};

    // Codes: '_' (0x5F) sorts before the letters, which matches A-Z folded to lower case (0x61
    // up), and a1 precedes B1 regardless of case. Names: after the ASCII names, the CJK names
    // follow code point order, 一 U+4E00, 三 U+4E09, 二 U+4E8C.
    QTest::newRow("lists order alike: letter case folded for A-Z, then code points")
        << QStringList{"INSERT INTO CKDA (code, name) VALUES ('_x', '三仓')",
                       "INSERT INTO CKDA (code, name) VALUES ('a1', 'b仓')",
                       "INSERT INTO CKDA (code, name) VALUES ('B1', 'A仓')",
                       "INSERT INTO CKDA (code, name) VALUES ('Z', '_仓')"}
        << QStringList{}
        << Checks{{"SELECT code FROM CKDA ORDER BY code", "_x a1 B1 W1 W2 Z"},
                  {"SELECT name FROM CKDA ORDER BY name", "_仓 A仓 b仓 一仓 三仓 二仓"}};

    // Folding only A-Z is what the embedded engine can do without a collation
    // of our own, which other programs opening the file would lack.
    QTest::newRow("letters beyond A-Z keep their case: Ö7 and ö7 are two codes")
        << QStringList{"INSERT INTO CKDA (code, name) VALUES ('Ö7', '甲仓')",
                       "INSERT INTO CKDA (code, name) VALUES ('ö7', '乙仓')"}
        << QStringList{"INSERT INTO CKDA (code, name) VALUES ('w1', '丙仓')"}
        << Checks{{"SELECT name FROM CKDA WHERE code = 'ö7'", "乙仓"},
                  {"SELECT COUNT(*) FROM CKDA WHERE code = 'Ö7' OR code = 'W1'", "2"}};

    // ---- trailing blanks in keys, unique columns and references
    QTest::newRow("a key, unique or reference value never ends in a blank")
        << QStringList{"UPDATE SPDA SET name = '甲 ' WHERE code = 'A'"}
        << QStringList{"INSERT INTO CKDA (code, name) VALUES ('W3 ', '三仓')",
                       "INSERT INTO CKDA (code, name) VALUES ('W3', '三仓 ')",
                       "INSERT INTO SPDA (code, name, lb) VALUES ('Bolt ', '螺栓', '百货')",
                       "INSERT INTO SPDA (code, name, lb) VALUES ('Bolt', '螺栓', '百货 ')",
                       "UPDATE SPKCDA SET spcode = 'A ' WHERE spcode = 'A' AND ckcode = 'W1'",
                       "INSERT INTO spxs_m (mdid, xsid, skyid) VALUES ('M1', 'X1 ', 'C1')"}
        << Checks{{"SELECT COUNT(*) FROM CKDA", "2"},
                  {"SELECT code, name FROM SPDA ORDER BY code", "A=甲  B=乙 KIT=礼盒"}};
}

void TestParity::sameFigures()
{
    // The rows run on the shared set's own connection.
    runCase(m_set->db());
}

// Shared by sameFigures and anotherWriterOnEngineDefaults, so a row means the same on either
// connection it is given.
void TestParity::runCase(QSqlDatabase db)
{
    QFETCH(QStringList, writes);
    QFETCH(QStringList, refused);
    QFETCH(Checks, expected);

    QVERIFY2(db.transaction(), qPrintable(db.lastError().text()));
    // The guard rolls back on every exit, including the early return of a failing QVERIFY, so the
    // shared set always returns to the masters.
    auto rollback = qScopeGuard([&db] { db.rollback(); });
    // Every write must succeed. A failure names the SQL and the engine's message, and stops the
    // row before any refusal is tried.
    for (const QString &sql : writes) {
        const QSqlError e = run(db, sql);
        QVERIFY2(e.type() == QSqlError::NoError, qPrintable(sql + QLatin1String(": ") + e.text()));
    }
    // Each must be refused. Its savepoint undoes it either way, so later statements see only the
    // writes.
    for (const QString &sql : refused) {
        const QString wrong = refusal(db, sql);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
    // Runs inside the still-open transaction, so the checks see the writes.
    compareChecks(db, expected);
}

// Another program on the account set, a till say, connected as the engine
// leaves a connection: on SQLite foreign keys off and, to be sure it changes
// nothing either, recursive triggers on. It must meet the same books.
void TestParity::anotherWriterOnEngineDefaults_data()
{
    QTest::addColumn<QStringList>("writes");
    QTest::addColumn<QStringList>("refused");
    QTest::addColumn<Checks>("expected");

    // The sale: a header, one line of 0.5 of A (so A in W1 becomes 9.5), a payment of 10 through
    // 01 and a member record.
    const QStringList sale = {"INSERT INTO spxs_m (mdid, posid, xsid, skyid, xsje) VALUES ('M1', '001', 'X1', 'C1', 10)",
                              "INSERT INTO spxs_s (xsid, spcode, dj, sl, je) VALUES ('X1', 'A', 20, 0.5, 10)",
                              "INSERT INTO syfk (mdid, posid, xsid, fkfsid, fkje) VALUES ('M1', '001', 'X1', '01', 10)",
                              "INSERT INTO HYXF (hyid, xsid) VALUES ('H1', 'X1')"};
    // Every statement naming an unknown shop, cashier, goods or payment method is refused. The
    // count of 3 is header, line and payment; HYXF is not counted.
    QTest::newRow("a till sale naming no shop, cashier, goods or payment method is refused")
        << sale
        << QStringList{"INSERT INTO spxs_m (mdid, xsid, skyid) VALUES ('NO', 'X2', 'C1')",
                       "INSERT INTO spxs_m (mdid, xsid, skyid) VALUES ('M1', 'X2', 'NO')",
                       "INSERT INTO spxs_s (xsid, spcode, dj, sl, je) VALUES ('X1', 'NO', 1, 1, 1)",
                       "INSERT INTO syfk (mdid, xsid, fkfsid, fkje) VALUES ('M1', 'X1', 'NO', 1)",
                       "INSERT INTO syfk (mdid, xsid, fkfsid, fkje) VALUES ('NO', 'X1', '01', 1)",
                       "UPDATE spxs_m SET skyid = 'NO'", "UPDATE spxs_s SET spcode = 'NO'"}
        << Checks{{stockW1, "A=9.5 B=10 KIT=10"},
                  {"SELECT (SELECT COUNT(*) FROM spxs_m) + (SELECT COUNT(*) FROM spxs_s) + (SELECT COUNT(*) FROM syfk)",
                   "3"}};

    // The case-only rename of A to 'a' is accepted and the sale line still reads 'A'. Deleting
    // what the sale names, or renaming A to A2, is refused.
    QTest::newRow("what the till rows name is neither deleted nor re-keyed from under them")
        << sale + QStringList{"UPDATE SPDA SET code = 'a' WHERE code = 'A'"}
        << QStringList{"DELETE FROM skyda", "DELETE FROM SPDA WHERE code = 'A'", "UPDATE SPDA SET code = 'A2' WHERE code = 'A'",
                       "DELETE FROM syfkfs", "DELETE FROM QYDA"}
        << Checks{{"SELECT code FROM SPDA ORDER BY code", "a B KIT"}, {"SELECT spcode FROM spxs_s", "A"},
                  {"SELECT COUNT(*) FROM skyda", "1"}};

    // Renames of shop, cashier and payment method reach the header and the payment: M9=C9 and
    // M9=09.
    QTest::newRow("renaming a shop, cashier or payment method carries into the till rows")
        << sale + QStringList{"UPDATE skyda SET skyid = 'C9'", "UPDATE syfkfs SET code = '09'", "UPDATE QYDA SET code = 'M9'"}
        << QStringList{}
        << Checks{{"SELECT mdid, skyid FROM spxs_m", "M9=C9"}, {"SELECT mdid, fkfsid FROM syfk", "M9=09"}};

    // W4 showing 3 rows means the new W3 got a stock row per goods record, and kept them through
    // its rename. Deleting W2 removed its rows.
    QTest::newRow("a warehouse takes its stock rows along when renamed or deleted")
        << QStringList{"INSERT INTO CKDA (code, name) VALUES ('W3', '三仓')", "UPDATE CKDA SET code = 'W4' WHERE code = 'W3'",
                       "DELETE FROM CKDA WHERE code = 'W2'"}
        << QStringList{"INSERT INTO SPKCDA (ckcode, spcode, kcsl) VALUES ('NO', 'A', 1)"}
        << Checks{{"SELECT ckcode, COUNT(*) FROM SPKCDA GROUP BY ckcode ORDER BY ckcode", "W1=3 W4=3"}};

    // Receiving 5 of A against D1 closes D1 and adds 5 to A (10 + 5 = 15). D2 and D3, received 3
    // and 4 against lines cut to 2, end with shsl 2 and stay 正在执行.
    QTest::newRow("capping over-received order lines closes no other order")
        << QStringList{"INSERT INTO CGDD001 (code, ghs) VALUES ('D1', 'G1')",
                       "INSERT INTO CGDD002 (code, spcode, sl) VALUES ('D1', 'A', 5)",
                       "INSERT INTO CGDD001 (code, ghs) VALUES ('D2', 'G1')",
                       "INSERT INTO CGDD002 (code, spcode, sl, shsl) VALUES ('D2', 'B', 5, 3)",
                       "INSERT INTO CGDD001 (code, ghs) VALUES ('D3', 'G1')",
                       "INSERT INTO CGDD002 (code, spcode, sl, shsl) VALUES ('D3', 'B', 5, 4)",
                       // Order lines cut below what they received: over-received, yet open.
                       "UPDATE CGDD002 SET sl = 2 WHERE code IN ('D2', 'D3')",
                       "INSERT INTO CGSH001 (code, ghs, ck) VALUES ('R1', 'G1', 'W1')",
                       "INSERT INTO CGSH002 (code, spcode, sl, je, ddcode) VALUES ('R1', 'A', 5, 50, 'D1')",
                       approve("CGSH001", "R1")}
        << QStringList{}
        << Checks{{"SELECT code, zt FROM CGDD001 ORDER BY code", "D1=执行完毕 D2=正在执行 D3=正在执行"},
                  {"SELECT code, shsl FROM CGDD002 ORDER BY code", "D1=5 D2=2 D3=2"},
                  {stockW1, "A=15 B=10 KIT=10"}};
}

void TestParity::anotherWriterOnEngineDefaults()
{
    // A second connection on the same account set, so the rows run through settings the program
    // did not make.
    QSqlDatabase db = m_set->openAnother(QStringLiteral("till"));
    QVERIFY(db.isOpen());
    if (test::backend() == Backend::Sqlite) {
        QVERIFY(!run(db, QStringLiteral("PRAGMA foreign_keys = OFF")).isValid());
        QVERIFY(!run(db, QStringLiteral("PRAGMA recursive_triggers = ON")).isValid());
    }
    runCase(db);
}

// Recipes 0.005 to 2.000 in steps of 0.005, each the only component of its
// own kit, assembled and then dismantled 1 to 40 kits at a time (and a few
// fractional counts) from several stock levels: every component must move by
// exactly recipe x kits rounded half away from zero to four places, and
// come back to the level it started from.
// The embedded engine keeps decimals as doubles. A figure a double holds
// exactly at its column's scale is kept as the server keeps it; any other
// is refused there as out of range, whoever writes it: a till writing the
// number into its statement, or the program binding it.
void TestParity::figuresKeptExactlyOrRefused_data()
{
    // Must be one of the keys of the statements table in the test. It is split at '.' to find the
    // column definition.
    QTest::addColumn<QString>("target"); // table.column
    QTest::addColumn<QString>("value");
    // Whether the embedded engine keeps the figure; on PostgreSQL every row is expected to be
    // kept.
    QTest::addColumn<bool>("sqliteKeeps");
    QTest::newRow("stock: 15 digits") << "SPKCDA.kcsl" << "99999999999.9999" << true;
    QTest::newRow("stock: 17 digits") << "SPKCDA.kcsl" << "1234567890123.4567" << false;
    QTest::newRow("stock: 17 digits below zero") << "SPKCDA.kcsl" << "-1234567890123.4567" << false;
    QTest::newRow("stock: 16 digits") << "SPKCDA.kcsl" << "123456789012.3456" << false;
    QTest::newRow("stock: 16 places, the last one zero") << "SPKCDA.kcsl" << "300000000000.5000" << true;
    QTest::newRow("stock: whole, below the exact range's end") << "SPKCDA.kcsl" << "500000000000.0000" << true;
    QTest::newRow("stock: whole, past the exact range's end") << "SPKCDA.kcsl" << "600000000000.0000" << false;
    QTest::newRow("price: 16 digits") << "SPDA.jhj" << "99999999999999.99" << false;
    QTest::newRow("price: 15 digits") << "SPDA.jhj" << "9999999999999.99" << true;
    // 2^53 − 1, the largest integer below 2^53.
    QTest::newRow("pack size: whole below 2^53") << "SPDA.bzgg" << "9007199254740991" << true;
    // 2^53 + 1, which no double holds exactly.
    QTest::newRow("pack size: whole past 2^53") << "SPDA.bzgg" << "9007199254740993" << false;
    QTest::newRow("till payment: 15 digits") << "syfk.fkje" << "99999999999.9999" << true;
    QTest::newRow("till payment: 16 digits") << "syfk.fkje" << "100000000000.0001" << false;
    QTest::newRow("settlement: 15 digits") << "syjkb.ysje" << "12345678901.2345" << true;
    QTest::newRow("settlement: 16 digits") << "syjkb.ysje" << "123456789012.3456" << false;
}

void TestParity::figuresKeptExactlyOrRefused()
{
    QFETCH(QString, target);
    QFETCH(QString, value);
    QFETCH(bool, sqliteKeeps);
    // How each target is written (as a till or the program does) and read.
    static const QHash<QString, std::pair<QString, QString>> statements{
        {"SPKCDA.kcsl", {"UPDATE SPKCDA SET kcsl = %1 WHERE ckcode = 'W1' AND spcode = 'A'",
                         "SELECT kcsl FROM SPKCDA WHERE ckcode = 'W1' AND spcode = 'A'"}},
        {"SPDA.jhj", {"UPDATE SPDA SET jhj = %1 WHERE code = 'A'", "SELECT jhj FROM SPDA WHERE code = 'A'"}},
        {"SPDA.bzgg", {"UPDATE SPDA SET bzgg = %1 WHERE code = 'A'", "SELECT bzgg FROM SPDA WHERE code = 'A'"}},
        {"syfk.fkje", {"INSERT INTO syfk (mdid, xsid, fkfsid, fkje) VALUES ('M1', 'X1', '01', %1)", "SELECT fkje FROM syfk"}},
        {"syjkb.ysje", {"INSERT INTO syjkb (syy, fkfs, ysje) VALUES ('C1', '现金', %1)", "SELECT ysje FROM syjkb"}},
    };
    // Picks the write, with %1 for the figure, and the read that shows the stored value.
    const auto &[write, read] = statements.value(target);
    const QStringList parts = target.split(QLatin1Char('.'));
    // The column definition gives the scale the figure is bound and read at.
    const ColumnDef *column = SchemaSource::accountSet().table(parts.at(0))->column(parts.at(1));
    QVERIFY(column);
    const int scale = column->writeScale();
    QSqlDatabase db = m_set->db();
    // The engine comes from the connection's dialect, so the checks follow the connection actually
    // used.
    const Backend engine = Dialect::of(db).backend();
    // Every row's value parses, so the optional is dereferenced directly.
    const Decimal figure = *Decimal::parse(value);
    const bool kept = engine == Backend::Postgres || sqliteKeeps;
    // The program's own check before it writes says the same.
    QCOMPARE(column->holds(figure, engine), kept);
    // Checked on both engines, so the flag in each row is itself confirmed by Decimal.
    QCOMPARE(figure.heldByDouble(scale), sqliteKeeps);

    // Each figure is tried twice: first written into the SQL text as a till would, then bound as
    // the program does, with toBindValue given the engine and the scale.
    for (const bool bound : {false, true}) {
        QVERIFY2(db.transaction(), qPrintable(db.lastError().text()));
        // Each pass is rolled back, so the bound pass starts from the same stored value as the
        // inlined one.
        auto rollback = qScopeGuard([&db] { db.rollback(); });
        // Read inside the transaction, to compare against after a refusal.
        const QString before = num(db, read, scale);
        QSqlQuery q(db);
        q.prepare(write.arg(bound ? QStringLiteral("?") : value));
        if (bound)
            q.addBindValue(figure.toBindValue(engine == Backend::Postgres, scale));
        const bool written = q.exec();
        // Being written must match kept exactly. A refusal of a figure expected to be kept, or the
        // reverse, fails here with the engine's message.
        QVERIFY2(written == kept, qPrintable(value + (bound ? " bound: " : " written: ") + q.lastError().text()));
        if (kept) {
            // A kept figure reads back exactly at the column's scale.
            QCOMPARE(num(db, read, scale), figure.toString(scale));
        } else {
            // A refused figure is classed as Range, shown in the range words, and leaves the
            // stored value as it was.
            QCOMPARE(classifyError(q.lastError(), engine), DbErrorKind::Range);
            QCOMPARE(errorText(q.lastError()), QStringLiteral("数值超出了允许的范围."));
            QCOMPARE(num(db, read, scale), before);
        }
    }
}

void TestParity::kitSweep()
{
    // Its own set, so what this test commits never reaches the shared set.
    TestAccountSet a;
    QVERIFY2(a.ok(), qPrintable(a.status().message()));
    QSqlDatabase db = a.db();
    QVERIFY(a.exec("INSERT INTO LBDA (lbid, lbname) VALUES (1, '百货')"));
    QVERIFY(a.exec("INSERT INTO CKDA (code, name) VALUES ('W1', '一仓')"));
    // Recipes run from 0.005 (i = 1) to 2.000 (i = 400) in steps of 0.005.
    const int recipes = 400;
    QHash<QString, Decimal> recipeOf; // component code -> recipe
    QVERIFY(db.transaction());
    for (int i = 1; i <= recipes; ++i) {
        // Zero-padded codes P001..P400 and K001..K400 pair each component with its kit by the
        // number.
        const QString part = QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0'));
        const QString kit = QStringLiteral("K%1").arg(i, 3, 10, QLatin1Char('0'));
        const Decimal recipe = Decimal::fromMantissa(5 * i, 3);
        recipeOf.insert(part, recipe);
        QVERIFY(a.exec("INSERT INTO SPDA (code, name, lb) VALUES (?, ?, '百货')", {part, part}));
        // zhsp = 1 marks the kit; the line inserts below select the kits by this flag.
        QVERIFY(a.exec("INSERT INTO SPDA (code, name, lb, zhsp) VALUES (?, ?, '百货', 1)", {kit, kit}));
        QVERIFY(a.exec("INSERT INTO ZHSPDA (code, spcode, sl) VALUES (?, ?, ?)", {kit, part, recipe.toString()}));
    }
    // All 1200 setup rows are committed together.
    QVERIFY(db.commit());

    const QStringList levels = {QStringLiteral("10"), QStringLiteral("0"), QStringLiteral("7.3333")};
    QStringList counts;
    for (int n = 1; n <= 40; ++n)
        counts << QString::number(n);
    // 43 rounds in all: 1 to 40 whole kits and three fractional counts.
    counts << QStringLiteral("0.37") << QStringLiteral("0.5") << QStringLiteral("2.33");

    // Snapshot of every stock row keyed by goods code; W1 is the set's only warehouse. An
    // unreadable figure becomes −999999, so it cannot match what is wanted.
    auto stocks = [&db]() {
        QHash<QString, Decimal> out;
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT spcode, kcsl FROM SPKCDA"));
        while (q.next())
            out.insert(q.value(0).toString(), Decimal::fromVariant(q.value(1)).value_or(Decimal(-999999)));
        return out;
    };
    int differences = 0;
    QString first;
    for (int c = 0; c < counts.size(); ++c) {
        // The level cycles with the round: c = 0 gives 10, c = 1 gives 0, c = 2 gives 7.3333, and
        // so on.
        const Decimal level = *Decimal::parse(levels[c % levels.size()]);
        const Decimal kits = *Decimal::parse(counts[c]);
        // Document codes are unique per round, so committed documents from earlier rounds never
        // clash.
        const QString z = QStringLiteral("Z%1").arg(c), x = QStringLiteral("X%1").arg(c);
        QVERIFY(db.transaction());
        // Every stock row is reset to the level before the round's two documents.
        QVERIFY(a.exec("UPDATE SPKCDA SET kcsl = ?", {level.toString()}));
        // First an assembly, then a dismantling, each with one line per kit at the round's count.
        for (const auto &[doc, header, lines] : {std::tuple{z, "SPZZ001", "SPZZ002"}, std::tuple{x, "SPCX001", "SPCX002"}}) {
            QVERIFY(a.exec(QStringLiteral("INSERT INTO %1 (code, ck) VALUES (?, 'W1')").arg(header), {doc}));
            // The CASTs give a type to the bound values, which stand in the select list rather
            // than against a column.
            QVERIFY(a.exec(QStringLiteral("INSERT INTO %1 (code, spcode, sl) "
                                          "SELECT CAST(? AS VARCHAR(15)), code, CAST(? AS NUMERIC) FROM SPDA WHERE zhsp = 1")
                               .arg(lines),
                           {doc, kits.toString()}));
        }
        // Approving the assembly moves the stock; the snapshot is taken before the dismantling is
        // approved.
        QVERIFY(a.exec(approve("SPZZ001", z)));
        const QHash<QString, Decimal> assembled = stocks();
        QVERIFY(a.exec(approve("SPCX001", x)));
        const QHash<QString, Decimal> dismantled = stocks();
        // Committed, so the next round's reset starts from what this round left.
        QVERIFY(db.commit());
        for (auto it = recipeOf.cbegin(); it != recipeOf.cend(); ++it) {
            // E.g. recipe 0.015 × 2.33 kits = 0.03495, rounded to 0.0350, taken from level 10
            // gives 9.9650.
            const Decimal want = level - (it.value() * kits).rounded(4);
            // P017 becomes K017.
            const QString kit = QStringLiteral("K") + it.key().mid(1);
            // Assembly must take the rounded amount from the component and add exactly the count
            // to the kit; dismantling must return both to the level.
            const bool ok = assembled.value(it.key()) == want && assembled.value(kit) == level + kits
                            && dismantled.value(it.key()) == level && dismantled.value(kit) == level;
            // Every mismatch is counted, but only the first is described.
            if (!ok && differences++ == 0)
                first = QStringLiteral("recipe %1 x %2 kits from %3: assembled %4 (want %5), dismantled %6")
                            .arg(it.value().toString(), kits.toString(), level.toString(),
                                 assembled.value(it.key()).toString(), want.toString(),
                                 dismantled.value(it.key()).toString());
        }
    }
    // One failure reports the count and the first mismatch, rather than stopping at the first.
    QVERIFY2(differences == 0, qPrintable(QStringLiteral("%1 differences; first: %2").arg(differences).arg(first)));
}

QTEST_GUILESS_MAIN(TestParity)
#include "tst_parity.moc"
