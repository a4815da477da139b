#include "RecordSet.h"
#include "TestEnv.h"
#include "Workstation.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

using namespace tevaro;
using namespace tevaro::test;

namespace {

// 3,000 warehouses W0001…W3000 (one row each), named in reverse.
QStringList warehouses()
{
    return {QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                           "INSERT INTO CKDA (code, name, dz) SELECT 'W' || SUBSTR(CAST(10000 + i AS TEXT), 2), "
                           "'库' || CAST(10000 - i AS TEXT), CASE WHEN i % 2 = 0 THEN 'even' END FROM n")};
}

RecordSet::Config config(const QString &orderBy = QStringLiteral("code"))
{
    return RecordSet::Config{QStringLiteral("CKDA"), {QStringLiteral("code")}, orderBy, QString(), {}, {}};
}

QStringList keys(const RecordSet &rs)
{
    QStringList out;
    for (int i = 0; i < rs.count(); ++i)
        out << rs.value(i, QStringLiteral("code")).toString();
    return out;
}

} // namespace

class TestRecordSet : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { TEVARO_REQUIRE_BACKEND(); }
    void rowsReadByKey();
    void oneRowReadAgain();
    void locateOnAnyColumn();
};

// Every row is read by key as it is asked for; what is shown equals a plain
// query's rows in order.
void TestRecordSet::rowsReadByKey()
{
    TestAccountSet account(warehouses());
    QVERIFY(account.ok());
    RecordSet rs(account.db(), config(QStringLiteral("name DESC")));
    QVERIFY(rs.open());
    QCOMPARE(rs.count(), 3000);
    QSqlQuery q(account.db());
    QVERIFY(q.exec(QStringLiteral("SELECT code, dz FROM CKDA ORDER BY name DESC, code")));
    for (int i = 0; q.next(); ++i) {
        QCOMPARE(rs.value(i, QStringLiteral("code")).toString(), q.value(0).toString());
        QCOMPARE(rs.value(i, QStringLiteral("dz")).toString(), q.value(1).toString());
    }
    rs.last();
    QCOMPARE(rs.text(QStringLiteral("code")), QStringLiteral("W3000")); // named 库7000
    QVERIFY(rs.atEnd());
}

// After an act on one row only that row is read: a row made elsewhere takes
// its place in the order, a renumbered one moves, a deleted one goes; the
// current row stays on its key.
void TestRecordSet::oneRowReadAgain()
{
    TestAccountSet account({QStringLiteral("INSERT INTO CKDA (code, name) VALUES ('B', 'b'), ('D', 'd'), ('F', 'f')")});
    QVERIFY(account.ok());
    RecordSet rs(account.db(), config());
    QVERIFY(rs.open());
    QVERIFY(rs.locate(QStringLiteral("code"), QStringLiteral("d")));
    QSignalSpy resets(&rs, &RecordSet::rowsReset);

    QVERIFY(account.exec(QStringLiteral("INSERT INTO CKDA (code, name) VALUES ('c', 'made elsewhere')")));
    QVERIFY(rs.reread({QStringLiteral("c")}));
    QCOMPARE(keys(rs), (QStringList{"B", "c", "D", "F"}));
    QCOMPARE(rs.text(QStringLiteral("code")), QStringLiteral("D"));
    QCOMPARE(resets.count(), 1);

    // A value changed in place: no reset, the current row shows it.
    QVERIFY(account.exec(QStringLiteral("UPDATE CKDA SET name = 'dd' WHERE code = 'D'")));
    QVERIFY(rs.refreshCurrent());
    QCOMPARE(rs.text(QStringLiteral("name")), QStringLiteral("dd"));
    QCOMPARE(resets.count(), 1);

    // Renumbered through the set: its key moves to its place and stays current.
    rs.setValue(QStringLiteral("code"), QStringLiteral("A"));
    QVERIFY(rs.post());
    QCOMPARE(keys(rs), (QStringList{"A", "B", "c", "F"}));
    QCOMPARE(rs.currentIndex(), 0);

    QVERIFY(account.exec(QStringLiteral("DELETE FROM CKDA WHERE code = 'c'")));
    QVERIFY(!rs.reread({QStringLiteral("c")}));
    QCOMPARE(keys(rs), (QStringList{"A", "B", "F"}));
    QCOMPARE(rs.text(QStringLiteral("code")), QStringLiteral("A"));

    // A new row posted through the set goes where its key sorts; a key or
    // unique value is stored without the trailing blanks it was typed with.
    QVERIFY(rs.append({{QStringLiteral("code"), QStringLiteral("E  ")}, {QStringLiteral("name"), QStringLiteral("e ")}}));
    QCOMPARE(rs.count(), 4);
    QVERIFY(rs.post());
    QCOMPARE(keys(rs), (QStringList{"A", "B", "E", "F"}));
    QCOMPARE(rs.currentIndex(), 2);
    QCOMPARE(account.scalar(QStringLiteral("SELECT code || name || '|' FROM CKDA WHERE code = 'E'")).toString(),
             QStringLiteral("Ee|"));
    // The current row deleted elsewhere: dropped, its neighbour taken.
    QVERIFY(account.exec(QStringLiteral("DELETE FROM CKDA WHERE code = 'E'")));
    QVERIFY(!rs.refreshCurrent());
    QCOMPARE(keys(rs), (QStringList{"A", "B", "F"}));
    QCOMPARE(rs.text(QStringLiteral("code")), QStringLiteral("F"));
}

void TestRecordSet::locateOnAnyColumn()
{
    TestAccountSet account(warehouses());
    QVERIFY(account.ok());
    RecordSet rs(account.db(), config());
    QVERIFY(rs.open());
    struct Case
    {
        QString field;
        QString text;
        bool prefix;
        QString code; // empty: not found, no move
    };
    const QList<Case> cases{
        {QStringLiteral("code"), QStringLiteral("w2999"), false, QStringLiteral("W2999")},
        {QStringLiteral("code"), QStringLiteral("w12"), true, QStringLiteral("W1200")},
        {QStringLiteral("name"), QStringLiteral("库9998"), false, QStringLiteral("W0002")},
        {QStringLiteral("dz"), QStringLiteral("EVEN"), false, QStringLiteral("W0002")},
        {QStringLiteral("name"), QStringLiteral("库7"), true, QStringLiteral("W2001")},
        {QStringLiteral("name"), QStringLiteral("%"), true, QString()},
        {QStringLiteral("code"), QStringLiteral("X"), true, QString()},
    };
    for (const Case &c : cases) {
        rs.last();
        QCOMPARE(rs.locate(c.field, c.text, c.prefix), !c.code.isEmpty());
        QCOMPARE(rs.text(QStringLiteral("code")), c.code.isEmpty() ? QStringLiteral("W3000") : c.code);
    }
}

QTEST_MAIN(TestRecordSet)
#include "tst_recordset.moc"
