/*
 * Checks, with no window or database, the arithmetic that keeps a document line's packs, loose
 * units, quantity and amount in step when one field is typed, the reading of typed numbers and
 * codes, and the candidate document numbers. Each check is a data-driven pair: the _data slot
 * builds named rows and the matching slot fetches one row per run. typing builds a LineValues from
 * a line table's definition, sets the start fields directly, calls the single handler for the
 * typed field and compares what that handler recalculated.
 */
#include "LineArithmetic.h"
#include "Numbering.h"
#include "SchemaSource.h"
#include "TypedText.h"

#include <QTest>

using namespace tevaro;

// Registers std::optional<Decimal> with the meta-type system so it can be held in a QVariant.
Q_DECLARE_METATYPE(std::optional<tevaro::Decimal>)

class TestLineArithmetic : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void typing_data();
    void typing();
    void typedNumbers_data();
    void typedNumbers();
    void candidates_data();
    void candidates();
};

void TestLineArithmetic::typing_data()
{
    // Line table; start line: pack size, packs, loose, quantity, price, tax; then a typed
    // field and value; expected packs, loose, quantity, amount (at the table's amount places).
    QTest::addColumn<QString>("table");
    // An empty string leaves packSize unset, which the rows keep apart from a pack size set to 0
    // or to a negative number.
    QTest::addColumn<QString>("packSize"); // "" for none
    QTest::addColumn<QStringList>("start"); // js, ss, sl, price, tax
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expected"); // js, ss, sl, je
    // 3 packs of 12 plus 5 loose give quantity 3 × 12 + 5 = 41, and at price 1 with no tax the
    // amount is 41.00.
    QTest::newRow("3 packs of 12 and 5 loose") << "CGSH002" << "12" << QStringList{"0", "5", "5", "1", "0"} << "js" << "3"
                                               << QStringList{"3", "5", "41", "41.00"};
    // Typing quantity 41 splits it back: 41 = 3 × 12 + 5, so 3 packs and 5 loose.
    QTest::newRow("quantity 41 in packs of 12") << "CGSH002" << "12" << QStringList{"0", "0", "0", "1", "0"} << "sl" << "41"
                                                << QStringList{"3", "5", "41", "41.00"};
    // With pack size 0 the expected quantity is 8 from 3 packs and 5 loose, so a zero pack size
    // gives no multiplication by 12 or by 0.
    QTest::newRow("3 packs, pack size 0, 5 loose") << "CGSH002" << "0" << QStringList{"0", "5", "5", "1", "0"} << "js" << "3"
                                                   << QStringList{"3", "5", "8", "8.00"};
    // Typed quantity 7 with no usable pack size clears the packs to 0 and puts all 7 into loose,
    // replacing the start 2 and 1.
    QTest::newRow("quantity without packs is all loose") << "CGSH002" << "0" << QStringList{"2", "1", "3", "1", "0"} << "sl" << "7"
                                                         << QStringList{"0", "7", "7", "7.00"};
    QTest::newRow("no pack size at all") << "CGSH002" << "" << QStringList{"0", "0", "0", "2", "0"} << "sl" << "4"
                                         << QStringList{"0", "4", "4", "8.00"};
    QTest::newRow("negative pack size means none") << "CGSH002" << "-6" << QStringList{"0", "0", "0", "1", "0"} << "sl" << "13"
                                                   << QStringList{"0", "13", "13", "13.00"};
    QTest::newRow("loose units typed") << "CGSH002" << "10" << QStringList{"2", "0", "20", "1", "0"} << "ss" << "3"
                                       << QStringList{"2", "3", "23", "23.00"};
    // The split keeps the sign on both parts: -13 = -1 × 12 + (-1), not -2 packs and 11 loose.
    QTest::newRow("negative quantity") << "CGSH002" << "12" << QStringList{"0", "0", "0", "1", "0"} << "sl" << "-13"
                                       << QStringList{"-1", "-1", "-13", "-13.00"};
    // 1 × 1.50 × 1.03 = 1.545, which rounds half away from zero to 1.55 at two places.
    QTest::newRow("half away from zero: 1 x 1.50 at 3%") << "CGSH002" << "" << QStringList{"0", "1", "1", "0", "3"} << "dj" << "1.50"
                                                         << QStringList{"0", "1", "1", "1.55"};
    // 10 × 2.5 = 25, and 25 × 1.17 = 29.25.
    QTest::newRow("10 x 2.5 at 17%") << "CGSH002" << "" << QStringList{"0", "10", "10", "2.5", "0"} << "sui" << "17"
                                     << QStringList{"0", "10", "10", "29.25"};
    QTest::newRow("tax back to 0") << "CGSH002" << "" << QStringList{"0", "10", "10", "2.5", "17"} << "sui" << "0"
                                   << QStringList{"0", "10", "10", "25.00"};
    // SPRK002 lines are checked too: 3 × 2.50 = 7.50.
    QTest::newRow("stock line 3 x 2.50") << "SPRK002" << "" << QStringList{"0", "3", "3", "0", "0"} << "dj" << "2.50"
                                         << QStringList{"0", "3", "3", "7.50"};
    // 2 packs of 10 give quantity 20, and 20 × 2 = 40.00.
    QTest::newRow("2 packs of 10 at cost 2") << "SPRK002" << "10" << QStringList{"0", "0", "0", "2", "0"} << "js" << "2"
                                             << QStringList{"2", "0", "20", "40.00"};
    // Amounts round once, half away from zero, to their own column: orders keep three places.
    QTest::newRow("purchase order 1 x 1.005 at 17%") << "CGDD002" << "" << QStringList{"0", "0", "0", "1.005", "17"}
                                                     << "sl" << "1" << QStringList{"0", "1", "1", "1.176"};
    // With no tax the product 1.005 already fits the order table's three places and stays 1.005.
    QTest::newRow("sales order 1 x 1.005") << "XSDD002" << "" << QStringList{"0", "0", "0", "1.005", "0"} << "sl"
                                           << "1" << QStringList{"0", "1", "1", "1.005"};
    // -3 × 0.3335 = -1.0005, which rounds away from zero to -1.001.
    QTest::newRow("sales order -3 x 0.3335") << "XSDD002" << "" << QStringList{"0", "0", "0", "0.3335", "0"} << "sl"
                                             << "-3" << QStringList{"0", "-3", "-3", "-1.001"};
    // The receipt table keeps two places, so 1.005 becomes 1.01 where an order keeps 1.005.
    QTest::newRow("receipt 1 x 1.005") << "CGSH002" << "" << QStringList{"0", "0", "0", "1.005", "0"} << "sl" << "1"
                                       << QStringList{"0", "1", "1", "1.01"};
    // Rounding is symmetric: -1.005 becomes -1.01, not -1.00.
    QTest::newRow("receipt -1 x 1.005") << "CGSH002" << "" << QStringList{"0", "0", "0", "1.005", "0"} << "sl" << "-1"
                                        << QStringList{"0", "-1", "-1", "-1.01"};
    // 3 × 0.335 = 1.005 rounds to 1.01; rounding the price to 0.34 first would have given 1.02.
    QTest::newRow("stock line 3 x 0.335") << "SPRK002" << "" << QStringList{"0", "0", "0", "0.335", "0"} << "sl" << "3"
                                          << QStringList{"0", "3", "3", "1.01"};
}

