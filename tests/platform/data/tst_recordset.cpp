#include "RecordSet.h"
#include "TestEnv.h"
#include "Workstation.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlRecord>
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
    void detailRowsReadAgain();
    void keysReadInParts_data();
    void keysReadInParts();
    void orderOfTextAsStored_data();
    void orderOfTextAsStored();
    void rowsChangedElsewhereNeverSkipped_data();
    void rowsChangedElsewhereNeverSkipped();
    void writtenRowTakenBack_data();
    void writtenRowTakenBack();
    void detailReadWithItsRow();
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

    // A row made elsewhere, read and made current in one step; a row that
    // does not exist moves nothing.
    QVERIFY(account.exec(QStringLiteral("INSERT INTO CKDA (code, name) VALUES ('C', 'shown')")));
    QSignalSpy moves(&rs, &RecordSet::currentChanged);
    QVERIFY(rs.reread({QStringLiteral("C")}, true));
    QCOMPARE(keys(rs), (QStringList{"A", "B", "C", "F"}));
    QCOMPARE(rs.text(QStringLiteral("name")), QStringLiteral("shown"));
    QCOMPARE(moves.count(), 1);
    QVERIFY(!rs.reread({QStringLiteral("X")}, true));
    QCOMPARE(rs.text(QStringLiteral("code")), QStringLiteral("C"));
    QCOMPARE(moves.count(), 1);

    // A row as the caller's own statement returned it: placed and shown as read.
    QVERIFY(account.exec(QStringLiteral("INSERT INTO CKDA (code, name) VALUES ('D', 'handed in')")));
    QSqlQuery row(account.db());
    QVERIFY(row.exec(QStringLiteral("SELECT * FROM CKDA WHERE code = 'D'")) && row.next());
    QVariantList known;
    for (int i = 0; i < row.record().count(); ++i)
        known << row.value(i);
    row.finish();
    QVERIFY(rs.reread({QStringLiteral("D")}, true, &known));
    QCOMPARE(keys(rs), (QStringList{"A", "B", "C", "D", "F"}));
    QCOMPARE(rs.text(QStringLiteral("name")), QStringLiteral("handed in"));
    QCOMPARE(moves.count(), 2);
}

