#include "BlockQueryModel.h"
#include "DataGrid.h"
#include "Decimal.h"
#include "QueryWindow.h"
#include "ReportKinds.h"
#include "Dialect.h"
#include "FaultPoint.h"
#include "GridPreviewDialog.h"
#include "LockWaits.h"
#include "PdfTextReader.h"
#include "StocktakeService.h"
#include "StocktakeListWindow.h"
#include "StocktakeUpdateWindow.h"
#include "TestEnv.h"
#include "Workstation.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <thread>

using namespace tevaro;
using Uncounted = StocktakeService::Uncounted;
using Outcome = StocktakeService::Outcome;

namespace {

// Two warehouses and three goods with 10 of each everywhere; goods A costs 2.5.
QStringList shop()
{
    return {QStringLiteral("INSERT INTO LBDA (lbid, lbname) VALUES (1, '百货')"),
            QStringLiteral("INSERT INTO CKDA (code, name) VALUES ('W1', '一仓')"),
            QStringLiteral("INSERT INTO CKDA (code, name) VALUES ('W2', '二仓')"),
            QStringLiteral("INSERT INTO SPDA (code, name, lb, jhj) VALUES ('A', '甲', '百货', 2.5)"),
            QStringLiteral("INSERT INTO SPDA (code, name, lb) VALUES ('B', '乙', '百货')"),
            QStringLiteral("INSERT INTO SPDA (code, name, lb) VALUES ('C', '丙', '百货')"),
            QStringLiteral("UPDATE SPKCDA SET kcsl = 10")};
}

// An approved (or not) count document of one warehouse with "goods=quantity" lines.
QStringList count(const QString &code, const QString &ck, const QStringList &lines, bool approved = true)
{
    QStringList sql{QStringLiteral("INSERT INTO SPSJ001 (code, ck, zt) VALUES ('%1', '%2', '%3')")
                        .arg(code, ck, approved ? QStringLiteral("审核入账") : QStringLiteral("未审核"))};
    for (const QString &l : lines) {
        const QStringList p = l.split(QLatin1Char('='));
        sql << QStringLiteral("INSERT INTO SPSJ002 (code, spcode, sl) VALUES ('%1', '%2', %3)").arg(code, p[0], p[1]);
    }
    return sql;
}

// A direct stock-in of `qty` of A into W1, approved (the database posts it).
QStringList receipt(const QString &qty)
{
    return {QStringLiteral("INSERT INTO SPRK001 (code, ck) VALUES ('R1', 'W1')"),
            QStringLiteral("INSERT INTO SPRK002 (code, spcode, sl) VALUES ('R1', 'A', %1)").arg(qty),
            QStringLiteral("UPDATE SPRK001 SET zt = '审核入账' WHERE code = 'R1'")};
}

QString num(const QVariant &v)
{
    return v.isNull() ? QStringLiteral("NULL") : Decimal::fromVariant(v).value_or(Decimal(0)).normalized().toString();
}

// Rows of a query as "a|b|c", one per row.
QStringList rows(const QSqlDatabase &db, const QString &sql, const QList<int> &numeric = {})
{
    QStringList out;
    QSqlQuery q(db);
    if (!q.exec(sql))
        return {QStringLiteral("error: ") + sql};
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << (numeric.contains(i) ? num(q.value(i)) : q.value(i).toString());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// Everything a stocktake touches, to compare before and after a failed act.
QStringList books(const QSqlDatabase &db)
{
    return rows(db, QStringLiteral("SELECT ckcode, spcode, kcsl FROM SPKCDA ORDER BY ckcode, spcode"), {2})
           + rows(db, QStringLiteral("SELECT ckcode, spcode, sl FROM PDZCB ORDER BY ckcode, spcode"), {2})
           + rows(db, QStringLiteral("SELECT ckcode, spcode, zcsl, spsl, yksl FROM pdykb ORDER BY ckcode, spcode"),
                  {2, 3, 4})
           + rows(db, QStringLiteral("SELECT code, zt FROM SPSJ001 ORDER BY code"));
}

} // namespace

class TestStocktake : public QObject
{
    Q_OBJECT

private slots:
    void init() { FaultPoint::setHandler({}); }
    void cleanup() { FaultPoint::setHandler({}); }

