/*
 * Tests of the benchmark tooling. One generated set is loaded in bulk and compared row by row with
 * one loaded through the posting triggers. The plain-SQL approval and query baselines must make
 * the same changes and return the same rows as the real triggers and views. Verdict and
 * UserPathTarget must word missed targets as expected. TakingTurns must run measuring processes in
 * alternating turns, and StatementTrace must count a connection's statements, rows and round
 * trips. init requires a configured backend before each test.
 */
#include "ApprovalBench.h"
#include "Decimal.h"
#include "Generator.h"
#include "QueryBench.h"
#include "SchemaSource.h"
#include "SqliteGuards.h"
#include "StatementTrace.h"
#include "TakingTurns.h"
#include "TestEnv.h"
#include "UserPathBench.h"
#include "Verdict.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

using namespace tevaro;
using namespace tevaro::bench;
using tevaro::test::TestAccountSet;

namespace {

// Both generating tests use these same sizes, so the bulk and trigger-driven loads get the same
// amount of data to compare.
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
    // Each query orders by a key or id, so two databases holding the same rows give the same list,
    // line for line.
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
        // A failing query puts its error text in the list instead of stopping, so a table that
        // fails on only one side shows up as a differing line.
        if (!q.exec(sql)) {
            out << q.lastError().text();
            continue;
        }
        while (q.next()) {
            QStringList row;
            for (int c = 0; c < q.record().count(); ++c) {
                const QVariant v = q.value(c);
                // Doubles are written through Decimal to four places, so amounts are compared by
                // their decimal text and not by the double's full digits.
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
    // Gives -1 when the query fails or returns no row, a value no COUNT produces, so a check for
    // "> 0" or "== 0" fails on it.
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
    void missedTargetsSayWhy();
    void userPathStepsCarryTheirTargets();
    void processesMeasureInTurns();
    void traceCountsWhatTheConnectionAsks();
};

// Two sets with the same sizes: one generated in bulk, one with every change posted through the
// triggers, which serves as the expected state.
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
    // Receipt lines approved beyond their order line's quantity, where the order line's received
    // quantity was held at the ordered one.
    QVERIFY(count(bulk.db(), "SELECT COUNT(*) FROM CGSH002 l JOIN CGSH001 h ON h.code = l.code "
                             "JOIN CGDD002 d ON d.code = l.ddcode AND d.spcode = l.spcode "
                             "WHERE h.zt = '审核入账' AND l.sl > d.sl AND d.shsl = d.sl") > 0);
    // Purchase order lines are never over-received, while sales order lines are (next check).
    QCOMPARE(count(bulk.db(), "SELECT COUNT(*) FROM CGDD002 WHERE shsl > sl"), 0);
    QVERIFY(count(bulk.db(), "SELECT COUNT(*) FROM XSDD002 WHERE shsl > sl") > 0);
    QVERIFY(count(bulk.db(), "SELECT COUNT(*) FROM CGSH001 WHERE yfje > 0 AND yfje < zje") > 0);
    QVERIFY(count(bulk.db(), "SELECT COUNT(*) FROM SPKCDA WHERE kcsl < 0") > 0);

    const QStringList expected = postedState(slow.db());
    const QStringList actual = postedState(bulk.db());
    // Sizes are compared first so a missing or extra row fails plainly before the line-by-line
    // comparison, which would stop at the first shift.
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
    // Each variant runs against the generated set and reports whether its plain SQL made the same
    // changes as the trigger.
    QVERIFY2(ApprovalBench(a.db(), 3).run({ApprovalBench::Variant::Direct, ApprovalBench::Variant::AgainstOrder},
                                          &approvals, &error),
             qPrintable(error));
    QCOMPARE(approvals.size(), 2);
    for (const ApprovalResult &r : approvals)
        QVERIFY2(r.sameChanges, qPrintable(r.variant));
    // After the bench, no purchase order whose code begins with BA is left in a state other than
    // 执行完毕.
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
            // A trigger's name marks it as a guard exactly when its stored SQL is one of the guard
            // statements, so no guard is missing its name and no other trigger carries a guard's
            // name.
            QVERIFY2(SqliteGuards::isGuard(name) == guards.contains(q.value(1).toString()), qPrintable(name));
            seen += SqliteGuards::isGuard(name) ? 1 : 0;
        }
        // With the check above, one guard-named trigger for each guard statement means every guard
        // is present.
        QCOMPARE(seen, guards.size());
    }

    // Each plain query returns exactly the rows of its view, and none of
    // them is trivially empty.
    QueryBench queries(a.db(), 1);
    QueryProbe probe;
    // The probe fills probe, from which reportQueries builds the queries that are then run and
    // compared with their views.
    QVERIFY2(queries.probe(&probe, &error), qPrintable(error));
    QList<QueryResult> results;
    QVERIFY2(queries.run(reportQueries(probe), &results, &error), qPrintable(error));
    for (const QueryResult &r : results) {
        QVERIFY2(r.sameResult, qPrintable(r.name));
        // At least one row per query rules out two empty results matching trivially.
        QVERIFY2(r.rows > 0, qPrintable(r.name));
    }
}

