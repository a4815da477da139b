/*
 * Tests the database triggers that post approved documents: stock in SPKCDA, supplier and customer
 * balances, order fulfilment, payment settlement, header totals, promotion copies and zero stock
 * rows. initTestCase opens one TestAccountSet and writes the master rows and starting stock that
 * every case shares. posting_data gives each case a fixture, the statements under test and the
 * expected query results. posting runs fixture then act inside a transaction that a scope guard
 * rolls back, then hands the Checks to compareChecks, so no case may depend on another and each
 * starts from the master state.
 */
#include "TableChecks.h"
#include "TestEnv.h"

#include <QScopeGuard>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <memory>

using namespace tevaro;
using namespace tevaro::test;

namespace {

// Builds the query whose result is compared with strings such as "A=13 B=13 KIT=10": one row per
// goods in the given warehouse, ordered by spcode so that the string does not depend on row order.
QString stock(const QString &ck)
{
    return QStringLiteral("SELECT spcode, kcsl FROM SPKCDA WHERE ckcode = '%1' ORDER BY spcode").arg(ck);
}

// Reads one column of a header row found by its code. arg fills table as %1 and column as %2, so
// the argument order differs from the order the placeholders appear in the text.
QString value(const QString &table, const QString &column, const QString &code)
{
    return QStringLiteral("SELECT %2 FROM %1 WHERE code = '%3'").arg(table, column, code);
}

// A column of a document's lines, in line order.
QString lines(const QString &table, const QString &column, const QString &code)
{
    // Ordering by id follows insertion order, so an expected "0 0 2" means the third line inserted
    // for that code holds 2.
    return QStringLiteral("SELECT %2 FROM %1 WHERE code = '%3' ORDER BY id").arg(table, column, code);
}

// Built once during static initialization, before any case runs. Cases compare a warehouse's stock
// with it to assert that posting left that warehouse as the masters set it.
const QString untouched = untouchedStock();

} // namespace

// QtTest runs the private slots in declaration order: initTestCase once, posting once per row that
// posting_data adds, and cleanupTestCase last.
class TestTriggers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    // Destroys the shared account set after the last case.
    void cleanupTestCase() { m_set.reset(); }
    void posting_data();
    // Runs once per data row; its own rollback keeps each row from seeing the others' changes.
    void posting();

private:
    // Created in initTestCase and reset in cleanupTestCase; it supplies the database handle and
    // the exec used by every case.
    std::unique_ptr<TestAccountSet> m_set;
};

void TestTriggers::initTestCase()
{
    // Checked before any database object is built.
    TEVARO_REQUIRE_BACKEND();
    m_set = std::make_unique<TestAccountSet>();
    // On failure status().message() becomes the failure text, and a failed initTestCase makes
    // QtTest skip every case.
    QVERIFY2(m_set->ok(), qPrintable(m_set->status().message()));
    // The master rows and the starting stock are written before any case opens its transaction, so
    // they stay in place for all cases while each case's own changes are rolled back. The expected
    // strings show each goods starting at 10 in W1 and W2; for example, a return of 3 B leaves
    // B=7. Each statement serves as its own failure message.
    for (const QString &row : postingMasters() + QStringList{stockTen()})
        QVERIFY2(m_set->exec(row), qPrintable(row));
}