    void update_data();
    void update();
    void buildTakesEverySnapshotAndDropsThePrevious();
    void updateWithoutListWritesNothing();
    void secondWorkstationFindsTheListGone();
    void faultLeavesEverythingAsItWas_data();
    void faultLeavesEverythingAsItWas();
    void numberBeyondTheRangeRefusesTheWholeUpdate_data();
    void numberBeyondTheRangeRefusesTheWholeUpdate();
    void windowsBuildAndUpdate();
    void countSheetAndGainLossQuery();
    void updateLeavesTheSchemaAsItWas_data();
    void updateLeavesTheSchemaAsItWas();
    void listRowsFindTheirStockRows();
    void longListCorrectsEveryRowOnce();
    void windowHandlesEventsWhileTheUpdateRuns();
    void listWindowBuildsBesideItself_data();
    void listWindowBuildsBesideItself();
};

void TestStocktake::update_data()
{
    QTest::addColumn<QStringList>("beforeList");
    QTest::addColumn<QStringList>("afterList");
    QTest::addColumn<bool>("toZero");
    // W1/A: stock, then book|counted|difference recorded, then the gain/loss
    // query's difference and its value at cost price.
    QTest::addColumn<QString>("stock");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("query");

    const QStringList none;
    QTest::newRow("counted less") << none << count("P1", "W1", {"A=8"}) << false << "8" << "10|8|-2" << "-2|-5";
    QTest::newRow("counted more") << none << count("P1", "W1", {"A=12"}) << false << "12" << "10|12|2" << "2|5";
    QTest::newRow("counted 0, keep") << none << count("P1", "W1", {"A=0"}) << false << "0" << "10|0|-10" << "-10|-25";
    QTest::newRow("counted 0, to zero") << none << count("P1", "W1", {"A=0"}) << true << "0" << "10|0|-10" << "-10|-25";
    QTest::newRow("not counted, keep") << none << count("P1", "W1", {"B=3"}) << false << "10" << "10|10|0" << "0|0";
    QTest::newRow("not counted, to zero") << none << count("P1", "W1", {"B=3"}) << true << "0" << "10|0|-10"
                                          << "-10|-25";
    QTest::newRow("fractional book") << QStringList{"UPDATE SPKCDA SET kcsl = 12.75 WHERE ckcode = 'W1' AND spcode = 'A'"}
                                     << count("P1", "W1", {"A=12.5"}) << false << "12.5" << "12.75|12.5|-0.25"
                                     << "-0.25|-0.625";
    QTest::newRow("two documents and two lines add up")
        << none << count("P1", "W1", {"A=4"}) + count("P2", "W1", {"A=3", "A=2"}) << false << "9" << "10|9|-1"
        << "-1|-2.5";
    QTest::newRow("unapproved count ignored") << none << count("P1", "W1", {"A=3"}, false) << false << "10"
                                              << "10|10|0" << "0|0";
    QTest::newRow("count outside the list ignored")
        << none << count("P1", "W2", {"Z=5"}) + count("P2", "W9", {"A=5"}) << false << "10" << "10|10|0" << "0|0";
    QTest::newRow("receipt after the list kept") << none << receipt("3") + count("P1", "W1", {"A=8"}) << false
                                                 << "11" << "10|8|-2" << "-2|-5";
    QTest::newRow("receipt after the list, not counted, to zero")
        << none << receipt("3") << true << "3" << "10|0|-10" << "-10|-25";
}

void TestStocktake::update()
{
    TEVARO_REQUIRE_BACKEND();
    QFETCH(QStringList, beforeList);
    QFETCH(QStringList, afterList);
    QFETCH(bool, toZero);
    QFETCH(QString, stock);
    QFETCH(QString, result);
    QFETCH(QString, query);

    test::TestAccountSet a(shop() + beforeList);
    QVERIFY(a.ok());
    StocktakeService service(a.db());
    QString error;
    QVERIFY2(service.buildList(&error), qPrintable(error));
    for (const QString &sql : afterList)
        QVERIFY(a.exec(sql));

    QList<QPair<int, int>> progress;
    const Outcome outcome = service.update(toZero ? Uncounted::ToZero : Uncounted::Keep,
                                           [&](int done, int total) { progress.append({done, total}); }, &error);
    QVERIFY2(outcome == Outcome::Done, qPrintable(error));
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last(), qMakePair(6, 6));

    const QSqlDatabase db = a.db();
    QCOMPARE(rows(db, "SELECT kcsl FROM SPKCDA WHERE ckcode = 'W1' AND spcode = 'A'", {0}), QStringList{stock});
    QCOMPARE(rows(db, "SELECT zcsl, spsl, yksl FROM pdykb WHERE ckcode = 'W1' AND spcode = 'A'", {0, 1, 2}),
             QStringList{result});
    QCOMPARE(rows(db, "SELECT yksl, ykje FROM PDYKCX_V WHERE ckcode = 'W1' AND spcode = 'A'", {0, 1}),
             QStringList{query});
    // One result row per list row, nothing for counts outside the list; the
    // list is used up and a second update is refused.
    QCOMPARE(a.scalar("SELECT COUNT(*) FROM pdykb").toInt(), 6);
    QCOMPARE(a.scalar("SELECT COUNT(*) FROM SPKCDA").toInt(), 6);
    QCOMPARE(service.hasList(&error), std::optional<bool>(false));
    QCOMPARE(service.update(Uncounted::ToZero, {}, &error), Outcome::NoList);
    QCOMPARE(rows(db, "SELECT kcsl FROM SPKCDA WHERE ckcode = 'W1' AND spcode = 'A'", {0}), QStringList{stock});
}