void TestBench::missedTargetsSayWhy()
{
    using B = Verdict::Bound;
    // A part holds its name, its plain milliseconds and, third, what the window spent on it: in
    // the case "the window is the cost" the first block's 390 is named as the cost beside its
    // plain 20.
    const Verdict::Part block{QStringLiteral("first block"), 20, 30};
    struct Case
    {
        const char *name;
        QString verdict;
        QString expected;
    };
    // Worked numbers: 200 against 200 is missed when Below is asked and met for AtMost, and 200 /
    // 190 gives the 1.05 ratio. 20 + 620 = 640 plain, 672 / 640 = 1.05, with COUNT/SUM's 620 over
    // 200 alone. 120 + 110 = 230 > 200 and 250 / 230 = 1.09. 400 / (20 + 100) = 3.33. 3000 / 1200
    // = 2.50 and 1200 > 1000 both count. 7.5 / 6.1 = 1.23.
    const QList<Case> cases = {
        {"within the limit", Verdict::time(150, 200, B::Below, {block, {QStringLiteral("COUNT/SUM"), 100, 150}}),
         QStringLiteral("met")},
        {"at the limit, strictly below asked", Verdict::time(200, 200, B::Below, {{QStringLiteral("GROUP BY"), 190}}),
         QStringLiteral("MISSED: window 1.05 x plain (GROUP BY 190 ms, within 200 ms)")},
        {"at the limit, at most asked", Verdict::time(200, 200, B::AtMost, {{QStringLiteral("GROUP BY"), 190}}),
         QStringLiteral("met")},
        {"one plain part over on its own",
         Verdict::time(672, 200, B::Below, {block, {QStringLiteral("COUNT/SUM"), 620, 672}}),
         QStringLiteral("MISSED: plain COUNT/SUM 620 ms > 200 ms (window 1.05 x plain)")},
        {"plain parts over together",
         Verdict::time(250, 200, B::Below, {{QStringLiteral("first block"), 120}, {QStringLiteral("COUNT/SUM"), 110}}),
         QStringLiteral("MISSED: plain first block 120 ms + COUNT/SUM 110 ms = 230 ms > 200 ms (window 1.09 x plain)")},
        {"the window is the cost, the part it spends on named",
         Verdict::time(400, 200, B::Below, {{QStringLiteral("first block"), 20, 390}, {QStringLiteral("COUNT/SUM"), 100, 120}}),
         QStringLiteral("MISSED: window 3.33 x plain (first block 390 ms, plain 20 ms)")},
        {"the window and the floor both",
         Verdict::time(3000, 1000, B::Below, {{QStringLiteral("sorted first block"), 1200}}),
         QStringLiteral("MISSED: window 2.50 x plain (plain sorted first block 1200 ms); and plain sorted first block "
                        "1200 ms > 1000 ms")},
        {"what the plain work was made of",
         Verdict::time(7.5, 5, B::AtMost, {{QStringLiteral("SQL"), 6.1, -1, QStringLiteral("23 statements")}}),
         QStringLiteral("MISSED: plain SQL 6.10 ms (23 statements) > 5 ms (window 1.23 x plain)")},
        {"nothing plain to compare", Verdict::time(60, 50, B::AtMost, {}),
         QStringLiteral("MISSED: 60 ms, nothing plain measured to compare")},
        {"memory over before the act", Verdict::memory(170, 150, B::Below, QStringLiteral("before 查询"), 155),
         QStringLiteral("MISSED: 155 MB resident before 查询, over 150 MB already")},
        {"memory added by the act", Verdict::memory(170, 150, B::Below, QStringLiteral("before 查询"), 60),
         QStringLiteral("MISSED: 60 MB resident before 查询, 110 MB added to reach 170 MB")},
        {"ratio within its spread", Verdict::ratio(1.25, 1.2, 1.1, 1.4, 0.25, 0.2),
         QStringLiteral("MISSED: within the spread: rounds q1-q3 1.10-1.40 take in 1.20")},
        {"ratio over in every quarter", Verdict::ratio(1.5, 1.2, 1.3, 1.7, 0.3, 0.2),
         QStringLiteral("MISSED: 0.100 ms more per act than plain 0.200 ms, in every quarter of the rounds "
                        "(rounds q1-q3 1.30-1.70)")},
        {"growth within 20%", Verdict::growth(4.5, 5, 0.2, {}, {}), QStringLiteral("met")},
        {"growth in the SQL",
         Verdict::growth(3, 7.5, 0.2, {QStringLiteral("SQL"), 1.9, -1, QStringLiteral("23 statements")},
                         {QStringLiteral("SQL"), 6, -1, QStringLiteral("23 statements")}),
         QStringLiteral("MISSED: 7.50 ms = 2.50 x the smaller set's 3.00 ms; SQL 6.00 ms (23 statements) against "
                        "SQL 1.90 ms (23 statements), the rest 1.50 against 1.10 ms")},
        {"several targets of one step",
         Verdict::all({Verdict::met(), Verdict::time(60, 50, B::AtMost, {}), Verdict::added(35, 30, QStringLiteral("99000 rows"))}),
         QStringLiteral("MISSED: 60 ms, nothing plain measured to compare; 35 MB added > 30 MB while reading 99000 rows")},
    };
    // More worked numbers: 155 MB before the act is already over 150, and 170 - 60 = 110 MB added.
    // The ratio 1.2 lies within the rounds' 1.10-1.40, while 1.3-1.7 lies wholly above it and 0.3
    // - 0.2 = 0.100 ms is added. 5 / 4.5 is within 20%; 7.5 / 3 = 2.50, with the rest 7.5 - 6 =
    // 1.50 against 3 - 1.9 = 1.10. all() joins only the missed verdicts with "; ". A failure
    // prints the verdict actually given.
    for (const Case &c : cases)
        QVERIFY2(c.verdict == c.expected, qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(c.name), c.verdict)));
}

