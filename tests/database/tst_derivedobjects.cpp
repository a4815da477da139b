#include "AccountSetStore.h"
#include "BusyRetry.h"
#include "Connections.h"
#include "DerivedObjects.h"
#include "FaultPoint.h"
#include "TestEnv.h"

#include <QDateTime>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace tevaro;
using namespace tevaro::test;

namespace {

QStringList viewColumns(QSqlDatabase db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT * FROM ZHSPDA_V WHERE 1 = 0")))
        return {};
    QStringList out;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i)
        out << r.fieldName(i).toLower();
    return out;
}

// Stock rows a new goods record got from the trigger that gives it one per warehouse.
int stockRowsOfNewGoods(TestAccountSet &a, QSqlDatabase db, const QString &code)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO SPDA (code, name, lb) VALUES (?, '新品', '百货')"));
    q.addBindValue(code);
    if (!q.exec()) {
        qWarning("%s", qPrintable(q.lastError().text()));
        return -1;
    }
    return a.scalar(QStringLiteral("SELECT COUNT(*) FROM SPKCDA WHERE spcode = ?"), {code}).toInt();
}

// The triggers the tables come with (the embedded engine's guards, the
// server's identity followers), as opposed to the posting triggers.
int tableTriggers(TestAccountSet &a)
{
    return a.scalar(backend() == Backend::Sqlite
                        ? QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' "
                                         "AND (name LIKE 'norm\\_%' ESCAPE '\\' OR name LIKE 'cascade\\_%' ESCAPE '\\' "
                                         "OR name LIKE 'ref\\_%' ESCAPE '\\')")
                        : QStringLiteral("SELECT COUNT(*) FROM pg_trigger t JOIN pg_proc p ON p.oid = t.tgfoid "
                                         "WHERE p.proname = 'identity_follow'"))
        .toInt();
}

// The stock rows' indexes and, on the server, their table's storage
// settings, as "name: definition" lines.
QStringList stockStorage(TestAccountSet &a)
{
    QSqlQuery q(a.db());
    const bool ok = q.exec(backend() == Backend::Sqlite
                               ? QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' "
                                                "AND tbl_name = 'SPKCDA' ORDER BY name")
                               : QStringLiteral("SELECT indexname, indexdef FROM pg_indexes WHERE tablename = 'spkcda' "
                                                "UNION ALL SELECT 'storage', array_to_string(reloptions, ',') "
                                                "FROM pg_class WHERE oid = 'spkcda'::regclass ORDER BY 1"));
    if (!ok)
        return {q.lastError().text()};
    QStringList out;
    while (q.next())
        out << q.value(0).toString() + QStringLiteral(": ") + q.value(1).toString();
    return out;
}

// Schema statements are not prepared: the server prepares no DDL.
bool run(TestAccountSet &a, const QString &sql)
{
    QSqlQuery q(a.db());
    if (q.exec(sql))
        return true;
    qWarning("%s", qPrintable(q.lastError().text()));
    return false;
}

// Makes the set look as a set of an earlier build: a view with fewer
// columns, a goods trigger that made no stock rows, and (unless `stamp` is
// empty, for a set from before revisions were kept) an old revision.
void ageSet(TestAccountSet &a, const QString &stamp)
{
    QVERIFY(run(a, QStringLiteral("DROP VIEW ZHSPDA_V")));
    QVERIFY(run(a, QStringLiteral("CREATE VIEW ZHSPDA_V (code, spcode) AS SELECT z.code, z.spcode FROM ZHSPDA z")));
    if (backend() == Backend::Postgres) {
        QVERIFY(run(a, QStringLiteral("CREATE OR REPLACE FUNCTION insertkcda_rows() RETURNS trigger "
                                      "LANGUAGE plpgsql AS $$ BEGIN RETURN NULL; END $$")));
        // Stock rows packed, indexed with their quantity.
        QVERIFY(run(a, QStringLiteral("DROP INDEX idx_spkcda_goods_ck")));
        QVERIFY(run(a, QStringLiteral("CREATE INDEX idx_spkcda_goods ON SPKCDA (spcode, ckcode, kcsl)")));
        QVERIFY(run(a, QStringLiteral("ALTER TABLE SPKCDA RESET (fillfactor)")));
    } else {
        QVERIFY(run(a, QStringLiteral("DROP TRIGGER insertkcda")));
        QVERIFY(run(a, QStringLiteral("CREATE TRIGGER insertkcda AFTER INSERT ON SPDA FOR EACH ROW BEGIN SELECT 1; END")));
        // Stock rows indexed by goods alone.
        QVERIFY(run(a, QStringLiteral("DROP INDEX idx_spkcda_goods")));
        QVERIFY(run(a, QStringLiteral("CREATE INDEX idx_spkcda_spcode ON SPKCDA (spcode)")));
    }
    if (stamp.isEmpty())
        QVERIFY(run(a, QStringLiteral("DROP TABLE derived_revision")));
    else
        QVERIFY(a.exec(QStringLiteral("UPDATE derived_revision SET stamp = ?"), {stamp}));
    // The fixture's own opening counted as this process's look at the set.
    DerivedObjects::forget(a.store().connectionPrefix(a.name()));
}