void TestStocktake::buildTakesEverySnapshotAndDropsThePrevious()
{
    TEVARO_REQUIRE_BACKEND();
    test::TestAccountSet a(shop() + count("OLD", "W1", {"A=1"}) + count("OLD2", "W2", {"B=1"}, false)
                           + QStringList{"INSERT INTO pdykb (ckcode, spcode, zcsl, spsl, yksl) VALUES ('W1', 'A', 1, 1, 0)",
                                         "INSERT INTO PDZCB (ckcode, spcode, sl) VALUES ('W1', 'OLD', 1)",
                                         "UPDATE SPKCDA SET kcsl = 12.7525 WHERE ckcode = 'W2' AND spcode = 'C'",
                                         "DELETE FROM SPDA WHERE code = 'B'"});
    QVERIFY(a.ok());
    StocktakeService service(a.db());
    QString error;
    QVERIFY2(service.buildList(&error), qPrintable(error));
    // Every stock row, a deleted goods record's too, with its exact quantity.
    QCOMPARE(rows(a.db(), "SELECT ckcode, spcode, sl FROM PDZCB ORDER BY ckcode, spcode", {2}),
             (QStringList{"W1|A|10", "W1|B|10", "W1|C|10", "W2|A|10", "W2|B|10", "W2|C|12.7525"}));
    QCOMPARE(a.scalar("SELECT COUNT(*) FROM SPSJ001").toInt(), 0);
    QCOMPARE(a.scalar("SELECT COUNT(*) FROM SPSJ002").toInt(), 0);
    QCOMPARE(a.scalar("SELECT COUNT(*) FROM pdykb").toInt(), 0);
    QCOMPARE(service.hasList(&error), std::optional<bool>(true));
}

void TestStocktake::updateWithoutListWritesNothing()
{
    TEVARO_REQUIRE_BACKEND();
    test::TestAccountSet a(shop() + count("P1", "W1", {"A=3"}));
    QVERIFY(a.ok());
    const QStringList before = books(a.db());
    StocktakeService service(a.db());
    QString error;
    QCOMPARE(service.hasList(&error), std::optional<bool>(false));
    QCOMPARE(service.update(Uncounted::ToZero, {}, &error), Outcome::NoList);
    QCOMPARE(books(a.db()), before);
    QCOMPARE(StocktakeService::noListMessage(), QStringLiteral("还没有建立盘点清单，不能进行此操作."));
}

void TestStocktake::secondWorkstationFindsTheListGone()
{
    TEVARO_REQUIRE_BACKEND();
    test::TestAccountSet a(shop());
    QVERIFY(a.ok());
    StocktakeService first(a.db());
    QString error;
    QVERIFY2(first.buildList(&error), qPrintable(error));
    QVERIFY(a.exec("INSERT INTO SPSJ001 (code, ck, zt) VALUES ('P1', 'W1', '审核入账')"));
    QVERIFY(a.exec("INSERT INTO SPSJ002 (code, spcode, sl) VALUES ('P1', 'A', 7)"));

    // The second workstation starts its update while the first holds the
    // list in its open transaction; the first goes on only once the second
    // is known to wait for it.
    const bool sqlite = a.dialect().backend() == Backend::Sqlite;
    QSqlDatabase probe = sqlite ? QSqlDatabase() : a.openAnother(QStringLiteral("probe"));
    std::atomic<bool> secondWaits{false}; // the embedded engine made the second wait
    bool waited = false;
    const QString source = a.db().connectionName();
    Outcome second = Outcome::Failed;
    QString secondError;
    std::thread other;
    const Outcome outcome = first.update(
        Uncounted::Keep,
        [&](int, int) {
            if (other.joinable())
                return;
            other = std::thread([&] {
                const QString name = QStringLiteral("stocktake-other");
                {
                    QSqlDatabase db = QSqlDatabase::cloneDatabase(source, name);
                    QString why;
                    if (db.open() && Dialect::of(db).configure(db, &why)) {
                        const test::BusyWatch watch(db, [&secondWaits] { secondWaits = true; });
                        second = StocktakeService(db).update(Uncounted::ToZero, {}, &secondError);
                    } else {
                        secondError = db.lastError().text() + why;
                    }
                    db.close();
                }
                QSqlDatabase::removeDatabase(name);
            });
            waited = test::pollUntil(
                [&] { return sqlite ? secondWaits.load() : test::sessionsWaitingForLocks(probe) == 1; });
        },
        &error);
    other.join();
    QVERIFY2(waited, "the second update never waited for the first");
    QVERIFY2(outcome == Outcome::Done, qPrintable(error));
    QVERIFY2(second == Outcome::NoList, qPrintable(secondError));
    // Corrected once: A counted 7, everything else kept.
    QCOMPARE(rows(a.db(), "SELECT ckcode, spcode, kcsl FROM SPKCDA ORDER BY ckcode, spcode", {2}),
             (QStringList{"W1|A|7", "W1|B|10", "W1|C|10", "W2|A|10", "W2|B|10", "W2|C|10"}));
    QCOMPARE(a.scalar("SELECT COUNT(*) FROM pdykb").toInt(), 6);
}

void TestStocktake::faultLeavesEverythingAsItWas_data()
{
    QTest::addColumn<QString>("point");
    QTest::newRow("after the rows") << "stocktake.rows";
    QTest::newRow("before the commit") << "stocktake.beforeCommit";
    QTest::newRow("building") << "stocktake.build";
    QTest::newRow("a result row refused") << "refused";
}