// Each case builds its documents on top of the masters, runs its statements
// (approvals as the document windows issue them: one UPDATE of zt) and
// compares what the tables hold afterwards. A case runs in one transaction
// that is rolled back, so the cases do not see each other.
void TestTriggers::posting_data()
{
    // Set-up statements. They run before act in the same transaction, and a failing one stops the
    // case with its SQL text as the message.
    QTest::addColumn<QStringList>("fixture");
    // Statements under test. Most are the single zt UPDATE that approve builds; several cases list
    // more than one to test ordering and repeated approval.
    QTest::addColumn<QStringList>("act");
    // Pairs of a query and its expected result, written as rows joined by spaces and columns by
    // '='. In the first case A in W1 goes from 10 to 13 through receipt lines of 2 and 1, and B
    // does the same with the 'b' line counted alike. The receipt total 20+20+10+10 = 60 is added
    // to G1's balance. The 'NOPE' and empty order codes reach no order line, so D1's lines read 2
    // 2 and D1 stays 正在执行.
    QTest::addColumn<Checks>("expected");

    // ---- purchase receipts and purchase orders
    QTest::newRow("receipt: stock in, order lines received, supplier owed")
        << QStringList{
               "INSERT INTO CGDD001 (code, ghs) VALUES ('D1', 'G1')",
               "INSERT INTO CGDD002 (code, spcode, sl, je) VALUES ('D1', 'A', 3, 30)",
               "INSERT INTO CGDD002 (code, spcode, sl, je) VALUES ('D1', 'B', 2, 20)",
               "INSERT INTO CGSH001 (code, ghs, ck) VALUES ('R1', 'G1', 'W1')",
               // Codes that differ from the masters' only in letter case still match.
               "INSERT INTO CGSH002 (code, spcode, sl, dj, je, ddcode) VALUES ('R1', 'A', 2, 10, 20, 'D1')",
               "INSERT INTO CGSH002 (code, spcode, sl, dj, je, ddcode) VALUES ('R1', 'b', 2, 10, 20, 'd1')",
               "INSERT INTO CGSH002 (code, spcode, sl, dj, je, ddcode) VALUES ('R1', 'A', 1, 10, 10, 'NOPE')",
               "INSERT INTO CGSH002 (code, spcode, sl, dj, je, ddcode) VALUES ('R1', 'B', 1, 10, 10, '')",
           }
        << QStringList{approve("CGSH001", "R1")}
        << Checks{{stock("W1"), "A=13 B=13 KIT=10"},
                  {stock("W2"), untouched},
                  {lines("CGDD002", "shsl", "D1"), "2 2"},
                  {value("CGDD001", "zt", "D1"), "正在执行"},
                  {value("CGSH001", "zje", "R1"), "60"},
                  {value("GHSDA", "ye", "G1"), "60"}};

    // Line A of D1 was empty and receives 5 against 3, so it is capped at 3. B already held its 2,
    // so no line is short and D1 becomes 执行完毕. Stock still takes the full 5: A in W1 goes from 10
    // to 15.
    QTest::newRow("receipt beyond the order: line capped, purchase order closed")
        << QStringList{
               "INSERT INTO CGDD001 (code, ghs) VALUES ('D1', 'G1')",
               "INSERT INTO CGDD002 (code, spcode, sl, shsl, je) VALUES ('D1', 'A', 3, 0, 30)",
               "INSERT INTO CGDD002 (code, spcode, sl, shsl, je) VALUES ('D1', 'B', 2, 2, 20)",
               "INSERT INTO CGSH001 (code, ghs, ck) VALUES ('R1', 'G1', 'W1')",
               "INSERT INTO CGSH002 (code, spcode, sl, je, ddcode) VALUES ('R1', 'A', 5, 50, 'D1')",
           }
        << QStringList{approve("CGSH001", "R1")}
        << Checks{{lines("CGDD002", "shsl", "D1"), "3 2"},
                  {value("CGDD001", "zt", "D1"), "执行完毕"},
                  {stock("W1"), "A=15 B=10 KIT=10"}};

    // Lines A and 'a' both match the receipt's goods. Only the later one, with the higher id,
    // receives the 2, which gives shsl 0 0 2. The first A line still lacks 3, so D1 stays open.
    QTest::newRow("receipt: the highest-id order line with the goods takes it all")
        << QStringList{
               "INSERT INTO CGDD001 (code, ghs) VALUES ('D1', 'G1')",
               "INSERT INTO CGDD002 (code, spcode, sl, je) VALUES ('D1', 'A', 3, 30)",
               "INSERT INTO CGDD002 (code, spcode, sl, je) VALUES ('D1', 'B', 1, 10)",
               "INSERT INTO CGDD002 (code, spcode, sl, je) VALUES ('D1', 'a', 3, 30)",
               "INSERT INTO CGSH001 (code, ghs, ck) VALUES ('R1', 'G1', 'W1')",
               "INSERT INTO CGSH002 (code, spcode, sl, je, ddcode) VALUES ('R1', 'A', 2, 20, 'D1')",
           }
        << QStringList{approve("CGSH001", "R1")}
        << Checks{{lines("CGDD002", "shsl", "D1"), "0 0 2"}, {value("CGDD001", "zt", "D1"), "正在执行"}};

    // Order DB has a line received beyond its quantity (its quantity was
    // lowered afterwards) and no short line. A receipt for another order caps
    // DB's line; that capping must not close DB, yet DB's total is recomputed
    // (a deleted line had left it stale).
    QTest::newRow("capping another order's line neither closes it nor skips its total")
        << QStringList{
               "INSERT INTO CGDD001 (code, ghs) VALUES ('DB', 'G1')",
               "INSERT INTO CGDD002 (code, spcode, sl, shsl, je) VALUES ('DB', 'B', 3, 5, 4)",
               "INSERT INTO CGDD002 (code, spcode, sl, shsl, je) VALUES ('DB', 'A', 1, 1, 6)",
               "DELETE FROM CGDD002 WHERE code = 'DB' AND spcode = 'A'",
               "INSERT INTO CGDD001 (code, ghs) VALUES ('DA', 'G1')",
               "INSERT INTO CGDD002 (code, spcode, sl, je) VALUES ('DA', 'A', 3, 30)",
               "INSERT INTO CGSH001 (code, ghs, ck) VALUES ('R1', 'G1', 'W1')",
               "INSERT INTO CGSH002 (code, spcode, sl, je, ddcode) VALUES ('R1', 'A', 1, 10, 'DA')",
           }
        << QStringList{approve("CGSH001", "R1")}
        << Checks{{lines("CGDD002", "shsl", "DB"), "3"},
                  {"SELECT code, zt, zje FROM CGDD001 ORDER BY code", "DA=正在执行=30 DB=正在执行=4"},
                  {lines("CGDD002", "shsl", "DA"), "1"}};

    // Each approval is a separate statement. R1 over-receives D1 (5 capped to 3) and R2 meets D2
    // exactly. Both orders close and both lines read 3, so closing one order in the transaction
    // does not keep the other from closing.
    QTest::newRow("two receipts in one transaction each close their order")
        << QStringList{
               "INSERT INTO CGDD001 (code, ghs) VALUES ('D1', 'G1')",
               "INSERT INTO CGDD002 (code, spcode, sl, je) VALUES ('D1', 'A', 3, 30)",
               "INSERT INTO CGDD001 (code, ghs) VALUES ('D2', 'G1')",
               "INSERT INTO CGDD002 (code, spcode, sl, je) VALUES ('D2', 'A', 3, 30)",
               "INSERT INTO CGSH001 (code, ghs, ck) VALUES ('R1', 'G1', 'W1')",
               "INSERT INTO CGSH002 (code, spcode, sl, je, ddcode) VALUES ('R1', 'A', 5, 50, 'D1')",
               "INSERT INTO CGSH001 (code, ghs, ck) VALUES ('R2', 'G1', 'W1')",
               "INSERT INTO CGSH002 (code, spcode, sl, je, ddcode) VALUES ('R2', 'A', 3, 30, 'D2')",
           }
        << QStringList{approve("CGSH001", "R1"), approve("CGSH001", "R2")}
        << Checks{{"SELECT code, zt FROM CGDD001 ORDER BY code", "D1=执行完毕 D2=执行完毕"},
                  {"SELECT shsl FROM CGDD002 ORDER BY id", "3 3"}};

    // Order fulfilment as the walk of the receipt's lines in id order leaves
    // it: each line adds to its order line, then over-received lines are
    // capped and the order closes once no line is short. Totals of the
    // orders are left stale by a deleted line, so a recomputed one shows.
    QTest::newRow("receipt lines for one order line add up, capped at the ordered quantity")
        << QStringList{
               "INSERT INTO CGDD001 (code, ghs) VALUES ('D1', 'G1')",
               "INSERT INTO CGDD002 (code, spcode, sl, je) VALUES ('D1', 'A', 5, 50)",
               "INSERT INTO CGDD002 (code, spcode, sl, je) VALUES ('D1', 'B', 2.5, 25)",
               "INSERT INTO CGDD002 (code, spcode, sl, je) VALUES ('D1', 'KIT', 1, 9)",
               "DELETE FROM CGDD002 WHERE spcode = 'KIT'",
               "INSERT INTO CGSH001 (code, ghs, ck) VALUES ('R1', 'G1', 'W1')",
               "INSERT INTO CGSH002 (code, spcode, sl, je, ddcode) VALUES ('R1', 'A', 3, 30, 'D1')",
               "INSERT INTO CGSH002 (code, spcode, sl, je, ddcode) VALUES ('R1', 'B', 1.25, 12.5, 'D1')",
               "INSERT INTO CGSH002 (code, spcode, sl, je, ddcode) VALUES ('R1', 'a', 4, 40, 'd1')",
               "INSERT INTO CGSH002 (code, spcode, sl, je, ddcode) VALUES ('R1', 'B', 1.25, 12.5, 'D1')",
           }
        << QStringList{approve("CGSH001", "R1")}
        << Checks{{lines("CGDD002", "shsl", "D1"), "5 2.5"},
                  {"SELECT code, zt, zje FROM CGDD001", "D1=执行完毕=75"},
                  {stock("W1"), "A=17 B=12.5 KIT=10"}};

    // 2.5 + 2.49 = 4.99 against an ordered 5. A shortfall of 0.01 still counts as short, so the
    // comparison is not rounded to whole units.
    QTest::newRow("receipt short of the order by a fraction leaves it open")
        << QStringList{
               "INSERT INTO CGDD001 (code, ghs) VALUES ('D1', 'G1')",
               "INSERT INTO CGDD002 (code, spcode, sl, je) VALUES ('D1', 'A', 5, 50)",
               "INSERT INTO CGSH001 (code, ghs, ck) VALUES ('R1', 'G1', 'W1')",
               "INSERT INTO CGSH002 (code, spcode, sl, je, ddcode) VALUES ('R1', 'A', 2.5, 25, 'D1')",
               "INSERT INTO CGSH002 (code, spcode, sl, je, ddcode) VALUES ('R1', 'A', 2.49, 24.9, 'D1')",
           }
        << QStringList{approve("CGSH001", "R1")}
        << Checks{{lines("CGDD002", "shsl", "D1"), "4.99"}, {value("CGDD001", "zt", "D1"), "正在执行"}};

    // D1 is met exactly, D2 stays short; a line naming no order and one whose
    // goods the order lacks change nothing.
    QTest::newRow("receipt filling two orders closes the one it completes")
        << QStringList{
               "INSERT INTO CGDD001 (code, ghs) VALUES ('D1', 'G1')",
               "INSERT INTO CGDD002 (code, spcode, sl, je) VALUES ('D1', 'A', 2, 20)",
               "INSERT INTO CGDD002 (code, spcode, sl, je) VALUES ('D1', 'B', 3, 5)",
               "DELETE FROM CGDD002 WHERE code = 'D1' AND spcode = 'B'",
               "INSERT INTO CGDD001 (code, ghs) VALUES ('D2', 'G1')",
               "INSERT INTO CGDD002 (code, spcode, sl, je) VALUES ('D2', 'A', 4, 40)",
               "INSERT INTO CGDD002 (code, spcode, sl, je) VALUES ('D2', 'B', 1, 7)",
               "DELETE FROM CGDD002 WHERE code = 'D2' AND spcode = 'B'",
               "INSERT INTO CGSH001 (code, ghs, ck) VALUES ('R1', 'G1', 'W1')",
               "INSERT INTO CGSH002 (code, spcode, sl, je, ddcode) VALUES ('R1', 'A', 2, 20, 'D1')",
               "INSERT INTO CGSH002 (code, spcode, sl, je, ddcode) VALUES ('R1', 'A', 3, 30, 'D2')",
               "INSERT INTO CGSH002 (code, spcode, sl, je, ddcode) VALUES ('R1', 'KIT', 1, 10, 'D1')",
               "INSERT INTO CGSH002 (code, spcode, sl, je, ddcode) VALUES ('R1', 'A', 1, 10, 'D9')",
           }
        << QStringList{approve("CGSH001", "R1")}
        << Checks{{"SELECT code, zt, zje FROM CGDD001 ORDER BY code", "D1=执行完毕=20 D2=正在执行=40"},
                  {"SELECT code, shsl FROM CGDD002 ORDER BY id", "D1=2 D2=3"},
                  {stock("W1"), "A=16 B=10 KIT=11"}};

    // A negative line corrects an earlier one. In line order D1's line is
    // met first, which closes D1, and then lowered again; D2's line is
    // capped at 5 first and then lowered to 3, short when its last line comes.
    QTest::newRow("a negative receipt line lowers an order line after it closed its order")
        << QStringList{
               "INSERT INTO CGDD001 (code, ghs) VALUES ('D1', 'G1')",
               "INSERT INTO CGDD002 (code, spcode, sl, je) VALUES ('D1', 'A', 5, 50)",
               "INSERT INTO CGDD001 (code, ghs) VALUES ('D2', 'G1')",
               "INSERT INTO CGDD002 (code, spcode, sl, je) VALUES ('D2', 'B', 5, 50)",
               "INSERT INTO CGDD002 (code, spcode, sl, je) VALUES ('D2', 'KIT', 1, 10)",
               "INSERT INTO CGSH001 (code, ghs, ck) VALUES ('R1', 'G1', 'W1')",
               "INSERT INTO CGSH002 (code, spcode, sl, je, ddcode) VALUES ('R1', 'A', 5, 50, 'D1')",
               "INSERT INTO CGSH002 (code, spcode, sl, je, ddcode) VALUES ('R1', 'B', 8, 80, 'D2')",
               "INSERT INTO CGSH002 (code, spcode, sl, je, ddcode) VALUES ('R1', 'A', -2, -20, 'D1')",
               "INSERT INTO CGSH002 (code, spcode, sl, je, ddcode) VALUES ('R1', 'B', -2, -20, 'D2')",
               "INSERT INTO CGSH002 (code, spcode, sl, je, ddcode) VALUES ('R1', 'KIT', 1, 10, 'D2')",
           }
        << QStringList{approve("CGSH001", "R1")}
        << Checks{{"SELECT code, zt FROM CGDD001 ORDER BY code", "D1=执行完毕 D2=正在执行"},
                  {"SELECT code, shsl FROM CGDD002 ORDER BY id", "D1=3 D2=3 D2=1"},
                  {stock("W1"), "A=13 B=16 KIT=11"}};

    // The same within one order: A is over-received and capped at 5, B then
    // completes the order, and the correction lowers A to 3 afterwards.
    QTest::newRow("a negative line of a receipt for one order lowers the capped line")
        << QStringList{
               "INSERT INTO CGDD001 (code, ghs) VALUES ('D1', 'G1')",
               "INSERT INTO CGDD002 (code, spcode, sl, je) VALUES ('D1', 'A', 5, 50)",
               "INSERT INTO CGDD002 (code, spcode, sl, je) VALUES ('D1', 'B', 1, 10)",
               "INSERT INTO CGSH001 (code, ghs, ck) VALUES ('R1', 'G1', 'W1')",
               "INSERT INTO CGSH002 (code, spcode, sl, je, ddcode) VALUES ('R1', 'A', 8, 80, 'D1')",
               "INSERT INTO CGSH002 (code, spcode, sl, je, ddcode) VALUES ('R1', 'B', 1, 10, 'D1')",
               "INSERT INTO CGSH002 (code, spcode, sl, je, ddcode) VALUES ('R1', 'A', -2, -20, 'D1')",
           }
        << QStringList{approve("CGSH001", "R1")}
        << Checks{{lines("CGDD002", "shsl", "D1"), "3 1"}, {value("CGDD001", "zt", "D1"), "执行完毕"}};

    // D1 is complete yet open and its total stale (rows written directly);
    // D2's line is over-received. A receipt line naming D1 with goods D1
    // lacks updates no order line: nothing is capped, closed or recomputed.
    QTest::newRow("only a receipt line that reaches an order line settles its order")
        << QStringList{
               "INSERT INTO CGDD001 (code, ghs) VALUES ('D1', 'G1')",
               "INSERT INTO CGDD002 (code, spcode, sl, shsl, je) VALUES ('D1', 'A', 2, 2, 20)",
               "UPDATE CGDD001 SET zje = 99 WHERE code = 'D1'",
               "INSERT INTO CGDD001 (code, ghs) VALUES ('D2', 'G1')",
               "INSERT INTO CGDD002 (code, spcode, sl, shsl, je) VALUES ('D2', 'A', 2, 4, 20)",
               "INSERT INTO CGSH001 (code, ghs, ck) VALUES ('R1', 'G1', 'W1')",
               "INSERT INTO CGSH002 (code, spcode, sl, je, ddcode) VALUES ('R1', 'B', 1, 10, 'D1')",
           }
        << QStringList{approve("CGSH001", "R1")}
        << Checks{{"SELECT code, zt, zje FROM CGDD001 ORDER BY code", "D1=正在执行=99 D2=正在执行=20"},
                  {"SELECT code, shsl FROM CGDD002 ORDER BY id", "D1=2 D2=4"}};

    // The same orders; a zero line for goods D1 has does update a line.
    QTest::newRow("a zero receipt line still settles the order it reaches")
        << QStringList{
               "INSERT INTO CGDD001 (code, ghs) VALUES ('D1', 'G1')",
               "INSERT INTO CGDD002 (code, spcode, sl, shsl, je) VALUES ('D1', 'A', 2, 2, 20)",
               "UPDATE CGDD001 SET zje = 99 WHERE code = 'D1'",
               "INSERT INTO CGDD001 (code, ghs) VALUES ('D2', 'G1')",
               "INSERT INTO CGDD002 (code, spcode, sl, shsl, je) VALUES ('D2', 'A', 2, 4, 20)",
               "INSERT INTO CGSH001 (code, ghs, ck) VALUES ('R2', 'G1', 'W1')",
               "INSERT INTO CGSH002 (code, spcode, sl, je, ddcode) VALUES ('R2', 'A', 0, 0, 'D1')",
           }
        << QStringList{approve("CGSH001", "R2")}
        << Checks{{"SELECT code, zt, zje FROM CGDD001 ORDER BY code", "D1=执行完毕=20 D2=正在执行=20"},
                  {"SELECT code, shsl FROM CGDD002 ORDER BY id", "D1=2 D2=2"}};

    // One UPDATE without WHERE approves R1 and R2 together. D1's line gets 2 + 4 = 6, capped at 5,
    // which closes D1. G1's balance gets both totals, 20 + 40 = 60.
    QTest::newRow("one statement approving two receipts of one order fills it from both")
        << QStringList{
               "INSERT INTO CGDD001 (code, ghs) VALUES ('D1', 'G1')",
               "INSERT INTO CGDD002 (code, spcode, sl, je) VALUES ('D1', 'A', 5, 50)",
               "INSERT INTO CGSH001 (code, ghs, ck) VALUES ('R1', 'G1', 'W1')",
               "INSERT INTO CGSH002 (code, spcode, sl, je, ddcode) VALUES ('R1', 'A', 2, 20, 'D1')",
               "INSERT INTO CGSH001 (code, ghs, ck) VALUES ('R2', 'G1', 'W1')",
               "INSERT INTO CGSH002 (code, spcode, sl, je, ddcode) VALUES ('R2', 'A', 4, 40, 'D1')",
           }
        << QStringList{"UPDATE CGSH001 SET zt = '审核入账'"}
        << Checks{{lines("CGDD002", "shsl", "D1"), "5"},
                  {value("CGDD001", "zt", "D1"), "执行完毕"},
                  {value("GHSDA", "ye", "G1"), "60"}};

    // G1 starts at 100 in this case. The return takes 3 B out of W1 (10 to 7) and lowers the
    // balance by its total, 100 - 30 = 70. The ddcode 'R9' names no receipt, and no check depends
    // on it.
    QTest::newRow("purchase return: stock out, supplier owed less")
        << QStringList{
               "UPDATE GHSDA SET ye = 100",
               "INSERT INTO CGTH001 (code, ghs, ck) VALUES ('H1', 'G1', 'W1')",
               "INSERT INTO CGTH002 (code, spcode, sl, je, ddcode) VALUES ('H1', 'B', 3, 30, 'R9')",
           }
        << QStringList{approve("CGTH001", "H1")}
        << Checks{{stock("W1"), "A=10 B=7 KIT=10"}, {value("GHSDA", "ye", "G1"), "70"}};

    // ---- sales shipments and sales orders
    QTest::newRow("shipment beyond the sales order line keeps the order open")
        << QStringList{
               "INSERT INTO XSDD001 (code, kh) VALUES ('O1', 'K1')",
               "INSERT INTO XSDD002 (code, spcode, sl, je) VALUES ('O1', 'A', 3, 30)",
               "INSERT INTO XSCH001 (code, KH, ck) VALUES ('S1', 'K1', 'W1')",
               "INSERT INTO XSCH002 (code, spcode, sl, dj, je, ddcode) VALUES ('S1', 'A', 5, 10, 50, 'O1')",
           }
        << QStringList{approve("XSCH001", "S1")}
        << Checks{{lines("XSDD002", "shsl", "O1"), "5"},
                  {value("XSDD001", "zt", "O1"), "正在执行"},
                  {stock("W1"), "A=5 B=10 KIT=10"},
                  {value("KHDA", "ye", "K1"), "50"}};

    // Walked in line order the first line meets the order exactly and closes
    // it; the second then over-ships it, which reopens nothing.
    QTest::newRow("shipment lines 3 then 2 against a sales line of 3 close the order")
        << QStringList{
               "INSERT INTO XSDD001 (code, kh) VALUES ('O1', 'K1')",
               "INSERT INTO XSDD002 (code, spcode, sl, je) VALUES ('O1', 'A', 3, 30)",
               "INSERT INTO XSCH001 (code, KH, ck) VALUES ('S1', 'K1', 'W1')",
               "INSERT INTO XSCH002 (code, spcode, sl, je, ddcode) VALUES ('S1', 'A', 3, 30, 'O1')",
               "INSERT INTO XSCH002 (code, spcode, sl, je, ddcode) VALUES ('S1', 'A', 2, 20, 'O1')",
           }
        << QStringList{approve("XSCH001", "S1")}
        << Checks{{lines("XSDD002", "shsl", "O1"), "5"}, {value("XSDD001", "zt", "O1"), "执行完毕"}};

    // B ships 2.5 of 2.5, and 'a' with 'o1' reaches line A with 3 of 3. With every line equal to
    // its quantity the order closes, whatever the letter case of the codes.
    QTest::newRow("sales order closes when every line is shipped exactly")
        << QStringList{
               "INSERT INTO XSDD001 (code, kh) VALUES ('O1', 'K1')",
               "INSERT INTO XSDD002 (code, spcode, sl, je) VALUES ('O1', 'A', 3, 30)",
               "INSERT INTO XSDD002 (code, spcode, sl, je) VALUES ('O1', 'B', 2.5, 25)",
               "INSERT INTO XSCH001 (code, KH, ck) VALUES ('S1', 'K1', 'W1')",
               "INSERT INTO XSCH002 (code, spcode, sl, je, ddcode) VALUES ('S1', 'B', 2.5, 25, 'O1')",
               "INSERT INTO XSCH002 (code, spcode, sl, je, ddcode) VALUES ('S1', 'a', 3, 30, 'o1')",
           }
        << QStringList{approve("XSCH001", "S1")}
        << Checks{{lines("XSDD002", "shsl", "O1"), "3 2.5"}, {value("XSDD001", "zt", "O1"), "执行完毕"}};

    // A quantity below one unit (0.5 shipped against 0.5) must still count as met; a sales order
    // closes only on equality, unlike the over-shipped order above that stays open.
    QTest::newRow("a sales line of less than one unit shipped exactly closes the order")
        << QStringList{
               "INSERT INTO XSDD001 (code, kh) VALUES ('O1', 'K1')",
               "INSERT INTO XSDD002 (code, spcode, sl, je) VALUES ('O1', 'A', 0.5, 5)",
               "INSERT INTO XSCH001 (code, KH, ck) VALUES ('S1', 'K1', 'W1')",
               "INSERT INTO XSCH002 (code, spcode, sl, je, ddcode) VALUES ('S1', 'A', 0.5, 5, 'O1')",
           }
        << QStringList{approve("XSCH001", "S1")}
        << Checks{{lines("XSDD002", "shsl", "O1"), "0.5"}, {value("XSDD001", "zt", "O1"), "执行完毕"}};

    // As with purchase orders, A and 'a' both match. The later line gets the 3 and the first stays
    // at 0, so the order is not complete.
    QTest::newRow("shipment: the highest-id sales order line with the goods takes it all")
        << QStringList{
               "INSERT INTO XSDD001 (code, kh) VALUES ('O1', 'K1')",
               "INSERT INTO XSDD002 (code, spcode, sl, je) VALUES ('O1', 'A', 3, 30)",
               "INSERT INTO XSDD002 (code, spcode, sl, je) VALUES ('O1', 'a', 3, 30)",
               "INSERT INTO XSCH001 (code, KH, ck) VALUES ('S1', 'K1', 'W1')",
               "INSERT INTO XSCH002 (code, spcode, sl, je, ddcode) VALUES ('S1', 'A', 3, 30, 'O1')",
           }
        << QStringList{approve("XSCH001", "S1")}
        << Checks{{lines("XSDD002", "shsl", "O1"), "0 3"}, {value("XSDD001", "zt", "O1"), "正在执行"}};

    // S9 is inserted already approved, so its own posting never runs. W2 gets the 2 A back (10 to
    // 12) and K1's balance drops from 100 to 80. S9's paid amount yfje stays 0 even though the
    // return names it as its ddcode.
    QTest::newRow("sales return: stock back in, customer owes less, shipment untouched")
        << QStringList{
               "UPDATE KHDA SET ye = 100",
               "INSERT INTO XSCH001 (code, KH, ck, zt) VALUES ('S9', 'K1', 'W2', '审核入账')",
               "INSERT INTO XSCH002 (code, spcode, sl, je) VALUES ('S9', 'A', 5, 50)",
               "INSERT INTO XSTH001 (code, KH, ck) VALUES ('T1', 'K1', 'W2')",
               "INSERT INTO XSTH002 (code, spcode, sl, je, ddcode) VALUES ('T1', 'A', 2, 20, 'S9')",
           }
        << QStringList{approve("XSTH001", "T1")}
        << Checks{{stock("W2"), "A=12 B=10 KIT=10"},
                  {value("KHDA", "ye", "K1"), "80"},
                  {value("XSCH001", "yfje", "S9"), "0"}};

    // ---- payments
    QTest::newRow("payment lines settle receipts in line order")
        << QStringList{
               "INSERT INTO CGSH001 (code, ghs, ck, ywy, zt) VALUES ('R1', 'G1', 'W1', 'Y1', '审核入账')",
               "INSERT INTO CGSH002 (code, spcode, sl, je) VALUES ('R1', 'A', 1, 0.30)",
               "INSERT INTO CGSH001 (code, ghs, ck, ywy, zt) VALUES ('R2', 'G1', 'W1', 'Y1', '审核入账')",
               "INSERT INTO CGSH002 (code, spcode, sl, je) VALUES ('R2', 'A', 1, 0.30)",
               "INSERT INTO CGFK001 (code, ghs, fkje) VALUES ('P1', 'G1', 0.40)",
               "INSERT INTO CGFK002 (code, cgdh, djje, fkje) VALUES ('P1', 'R1', 0.30, 0.10)",
               "INSERT INTO CGFK002 (code, cgdh, djje, fkje) VALUES ('P1', 'r1', 0.30, 0.20)",
               "INSERT INTO CGFK002 (code, cgdh, djje, fkje) VALUES ('P1', 'R2', 0.30, 0.10)",
               "INSERT INTO CGFK002 (code, cgdh, yfje, fkje) VALUES ('P1', 'NONE', 7, 5)",
           }
        << QStringList{approve("CGFK001", "P1")}
        << Checks{{"SELECT code, yfje FROM CGSH001 ORDER BY code", "R1=0.3 R2=0.1"},
                  {lines("CGFK002", "yfje", "P1"), "0 0.1 0 7"},
                  {value("GHSDA", "ye", "G1"), "-0.4"},
                  {"SELECT code, ce FROM CGYFK_V ORDER BY code", "R2=0.2"}};

    // S1 had 10 paid; the line's 30 brings it to 40. As in the payment case before it, each line's
    // yfje records what the document had paid before that line (here 10). The customer balance
    // moves by the header fkje of 100, not by the line's 30, so it goes from 0 to -100.
    QTest::newRow("collection settles a shipment; the balance moves by the header amount")
        << QStringList{
               "INSERT INTO XSCH001 (code, KH, ck, zt, yfje) VALUES ('S1', 'K1', 'W1', '审核入账', 10)",
               "INSERT INTO XSCH002 (code, spcode, sl, je) VALUES ('S1', 'A', 5, 50)",
               "INSERT INTO XSSK001 (code, kh, fkje) VALUES ('C1', 'K1', 100)",
               "INSERT INTO XSSK002 (code, cgdh, djje, fkje) VALUES ('C1', 'S1', 50, 30)",
           }
        << QStringList{approve("XSSK001", "C1")}
        << Checks{{value("XSCH001", "yfje", "S1"), "40"},
                  {lines("XSSK002", "yfje", "C1"), "10"},
                  {value("KHDA", "ye", "K1"), "-100"}};

    // Without lines only the header amount counts: G1 goes from 0 to 0 - (-5) = 5 and K1 from 0 to
    // 0 - 7 = -7. A payment lowers a balance, and a negative one raises it.
    QTest::newRow("payments without lines move only balances; a negative amount raises it")
        << QStringList{
               "INSERT INTO CGFK001 (code, ghs, fkje) VALUES ('P1', 'G1', -5)",
               "INSERT INTO XSSK001 (code, kh, fkje) VALUES ('C1', 'K1', 7)",
           }
        << QStringList{approve("CGFK001", "P1"), approve("XSSK001", "C1")}
        << Checks{{value("GHSDA", "ye", "G1"), "5"}, {value("KHDA", "ye", "K1"), "-7"}};

    // Each NULL is read as 0. G1 ends at 0, not NULL, after a receipt and a payment with no
    // amounts, and both yfje values read 0. The B line with a NULL quantity leaves B at 10 while A
    // gains 1.
    QTest::newRow("missing amounts count as zero and leave no NULL balance")
        << QStringList{
               "UPDATE GHSDA SET ye = NULL",
               "INSERT INTO CGSH001 (code, ghs, ck) VALUES ('R1', 'G1', 'W1')",
               "INSERT INTO CGSH002 (code, spcode, sl, je) VALUES ('R1', 'A', 1, NULL)",
               "INSERT INTO CGSH002 (code, spcode, sl, je) VALUES ('R1', 'B', NULL, NULL)",
               "UPDATE CGSH001 SET zje = NULL WHERE code = 'R1'",
               "INSERT INTO CGFK001 (code, ghs, fkje) VALUES ('P1', 'G1', NULL)",
               "INSERT INTO CGFK002 (code, cgdh, fkje) VALUES ('P1', 'R1', NULL)",
           }
        << QStringList{approve("CGSH001", "R1"), approve("CGFK001", "P1")}
        << Checks{{value("GHSDA", "ye", "G1"), "0"},
                  {value("CGSH001", "yfje", "R1"), "0"},
                  {lines("CGFK002", "yfje", "P1"), "0"},
                  {stock("W1"), "A=11 B=10 KIT=10"}};

    // ---- posting happens once, at the change to the approved state
    QTest::newRow("approving twice, re-assigning the state or changing yfje posts once")
        << QStringList{
               "INSERT INTO CGSH001 (code, ghs, ck) VALUES ('R1', 'G1', 'W1')",
               "INSERT INTO CGSH002 (code, spcode, sl, je) VALUES ('R1', 'A', 2, 20)",
           }
        << QStringList{approve("CGSH001", "R1"), approve("CGSH001", "R1"),
                       "UPDATE CGSH001 SET zt = zt WHERE code = 'R1'",
                       "UPDATE CGSH001 SET yfje = 5 WHERE code = 'R1'",
                       "UPDATE CGSH001 SET zt = '审核入账', yfje = 6 WHERE code = 'R1'"}
        << Checks{{stock("W1"), "A=12 B=10 KIT=10"}, {value("GHSDA", "ye", "G1"), "20"}};

    // A NULL zt before approval still counts as a change to the approved state, so 4 A go into W1
    // (10 to 14).
    QTest::newRow("a document whose state was NULL posts")
        << QStringList{
               "INSERT INTO SPRK001 (code, ck, zt) VALUES ('I1', 'W1', NULL)",
               "INSERT INTO SPRK002 (code, spcode, sl) VALUES ('I1', 'A', 4)",
           }
        << QStringList{approve("SPRK001", "I1")} << Checks{{stock("W1"), "A=14 B=10 KIT=10"}};

    // Neither setting zt to another state nor editing other header columns, the warehouse
    // included, posts I1. Both warehouses keep their starting stock.
    QTest::newRow("changes that do not approve post nothing")
        << QStringList{
               "INSERT INTO SPRK001 (code, ck) VALUES ('I1', 'W1')",
               "INSERT INTO SPRK002 (code, spcode, sl) VALUES ('I1', 'A', 4)",
           }
        << QStringList{"UPDATE SPRK001 SET zt = '未审核' WHERE code = 'I1'",
                       "UPDATE SPRK001 SET bz = '备注', ck = 'W2' WHERE code = 'I1'"}
        << Checks{{stock("W1"), untouched}, {stock("W2"), untouched}};

    // I2 was inserted already approved, so the same UPDATE only reassigns its state and posts
    // nothing for it. A in W1 rises only by I1's 1, to 11, and I3 adds 3 B to W2.
    QTest::newRow("one statement approving several documents posts each once")
        << QStringList{
               "INSERT INTO SPRK001 (code, ck) VALUES ('I1', 'W1')",
               "INSERT INTO SPRK002 (code, spcode, sl) VALUES ('I1', 'A', 1)",
               "INSERT INTO SPRK001 (code, ck, zt) VALUES ('I2', 'W1', '审核入账')",
               "INSERT INTO SPRK002 (code, spcode, sl) VALUES ('I2', 'A', 2)",
               "INSERT INTO SPRK001 (code, ck) VALUES ('I3', 'W2')",
               "INSERT INTO SPRK002 (code, spcode, sl) VALUES ('I3', 'B', 3)",
           }
        << QStringList{"UPDATE SPRK001 SET zt = '审核入账'"}
        << Checks{{stock("W1"), "A=11 B=10 KIT=10"}, {stock("W2"), "A=10 B=13 KIT=10"}};

    // ---- stock documents
    QTest::newRow("warehouse transfer moves stock from dcck to drck")
        << QStringList{
               "INSERT INTO CKDD001 (code, dcck, drck) VALUES ('T1', 'W1', 'W2')",
               "INSERT INTO CKDD002 (code, spcode, sl) VALUES ('T1', 'A', 1.5)",
               "INSERT INTO CKDD002 (code, spcode, sl) VALUES ('T1', 'B', 2)",
           }
        << QStringList{approve("CKDD001", "T1")}
        << Checks{{stock("W1"), "A=8.5 B=8 KIT=10"}, {stock("W2"), "A=11.5 B=12 KIT=10"}};

    // Three approvals run in sequence. CKLL takes 3 A out of W1 (10 to 7), CKTL puts 4 B into W1
    // (10 to 14), and SPRK adds 1.25 KIT to W2.
    QTest::newRow("requisition out, material return and direct stock-in in")
        << QStringList{
               "INSERT INTO CKLL001 (code, ck) VALUES ('L1', 'W1')",
               "INSERT INTO CKLL002 (code, spcode, sl) VALUES ('L1', 'A', 3)",
               "INSERT INTO CKTL001 (code, ck) VALUES ('M1', 'W1')",
               "INSERT INTO CKTL002 (code, spcode, sl) VALUES ('M1', 'B', 4)",
               "INSERT INTO SPRK001 (code, ck) VALUES ('I1', 'W2')",
               "INSERT INTO SPRK002 (code, spcode, sl) VALUES ('I1', 'KIT', 1.25)",
           }
        << QStringList{approve("CKLL001", "L1"), approve("CKTL001", "M1"), approve("SPRK001", "I1")}
        << Checks{{stock("W1"), "A=7 B=14 KIT=10"}, {stock("W2"), "A=10 B=10 KIT=11.25"}};

    // The type comes from lx. 报损 takes 2 A out (10 to 8) and 报溢 adds 3 B (10 to 13). 其他 and NULL
    // leave their lines of 100 A unposted.
    QTest::newRow("loss lowers, overflow raises, any other type posts nothing")
        << QStringList{
               "INSERT INTO SYD001 (code, ck, lx) VALUES ('Y1', 'W1', '报损')",
               "INSERT INTO SYD002 (code, spcode, sl) VALUES ('Y1', 'A', 2)",
               "INSERT INTO SYD001 (code, ck, lx) VALUES ('Y2', 'W1', '报溢')",
               "INSERT INTO SYD002 (code, spcode, sl) VALUES ('Y2', 'B', 3)",
               "INSERT INTO SYD001 (code, ck, lx) VALUES ('Y3', 'W1', '其他')",
               "INSERT INTO SYD002 (code, spcode, sl) VALUES ('Y3', 'A', 100)",
               "INSERT INTO SYD001 (code, ck, lx) VALUES ('Y4', 'W1', NULL)",
               "INSERT INTO SYD002 (code, spcode, sl) VALUES ('Y4', 'A', 100)",
           }
        << QStringList{"UPDATE SYD001 SET zt = '审核入账'"} << Checks{{stock("W1"), "A=8 B=13 KIT=10"}};

    // The recipe is written in another letter case than the kit's code; the
    // second component shows the product rounded to the stock's two places.
    QTest::newRow("kit assembly: 2 kits of 3 x A lower A by 6 and raise the kit by 2")
        << QStringList{
               "INSERT INTO ZHSPDA (code, spcode, sl) VALUES ('kit', 'A', 3)",
               "INSERT INTO ZHSPDA (code, spcode, sl) VALUES ('KIT', 'B', 0.005)",
               "INSERT INTO SPZZ001 (code, ck) VALUES ('Z1', 'W2')",
               "INSERT INTO SPZZ002 (code, spcode, sl) VALUES ('Z1', 'KIT', 2)",
           }
        << QStringList{approve("SPZZ001", "Z1")}
        << Checks{{stock("W2"), "A=4 B=9.99 KIT=12"}, {stock("W1"), untouched}};

    // The recipe gives 3 A per KIT. Dismantling 2 kits takes 2 KIT out (10 to 8) and returns 2 × 3
    // = 6 A (10 to 16). B has no recipe, so it is just taken out by its 1 (10 to 9).
    QTest::newRow("kit dismantling reverses assembly; goods without recipe move alone")
        << QStringList{
               "INSERT INTO ZHSPDA (code, spcode, sl) VALUES ('KIT', 'A', 3)",
               "INSERT INTO SPCX001 (code, ck) VALUES ('X1', 'W1')",
               "INSERT INTO SPCX002 (code, spcode, sl) VALUES ('X1', 'KIT', 2)",
               "INSERT INTO SPCX002 (code, spcode, sl) VALUES ('X1', 'B', 1)",
           }
        << QStringList{approve("SPCX001", "X1")} << Checks{{stock("W1"), "A=16 B=9 KIT=8"}};

    // Inserting the goods record gives the code zero stock rows in both warehouses. The stock-in
    // of 3 lands in W1, and W2 stays at 0.
    QTest::newRow("a goods code of 15 characters posts like any other")
        << QStringList{
               "INSERT INTO SPDA (code, name, lb) VALUES ('ABCDEFGHIJKLMNO', '长码', '百货')",
               "INSERT INTO SPRK001 (code, ck) VALUES ('I1', 'W1')",
               "INSERT INTO SPRK002 (code, spcode, sl) VALUES ('I1', 'ABCDEFGHIJKLMNO', 3)",
           }
        << QStringList{approve("SPRK001", "I1")}
        << Checks{{"SELECT ckcode, kcsl FROM SPKCDA WHERE spcode = 'ABCDEFGHIJKLMNO' ORDER BY ckcode", "W1=3 W2=0"}};

    // W9 is not a warehouse and ZZZ is not a goods code, so no SPKCDA row matches. Both approvals
    // succeed, and the table keeps its six rows: two warehouses by three goods.
    QTest::newRow("no stock row for the goods or warehouse: nothing changes, no error")
        << QStringList{
               "INSERT INTO SPRK001 (code, ck) VALUES ('I1', 'W9')",
               "INSERT INTO SPRK002 (code, spcode, sl) VALUES ('I1', 'A', 5)",
               "INSERT INTO SPRK001 (code, ck) VALUES ('I2', 'W1')",
               "INSERT INTO SPRK002 (code, spcode, sl) VALUES ('I2', 'ZZZ', 5)",
           }
        << QStringList{approve("SPRK001", "I1"), approve("SPRK001", "I2")}
        << Checks{{stock("W1"), untouched}, {"SELECT COUNT(*) FROM SPKCDA", "6"}};

    // ---- till sales
    QTest::newRow("till sale of 0.345 from 10.00 in the lowest POSCK warehouse leaves 9.655")
        << QStringList{"INSERT INTO POSCK (code) VALUES ('W2')", "INSERT INTO POSCK (code) VALUES ('W1')"}
        << QStringList{"INSERT INTO spxs_s (xsid, spcode, dj, sl, je) VALUES ('X1', 'a', 20, 0.345, 6.9)"}
        << Checks{{stock("W1"), "A=9.655 B=10 KIT=10"}, {stock("W2"), untouched}};

    // Unlike the case before it, where W1 as the lowest POSCK code gives up 0.345 of 'a', here no
    // warehouse is named. The insert still succeeds and no stock moves.
    QTest::newRow("without a POSCK row a till sale changes no stock")
        << QStringList{}
        << QStringList{"INSERT INTO spxs_s (xsid, spcode, dj, sl, je) VALUES ('X1', 'A', 20, 1, 20)"}
        << Checks{{stock("W1"), untouched}, {stock("W2"), untouched}};

    // ---- promotion documents
    QTest::newRow("a promotion document is copied once, when it becomes 已审核")
        << QStringList{
               "INSERT INTO rcx_m (rq_s, rq_e, bz, zt) "
               "VALUES ('2024-05-01 00:00:00.000', '2024-05-31 00:00:00.000', 'P1', '未审核')",
               "INSERT INTO rcx_s (code, spcode, x_lsj) SELECT code, 1001, 2.5 FROM rcx_m WHERE bz = 'P1'",
               "INSERT INTO rcx_s (code, spcode, x_lsj) SELECT code, 1002, 3 FROM rcx_m WHERE bz = 'P1'",
               "INSERT INTO rcx_m (rq_s, rq_e, bz, zt) VALUES (NULL, NULL, 'P2', '未审核')",
               "INSERT INTO rcx_s (code, spcode, x_lsj) SELECT code, 2001, 9 FROM rcx_m WHERE bz = 'P2'",
           }
        << QStringList{"UPDATE rcx_m SET zt = '已审核' WHERE bz = 'P1'", "UPDATE rcx_m SET zt = '已审核' WHERE bz = 'P1'",
                       "UPDATE rcx_m SET zt = '审核入账' WHERE bz = 'P2'"}
        << Checks{{"SELECT spcode, cxj FROM rcx_t ORDER BY id", "1001=2.5 1002=3"},
                  {"SELECT COUNT(*) FROM rcx_t t JOIN rcx_s s ON s.id = t.id JOIN rcx_m m ON m.code = s.code "
                   "WHERE t.rq_s = m.rq_s AND t.rq_e = m.rq_e",
                   "2"}};

    // ---- header totals
    // Lines A (then changed), B, one without amount, and C (then deleted).
    // Order amounts keep three places: the purchase order's total two, the
    // sales order's three.
    struct Totals
    {
        // Table stem: adding 001 gives the header table and 002 the line table.
        const char *prefix;
        // je of line A when it is inserted.
        const char *first;
        // je that act gives line A.
        const char *changed;
        // Expected zje after both act statements, as text in the stored precision.
        const char *expected;
    };
    // The DELETE of C does not lower zje, so C's 7 stays in every total. CGDD: 2.125 + 2.5 + 0 + 7
    // = 11.625, kept as 11.63, while XSDD keeps 11.625. The others: 2 + 2.5 + 0 + 7 = 11.5.
    const Totals totals[] = {
        {"CGDD", "1.125", "2.125", "11.63"}, {"XSDD", "1.125", "2.125", "11.625"},
        {"CGSH", "1.25", "2", "11.5"},       {"CGTH", "1.25", "2", "11.5"},
        {"XSCH", "1.25", "2", "11.5"},       {"XSTH", "1.25", "2", "11.5"},
    };
    // Adds one row per document type, each with the same four lines and the same two act
    // statements.
    for (const Totals &t : totals) {
        // Header and line table names built from the stem, for example CGDD001 and CGDD002.
        const QString head = QLatin1String(t.prefix) + QLatin1String("001");
        const QString line = QLatin1String(t.prefix) + QLatin1String("002");
        // addRow puts the prefix into the name, so each of the six rows has its own tag.
        QTest::addRow("%s total follows inserted and changed lines, not deleted ones", t.prefix)
            << QStringList{
                   QStringLiteral("INSERT INTO %1 (code) VALUES ('N1')").arg(head),
                   QStringLiteral("INSERT INTO %1 (code, spcode, sl, je) VALUES ('N1', 'A', 1, %2)")
                       .arg(line, QLatin1String(t.first)),
                   QStringLiteral("INSERT INTO %1 (code, spcode, sl, je) VALUES ('N1', 'B', 1, 2.5)").arg(line),
                   QStringLiteral("INSERT INTO %1 (code, spcode, sl, je) VALUES ('N1', 'KIT', 1, NULL)").arg(line),
                   QStringLiteral("INSERT INTO %1 (code, spcode, sl, je) VALUES ('N1', 'C', 1, 7)").arg(line),
               }
            << QStringList{QStringLiteral("UPDATE %1 SET je = %2 WHERE code = 'N1' AND spcode = 'A'")
                               .arg(line, QLatin1String(t.changed)),
                           QStringLiteral("DELETE FROM %1 WHERE code = 'N1' AND spcode = 'C'").arg(line)}
            << Checks{{value(head, "zje", "N1"), QLatin1String(t.expected)}};
    }

    // zje was 9 on insert. Adding a line without je recomputes it to 0 with no act statement, so
    // inserting a line alone sets the total.
    QTest::newRow("a document whose lines have no amounts totals 0")
        << QStringList{
               "INSERT INTO CGSH001 (code, zje) VALUES ('N1', 9)",
               "INSERT INTO CGSH002 (code, spcode, sl, je) VALUES ('N1', 'A', 1, NULL)",
           }
        << QStringList{} << Checks{{value("CGSH001", "zje", "N1"), "0"}};

    // ---- zero stock rows
    QTest::newRow("a new warehouse and a new goods record get zero stock rows")
        << QStringList{} << QStringList{"INSERT INTO CKDA (code, name) VALUES ('W3', '三仓')",
                                        "INSERT INTO SPDA (code, name, lb) VALUES ('C', '丙', '百货')"}
        << Checks{{"SELECT ckcode, spcode, kcsl, kkdl FROM SPKCDA WHERE ckcode = 'W3' OR spcode = 'C' "
                   "ORDER BY ckcode, spcode",
                   "W1=C=0=0 W2=C=0=0 W3=A=0=0 W3=B=0=0 W3=C=0=0 W3=KIT=0=0"}};

    // Deleting goods B leaves its stock rows in place. Inserting 'b' adds none, and the match on
    // 'b' returns the old rows, still spelt B and still at 10.
    QTest::newRow("goods added again keep the stock rows they left behind")
        << QStringList{"DELETE FROM SPDA WHERE code = 'B'"}
        << QStringList{"INSERT INTO SPDA (code, name, lb) VALUES ('b', '乙', '百货')"}
        << Checks{{"SELECT ckcode, spcode, kcsl FROM SPKCDA WHERE spcode = 'b' ORDER BY ckcode", "W1=B=10 W2=B=10"}};

    // With SPDA empty a new warehouse has no goods to pair with, so no zero rows are made for it.
    QTest::newRow("a warehouse added while there are no goods gets no stock rows")
        << QStringList{"DELETE FROM SPDA"} << QStringList{"INSERT INTO CKDA (code, name) VALUES ('W3', '三仓')"}
        << Checks{{"SELECT COUNT(*) FROM SPKCDA WHERE ckcode = 'W3'", "0"}};
}

