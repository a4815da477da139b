/*
 * Qt Test cases for tevaro::Decimal cover parsing text into an optional value, formatting that
 * keeps the written places, rounding half away from zero, arithmetic, division to a chosen scale,
 * reading driver QVariants and doubles, and checking fit against a numeric(precision, scale)
 * column. Each data-driven slot has a _data companion that QTest runs first to build the rows that
 * QFETCH then reads. The double test checks fromDouble against a reference rule built from
 * 15-significant-digit text.
 */
#include "Decimal.h"

#include <QTest>
#include <cmath>

using tevaro::Decimal;

class TestDecimal : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parseAndFormat_data();
    void parseAndFormat();
    void rounding_data();
    void rounding();
    void arithmetic();
    void division();
    void fromDriverValues_data();
    void fromDriverValues();
    void doublesTakenAtFifteenDigits();
    void fitsColumn_data();
    void fitsColumn();
    void hugeValuesCompareAndRound();
};

void TestDecimal::hugeValuesCompareAndRound()
{
    // Values a damaged or foreign file can hold: comparing and rounding them
    // never fails.
    const Decimal huge = *Decimal::parse("10000000000000000000000000000000000000"); // 1e37
    const Decimal cent = *Decimal::parse("0.01");
    QVERIFY(huge > cent);
    QVERIFY(-huge < cent);
    QVERIFY(cent < huge);
    // Rounding adds no places that change the value, so 1e37 stays equal to itself after rounding
    // to 2 places.
    QCOMPARE(huge.rounded(2), huge);
    // Ordering goes by value, not by how many places are written: 1.25 has more places than 1.3
    // yet is smaller.
    QVERIFY(*Decimal::parse("1.25") < *Decimal::parse("1.3"));
    QVERIFY(*Decimal::parse("-1.25") > *Decimal::parse("-1.3"));
    // Equality ignores trailing zeros, so scale 2 and scale 1 compare equal.
    QCOMPARE(*Decimal::parse("-0.50"), *Decimal::parse("-0.5"));
    QVERIFY(*Decimal::parse("-0.5") < Decimal(0));
}

void TestDecimal::fitsColumn_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("precision");
    QTest::addColumn<int>("scale");
    QTest::addColumn<bool>("fits");
    // Precision 18 with scale 2 leaves 16 integer digits: sixteen 9s plus .99 is the largest value
    // that fits.
    QTest::newRow("largest of numeric(18,2)") << "9999999999999999.99" << 18 << 2 << true;
    QTest::newRow("one digit too many") << "10000000000000000" << 18 << 2 << false;
    QTest::newRow("negative largest") << "-9999999999999999.99" << 18 << 2 << true;
    // The value is rounded to scale 2 first, giving 10000000000000000.00, which has 17 integer
    // digits, one more than allowed.
    QTest::newRow("rounds up past the limit") << "9999999999999999.995" << 18 << 2 << false;
    // Rounded to 1.23 it fits, so places beyond the scale do not count against the precision.
    QTest::newRow("extra places round away") << "1.23456789" << 18 << 2 << true;
    QTest::newRow("22-digit quantity") << "1234567890123456789012" << 18 << 2 << false;
    QTest::newRow("37 digits") << "1234567890123456789012345678901234567" << 18 << 2 << false;
    // Precision 19 with scale 4 allows 15 integer digits, far below 38.
    QTest::newRow("38 digits at money scale") << "12345678901234567890123456789012345678" << 19 << 4 << false;
    // Fifteen integer digits and four places fill precision 19 exactly.
    QTest::newRow("money") << "123456789012345.6789" << 19 << 4 << true;
    QTest::newRow("zero") << "0" << 18 << 2 << true;
}

void TestDecimal::fitsColumn()
{
    QFETCH(QString, value);
    QFETCH(int, precision);
    QFETCH(int, scale);
    QFETCH(bool, fits);
    const auto d = Decimal::parse(value);
    // Every row must parse, so this checks the optional before it is dereferenced.
    QVERIFY(d);
    QCOMPARE(d->fits(precision, scale), fits);
}

