#include "ApprovalBench.h"
#include "Decimal.h"
#include "Generator.h"
#include "QueryBench.h"
#include "SchemaSource.h"
#include "SqliteGuards.h"
#include "TestEnv.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace tevaro;
using namespace tevaro::bench;
using tevaro::test::TestAccountSet;

namespace {

GeneratorSizes smallSizes()
{
    GeneratorSizes z;
    z.goods = 211;
    z.warehouses = 3;
    z.documentLines = 3000;
    z.tillLines = 600;
    z.suppliers = 13;
    z.customers = 17;
    z.members = 11;
    return z;
}

// Everything posting leaves behind, row by row.
QStringList postedState(QSqlDatabase db)
{
    const QStringList queries = {
        "SELECT ckcode, spcode, kcsl FROM SPKCDA ORDER BY ckcode, spcode",
        "SELECT code, ye FROM GHSDA ORDER BY code",
        "SELECT code, ye FROM KHDA ORDER BY code",
        "SELECT code, zt, zje FROM CGDD001 ORDER BY code",
        "SELECT code, zt, zje FROM XSDD001 ORDER BY code",
        "SELECT code, spcode, sl, shsl FROM CGDD002 ORDER BY id",
        "SELECT code, spcode, sl, shsl FROM XSDD002 ORDER BY id",
        "SELECT code, zt, zje, yfje FROM CGSH001 ORDER BY code",
        "SELECT code, zt, zje, yfje FROM XSCH001 ORDER BY code",
        "SELECT code, zt, zje FROM CGTH001 ORDER BY code",
        "SELECT code, zt, zje FROM XSTH001 ORDER BY code",
        "SELECT code, zt FROM CKDD001 ORDER BY code",
        "SELECT code, zt FROM SPRK001 ORDER BY code",
        "SELECT code, zt, fkje FROM CGFK001 ORDER BY code",
        "SELECT code, zt, fkje FROM XSSK001 ORDER BY code",
        "SELECT code, cgdh, yfje, fkje FROM CGFK002 ORDER BY id",
        "SELECT code, cgdh, yfje, fkje FROM XSSK002 ORDER BY id",
        "SELECT xsid, xsje, zkje FROM spxs_m ORDER BY xsid",
    };
    QStringList out;
    for (const QString &sql : queries) {
        QSqlQuery q(db);
        if (!q.exec(sql)) {
            out << q.lastError().text();
            continue;
        }
        while (q.next()) {
            QStringList row;
            for (int c = 0; c < q.record().count(); ++c) {
                const QVariant v = q.value(c);
                row << (v.metaType().id() == QMetaType::Double ? Decimal::fromDouble(v.toDouble()).toString(4)
                                                                : v.toString());
            }
            out << row.join(QLatin1Char('|'));
        }
    }
    return out;
}

int count(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}

} // namespace

class TestBench : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { TEVARO_REQUIRE_BACKEND(); }
    void bulkLoadLeavesWhatTheTriggersLeave();
    void benchmarksCompareLikeWithLike();
};