void TestStocktake::faultLeavesEverythingAsItWas()
{
    TEVARO_REQUIRE_BACKEND();
    QFETCH(QString, point);
    // A list with a previous result and counts, as an update would find them.
    test::TestAccountSet a(shop());
    QVERIFY(a.ok());
    StocktakeService service(a.db());
    QString error;
    QVERIFY2(service.buildList(&error), qPrintable(error));
    for (const QString &sql : count("P1", "W1", {"A=8", "B=0"}) + count("P2", "W2", {"C=1"}, false)
                                  + QStringList{"INSERT INTO pdykb (ckcode, spcode, zcsl, spsl, yksl) VALUES ('W1', 'A', 1, 1, 0)"})
        QVERIFY(a.exec(sql));
    const QStringList before = books(a.db());

    // A statement refused inside the transaction leaves no statement behind
    // on the server, and the next update runs on the same connection.
    const bool refused = point == QLatin1String("refused");
    const int stray = test::strayStatements(a.db());
    if (refused)
        QVERIFY(a.refuseRows(QStringLiteral("pdykb"), QStringLiteral("INSERT"), QStringLiteral("NEW.spcode = 'B'")));
    else
        FaultPoint::setHandler([point](const char *at) { return point != QLatin1String(at); });
    if (point == QLatin1String("stocktake.build"))
        QVERIFY(!service.buildList(&error));
    else
        QCOMPARE(service.update(Uncounted::ToZero, {}, &error), Outcome::Failed);
    QCOMPARE(books(a.db()), before);
    QCOMPARE(test::strayStatements(a.db()), stray);
    if (refused)
        QVERIFY2(error.contains(QStringLiteral("数据库操作未能完成.")), qPrintable(error));

    // Once the fault is gone the same act goes through.
    if (refused)
        QVERIFY(a.allowRows(QStringLiteral("pdykb"), QStringLiteral("INSERT")));
    FaultPoint::setHandler({});
    QCOMPARE(service.update(Uncounted::ToZero, {}, &error), Outcome::Done);
    QCOMPARE(rows(a.db(), "SELECT kcsl FROM SPKCDA WHERE ckcode = 'W1' ORDER BY spcode", {0}),
             (QStringList{"8", "0", "0"}));
    // Stock and result still keep four places for whoever writes them next.
    QVERIFY(a.exec("UPDATE SPKCDA SET kcsl = 1.23456 WHERE ckcode = 'W1' AND spcode = 'A'"));
    QVERIFY(a.exec("INSERT INTO pdykb (ckcode, spcode, zcsl, spsl, yksl) VALUES ('W9', 'Z', 1.23456, 0, 0)"));
    QCOMPARE(rows(a.db(), "SELECT kcsl FROM SPKCDA WHERE ckcode = 'W1' AND spcode = 'A'", {0}), QStringList{"1.2346"});
    QCOMPARE(rows(a.db(), "SELECT zcsl FROM pdykb WHERE ckcode = 'W9'", {0}), QStringList{"1.2346"});
}

void TestStocktake::numberBeyondTheRangeRefusesTheWholeUpdate_data()
{
    // Statements before and after building the list, "%1" standing for a
    // quantity that fits a stock or result column while twice it does not.
    QTest::addColumn<QStringList>("beforeList");
    QTest::addColumn<QStringList>("afterList");
    const QString a = QStringLiteral(" WHERE ckcode = 'W1' AND spcode = 'A'");
    QTest::newRow("counted quantity") << QStringList() << count("P1", "W1", {"B=3", "A=%1", "A=%1"});
    QTest::newRow("difference") << QStringList{"UPDATE SPKCDA SET kcsl = -%1" + a} << count("P1", "W1", {"A=%1"});
    QTest::newRow("corrected stock") << QStringList()
                                     << QStringList{"UPDATE SPKCDA SET kcsl = %1" + a} + count("P1", "W1", {"A=%1"});
    // The list row no longer finds its stock row by where it lay, but by its codes.
    QTest::newRow("corrected stock of a row made anew")
        << QStringList() << QStringList{"DELETE FROM SPKCDA" + a, "INSERT INTO SPKCDA (ckcode, spcode, kcsl) VALUES ('W1', 'A', %1)"}
                                + count("P1", "W1", {"A=%1"});
}

void TestStocktake::numberBeyondTheRangeRefusesTheWholeUpdate()
{
    TEVARO_REQUIRE_BACKEND();
    QFETCH(QStringList, beforeList);
    QFETCH(QStringList, afterList);
    // The server's numeric(18,4) ends below 1e14; the embedded engine ends
    // where its doubles stop telling every fourth decimal apart (5.5e11).
    const QString half =
        test::backend() == Backend::Sqlite ? QStringLiteral("300000000000") : QStringLiteral("60000000000000");
    const auto filled = [&half](QStringList sql) {
        for (QString &s : sql)
            s.replace(QLatin1String("%1"), half);
        return sql;
    };
    test::TestAccountSet a(shop() + filled(beforeList));
    QVERIFY(a.ok());
    StocktakeService service(a.db());
    QString error;
    QVERIFY2(service.buildList(&error), qPrintable(error));
    for (const QString &sql : filled(afterList))
        QVERIFY2(a.exec(sql), qPrintable(sql));
    const QStringList before = books(a.db());

    QCOMPARE(service.update(Uncounted::ToZero, {}, &error), Outcome::Failed);
    QCOMPARE(error, QStringLiteral("数值超出了允许的范围."));
    QCOMPARE(books(a.db()), before);
    // The stock still refuses such a number, and the result a code too
    // long, from whoever writes next.
    QSqlQuery next(a.db());
    QVERIFY(!next.exec(QStringLiteral("UPDATE SPKCDA SET kcsl = 2 * %1 WHERE ckcode = 'W2'").arg(half)));
    QVERIFY(!next.exec(QStringLiteral("INSERT INTO pdykb (ckcode, spcode) VALUES ('W12345', 'A')")));
    QCOMPARE(books(a.db()), before);
}

