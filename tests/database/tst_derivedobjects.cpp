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
    } else {
        QVERIFY(run(a, QStringLiteral("DROP TRIGGER insertkcda")));
        QVERIFY(run(a, QStringLiteral("CREATE TRIGGER insertkcda AFTER INSERT ON SPDA FOR EACH ROW BEGIN SELECT 1; END")));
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
                      "INSERT INTO CKDA (code, name) VALUES ('W2', '二仓')"});
    QVERIFY2(a.ok(), qPrintable(a.status().message()));
    QCOMPARE(viewColumns(a.db()), kCurrentColumns);
    const int tablesOwn = tableTriggers(a);
    QVERIFY(tablesOwn > 0);
    ageSet(a, stamp);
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