void TestBench::bulkLoadLeavesWhatTheTriggersLeave()
{
    TestAccountSet bulk({}, QStringLiteral("BULK"));
    TestAccountSet slow({}, QStringLiteral("SLOW"));
    QVERIFY2(bulk.ok() && slow.ok(), qPrintable(bulk.status().message() + slow.status().message()));
    QString error;
    QVERIFY2(Generator(bulk.db(), smallSizes(), Generator::Mode::Bulk).run(&error), qPrintable(error));
    QVERIFY2(Generator(slow.db(), smallSizes(), Generator::Mode::ThroughTriggers).run(&error), qPrintable(error));

    // The data exercises what posting does: capped and closed purchase
    // orders, sales orders left open by over-shipping, partly paid receipts.
    QVERIFY(count(bulk.db(), "SELECT COUNT(*) FROM CGDD001 WHERE zt = '执行完毕'") > 0);
    QVERIFY(count(bulk.db(), "SELECT COUNT(*) FROM CGSH002 l JOIN CGSH001 h ON h.code = l.code "
                             "JOIN CGDD002 d ON d.code = l.ddcode AND d.spcode = l.spcode "
                             "WHERE h.zt = '审核入账' AND l.sl > d.sl AND d.shsl = d.sl") > 0);
    QCOMPARE(count(bulk.db(), "SELECT COUNT(*) FROM CGDD002 WHERE shsl > sl"), 0);
    QVERIFY(count(bulk.db(), "SELECT COUNT(*) FROM XSDD002 WHERE shsl > sl") > 0);
    QVERIFY(count(bulk.db(), "SELECT COUNT(*) FROM CGSH001 WHERE yfje > 0 AND yfje < zje") > 0);
    QVERIFY(count(bulk.db(), "SELECT COUNT(*) FROM SPKCDA WHERE kcsl < 0") > 0);

    const QStringList expected = postedState(slow.db());
    const QStringList actual = postedState(bulk.db());
    QCOMPARE(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i)
        QCOMPARE(actual.at(i), expected.at(i));

    // The triggers are back in place: a till sale moves stock again.
    const int triggersBefore = count(slow.db(), bulk.dialect().backend() == Backend::Sqlite
                                                    ? "SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger'"
                                                    : "SELECT COUNT(*) FROM pg_trigger WHERE NOT tgisinternal AND tgenabled = 'O'");
    const int triggersAfter = count(bulk.db(), bulk.dialect().backend() == Backend::Sqlite
                                                   ? "SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger'"
                                                   : "SELECT COUNT(*) FROM pg_trigger WHERE NOT tgisinternal AND tgenabled = 'O'");
    QCOMPARE(triggersAfter, triggersBefore);
}

void TestBench::benchmarksCompareLikeWithLike()
{
    TestAccountSet a({}, QStringLiteral("BENCH"));
    QVERIFY2(a.ok(), qPrintable(a.status().message()));
    QString error;
    QVERIFY2(Generator(a.db(), smallSizes(), Generator::Mode::Bulk).run(&error), qPrintable(error));

    // The plain-SQL floor makes the same changes as the posting trigger.
    QList<ApprovalResult> approvals;
    QVERIFY2(ApprovalBench(a.db(), 3).run({ApprovalBench::Variant::Direct, ApprovalBench::Variant::AgainstOrder},
                                          &approvals, &error),
             qPrintable(error));
    QCOMPARE(approvals.size(), 2);
    for (const ApprovalResult &r : approvals)
        QVERIFY2(r.sameChanges, qPrintable(r.variant));
    QCOMPARE(count(a.db(), "SELECT COUNT(*) FROM CGDD001 WHERE code LIKE 'BA%' AND zt <> '执行完毕'"), 0);

    // On the embedded engine the floor keeps the guards that stand in for
    // column types and keys and drops the rest: every trigger the guards
    // add must be known by its name as one, and no other trigger.
    if (test::backend() == Backend::Sqlite) {
        const QStringList guards = SqliteGuards::statements(SchemaSource::accountSet());
        QSqlQuery q(a.db());
        QVERIFY(q.exec(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'trigger'")));
        int seen = 0;
        while (q.next()) {
            const QString name = q.value(0).toString();
            QVERIFY2(SqliteGuards::isGuard(name) == guards.contains(q.value(1).toString()), qPrintable(name));
            seen += SqliteGuards::isGuard(name) ? 1 : 0;
        }
        QCOMPARE(seen, guards.size());
    }

    // Each plain query returns exactly the rows of its view, and none of
    // them is trivially empty.
    QueryBench queries(a.db(), 1);
    QueryProbe probe;
    QVERIFY2(queries.probe(&probe, &error), qPrintable(error));
    QList<QueryResult> results;
    QVERIFY2(queries.run(reportQueries(probe), &results, &error), qPrintable(error));
    for (const QueryResult &r : results) {
        QVERIFY2(r.sameResult, qPrintable(r.name));
        QVERIFY2(r.rows > 0, qPrintable(r.name));
    }
}

QTEST_GUILESS_MAIN(TestBench)
#include "tst_bench.moc"