void TestDecimal::parseAndFormat_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("formatted");
    QTest::newRow("integer") << "123" << true << "123";
    QTest::newRow("keeps scale") << "1.50" << true << "1.50";
    QTest::newRow("negative small") << "-0.05" << true << "-0.05";
    // Surrounding blanks and a plus sign are accepted, and the single written place is kept.
    QTest::newRow("plus and blanks") << " +7.0 " << true << "7.0";
    // A missing integer part is formatted as 0.
    QTest::newRow("leading point") << ".5" << true << "0.5";
    QTest::newRow("empty") << "" << false << "";
    QTest::newRow("letters") << "12a" << false << "";
    QTest::newRow("two points") << "1.2.3" << false << "";
    QTest::newRow("only sign") << "-" << false << "";
}

void TestDecimal::parseAndFormat()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, formatted);
    const auto d = Decimal::parse(text);
    QCOMPARE(d.has_value(), valid);
    if (valid)
        QCOMPARE(d->toString(), formatted);
}

void TestDecimal::rounding_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QString>("expected");
    // The third place is 5, so 2.345 rounds up to 2.35.
    QTest::newRow("half up") << "2.345" << 2 << "2.35";
    QTest::newRow("half away from zero, negative") << "-2.345" << 2 << "-2.35";
    QTest::newRow("below half") << "2.344" << 2 << "2.34";
    QTest::newRow("to whole units") << "0.5" << 0 << "1";
    QTest::newRow("negative to whole") << "-0.5" << 0 << "-1";
    QTest::newRow("pads") << "3" << 2 << "3.00";
    // The carry runs into the integer part: 9.995 becomes 10.00, still with 2 places.
    QTest::newRow("carry") << "9.995" << 2 << "10.00";
    QTest::newRow("weighed sale") << "9.655" << 2 << "9.66";
}

void TestDecimal::rounding()
{
    QFETCH(QString, value);
    QFETCH(int, scale);
    QFETCH(QString, expected);
    QCOMPARE(Decimal::parse(value)->rounded(scale).toString(), expected);
}

void TestDecimal::arithmetic()
{
    const Decimal a = *Decimal::parse("0.1"), b = *Decimal::parse("0.2");
    QCOMPARE(a + b, *Decimal::parse("0.3"));
    // Exact decimal addition gives 0.3 with no binary noise, and it equals 0.30 as well.
    QVERIFY(a + b == *Decimal::parse("0.30"));
    // 0.2 - 0.1 - 0.1 is exactly zero, for which sign() gives 0.
    QCOMPARE((b - a - a).sign(), 0);
    // A line amount: quantity x price x (1 + tax / 100), rounded once.
    const Decimal sl = *Decimal::parse("3"), dj = *Decimal::parse("1.15"), sui = *Decimal::parse("13");
    // 13 / 100 at 6 places is 0.130000, so the factor is 1.13.
    const Decimal factor = Decimal(1) + *sui.dividedBy(Decimal(100), 6);
    // 3 x 1.15 = 3.45, and 3.45 x 1.13 = 3.8985, which rounds once to 3.90.
    QCOMPARE((sl * dj * factor).rounded(2).toString(), QStringLiteral("3.90"));
    QVERIFY(*Decimal::parse("-1") < Decimal(0));
    QVERIFY(*Decimal::parse("10.00") > *Decimal::parse("9.999"));
    // Large but legal values: 18 digits of money times a rate keep their places.
    const Decimal big = *Decimal::parse("9999999999999999.99");
    // The exact product 9999999999999999.990000 has 22 significant digits, more than a 64-bit
    // integer holds, yet rounding to 2 places must give back the original.
    QCOMPARE((big * *Decimal::parse("1.0000")).rounded(2), big);
}

void TestDecimal::division()
{
    QCOMPARE(Decimal(1).dividedBy(Decimal(3), 4)->toString(), QStringLiteral("0.3333"));
    // 0.666... becomes 0.67, so division rounds to the requested scale instead of truncating.
    QCOMPARE(Decimal(2).dividedBy(Decimal(3), 2)->toString(), QStringLiteral("0.67"));
    QCOMPARE(Decimal(-2).dividedBy(Decimal(3), 2)->toString(), QStringLiteral("-0.67"));
    // Division by zero gives an empty optional.
    QVERIFY(!Decimal(1).dividedBy(Decimal(0), 2).has_value());
}