void TestStocktake::windowsBuildAndUpdate()
{
    TEVARO_REQUIRE_BACKEND();
    test::Workstation ws(shop() + count("OLD", "W1", {"A=1"}));
    QVERIFY(ws.account.ok());

    // No list yet: the update window says so and closes.
    {
        QPointer<StocktakeUpdateWindow> w = new StocktakeUpdateWindow(ws.context());
        w->show();
        QTRY_VERIFY(w.isNull());
        QCOMPARE(ws.prompt.last(), QStringLiteral("还没有建立盘点清单，不能进行此操作."));
    }

    QPointer<StocktakeListWindow> list = new StocktakeListWindow(ws.context());
    QVERIFY(test::showActive(*list));
    list->buildButton()->click();
    QCOMPARE(ws.prompt.last(), QStringLiteral("盘点清单建立成功."));
    QTRY_VERIFY(list.isNull());
    QCOMPARE(ws.account.scalar("SELECT COUNT(*) FROM PDZCB").toInt(), 6);
    QCOMPARE(ws.account.scalar("SELECT COUNT(*) FROM SPSJ001").toInt(), 0);
    for (const QString &sql : count("P1", "W1", {"A=4"}))
        QVERIFY(ws.account.exec(sql));

    ws.prompt.clear();
    QPointer<StocktakeUpdateWindow> update = new StocktakeUpdateWindow(ws.context());
    QVERIFY(test::showActive(*update));
    // The window looks for the list once it is up; by this marker, posted
    // after it, it has looked, found the list and stays.
    bool looked = false;
    QObject marker;
    QTimer::singleShot(0, &marker, [&looked] { looked = true; });
    QTRY_VERIFY(looked);
    QVERIFY(!update.isNull());
    QCOMPARE(ws.prompt.texts(), QStringList());
    QVERIFY(update->keepChoice()->isChecked());
    // Answering No changes nothing.
    ws.prompt.clear();
    ws.prompt.answers = {false};
    update->updateButton()->click();
    QCOMPARE(ws.prompt.texts(), QStringList{"现在就进行盘点更新吗？"});
    QCOMPARE(ws.account.scalar("SELECT COUNT(*) FROM PDZCB").toInt(), 6);

    update->toZeroChoice()->setChecked(true);
    // What the bar showed, as "value/maximum", also once the window is gone.
    QStringList shown;
    QProgressBar *bar = update->progressBar();
    connect(bar, &QProgressBar::valueChanged, bar,
            [&shown, bar](int value) { shown << QStringLiteral("%1/%2").arg(value).arg(bar->maximum()); });
    update->updateButton()->click();
    QCOMPARE(shown.value(shown.size() - 1), QStringLiteral("6/6"));
    QCOMPARE(ws.prompt.last(), QStringLiteral("盘点更新成功"));
    QTRY_VERIFY(update.isNull());
    QCOMPARE(rows(ws.account.db(), "SELECT ckcode, spcode, kcsl FROM SPKCDA ORDER BY ckcode, spcode", {2}),
             (QStringList{"W1|A|4", "W1|B|0", "W1|C|0", "W2|A|0", "W2|B|0", "W2|C|0"}));
}