const QString kGroup = QStringLiteral("INSERT INTO LBDA (lbid, lbname) VALUES ('1', '百货')");
const QStringList kCurrentColumns{"code", "spcode", "name", "sl", "id"};

} // namespace

class TestDerivedObjects : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { TEVARO_REQUIRE_BACKEND(); }
    void cleanup() { FaultPoint::setHandler({}); }
    void olderSetIsBroughtUpToDateOnOpening_data();
    void olderSetIsBroughtUpToDateOnOpening();
    void currentSetIsLeftAlone();
    void failedRebuildLeavesTheOldObjects();
    void workstationsOpeningAtOnceRebuildOnce();
    void openingWaitsOutALongRebuild();
};

void TestDerivedObjects::olderSetIsBroughtUpToDateOnOpening_data()
{
    QTest::addColumn<QString>("stamp");
    QTest::newRow("older revision") << QStringLiteral("0123abcd");
    QTest::newRow("no revision kept") << QString();
}

void TestDerivedObjects::olderSetIsBroughtUpToDateOnOpening()
{
    QFETCH(QString, stamp);
    TestAccountSet a({kGroup, "INSERT INTO CKDA (code, name) VALUES ('W1', '一仓')",
                      "INSERT INTO CKDA (code, name) VALUES ('W2', '二仓')",
                      "INSERT INTO SPDA (code, name, lb) VALUES ('G1', '甲', '百货')", "UPDATE SPKCDA SET kcsl = 5"});
    QVERIFY2(a.ok(), qPrintable(a.status().message()));
    QCOMPARE(viewColumns(a.db()), kCurrentColumns);
    const int tablesOwn = tableTriggers(a);
    QVERIFY(tablesOwn > 0);
    const QStringList storage = stockStorage(a);
    ageSet(a, stamp);
    QVERIFY(stockStorage(a) != storage);
    QCOMPARE(viewColumns(a.db()), (QStringList{"code", "spcode"}));
    QCOMPARE(stockRowsOfNewGoods(a, a.db(), QStringLiteral("OLD1")), 0);

    Status st;
    QSqlDatabase db = a.store().open(a.name(), QStringLiteral("later"), &st);
    QVERIFY2(db.isOpen(), qPrintable(st.message()));
    QCOMPARE(viewColumns(db), kCurrentColumns);
    QCOMPARE(stockRowsOfNewGoods(a, db, QStringLiteral("NEW1")), 2);
    QCOMPARE(a.scalar(QStringLiteral("SELECT stamp FROM derived_revision")).toString(),
             DerivedObjects::stamp(backend()));
    QCOMPARE(a.scalar(QStringLiteral("SELECT COUNT(*) FROM derived_revision")).toInt(), 1);
    // The tables' own triggers belong to the tables: the rebuild keeps them.
    QCOMPARE(tableTriggers(a), tablesOwn);
    // The stock rows' indexes (and pages) as a new set has them, the rows kept.
    QCOMPARE(stockStorage(a), storage);
    QCOMPARE(a.scalar(QStringLiteral("SELECT COUNT(*) FROM SPKCDA WHERE spcode = 'G1' AND kcsl = 5")).toInt(), 2);
    if (backend() == Backend::Postgres) {
        // A change of quantity on the server touches no index: each row's
        // new version stays on its page.
        QSqlQuery q(a.db());
        QVERIFY(q.exec(QStringLiteral("BEGIN")));
        QVERIFY(q.exec(QStringLiteral("UPDATE SPKCDA SET kcsl = COALESCE(kcsl, 0) + 1")));
        QVERIFY(q.exec(QStringLiteral("SELECT n_tup_upd, n_tup_hot_upd FROM pg_stat_xact_user_tables "
                                      "WHERE relname = 'spkcda'")));
        QVERIFY(q.next());
        QCOMPARE(q.value(1).toInt(), q.value(0).toInt());
        QCOMPARE(q.value(0).toInt(), 4);
        QVERIFY(q.exec(QStringLiteral("ROLLBACK")));
    }
}

void TestDerivedObjects::currentSetIsLeftAlone()
{
    TestAccountSet a;
    QVERIFY2(a.ok(), qPrintable(a.status().message()));
    // A change a rebuild would undo, under the current revision: it stays.
    ageSet(a, DerivedObjects::stamp(backend()));
    Status st;
    QSqlDatabase db = a.store().open(a.name(), QStringLiteral("later"), &st);
    QVERIFY2(db.isOpen(), qPrintable(st.message()));
    QCOMPARE(viewColumns(db), (QStringList{"code", "spcode"}));
}