void TestDecimal::fromDriverValues_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected"); // "null" for no value
    // The double 0.1 + 0.2 is 0.30000000000000004, and read at 15 significant digits it becomes
    // 0.3.
    QTest::newRow("double sum noise") << QVariant(0.1 + 0.2) << "0.3";
    QTest::newRow("double money") << QVariant(19.99) << "19.99";
    // Numeric text from the server keeps its four written places.
    QTest::newRow("server numeric text") << QVariant(QStringLiteral("12.3400")) << "12.3400";
    QTest::newRow("integer") << QVariant(42) << "42";
    // A null double QVariant gives no value, just as unparsable text does.
    QTest::newRow("null") << QVariant(QMetaType::fromType<double>()) << "null";
    QTest::newRow("garbage") << QVariant(QStringLiteral("abc")) << "null";
}

void TestDecimal::fromDriverValues()
{
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    const auto d = Decimal::fromVariant(value);
    if (expected == QLatin1String("null"))
        QVERIFY(!d.has_value());
    else
        QCOMPARE(d->toString(), expected);
}

// A double from the embedded engine is the figure it shows at 15 significant
// digits, whichever way that figure is found: money, quantities, their
// products and sums with binary noise, negatives, the edges of the range
// written without an exponent, and values whose shortest text is longer.
void TestDecimal::doublesTakenAtFifteenDigits()
{
    // Reference rule: format at 15 significant digits. If that text uses an exponent, rewrite it
    // in fixed notation, with no places for magnitudes of 1 or more and MaxScale places below
    // that. Then normalize so that trailing zeros do not affect the mantissa and scale.
    auto byRule = [](double v) {
        QString s = QString::number(v, 'g', 15);
        if (s.contains(QLatin1Char('e')))
            s = QString::number(v, 'f', std::abs(v) >= 1 ? 0 : Decimal::MaxScale);
        return Decimal::parse(s)->normalized();
    };
    QList<double> values = {0.0, -0.0, 0.1 + 0.2, 19.99, 1.005, 2.675, 1e-4, 9.99999999999999e-5, 1.0000000000000002e-4,
                            0.30000000000000004, 123456789012345.0, 999999999999999.0, 999999999999999.9, 1e15,
                            1e15 + 2, 4503599627370497.0, 1e-7, 1.234567890123456789e-10, 1e20, 123456789.12345678,
                            std::nextafter(1000.0, 0.0), std::nextafter(1000.0, 2000.0), 0.1 * 3, 1.0 / 3.0, 2.0 / 3.0};
    // A fixed seed makes the 100000 generated values (20000 rounds of 5) the same on every run.
    quint64 seed = 12345;
    auto next = [&seed] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        // Dropping 11 of the 64 bits leaves 53 bits, an integer that converts to double exactly.
        return seed >> 11;
    };
    for (int i = 0; i < 20000; ++i) {
        // The remainder shifted by -1000000000 spans -1000000000..999999999, and dividing by 10000
        // gives quantities within ±100000 with 4 places.
        const double quantity = double(qint64(next() % 2000000000) - 1000000000) / 10000.0; // 4 places
        const double price = double(next() % 10000000) / 100.0;                              // 2 places
        // Products and sums add binary noise, and the last term divides a 53-bit integer by
        // 2^0..2^59 to spread values over many magnitudes.
        values << quantity << price << quantity * price << quantity + price * 0.1
               << double(next()) / double(1ULL << (next() % 60));
    }
    for (const double v : std::as_const(values)) {
        // Each value is checked negated as well, so the sign handling and -0.0 are covered.
        for (const double each : {v, -v}) {
            const Decimal d = Decimal::fromDouble(each);
            const Decimal expected = byRule(each);
            // Mantissa and scale are compared rather than using ==, because == treats 0.30 and 0.3
            // as equal and this test checks the exact representation.
            if (d.mantissa() != expected.mantissa() || d.scale() != expected.scale())
                QFAIL(qPrintable(QStringLiteral("%1: %2, by the rule %3")
                                     .arg(QString::number(each, 'g', 17), d.toString(), expected.toString())));
        }
    }
}

// The tests need no QApplication instance.
QTEST_APPLESS_MAIN(TestDecimal)
#include "tst_decimal.moc"