// A step's target travels with its figures from the process that measured
// them, and judges them with only the targets it declares.
void TestBench::userPathStepsCarryTheirTargets()
{
    // By the expected verdicts, the figures after the target are the step's milliseconds, its MB
    // added and its MB resident in all. A target's -1 leaves that limit unjudged, and the fourth
    // target field asks for growth against a smaller set. Example: 120 ms against 40 ms of SQL
    // gives "window 3.00 x plain".
    UserPathResult picker{QStringLiteral("open the goods picker"), UserPathTarget{100, 30}, 15, 120, 35, 180};
    picker.sql.sqlMs = 40;
    picker.sql.rows = 99000;
    UserPathResult approval{QStringLiteral("approve a receipt"), UserPathTarget{2, -1, -1, true}, 15, 1.5, 0, 90};
    UserPathResult grid{QStringLiteral("grid over the stock view"), UserPathTarget{200, -1, 150}, 15, 90, 100, 160};
    UserPathResult plain{QStringLiteral("open the find dialog"), {}, 15, 60, 900, 900};

    QList<UserPathResult> handed;
    for (const UserPathResult &r : {picker, approval, grid, plain}) {
        UserPathResult back;
        // Each result goes to a line and back, and the line written again must be the same, so no
        // figure or target is lost on the way between processes.
        QVERIFY2(UserPathResult::fromLine(r.toLine(), &back), qPrintable(r.step));
        QCOMPARE(back.toLine(), r.toLine());
        handed << back;
    }
    // A line short of fields is refused.
    QVERIFY(!UserPathResult::fromLine(QStringLiteral("open the goods picker\t15\t120"), &picker));

    // 1.5 / 1.0 = 1.50, more than the 20% growth this step allows.
    UserPathResult smallerApproval = approval;
    smallerApproval.ms = 1.0;
    struct Case
    {
        const char *name;
        // A reference into handed, so each case judges what came back through the line, not the
        // original.
        const UserPathResult &r;
        const UserPathResult *smaller;
        QString goal;
        QString verdict;
    };
    // The last step's target was left default, and its goal reads "<= 50 ms": 60 ms misses it. Its
    // memory and growth are not judged, even with a smaller set given.
    const QList<Case> cases = {
        {"time and memory added", handed[0], nullptr, QStringLiteral("<= 100 ms, <= 30 MB added"),
         QStringLiteral("MISSED: window 3.00 x plain (plain SQL 40 ms (0 statements, 99000 rows)); "
                        "35 MB added > 30 MB while reading 99000 rows")},
        {"alone: no smaller size to grow from", handed[1], nullptr, QStringLiteral("<= 2 ms, smaller within 20%"),
         QStringLiteral("met")},
        {"grown from the smaller size", handed[1], &smallerApproval, QStringLiteral("<= 2 ms, smaller within 20%"),
         QStringLiteral("MISSED: 1.50 ms = 1.50 x the smaller set's 1.00 ms")},
        {"memory in all", handed[2], nullptr, QStringLiteral("<= 200 ms, <= 150 MB in all"),
         QStringLiteral("MISSED: 60 MB resident before it opened, 100 MB added to reach 160 MB")},
        {"time only: memory and growth not judged", handed[3], &smallerApproval, QStringLiteral("<= 50 ms"),
         QStringLiteral("MISSED: 60 ms, nothing plain measured to compare")},
    };
    for (const Case &c : cases) {
        QCOMPARE(c.r.target.goal(), c.goal);
        QVERIFY2(c.r.target.judge(c.r, c.smaller) == c.verdict,
                 qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(c.name), c.r.target.judge(c.r, c.smaller))));
    }
}