void TestStocktake::countSheetAndGainLossQuery()
{
    TEVARO_REQUIRE_BACKEND();
    test::Workstation ws(shop() + QStringList{"UPDATE SPKCDA SET kcsl = 12.75 WHERE ckcode = 'W2' AND spcode = 'A'"});
    QVERIFY(ws.account.ok());
    StocktakeService service(ws.account.db());
    QString error;
    QVERIFY2(service.buildList(&error), qPrintable(error));
    const auto listed = [](const BlockQueryModel &m, const QStringList &fields) {
        QStringList out;
        for (int r = 0; r < m.rowCount(); ++r) {
            QStringList cells;
            // "#field": a quantity or amount.
            for (const QString &f : fields)
                cells << (f.startsWith(QLatin1Char('#')) ? num(m.value(r, f.mid(1))) : m.value(r, f).toString());
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    };

    // The count sheet lists at once, the counted column empty; the name box
    // keeps the names that begin with its text.
    {
        QueryWindow sheet(ReportKinds::countSheet(), ws.context());
        QCOMPARE(sheet.model()->rowCount(), 6);
        sheet.filterBox(QStringLiteral("Edit1"))->setText(QStringLiteral("甲"));
        QTest::mouseClick(sheet.queryButton(), Qt::LeftButton);
        QCOMPARE(listed(*sheet.model(), {"ckcode", "spname", "#zcsl", "spsl"}),
                 (QStringList{"W1|甲|10|", "W2|甲|12.75|"}));
    }

    for (const QString &sql : count("P1", "W1", {"A=8"}) + count("P2", "W2", {"A=13"}))
        QVERIFY(ws.account.exec(sql));
    QCOMPARE(service.update(Uncounted::Keep, {}, &error), Outcome::Done);

    // The gain/loss query opens empty and lists the result at cost price (A: 2.5).
    QueryWindow query(ReportKinds::stocktakeGainLoss(), ws.context());
    QCOMPARE(query.model()->rowCount(), 0);
    // Both stocktake queries offer 查询, 打印 and 退出, in that order.
    const auto buttons = [](const QWidget &w) {
        QStringList texts;
        for (const QPushButton *b : w.findChildren<QPushButton *>())
            texts << b->text();
        return texts;
    };
    QCOMPARE(buttons(query), (QStringList{"查询", "打印", "退出"}));
    QCOMPARE(buttons(QueryWindow(ReportKinds::countSheet(), ws.context())), (QStringList{"查询", "打印", "退出"}));
    query.filterBox(QStringLiteral("Edit1"))->setText(QStringLiteral("甲"));
    QTest::mouseClick(query.queryButton(), Qt::LeftButton);
    QCOMPARE(listed(*query.model(), {"ckcode", "#zcsl", "#spsl", "#yksl", "#ykje"}),
             (QStringList{"W1|10|8|-2|-5", "W2|12.75|13|0.25|0.625"}));
    QCOMPARE(ws.prompt.texts(), QStringList());

    // 打印: the printout ends with the footer sums of the quantities and
    // values, under the last page's rows, and its text reads as printed.
    QTRY_VERIFY(query.model()->areSumsKnown());
    const QStringList sums{"22.7500", "56.88", "21.0000", "52.50", "-1.7500", "-4.38"};
    QStringList shown;
    for (int c = 6; c <= 11; ++c)
        shown << query.grid()->footerText(c);
    QCOMPARE(shown, sums);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("盘点盈亏表.pdf"));
    QString written = QStringLiteral("not written");
    ws.dialogs.scripts << [&](QDialog &dlg) {
        auto &preview = static_cast<GridPreviewDialog &>(dlg);
        if (preview.writePdf(pdf, &written))
            written.clear();
        return int(QDialog::Rejected);
    };
    QTest::mouseClick(query.findChild<QPushButton *>(QStringLiteral("Button2")), Qt::LeftButton);
    QCOMPARE(written, QString());
    const QStringList lines = test::pdfTextLines(pdf);
    QVERIFY2(!lines.filter(QRegularExpression(QStringLiteral(" 第1页共1页$"))).isEmpty(),
             qPrintable(lines.join(QLatin1Char('\n'))));
    QVERIFY2(lines.contains(QStringLiteral("盘点盈亏表")), qPrintable(lines.join(QLatin1Char('\n'))));
    const qsizetype last = lines.indexOf(QRegularExpression(QStringLiteral("^\\S+ 二仓 A 甲 .*")));
    QVERIFY2(last > 0 && last + 1 < lines.size(), qPrintable(lines.join(QLatin1Char('\n'))));
    QCOMPARE(lines[last + 1], sums.join(QLatin1Char(' ')));
}

void TestStocktake::updateLeavesTheSchemaAsItWas_data()
{
    QTest::addColumn<bool>("reading");
    QTest::newRow("alone") << false;
    // A window's query still reading the stock on the same connection.
    QTest::newRow("beside an open query") << true;
}

void TestStocktake::updateLeavesTheSchemaAsItWas()
{
    TEVARO_REQUIRE_BACKEND();
    QFETCH(bool, reading);
    test::TestAccountSet a(shop());
    QVERIFY(a.ok());
    const bool embedded = Dialect::of(a.db()).backend() == Backend::Sqlite;
    QVERIFY(!embedded || a.exec("ANALYZE"));
    // Indexes and triggers of the tables the update rewrites, and on the
    // embedded engine the planner's statistics.
    const auto schema = [&] {
        return embedded ? rows(a.db(), "SELECT type, name, sql FROM sqlite_master WHERE tbl_name IN ('SPKCDA', 'pdykb') "
                                       "ORDER BY type, name")
                              + rows(a.db(), "SELECT tbl, idx, stat FROM sqlite_stat1 WHERE tbl IN ('SPKCDA', 'pdykb') "
                                             "ORDER BY tbl, idx")
                        : rows(a.db(), "SELECT indexname, indexdef FROM pg_indexes WHERE tablename IN ('spkcda', 'pdykb') "
                                       "ORDER BY indexname");
    };
    const QStringList before = schema();
    QVERIFY(before.size() > 1);
    StocktakeService service(a.db());
    QString error;
    QVERIFY2(service.buildList(&error), qPrintable(error));
    for (const QString &sql : count("P1", "W1", {"A=8"}))
        QVERIFY(a.exec(sql));
    QSqlQuery open(a.db());
    if (reading) {
        QVERIFY(open.exec("SELECT spcode FROM SPKCDA ORDER BY spcode, ckcode"));
        QVERIFY(open.next());
    }
    QCOMPARE(service.update(Uncounted::Keep, {}, &error), Outcome::Done);
    open.finish();
    QCOMPARE(schema(), before);
    QCOMPARE(rows(a.db(), "SELECT kcsl FROM SPKCDA WHERE ckcode = 'W1' AND spcode = 'A'", {0}), QStringList{"8"});
    // The guards act again for whoever writes next.
    QVERIFY(a.exec("UPDATE SPKCDA SET kcsl = 1.23456 WHERE ckcode = 'W1' AND spcode = 'A'"));
    QCOMPARE(rows(a.db(), "SELECT kcsl FROM SPKCDA WHERE ckcode = 'W1' AND spcode = 'A'", {0}), QStringList{"1.2346"});
    QCOMPARE(rows(a.db(), "SELECT spcode FROM SPKCDA WHERE spcode = 'a' AND ckcode = 'W2'"), QStringList{"A"});
    QSqlQuery tooLong(a.db());
    QVERIFY(!tooLong.exec("INSERT INTO pdykb (ckcode, spcode) VALUES ('W12345', 'A')"));
}