// A detail set read again says so only when something differs: rows found
// as they were are not laid out again, a changed, added or removed row is,
// and an edit in progress is dropped as before.
void TestRecordSet::detailRowsReadAgain()
{
    TestAccountSet account({QStringLiteral("INSERT INTO CKDA (code, name, dz) VALUES ('A', 'a', 'x'), ('B', 'b', 'x'), "
                                           "('C', 'c', 'y')")});
    QVERIFY(account.ok());
    RecordSet rs(account.db(), config());
    rs.setMaster(QStringLiteral("dz"), QStringLiteral("x"));
    QVERIFY(rs.open());
    rs.next();
    QSignalSpy resets(&rs, &RecordSet::rowsReset);
    QSignalSpy moves(&rs, &RecordSet::currentChanged);
    QVERIFY(rs.refresh());
    rs.first();
    moves.clear();
    QVERIFY(rs.open()); // opened again at its first row, where it stands
    QCOMPARE(resets.count(), 0);
    QCOMPARE(moves.count(), 0);
    rs.next();
    moves.clear();

    const struct
    {
        const char *change;
        QStringList codes;
        QString currentName;
    } cases[] = {
        {"UPDATE CKDA SET name = 'B' WHERE code = 'B'", {"A", "B"}, "B"}, // only a letter's case
        {"INSERT INTO CKDA (code, name, dz) VALUES ('AB', 'ab', 'x')", {"A", "AB", "B"}, "B"},
        {"UPDATE CKDA SET dz = 'x' WHERE code = 'C'", {"A", "AB", "B", "C"}, "B"},
        {"DELETE FROM CKDA WHERE code = 'A'", {"AB", "B", "C"}, "B"},
    };
    for (const auto &c : cases) {
        QVERIFY(account.exec(QString::fromUtf8(c.change)));
        resets.clear();
        QVERIFY(rs.refresh());
        QCOMPARE(resets.count(), 1);
        QCOMPARE(keys(rs), c.codes);
        QCOMPARE(rs.text(QStringLiteral("name")), c.currentName);
    }
    rs.setValue(QStringLiteral("name"), QStringLiteral("typed"));
    resets.clear();
    QVERIFY(rs.refresh());
    QCOMPARE(resets.count(), 1);
    QVERIFY(!rs.isEditing());
    QCOMPARE(rs.text(QStringLiteral("name")), QStringLiteral("B"));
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

void TestRecordSet::keysReadInParts_data()
{
    QTest::addColumn<QString>("orderBy");
    QTest::newRow("by key") << "code";
    QTest::newRow("by name, key as tie-break") << "name DESC";
}

// A set opened at its last row holds only the keys near it; the rest are
// read as the user moves, locates or acts, and rows added or removed
// elsewhere meanwhile are neither repeated nor skipped.
void TestRecordSet::keysReadInParts()
{
    QFETCH(QString, orderBy);
    TestAccountSet account(warehouses());
    QVERIFY(account.ok());
    auto plain = [&] {
        QStringList out;
        QSqlQuery q(account.db());
        q.exec(QStringLiteral("SELECT code FROM CKDA ORDER BY %1, code").arg(orderBy));
        while (q.next())
            out << q.value(0).toString();
        return out;
    };
    const QStringList all = plain();
    RecordSet rs(account.db(), config(orderBy));
    QVERIFY(rs.open(RecordSet::Start::Last));
    QCOMPARE(rs.count(), 3000);
    QCOMPARE(rs.currentIndex(), 2999);
    QCOMPARE(rs.text(QStringLiteral("code")), all.last());

    // Back across the first page read, and forward from the first row.
    for (int i = 2998; i >= 2600; --i) {
        rs.prior();
        QCOMPARE(rs.text(QStringLiteral("code")), all[i]);
    }
    rs.first();
    for (int i = 1; i <= 150; ++i) {
        rs.next();
        QCOMPARE(rs.text(QStringLiteral("code")), all[i]);
    }
    QCOMPARE(rs.currentIndex(), 150);

    // Found in the middle, where no key was read: its neighbours follow.
    QVERIFY(rs.locate(QStringLiteral("code"), all[1500].toLower()));
    QCOMPARE(rs.currentIndex(), 1500);
    rs.prior();
    QCOMPARE(rs.text(QStringLiteral("code")), all[1499]);
    rs.next();
    rs.next();
    QCOMPARE(rs.text(QStringLiteral("code")), all[1501]);

    // A row not read yet, changed elsewhere and read again by its key.
    QVERIFY(account.exec(QStringLiteral("UPDATE CKDA SET dz = 'moved' WHERE code = '%1'").arg(all[700])));
    QVERIFY(rs.reread({all[700]}));
    QCOMPARE(rs.indexOfKey({all[700]}), 700);
    QCOMPARE(rs.value(700, QStringLiteral("dz")).toString(), QStringLiteral("moved"));
    QCOMPARE(rs.text(QStringLiteral("code")), all[1501]);

    // A row made elsewhere where no key was read yet, read by its key: it is
    // counted besides the rows there.
    QVERIFY(account.exec(QStringLiteral("INSERT INTO CKDA (code, name) VALUES ('W080A', '库9191a')")));
    QVERIFY(rs.reread({QStringLiteral("W080A")}));
    QCOMPARE(rs.count(), 3001);
    QCOMPARE(rs.indexOfKey({QStringLiteral("W080A")}), plain().indexOf(QStringLiteral("W080A")));
    QCOMPARE(rs.text(QStringLiteral("code")), all[1501]);

    // Rows added and removed elsewhere where no key was read yet: walking
    // the whole set meets each row of the database once, in order.
    QVERIFY(account.exec(QStringLiteral("INSERT INTO CKDA (code, name) VALUES ('W030A', '库9691a'), ('W250A', '库7491a')")));
    QVERIFY(account.exec(QStringLiteral("DELETE FROM CKDA WHERE code IN ('%1', 'W2500')").arg(all[1000])));
    const QStringList now = plain();
    rs.first();
    QStringList walked{rs.text(QStringLiteral("code"))};
    while (!rs.atEnd()) {
        rs.next();
        walked << rs.text(QStringLiteral("code"));
    }
    QCOMPARE(walked, now);
    QCOMPARE(rs.count(), int(now.size()));
}

void TestRecordSet::orderOfTextAsStored_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    // Text columns are compared by the engines with only A-Z folded, then
    // character by character: the first half of the names sorts before the
    // second there, though a fold of every letter (or a comparison of UTF-16
    // units) would put them the other way round.
    QTest::newRow("full-width letters") << QStringLiteral("\uFF22") << QStringLiteral("\uFF41");
    QTest::newRow("beyond the basic plane") << QStringLiteral("\uFF08") << QStringLiteral("\U00020000");
}