void TestTriggers::posting()
{
    // Fetched by name; the names and types must match the addColumn calls in posting_data.
    QFETCH(QStringList, fixture);
    QFETCH(QStringList, act);
    QFETCH(Checks, expected);

    // Copies of QSqlDatabase share one connection, so the transaction, the rollback and
    // compareChecks all act on the set's connection.
    QSqlDatabase db = m_set->db();
    // If this failed, the statements would commit and leak into every later case.
    QVERIFY2(db.transaction(), qPrintable(db.lastError().text()));
    // Registered before the first statement so that a failing QVERIFY2, which returns early, still
    // rolls back. The guard also runs after a passing case.
    auto rollback = qScopeGuard([&db] { db.rollback(); });
    // Runs fixture then act in order; the first statement that fails stops the case and becomes
    // the message.
    for (const QString &sql : fixture + act)
        QVERIFY2(m_set->exec(sql), qPrintable(sql));
    // Runs inside the still-open transaction, so the checks see the case's uncommitted changes
    // before the guard rolls them back.
    compareChecks(db, expected);
}

// Builds a main that needs no GUI application. The included moc file holds the meta-object code
// for the Q_OBJECT class declared in this .cpp.
QTEST_GUILESS_MAIN(TestTriggers)
#include "tst_triggers.moc"