void TestStocktake::listRowsFindTheirStockRows()
{
    TEVARO_REQUIRE_BACKEND();
    test::TestAccountSet a(shop());
    QVERIFY(a.ok());
    StocktakeService service(a.db());
    QString error;
    QVERIFY2(service.buildList(&error), qPrintable(error));
    // After the list was built: W1/A's stock row made anew (a row of its
    // own now), W2/B listed a second time.
    for (const QString &sql :
         QStringList{"DELETE FROM SPKCDA WHERE ckcode = 'W1' AND spcode = 'A'",
                     "INSERT INTO SPKCDA (ckcode, spcode, kcsl) SELECT 'W1', 'A', 10 WHERE NOT EXISTS "
                     "(SELECT 1 FROM SPKCDA WHERE ckcode = 'W1' AND spcode = 'A')",
                     "INSERT INTO PDZCB (ckcode, spcode, sl) VALUES ('W2', 'B', 10)"}
             + count("P1", "W1", {"A=8"}) + count("P2", "W2", {"B=7", "C=12"}))
        QVERIFY2(a.exec(sql), qPrintable(sql));
    QCOMPARE(service.update(Uncounted::Keep, {}, &error), Outcome::Done);
    // Each list row corrects by its own difference.
    QCOMPARE(rows(a.db(), "SELECT ckcode, spcode, kcsl FROM SPKCDA ORDER BY ckcode, spcode", {2}),
             (QStringList{"W1|A|8", "W1|B|10", "W1|C|10", "W2|A|10", "W2|B|4", "W2|C|12"}));
    QCOMPARE(a.scalar("SELECT COUNT(*) FROM pdykb").toInt(), 7);
}

void TestStocktake::longListCorrectsEveryRowOnce()
{
    TEVARO_REQUIRE_BACKEND();
    // More stock rows per warehouse than one batch of the update takes, their
    // goods codes in mixed case (the case-blind order is not the order of
    // the stored text), and a list row without a goods code.
    const int goods = StocktakeService::Batch + 20;
    test::TestAccountSet a(shop()
                           + QStringList{QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                                        "WHERE i < %1) INSERT INTO SPDA (code, name, lb) "
                                                        "SELECT CASE WHEN i % 2 = 0 THEN 'g' ELSE 'G' END || "
                                                        "CAST(i AS TEXT), '货', '百货' FROM n")
                                             .arg(goods),
                                         QStringLiteral("UPDATE SPKCDA SET kcsl = 10")});
    QVERIFY(a.ok());
    StocktakeService service(a.db());
    QString error;
    QVERIFY2(service.buildList(&error), qPrintable(error));
    // W1 counted whole at 11; W2 not counted, so corrected to 0.
    for (const QString &sql :
         QStringList{"INSERT INTO PDZCB (ckcode, spcode, sl) VALUES ('W1', NULL, 5)",
                     "INSERT INTO SPSJ001 (code, ck, zt) VALUES ('P1', 'W1', '审核入账')",
                     "INSERT INTO SPSJ002 (code, spcode, sl) SELECT 'P1', spcode, 11 FROM SPKCDA WHERE ckcode = 'W1'"})
        QVERIFY2(a.exec(sql), qPrintable(sql));
    const int listed = 2 * (goods + 3) + 1;
    QList<int> done;
    QCOMPARE(service.update(Uncounted::ToZero,
                            [&](int d, int total) {
                                if (total == listed)
                                    done << d;
                            },
                            &error),
             Outcome::Done);
    QCOMPARE(rows(a.db(), "SELECT ckcode, kcsl, COUNT(*) FROM SPKCDA GROUP BY ckcode, kcsl ORDER BY ckcode", {1}),
             (QStringList{QStringLiteral("W1|11|%1").arg(goods + 3), QStringLiteral("W2|0|%1").arg(goods + 3)}));
    QCOMPARE(a.scalar("SELECT COUNT(*) FROM pdykb").toInt(), listed);
    QCOMPARE(rows(a.db(), "SELECT zcsl, spsl, yksl FROM pdykb WHERE spcode IS NULL", {0, 1, 2}),
             QStringList{"5|0|-5"});
    // Told batch by batch, up to every row.
    QVERIFY2(done.size() > 2, qPrintable(QString::number(done.size())));
    QCOMPARE(done.last(), listed);
}