// Keys read in pages are put among those held by the order the database
// gives: a set ordered by a text column keeps every row, in its place.
void TestRecordSet::orderOfTextAsStored()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    TestAccountSet account(warehouses());
    QVERIFY(account.ok());
    QVERIFY(account.exec(QStringLiteral("UPDATE CKDA SET name = CASE WHEN code < 'W1500' THEN ? ELSE ? END || code"),
                         {first, second}));
    QStringList all;
    QSqlQuery q(account.db());
    QVERIFY(q.exec(QStringLiteral("SELECT code FROM CKDA ORDER BY name, code")));
    while (q.next())
        all << q.value(0).toString();
    QCOMPARE(all.first(), QStringLiteral("W0001"));
    RecordSet rs(account.db(), config(QStringLiteral("name")));
    QVERIFY(rs.open(RecordSet::Start::Last));
    QCOMPARE(rs.text(QStringLiteral("code")), QStringLiteral("W3000"));
    // Found far from the keys held: its place is counted among those not read.
    QVERIFY(rs.locate(QStringLiteral("code"), QStringLiteral("w1499")));
    QCOMPARE(rs.currentIndex(), 1498);
    QCOMPARE(rs.count(), 3000);
    rs.next();
    QCOMPARE(rs.text(QStringLiteral("code")), QStringLiteral("W1500"));
    rs.first();
    QCOMPARE(rs.text(QStringLiteral("code")), QStringLiteral("W0001"));
    QCOMPARE(keys(rs), all);
    QCOMPARE(rs.count(), 3000);
}

void TestRecordSet::rowsChangedElsewhereNeverSkipped_data()
{
    QTest::addColumn<QString>("before"); // done on another workstation before the locate
    QTest::addColumn<QString>("found");  // located far from the keys read
    QTest::addColumn<QString>("after");  // done on another workstation after it
    QTest::addColumn<int>("from");       // walked from this row on (or back from the found one);
                                         // the keys of the first 257 rows are read when the set opens
    // More rows between two keys read than the keys left for them: the keys
    // read up to the next held key leave none out.
    QTest::newRow("rows added where keys are read next")
        << QString() << "W0273" << "INSERT INTO CKDA (code, name) VALUES ('W026A', 'a'), ('W026B', 'b')" << 256;
    // Rows gone before the keys read, not seen yet: the row found is placed
    // by the rows around it, not beside the last key read.
    QTest::newRow("rows removed before the keys read")
        << "DELETE FROM CKDA WHERE code IN ('W0010', 'W0011', 'W0012')" << "W0259" << QString() << -1;
}

// Rows added or removed on another workstation while a set holds part of
// its keys: walking it, every row of the database is met once, in order.
void TestRecordSet::rowsChangedElsewhereNeverSkipped()
{
    QFETCH(QString, before);
    QFETCH(QString, found);
    QFETCH(QString, after);
    QFETCH(int, from);
    TestAccountSet account(warehouses());
    QVERIFY(account.ok());
    RecordSet rs(account.db(), config());
    QVERIFY(rs.open());
    if (!before.isEmpty())
        QVERIFY(account.exec(before));
    QVERIFY(rs.locate(QStringLiteral("code"), found));
    if (!after.isEmpty())
        QVERIFY(account.exec(after));
    QStringList all;
    QSqlQuery q(account.db());
    QVERIFY(q.exec(QStringLiteral("SELECT code FROM CKDA ORDER BY code")));
    while (q.next())
        all << q.value(0).toString();
    // Through the rows between the keys read first and the one found.
    const bool back = from < 0;
    if (!back)
        rs.moveTo(from);
    int at = int(all.indexOf(rs.text(QStringLiteral("code"))));
    QVERIFY(at >= 5);
    for (int k = 0; k < 20; ++k) {
        back ? rs.prior() : rs.next();
        at += back ? -1 : 1;
        QCOMPARE(rs.text(QStringLiteral("code")), all[at]);
    }
    rs.first();
    QStringList walked{rs.text(QStringLiteral("code"))};
    while (!rs.atEnd()) {
        rs.next();
        walked << rs.text(QStringLiteral("code"));
    }
    QCOMPARE(walked, all);
    QCOMPARE(rs.count(), int(all.size()));
}

void TestRecordSet::writtenRowTakenBack_data()
{
    QTest::addColumn<bool>("returned");
    QTest::newRow("read again") << false;
    QTest::newRow("as the write returned it") << true;
}