// Two measuring processes run one at a time, the first of each round
// alternating, and a failing one neither holds the other up nor passes.
void TestBench::processesMeasureInTurns()
{
    // Each child prints "turn" and blocks reading a line before it appends to the log, so the log
    // shows the order in which the processes were let go.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString log = dir.filePath(QStringLiteral("order"));
    // Three runs, each appending "<name><run>" to the shared log in its turn.
    auto measurer = [&](const QString &name, int runs, const QString &end) {
        // For each of `runs` rounds the script asks for its turn, waits for a line on stdin, then
        // appends name and round (a1, a2, ...) to the log; it then prints "<name> done" and runs
        // `end`, which sets its exit status.
        return QStringList{QStringLiteral("-c"),
                           QStringLiteral("for i in $(seq %1); do echo turn; read go; echo %2$i >> '%3'; done; "
                                          "echo %2 done; %4")
                               .arg(runs)
                               .arg(name, log, end)};
    };
    auto order = [&] {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                           : QStringList();
    };
    QList<QStringList> outputs;
    QVERIFY(TakingTurns::run(QStringLiteral("/bin/sh"),
                             {measurer(QStringLiteral("a"), 3, QStringLiteral("exit 0")),
                              measurer(QStringLiteral("b"), 3, QStringLiteral("exit 0"))},
                             &outputs));
    // The first process of each round alternates: a then b in round one, b then a in round two, a
    // then b in round three.
    QCOMPARE(order(), QStringList({"a1", "b1", "b2", "a2", "a3", "b3"}));
    // The outputs hold only the "done" lines; the "turn" prompts are not among them.
    QCOMPARE(outputs, QList<QStringList>({{"a done"}, {"b done"}}));

    // Emptied so the second run's order starts from nothing.
    QFile::remove(log);
    QVERIFY(!TakingTurns::run(QStringLiteral("/bin/sh"),
                              {measurer(QStringLiteral("a"), 1, QStringLiteral("exit 1")),
                               measurer(QStringLiteral("b"), 3, QStringLiteral("exit 0"))},
                              &outputs));
    // a stops after its single round with exit 1; b still gets its three rounds alone, and the run
    // as a whole reports failure.
    QCOMPARE(order(), QStringList({"a1", "b1", "b2", "b3"}));
    QCOMPARE(outputs.value(1), QStringList{"b done"});
}

void TestBench::traceCountsWhatTheConnectionAsks()
{
    TestAccountSet a({}, QStringLiteral("TRACE"));
    QVERIFY2(a.ok(), qPrintable(a.status().message()));
    StatementTrace trace(a.db());
    QVERIFY(trace.isTracing());
    {
        QSqlQuery q(a.db());
        // Each result is read to its end so all its rows are fetched: one here and three from the
        // next query, the 4 expected.
        QVERIFY(q.exec(QStringLiteral("SELECT 1")));
        while (q.next()) {
        }
        QVERIFY(q.prepare(QStringLiteral("SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT ?")));
        q.addBindValue(3);
        QVERIFY(q.exec());
        while (q.next()) {
        }
    }
    const StatementTrace::Figures f = trace.finish();
    QCOMPARE(f.statements, 2);
    QCOMPARE(f.rows, qint64(4));
    // Some SQL time must have been measured for the two statements.
    QVERIFY(f.sqlMs > 0);
    // On the server every request is a round trip: the query, and the
    // prepared one's PREPARE, EXECUTE and DEALLOCATE.
    QCOMPARE(f.roundTrips, a.dialect().backend() == Backend::Sqlite ? 0 : 4);
}

QTEST_GUILESS_MAIN(TestBench)
#include "tst_bench.moc"