void TestStocktake::windowHandlesEventsWhileTheUpdateRuns()
{
    TEVARO_REQUIRE_BACKEND();
    test::Workstation ws(shop());
    QVERIFY(ws.account.ok());
    QString error;
    QVERIFY2(StocktakeService(ws.account.db()).buildList(&error), qPrintable(error));
    QPointer<StocktakeUpdateWindow> update = new StocktakeUpdateWindow(ws.context());
    QVERIFY(test::showActive(*update));
    // After its first batch the update posts an event to the window and
    // holds still until the window's thread has handled it (or five seconds
    // have passed).
    std::atomic<bool> handled{false};
    bool handledMeanwhile = false;
    FaultPoint::setHandler([&](const char *at) {
        if (QLatin1String(at) == QLatin1String("stocktake.rows") && !handledMeanwhile) {
            QMetaObject::invokeMethod(update, [&] { handled = true; }, Qt::QueuedConnection);
            for (int i = 0; i < 1000 && !handled; ++i)
                QThread::msleep(5);
            handledMeanwhile = handled;
        }
        return true;
    });
    update->updateButton()->click();
    QVERIFY(handledMeanwhile);
    QCOMPARE(ws.prompt.last(), QStringLiteral("盘点更新成功"));
}

void TestStocktake::listWindowBuildsBesideItself_data()
{
    QTest::addColumn<bool>("fails");
    QTest::newRow("built") << false;
    QTest::newRow("failed") << true;
}

void TestStocktake::listWindowBuildsBesideItself()
{
    TEVARO_REQUIRE_BACKEND();
    QFETCH(bool, fails);
    // A previous list with a count, and stock that has moved since.
    test::Workstation ws(shop());
    QVERIFY(ws.account.ok());
    QString error;
    QVERIFY2(StocktakeService(ws.account.db()).buildList(&error), qPrintable(error));
    QVERIFY(ws.account.exec("UPDATE SPKCDA SET kcsl = 4 WHERE ckcode = 'W2'"));
    for (const QString &sql : count("P1", "W1", {"A=8"}))
        QVERIFY(ws.account.exec(sql));
    const QStringList before = books(ws.account.db());
    QPointer<StocktakeListWindow> list = new StocktakeListWindow(ws.context());
    QVERIFY(test::showActive(*list));

    // With the previous stocktake deleted but the new list not yet copied,
    // the build posts an event to the window and holds still until the
    // window's thread has handled it (or five seconds have passed). There
    // the window refuses to close, shows the wait cursor, and its own
    // connection still sees the previous counts: the build runs on another.
    struct Seen
    {
        bool closed = true;
        Qt::CursorShape cursor = Qt::ArrowCursor;
        int counts = -1;
    } seen;
    std::atomic<bool> handled{false};
    bool handledMeanwhile = false;
    FaultPoint::setHandler([&](const char *at) {
        if (QLatin1String(at) != QLatin1String("stocktake.build"))
            return true;
        QMetaObject::invokeMethod(
            list,
            [&] {
                seen.closed = list->close();
                if (const QCursor *c = QGuiApplication::overrideCursor())
                    seen.cursor = c->shape();
                seen.counts = ws.account.scalar("SELECT COUNT(*) FROM SPSJ001").toInt();
                handled = true;
            },
            Qt::QueuedConnection);
        handledMeanwhile = test::pollUntil([&] { return handled.load(); }, 5000);
        return !fails;
    });
    list->buildButton()->click();
    QVERIFY(handledMeanwhile);
    QVERIFY(!seen.closed);
    QCOMPARE(seen.cursor, Qt::WaitCursor);
    QCOMPARE(seen.counts, 1);
    QVERIFY(!QGuiApplication::overrideCursor());

    QCOMPARE(ws.prompt.texts(), QStringList{fails ? "出现异常." : "盘点清单建立成功."});
    QCOMPARE(ws.prompt.shown[0].caption, fails ? QStringLiteral("错误") : QStringLiteral("提示"));
    QCOMPARE(ws.prompt.shown[0].icon, fails ? Prompt::Icon::Error : Prompt::Icon::Information);
    if (fails) {
        // Nothing changed and the window stays for another try.
        QCOMPARE(books(ws.account.db()), before);
        QTest::qWait(0);
        QVERIFY(!list.isNull());
        QVERIFY(list->close());
        return;
    }
    QTRY_VERIFY(list.isNull());
    QCOMPARE(rows(ws.account.db(), "SELECT ckcode, spcode, sl FROM PDZCB ORDER BY ckcode, spcode", {2}),
             (QStringList{"W1|A|10", "W1|B|10", "W1|C|10", "W2|A|4", "W2|B|4", "W2|C|4"}));
    QCOMPARE(ws.account.scalar("SELECT COUNT(*) FROM SPSJ001").toInt(), 0);
    QCOMPARE(ws.account.scalar("SELECT COUNT(*) FROM pdykb").toInt(), 0);
}

QTEST_MAIN(TestStocktake)
#include "tst_stocktake.moc"
