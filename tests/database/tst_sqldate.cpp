/*
 * Tests SqlDate: reading stored text and driver date values into local QDateTime, writing the
 * canonical 'yyyy-MM-dd HH:mm:ss.zzz' text and reading it back, and pinning the local time zone
 * without shifting either conversion. Any input that is not a real date and time must read as an
 * invalid QDateTime.
 */
#include "SqlDate.h"

#include <QTest>
#include <QTimeZone>

namespace SqlDate = tevaro::SqlDate;

class TestSqlDate : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void read_data();
    void read();
    void canonicalRoundTrips_data();
    void canonicalRoundTrips();
    void pinnedZoneConvertsAlike();
};

// '.5' must read as 500 ms and '.04' as 40 ms: the digits are a fraction of a second, not a count
// of milliseconds. The invalid rows cover impossible days and hours, letters, truncation, text,
// the empty string and a null QString variant.
void TestSqlDate::read_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QDateTime>("expected"); // invalid: nothing readable
    const QDate day(2024, 3, 5);
    QTest::newRow("stored form") << QVariant("2024-03-05 14:07:09.123") << QDateTime(day, QTime(14, 7, 9, 123));
    QTest::newRow("no milliseconds") << QVariant("2024-03-05 14:07:09") << QDateTime(day, QTime(14, 7, 9));
    QTest::newRow("T and one decimal") << QVariant("2024-03-05T14:07:09.5") << QDateTime(day, QTime(14, 7, 9, 500));
    QTest::newRow("two decimals") << QVariant("2024-03-05 14:07:09.04") << QDateTime(day, QTime(14, 7, 9, 40));
    QTest::newRow("day only") << QVariant("2024-03-05") << QDateTime(day, QTime(0, 0));
    QTest::newRow("blanks around") << QVariant("  2024-03-05 00:00:01.000 ") << QDateTime(day, QTime(0, 0, 1));
    QTest::newRow("leap day") << QVariant("2024-02-29 23:59:59.999") << QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999));
    QTest::newRow("driver date-time") << QVariant(QDateTime(day, QTime(8, 0))) << QDateTime(day, QTime(8, 0));
    QTest::newRow("driver date") << QVariant(day) << QDateTime(day, QTime(0, 0));
    QTest::newRow("no such day") << QVariant("2023-02-29 10:00:00") << QDateTime();
    QTest::newRow("no such hour") << QVariant("2024-03-05 24:00:00") << QDateTime();
    QTest::newRow("letters in the digits") << QVariant("2024-0x-05 10:00:00") << QDateTime();
    QTest::newRow("cut short") << QVariant("2024-03-05 10:0") << QDateTime();
    QTest::newRow("text") << QVariant("gestern") << QDateTime();
    QTest::newRow("empty") << QVariant("") << QDateTime();
    QTest::newRow("SQL NULL") << QVariant(QMetaType::fromType<QString>()) << QDateTime();
}

// Validity is compared first; only valid results are then compared by value, and they must carry
// Qt::LocalTime.
void TestSqlDate::read()
{
    QFETCH(QVariant, value);
    QFETCH(QDateTime, expected);
    const QDateTime got = SqlDate::read(value);
    QCOMPARE(got.isValid(), expected.isValid());
    if (expected.isValid()) {
        QCOMPARE(got, expected);
        QCOMPARE(got.timeSpec(), Qt::LocalTime);
    }
}

void TestSqlDate::canonicalRoundTrips_data()
{
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("text");
    QTest::newRow("padded") << QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 6)) << "2024-01-02 03:04:05.006";
    // endOfDay is expected to stop at 23:59:59.000, in whole seconds.
    QTest::newRow("end of a working range") << SqlDate::endOfDay(QDate(2025, 12, 31)) << "2025-12-31 23:59:59.000";
    QTest::newRow("start of a day") << SqlDate::startOfDay(QDate(2026, 6, 30)) << "2026-06-30 00:00:00.000";
    QTest::newRow("invalid") << QDateTime() << "";
}

// The invalid row checks both directions: canonical gives '' for an invalid time, and reading ''
// gives an invalid time again.
void TestSqlDate::canonicalRoundTrips()
{
    QFETCH(QDateTime, when);
    QFETCH(QString, text);
    QCOMPARE(SqlDate::canonical(when), text);
    QCOMPARE(SqlDate::read(SqlDate::canonical(when)), when);
    // A time given in another zone is written as the local time it is.
    if (when.isValid()) {
        const QDateTime utc = when.toUTC();
        QCOMPARE(SqlDate::canonical(utc), text);
    }
}

// TZ is unset first, then canonical and read results are recorded before pinning and compared
// after it: pinning must set TZ yet leave both conversions unchanged for the same instant and
// text.
void TestSqlDate::pinnedZoneConvertsAlike()
{
    qunsetenv("TZ");
    const QDateTime instant = QDateTime::fromSecsSinceEpoch(1720000000, QTimeZone::utc());
    const QString before = SqlDate::canonical(instant);
    const QDateTime readBefore = SqlDate::read(QStringLiteral("2024-07-03 10:00:00"));
    SqlDate::pinLocalTimeZone();
    QVERIFY(qEnvironmentVariableIsSet("TZ"));
    QCOMPARE(SqlDate::canonical(instant), before);
    QCOMPARE(SqlDate::read(QStringLiteral("2024-07-03 10:00:00")).toMSecsSinceEpoch(), readBefore.toMSecsSinceEpoch());
    // A zone the user named is left alone.
    qputenv("TZ", "Asia/Shanghai");
    SqlDate::pinLocalTimeZone();
    QCOMPARE(qgetenv("TZ"), QByteArray("Asia/Shanghai"));
}

// QTEST_APPLESS_MAIN runs the slots without creating any application object.
QTEST_APPLESS_MAIN(TestSqlDate)
#include "tst_sqldate.moc"