// The start values bypass the handlers, so only the recalculation done by the one typed handler is
// tested; any field name other than js, ss, sl or dj goes to taxTyped.
void TestLineArithmetic::typing()
{
    QFETCH(QString, table);
    QFETCH(QString, packSize);
    QFETCH(QStringList, start);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QStringList, expected);
    // A table name missing from the schema gives null, which fails here before LineValues is
    // built.
    const TableDef *lines = SchemaSource::accountSet().table(table);
    QVERIFY(lines);
    LineValues v(*lines);
    if (!packSize.isEmpty())
        v.packSize = Decimal::parse(packSize);
    v.packs = *Decimal::parse(start[0]);
    v.loose = *Decimal::parse(start[1]);
    v.quantity = *Decimal::parse(start[2]);
    v.price = *Decimal::parse(start[3]);
    v.tax = *Decimal::parse(start[4]);
    const Decimal g = *Decimal::parse(typed);
    if (field == "js")
        v.packsTyped(g);
    else if (field == "ss")
        v.looseTyped(g);
    else if (field == "sl")
        v.quantityTyped(g);
    else if (field == "dj")
        v.priceTyped(g);
    else
        v.taxTyped(g);
    QCOMPARE(v.packs, *Decimal::parse(expected[0]));
    QCOMPARE(v.loose, *Decimal::parse(expected[1]));
    QCOMPARE(v.quantity, *Decimal::parse(expected[2]));
    // The amount is compared as text, so its number of decimal places matters: "41.00" passes
    // where "41" would not.
    QCOMPARE(v.amount.toString(), expected[3]);
}

void TestLineArithmetic::typedNumbers_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("value"); // "none" when not a number
    // An empty entry reads as 0, not as "not a number".
    QTest::newRow("empty is 0") << "" << "0";
    // Full-width digits and the full-width point read as 12.5.
    QTest::newRow("full-width digits") << QString::fromUtf8("１２．５") << "12.5";
    QTest::newRow("blanks") << " 7 " << "7";
    QTest::newRow("letters") << "abc" << "none";
    // A comma is not taken as a decimal separator, so "1,5" gives no value.
    QTest::newRow("comma") << "1,5" << "none";
}

void TestLineArithmetic::typedNumbers()
{
    QFETCH(QString, typed);
    QFETCH(QString, value);
    // n is empty when the text is not a number, and is dereferenced only on rows that expect a
    // value.
    const auto n = TypedText::number(typed, true);
    if (value == "none")
        QVERIFY(!n);
    else
        QCOMPARE(*n, *Decimal::parse(value));
    // Runs on every data row; full-width letters and digits are folded and the trailing
    // ideographic and ordinary spaces dropped, giving "A12".
    QCOMPARE(TypedText::code(QString::fromUtf8("Ａ１２　 ")), QStringLiteral("A12"));
}

// Every row fits yyyyMMdd × 1000 + count + 1 + offset: 3 that day with offset 2 gives …828006, and
// count 999 gives 20020828000 + 1000 = 20020829000, carrying into the day digits instead of
// widening the sequence.
void TestLineArithmetic::candidates_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first of the day") << QDate(2002, 8, 28) << 0 << 0 << "20020828001";
    QTest::newRow("three that day") << QDate(2002, 8, 28) << 3 << 0 << "20020828004";
    QTest::newRow("probe upward") << QDate(2002, 8, 28) << 3 << 2 << "20020828006";
    QTest::newRow("1000th carries into the date digits") << QDate(2002, 8, 28) << 999 << 0 << "20020829000";
}

void TestLineArithmetic::candidates()
{
    QFETCH(QDate, day);
    QFETCH(int, count);
    QFETCH(int, offset);
    QFETCH(QString, expected);
    QCOMPARE(Numbering::candidate(day, count, offset), expected);
}

// No QApplication is created, since none of these checks uses widgets.
QTEST_APPLESS_MAIN(TestLineArithmetic)
#include "tst_linearith.moc"