void TestDerivedObjects::failedRebuildLeavesTheOldObjects()
{
    TestAccountSet a({kGroup, "INSERT INTO CKDA (code, name) VALUES ('W1', '一仓')"});
    QVERIFY2(a.ok(), qPrintable(a.status().message()));
    ageSet(a, QStringLiteral("0123abcd"));
    FaultPoint::setHandler([](const char *point) { return qstrcmp(point, "derived.beforeCommit") != 0; });

    Status st;
    QSqlDatabase db = a.store().open(a.name(), QStringLiteral("later"), &st);
    QVERIFY(!db.isOpen());
    QCOMPARE(st.message(), QStringLiteral("账套 %1 的视图、索引和触发器未能更新为本程序的版本,无法打开: 更新被中止.")
                               .arg(a.name()));
    QCOMPARE(viewColumns(a.db()), (QStringList{"code", "spcode"}));
    QCOMPARE(stockRowsOfNewGoods(a, a.db(), QStringLiteral("OLD1")), 0);
    QCOMPARE(a.scalar(QStringLiteral("SELECT stamp FROM derived_revision")).toString(), QStringLiteral("0123abcd"));

    // Nothing was remembered as done: the next opening tries again.
    FaultPoint::setHandler({});
    db = a.store().open(a.name(), QStringLiteral("later"), &st);
    QVERIFY2(db.isOpen(), qPrintable(st.message()));
    QCOMPARE(viewColumns(db), kCurrentColumns);
}

void TestDerivedObjects::workstationsOpeningAtOnceRebuildOnce()
{
    TestAccountSet a({kGroup, "INSERT INTO CKDA (code, name) VALUES ('W1', '一仓')"});
    QVERIFY2(a.ok(), qPrintable(a.status().message()));
    ageSet(a, QStringLiteral("0123abcd"));
    const QString start = QString::number(QDateTime::currentMSecsSinceEpoch() + 1500);
    QList<QProcess *> desks;
    for (int i = 0; i < 4; ++i) {
        auto *p = new QProcess(this);
        p->start(QStringLiteral(TEVARO_OPENING_DRIVER), {a.name(), a.store().config().dataDir(), start});
        desks << p;
    }
    for (QProcess *p : std::as_const(desks)) {
        QVERIFY(p->waitForFinished(60000));
        QCOMPARE(QString::fromUtf8(p->readAllStandardOutput()).trimmed(), QStringLiteral("ok"));
    }
    qDeleteAll(desks);
    QCOMPARE(viewColumns(a.db()), kCurrentColumns);
    QCOMPARE(stockRowsOfNewGoods(a, a.db(), QStringLiteral("NEW1")), 1);
    QCOMPARE(a.scalar(QStringLiteral("SELECT stamp FROM derived_revision")).toString(),
             DerivedObjects::stamp(backend()));
}

// A workstation opening the set while another rebuilds it waits for the
// rebuild, also one that takes longer than a statement waits for a lock.
void TestDerivedObjects::openingWaitsOutALongRebuild()
{
    if (backend() != Backend::Postgres)
        QSKIP("the embedded engine's rebuild waits for the write lock, as every writer does");
    TestAccountSet a({kGroup});
    QVERIFY2(a.ok(), qPrintable(a.status().message()));
    QSqlDatabase other = a.openAnother(QStringLiteral("rebuilding"));
    ageSet(a, QStringLiteral("0123abcd"));
    QSqlQuery rebuilding(other);
    QVERIFY(rebuilding.exec(QStringLiteral("BEGIN")));
    QVERIFY(rebuilding.exec(QStringLiteral("SELECT pg_advisory_xact_lock(7415260139)")));
    QProcess desk;
    desk.start(QStringLiteral(TEVARO_OPENING_DRIVER),
               {a.name(), a.store().config().dataDir(), QString::number(QDateTime::currentMSecsSinceEpoch())});
    QTRY_COMPARE_WITH_TIMEOUT(a.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity "
                                                      "WHERE wait_event_type = 'Lock' AND wait_event = 'advisory'"))
                                  .toInt(),
                              1, 30000);
    QTest::qWait(BusyRetry::StatementWaitMs + 500);
    QVERIFY(rebuilding.exec(QStringLiteral("ROLLBACK")));
    desk.waitForFinished(60000); // false as well when it had given up already
    QCOMPARE(desk.state(), QProcess::NotRunning);
    QCOMPARE(QString::fromUtf8(desk.readAllStandardOutput()).trimmed(), QStringLiteral("ok"));
    QCOMPARE(viewColumns(a.db()), kCurrentColumns);
}

QTEST_GUILESS_MAIN(TestDerivedObjects)
#include "tst_derivedobjects.moc"