// However a post learns the row it wrote, it shows the stored row (a column
// changed elsewhere included, not the buffer), keeps the order, and a guard
// that meets no row is stale with nothing written.
void TestRecordSet::writtenRowTakenBack()
{
    QFETCH(bool, returned);
    const auto readBack = returned ? RecordSet::ReadBack::Returned : RecordSet::ReadBack::Again;
    TestAccountSet account({QStringLiteral("INSERT INTO CKDA (code, name, dz) VALUES ('B', 'b', 'x'), ('D', 'd', 'y')")});
    QVERIFY(account.ok());
    RecordSet rs(account.db(), config());
    QVERIFY(rs.open());
    QVERIFY(rs.locate(QStringLiteral("code"), QStringLiteral("D")));
    QVERIFY(account.exec(QStringLiteral("UPDATE CKDA SET dz = 'elsewhere' WHERE code = 'D'")));
    rs.setValue(QStringLiteral("name"), QStringLiteral("dd"));
    QVERIFY(rs.post({}, readBack));
    QCOMPARE(rs.text(QStringLiteral("name")), QStringLiteral("dd"));
    QCOMPARE(rs.text(QStringLiteral("dz")), QStringLiteral("elsewhere"));
    QCOMPARE(rs.state(), RecordSet::State::Browse);

    rs.setValue(QStringLiteral("name"), QStringLiteral("ddd"));
    QVERIFY(!rs.post({QStringLiteral("dz = ?"), {QStringLiteral("y")}}, readBack));
    QVERIFY(rs.lastWriteStale());
    QCOMPARE(account.scalar(QStringLiteral("SELECT name FROM CKDA WHERE code = 'D'")).toString(), QStringLiteral("dd"));
    rs.cancel();

    rs.setValue(QStringLiteral("code"), QStringLiteral("A"));
    QVERIFY(rs.post({QStringLiteral("dz = ?"), {QStringLiteral("elsewhere")}}, readBack));
    QCOMPARE(keys(rs), (QStringList{"A", "B"}));
    QCOMPARE(rs.currentIndex(), 0);
    QCOMPARE(rs.text(QStringLiteral("name")), QStringLiteral("dd"));
}

// A detail set's rows read by the statement that writes their master row are
// those a read of their own brings: in their order, a change made elsewhere
// included, none for a row without any. A write that meets no row brings
// none. An engine that cannot read inside a write reads none.
void TestRecordSet::detailReadWithItsRow()
{
    TestAccountSet account({QStringLiteral("INSERT INTO CGSH001 (code, zt) VALUES ('R0', 'a'), ('R1', 'a'), ('R2', 'a')"),
                            QStringLiteral("INSERT INTO CGSH002 (code, spcode, sl) VALUES ('R1', 'A', 1), ('R1', 'B', 3), "
                                           "('R1', 'C', 2), ('R0', 'D', 9)")});
    QVERIFY(account.ok());
    const bool inWrite = test::backend() == Backend::Postgres;
    RecordSet header(account.db(), {QStringLiteral("CGSH001"), {QStringLiteral("code")}, QStringLiteral("code"), {}, {}, {}});
    const RecordSet::Config linesConfig{QStringLiteral("CGSH002"), {QStringLiteral("code"), QStringLiteral("id")},
                                        QStringLiteral("sl DESC"), {}, {}, {}};
    RecordSet lines(account.db(), linesConfig);
    QVERIFY(header.open());
    const auto post = [&](const QString &code, const RecordSet::Guard &guard, RecordSet::DetailRead *detail) {
        if (!header.locate(QStringLiteral("code"), code))
            return false;
        lines.setMaster(QStringLiteral("code"), code);
        header.setValue(QStringLiteral("zt"), QStringLiteral("b"));
        return header.post(guard, RecordSet::ReadBack::Returned, detail);
    };
    QVERIFY(account.exec(QStringLiteral("UPDATE CGSH002 SET sl = 5 WHERE spcode = 'C'")));
    RecordSet::DetailRead read{&lines};
    QVERIFY(post(QStringLiteral("R1"), {}, &read));
    QCOMPARE(read.read, inWrite);
    QVERIFY(lines.open(RecordSet::Start::First, read.read ? &read.rows : nullptr));
    RecordSet plain(account.db(), linesConfig);
    plain.setMaster(QStringLiteral("code"), QStringLiteral("R1"));
    QVERIFY(plain.open());
    QCOMPARE(lines.count(), 3);
    QCOMPARE(plain.count(), 3);
    for (int i = 0; i < plain.count(); ++i)
        for (const QString &column : {QStringLiteral("code"), QStringLiteral("spcode"), QStringLiteral("sl"),
                                      QStringLiteral("id"), QStringLiteral("je")})
            QCOMPARE(lines.value(i, column), plain.value(i, column));
    QCOMPARE(lines.value(0, QStringLiteral("spcode")).toString(), QStringLiteral("C"));

    RecordSet::DetailRead none{&lines};
    QVERIFY(post(QStringLiteral("R2"), {}, &none));
    QCOMPARE(none.read, inWrite);
    QVERIFY(none.rows.isEmpty());
    header.cancel();

    RecordSet::DetailRead stale{&lines};
    QVERIFY(!post(QStringLiteral("R1"), {QStringLiteral("zt = ?"), {QStringLiteral("a")}}, &stale));
    QVERIFY(header.lastWriteStale());
    QVERIFY(!stale.read);
    QVERIFY(stale.rows.isEmpty());
}

QTEST_MAIN(TestRecordSet)
#include "tst_recordset.moc"
