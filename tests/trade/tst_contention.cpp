#include "BusyCursor.h"
#include "BusyRetry.h"
#include "Decimal.h"
#include "DocumentController.h"
#include "FaultPoint.h"
#include "LockWaits.h"
#include "TradeKinds.h"
#include "Workstation.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

using namespace tevaro;
using namespace tevaro::TradeKinds;
using test::Workstation;

namespace {

const QStringList kRows = {
    "INSERT INTO LBDA (lbid, lbname) VALUES (1, '饮料')",
    "INSERT INTO CKDA (code, name) VALUES ('01', '主仓')",
    "INSERT INTO GHSDA (code, name) VALUES ('G01', '供应商甲')",
    "INSERT INTO GHSDA (code, name) VALUES ('G02', '供应商乙')",
    "INSERT INTO KHDA (code, name) VALUES ('K01', '客户甲')",
    "INSERT INTO RYDA (code, name, ywybz) VALUES ('01', '张三', 1)",
    "INSERT INTO CZYDA (czyid, czyname) VALUES ('SYSTEM', '系统管理员')",
    "INSERT INTO FKFS (FKFS) VALUES ('现金')",
    "INSERT INTO SPDA (code, name, lb, jldw, jhj, lsj) VALUES ('A1', '可乐', '饮料', '瓶', 2.00, 3.00)",
    "INSERT INTO SPDA (code, name, lb, jldw, jhj, lsj) VALUES ('B2', '雪碧', '饮料', '瓶', 1.00, 1.50)",
    "INSERT INTO QYDA (code, name) VALUES ('S01', '门店')",
    "INSERT INTO POSCK (code) VALUES ('01')",
    "INSERT INTO skyda (skyid, skyname, skypass) VALUES ('001', '收银员', '')",
    "INSERT INTO syfkfs (code, name, yn_ce) VALUES ('001', '现金', '是')",
};

Decimal dec(const QVariant &v)
{
    return Decimal::fromVariant(v).value_or(Decimal(-999));
}

// The driver processes of one race, and what each has said so far.
class Drivers
{
public:
    // `start`: the shared start time (ms since the epoch), or "step" for
    // rounds that begin on go().
    Drivers(const QString &accountSet, const QString &start, const QList<QStringList> &acts)
    {
        const QString dataDir = test::serverConfig().sqliteDataDir;
        for (const QStringList &a : acts) {
            Driver &d = m_drivers.emplace_back();
            d.process = std::make_unique<QProcess>();
            // What a driver says on stderr lands in the test log, so a failed
            // race shows why.
            d.process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            d.process->start(QStringLiteral(TEVARO_DRIVER), QStringList{accountSet, dataDir, start} + a);
        }
    }
    ~Drivers()
    {
        for (Driver &d : m_drivers) {
            d.process->closeWriteChannel();
            if (!d.process->waitForFinished(5000))
                d.process->kill();
            d.process->waitForFinished(5000);
        }
    }

    // Begins the next round at every driver.
    void go()
    {
        for (Driver &d : m_drivers) {
            d.process->write("go\n");
            d.process->waitForBytesWritten(5000);
        }
    }
    // Takes in what the drivers said since the last call (the event loop
    // must have run).
    void read()
    {
        for (Driver &d : m_drivers) {
            d.pending += d.process->readAllStandardOutput();
            for (qsizetype end; (end = d.pending.indexOf('\n')) >= 0;) {
                const QString line = QString::fromUtf8(d.pending.left(end));
                d.pending.remove(0, end + 1);
                if (line == QLatin1String("waiting")) {
                    d.waiting = true;
                } else {
                    d.lines << line;
                    d.waiting = false;
                }
            }
        }
    }
    // Whether every driver met a locked database in the act it is doing.
    bool allWaiting() const
    {
        return std::all_of(m_drivers.begin(), m_drivers.end(), [](const Driver &d) { return d.waiting; });
    }
    // Whether every driver has told the outcome of `acts` acts.
    bool allSaid(int acts) const
    {
        return std::all_of(m_drivers.begin(), m_drivers.end(), [acts](const Driver &d) { return d.lines.size() >= acts; });
    }
    // Waits for every driver to end; returns each one's outcome lines, and
    // how each ended in *exits: its exit code, or -1 when it crashed or did
    // not finish in time.
    QList<QStringList> finish(QList<int> *exits)
    {
        exits->clear();
        for (Driver &d : m_drivers) {
            const bool finished = d.process->waitForFinished(30000);
            *exits << (finished && d.process->exitStatus() == QProcess::NormalExit ? d.process->exitCode() : -1);
        }
        read();
        QList<QStringList> out;
        for (const Driver &d : m_drivers)
            out << d.lines;
        return out;
    }

private:
    struct Driver
    {
        std::unique_ptr<QProcess> process;
        QByteArray pending;
        QStringList lines;
        bool waiting = false;
    };
    std::vector<Driver> m_drivers;
};

struct Fixture : Workstation
{
    Fixture() : Workstation(kRows) {}

    QVariant q(const QString &sql, const QVariantList &params = {}) { return account.scalar(sql, params); }

    // A goods document of `table` with these lines (goods, quantity, price).
    void document(const QString &header, const QString &lines, const QString &partnerField, const QString &partner,
                  const QString &code, const QList<std::tuple<QString, int, int>> &rows)
    {
        QVERIFY(account.exec(QStringLiteral("INSERT INTO %1 (code, kdrq, kdr, %2, ck, ywy, zt) "
                                            "VALUES (?, '2026-12-12 00:00:00', 'SYSTEM', ?, '01', '01', '未审核')")
                                 .arg(header, partnerField),
                             {code, partner}));
        for (const auto &[goods, qty, price] : rows)
            QVERIFY(account.exec(QStringLiteral("INSERT INTO %1 (code, spcode, spname, sl, dj, je) VALUES (?, ?, 'x', ?, ?, ?)")
                                     .arg(lines),
                                 {code, goods, qty, price, qty * price}));
    }
    void postedDocument(const QString &header, const QString &lines, const QString &partnerField,
                        const QString &partner, const QString &code, int amount)
    {
        document(header, lines, partnerField, partner, code, {{QStringLiteral("A1"), 1, amount}});
        QVERIFY(account.exec(QStringLiteral("UPDATE %1 SET zt = '审核入账' WHERE code = ?").arg(header), {code}));
    }
    // An unposted payment settling `settled` in full.
    void payment(const QString &header, const QString &lines, const QString &partnerField, const QString &partner,
                 const QString &code, const QString &settled, int amount)
    {
        QVERIFY(account.exec(QStringLiteral("INSERT INTO %1 (code, kdrq, kdr, %2, ywy, fkfs, fkje, zt) "
                                            "VALUES (?, '2026-12-12 00:00:00', 'SYSTEM', ?, '01', '现金', ?, '未审核')")
                                 .arg(header, partnerField),
                             {code, partner, amount}));
        QVERIFY(account.exec(QStringLiteral("INSERT INTO %1 (code, cgdh, djje, yfje, fkje) VALUES (?, ?, ?, 0, ?)").arg(lines),
                             {code, settled, amount, amount}));
    }

    // How each driver of the last race ended: its exit code, or -1 when it
    // crashed or did not finish in time.
    QList<int> exits;

    // Starts one driver per argument list on a shared start time and returns
    // each one's lines.
    QList<QStringList> race(const QList<QStringList> &acts)
    {
        // Far enough ahead for every process to have opened the account set.
        Drivers drivers(account.name(), QString::number(QDateTime::currentMSecsSinceEpoch() + 800), acts);
        return drivers.finish(&exits);
    }

    // Runs the acts of each driver round by round, each round against a
    // hold of another workstation: on the embedded engine a write
    // transaction, on the server what `held(round)` takes. The hold is let
    // go only once every driver waits for it, so they all go at it together
    // and each waits for the others, never one after the other however the
    // machine schedules them. Fails the running test when they do not all
    // come to wait.
    void heldRace(const QList<QStringList> &acts, int rounds, const std::function<QString(int round)> &held,
                  QList<QStringList> *out)
    {
        Drivers drivers(account.name(), QStringLiteral("step"), acts);
        QSqlDatabase holder = account.openAnother(QStringLiteral("holder"));
        const bool sqlite = test::backend() == Backend::Sqlite;
        for (int round = 0; round < rounds; ++round) {
            QSqlQuery hold(holder);
            QVERIFY(hold.exec(sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN")));
            if (!sqlite)
                QVERIFY(hold.exec(held(round)));
            drivers.go();
            const bool allWait = QTest::qWaitFor(
                [&] {
                    drivers.read();
                    return sqlite ? drivers.allWaiting()
                                  : test::sessionsWaitingForLocks(account.db()) == int(acts.size());
                },
                10000);
            QVERIFY(hold.exec(QStringLiteral("ROLLBACK")));
            QVERIFY2(allWait, qPrintable(QStringLiteral("round %1: not every workstation waited").arg(round + 1)));
            QVERIFY(QTest::qWaitFor([&] { drivers.read(); return drivers.allSaid(round + 1); }, 30000));
        }
        *out = drivers.finish(&exits);
    }
};

} // namespace

class TestContention : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { BusyCursor::install(); }
    void init() { TEVARO_REQUIRE_BACKEND(); }
    void noDoubleSettlement_data();
    void noDoubleSettlement();
    void approvalWithPaymentUnderContention();
    void crashBetweenPostingAndPaymentLeavesNeither();
    void failedPaymentStepPostsNothing();
    void oppositeOrdersDoNotDeadlock();
    void newDocumentsUnderContention();
    void tillSalesUnderContention();
    void busyDatabaseSaidInWordsAndEditsKept_data();
    void busyDatabaseSaidInWordsAndEditsKept();
    void heldLockEndsInWordsWithinSeconds_data();
    void heldLockEndsInWordsWithinSeconds();
    void approvalTakesTheStockRowsItMoves_data();
    void approvalTakesTheStockRowsItMoves();
    void postingTakesItsStockRowsInOrder();
};

void TestContention::noDoubleSettlement_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("settledHeader");
    QTest::addColumn<QString>("settledLines");
    QTest::addColumn<QString>("payHeader");
    QTest::addColumn<QString>("payLines");
    QTest::addColumn<QString>("partnerField");
    QTest::addColumn<QString>("payPartnerField");
    QTest::addColumn<QString>("partner");
    QTest::newRow("purchase payments") << "CGFK" << "CGSH001" << "CGSH002" << "CGFK001" << "CGFK002" << "ghs" << "ghs" << "G01";
    QTest::newRow("sales collections") << "XSSK" << "XSCH001" << "XSCH002" << "XSSK001" << "XSSK002" << "KH" << "kh" << "K01";
}

void TestContention::noDoubleSettlement()
{
    QFETCH(QString, kind);
    QFETCH(QString, settledHeader);
    QFETCH(QString, settledLines);
    QFETCH(QString, payHeader);
    QFETCH(QString, payLines);
    QFETCH(QString, partnerField);
    QFETCH(QString, payPartnerField);
    QFETCH(QString, partner);
    Fixture f;
    // Three rounds: each a posted document of 4000 and two payments of 4000
    // for it, approved together at two workstations: both wait for the
    // document another workstation holds, and go at it when it lets go.
    QStringList first{"pay"}, second{"pay"};
    for (int i = 1; i <= 3; ++i) {
        const QString doc = QStringLiteral("D%1").arg(i);
        f.postedDocument(settledHeader, settledLines, partnerField, partner, doc, 4000);
        f.payment(payHeader, payLines, payPartnerField, partner, doc + "P1", doc, 4000);
        f.payment(payHeader, payLines, payPartnerField, partner, doc + "P2", doc, 4000);
        first << kind << doc + "P1";
        second << kind << doc + "P2";
    }
    QList<QStringList> out;
    f.heldRace({first, second}, 3,
               [&](int round) {
                   return QStringLiteral("SELECT code FROM %1 WHERE code = 'D%2' FOR UPDATE").arg(settledHeader).arg(round + 1);
               },
               &out);
    if (QTest::currentTestFailed())
        return;
    for (int i = 1; i <= 3; ++i) {
        const QString doc = QStringLiteral("D%1").arg(i);
        QCOMPARE(dec(f.q(QStringLiteral("SELECT yfje FROM %1 WHERE code = ?").arg(settledHeader), {doc})), Decimal(4000));
        QCOMPARE(f.q(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE code LIKE ? AND zt = '审核入账'").arg(payHeader), {doc + "P%"}).toInt(), 1);
        const QStringList said{out.value(0).value(i - 1), out.value(1).value(i - 1)};
        QVERIFY2(said.contains("ok") && said.contains("fail: 结算金额大于单据金额."), qPrintable(said.join(" | ")));
    }
}

void TestContention::approvalWithPaymentUnderContention()
{
    Fixture f;
    // Three workstations, three rounds: every receipt posted with its own
    // payment, each payment under a number of its own. In each round all
    // three wait for the stock row another workstation holds, and then for
    // each other.
    QList<QStringList> acts;
    for (int w = 0; w < 3; ++w) {
        QStringList a{"post-pay"};
        for (int r = 0; r < 3; ++r) {
            const QString code = QStringLiteral("R%1%2").arg(w).arg(r);
            f.document("CGSH001", "CGSH002", "ghs", "G01", code, {{"A1", 10, 10}});
            a << code + ":100";
        }
        acts << a;
    }
    QList<QStringList> out;
    f.heldRace(acts, 3, [](int) { return QStringLiteral("SELECT kcsl FROM SPKCDA WHERE ckcode = '01' AND spcode = 'A1' FOR UPDATE"); },
               &out);
    if (QTest::currentTestFailed())
        return;
    for (const QStringList &lines : out)
        QCOMPARE(lines, QStringList({"ok", "ok", "ok"}));
    QCOMPARE(f.q("SELECT COUNT(*) FROM CGSH001 WHERE zt = '审核入账' AND yfje = 100").toInt(), 9);
    QCOMPARE(f.q("SELECT COUNT(*) FROM CGFK001 WHERE zt = '审核入账' AND fkje = 100").toInt(), 9);
    QCOMPARE(f.q("SELECT COUNT(DISTINCT cgdh) FROM CGFK002").toInt(), 9);
    QCOMPARE(dec(f.q("SELECT kcsl FROM SPKCDA WHERE ckcode = '01' AND spcode = 'A1'")), Decimal(90));
}

void TestContention::crashBetweenPostingAndPaymentLeavesNeither()
{
    Fixture f;
    f.document("CGSH001", "CGSH002", "ghs", "G01", "R1", {{"A1", 10, 10}});
    const auto out = f.race({{"crash-after-post", "R1:100"}});
    QCOMPARE(out.value(0), QStringList()); // ended before it could say anything
    QCOMPARE(f.exits, QList<int>{9});       // and at the fault point, not on an error of its own
    QCOMPARE(f.q("SELECT zt FROM CGSH001 WHERE code = 'R1'").toString(), QStringLiteral("未审核"));
    QCOMPARE(f.q("SELECT COUNT(*) FROM CGFK001").toInt(), 0);
    QCOMPARE(dec(f.q("SELECT kcsl FROM SPKCDA WHERE ckcode = '01' AND spcode = 'A1'")), Decimal(0));
    // Approved again, both happen.
    QCOMPARE(f.race({{"post-pay", "R1:100"}}).value(0), QStringList{"ok"});
    QCOMPARE(f.exits, QList<int>{0});
    QCOMPARE(f.q("SELECT COUNT(*) FROM CGFK001 WHERE zt = '审核入账'").toInt(), 1);
}

void TestContention::failedPaymentStepPostsNothing()
{
    Fixture f;
    f.document("CGSH001", "CGSH002", "ghs", "G01", "R1", {{"A1", 10, 10}});
    DocumentController c(purchaseReceipt(), f.context());
    QVERIFY(c.open());
    QVERIFY(c.locate("R1"));
    c.setHeaderValue("bz", "未保存的备注");
    int paid = 0;
    const auto pay = [&]() -> Status {
        ++paid;
        return f.account.exec("INSERT INTO CGFK001 (code, ghs, fkje, zt) VALUES ('P1', 'G01', 100, '未审核')")
                   ? Status::success()
                   : Status::failure(Status::Code::Database, "insert");
    };
    // The step after the payment fails: the posting goes with it.
    FaultPoint::setHandler([](const char *point) { return qstrcmp(point, "approval.beforeCommit") != 0; });
    QString error;
    const auto result = c.postState(&error, {}, pay);
    FaultPoint::setHandler({});
    QCOMPARE(result, DocumentController::PostResult::Failed);
    QCOMPARE(error, QStringLiteral("审核入账被中止."));
    QCOMPARE(paid, 1);
    QCOMPARE(f.q("SELECT zt FROM CGSH001 WHERE code = 'R1'").toString(), QStringLiteral("未审核"));
    QCOMPARE(f.q("SELECT COUNT(*) FROM CGFK001").toInt(), 0);
    QCOMPARE(dec(f.q("SELECT kcsl FROM SPKCDA WHERE ckcode = '01' AND spcode = 'A1'")), Decimal(0));
    // What the user typed is still there, unsaved, and goes in with the next try.
    QVERIFY(c.headerEditing());
    QCOMPARE(c.header().text("bz"), QStringLiteral("未保存的备注"));
    QCOMPARE(c.header().text("zt"), QStringLiteral("未审核"));
    QCOMPARE(c.postState(&error, {}, pay), DocumentController::PostResult::Done);
    QCOMPARE(f.q("SELECT bz FROM CGSH001 WHERE code = 'R1'").toString(), QStringLiteral("未保存的备注"));
    QCOMPARE(f.q("SELECT COUNT(*) FROM CGFK001").toInt(), 1);
}

void TestContention::oppositeOrdersDoNotDeadlock()
{
    Fixture f;
    // The same goods in opposite line order at two workstations, and a till
    // selling them (in the order B2, A1) beside them.
    QStringList first{"post"}, second{"post"};
    for (int r = 0; r < 4; ++r) {
        f.document("CGSH001", "CGSH002", "ghs", "G01", QStringLiteral("X%1").arg(r), {{"A1", 1, 1}, {"B2", 1, 1}});
        f.document("CGSH001", "CGSH002", "ghs", "G01", QStringLiteral("Y%1").arg(r), {{"B2", 1, 1}, {"A1", 1, 1}});
        first << QStringLiteral("X%1").arg(r);
        second << QStringLiteral("Y%1").arg(r);
    }
    // A deadlock is retried until the approval goes through, so the server's
    // own count tells whether the postings took their stock rows in one order.
    const bool server = test::backend() == Backend::Postgres;
    const QString deadlocks = QStringLiteral("SELECT deadlocks FROM pg_stat_database WHERE datname = current_database()");
    const qint64 deadlocksBefore = server ? f.q(deadlocks).toLongLong() : 0;
    const auto out = f.race({first, second, {"till-sales", "4"}});
    if (server)
        QCOMPARE(f.q(deadlocks).toLongLong(), deadlocksBefore);
    QCOMPARE(out.value(0), QStringList({"ok", "ok", "ok", "ok"}));
    QCOMPARE(out.value(1), QStringList({"ok", "ok", "ok", "ok"}));
    QCOMPARE(out.value(2).size(), 4);
    for (const QString &line : out.value(2))
        QVERIFY2(line.startsWith("ok "), qPrintable(line));
    // 8 in by the receipts, 4 out by the tills.
    QCOMPARE(dec(f.q("SELECT kcsl FROM SPKCDA WHERE ckcode = '01' AND spcode = 'A1'")), Decimal(4));
    QCOMPARE(dec(f.q("SELECT kcsl FROM SPKCDA WHERE ckcode = '01' AND spcode = 'B2'")), Decimal(4));
}

void TestContention::newDocumentsUnderContention()
{
    Fixture f;
    const auto out = f.race({{"new-docs", "4"}, {"new-docs", "4"}, {"new-docs", "4"}, {"new-docs", "4"}});
    for (const QStringList &lines : out)
        QCOMPARE(lines, QStringList({"ok", "ok", "ok", "ok"}));
    QCOMPARE(f.q("SELECT COUNT(DISTINCT code) FROM CGSH001").toInt(), 16);
}

void TestContention::tillSalesUnderContention()
{
    Fixture f;
    const auto out = f.race({{"till-sales", "4"}, {"till-sales", "4"}, {"till-sales", "4"}, {"till-sales", "4"}});
    for (const QStringList &lines : out) {
        QCOMPARE(lines.size(), 4);
        for (const QString &line : lines)
            QVERIFY2(line.startsWith("ok "), qPrintable(line));
    }
    QCOMPARE(f.q("SELECT COUNT(DISTINCT xsid) FROM spxs_m").toInt(), 16);
    QCOMPARE(dec(f.q("SELECT kcsl FROM SPKCDA WHERE ckcode = '01' AND spcode = 'A1'")), Decimal(-16));
}

void TestContention::busyDatabaseSaidInWordsAndEditsKept_data()
{
    QTest::addColumn<QString>("act");
    QTest::newRow("approval") << "approve";
    QTest::newRow("lines copied from an order") << "copy";
    QTest::newRow("payment partner chosen") << "partner";
    QTest::newRow("line stored") << "line";
}

void TestContention::busyDatabaseSaidInWordsAndEditsKept()
{
    QFETCH(QString, act);
    Fixture f;
    const bool payment = act == QLatin1String("partner");
    if (payment) {
        f.postedDocument("CGSH001", "CGSH002", "ghs", "G01", "R0", 100);
        f.payment("CGFK001", "CGFK002", "ghs", "G02", "R1", "R0", 0);
    } else {
        f.document("CGSH001", "CGSH002", "ghs", "G01", "R1", {{"A1", 10, 10}});
    }
    DocumentController c(payment ? purchasePayment() : purchaseReceipt(), f.context());
    QVERIFY(c.open());
    QVERIFY(c.locate("R1"));
    const bool line = act == QLatin1String("line");
    if (line)
        c.lineTextTyped(0, "sl", "5");
    else
        c.setHeaderValue("bz", "未保存的备注");
    // Another workstation holds what the act needs for longer than the
    // retries wait.
    QSqlDatabase other = f.account.openAnother("other");
    QSqlQuery hold(other);
    const bool sqlite = test::backend() == Backend::Sqlite;
    QVERIFY(f.account.exec(sqlite ? "PRAGMA busy_timeout = 20" : "SELECT set_config('lock_timeout', '20ms', false)"));
    const QString table = payment ? "CGFK001" : "CGSH001";
    const auto doAct = [&]() -> bool {
        if (act == QLatin1String("approve")) {
            QString error;
            const bool done = c.postState(&error) == DocumentController::PostResult::Done;
            if (!done)
                f.prompt.error(nullptr, error);
            return done;
        }
        if (line)
            return c.storePendingLine();
        if (act == QLatin1String("copy"))
            return c.copySourceLines("ghs", "G01", {{{"spcode", "B2"}, {"spname", "雪碧"}, {"sl", 3}, {"dj", 1}, {"je", 3}}});
        return c.changePaymentPartner("G01");
    };
    QVERIFY(hold.exec(sqlite ? "BEGIN IMMEDIATE" : "BEGIN"));
    if (!sqlite)
        QVERIFY(hold.exec(line ? QStringLiteral("SELECT code FROM CGSH002 WHERE code = 'R1' FOR UPDATE")
                               : QStringLiteral("SELECT code FROM %1 WHERE code = 'R1' FOR UPDATE").arg(table)));
    f.prompt.clear();
    QVERIFY(!doAct());
    QCOMPARE(f.prompt.texts(), QStringList{BusyRetry::message()});
    // The pointer showed the wait, and is given back once the window runs again.
    QVERIFY(QGuiApplication::overrideCursor());
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QCoreApplication::processEvents();
    QVERIFY(!QGuiApplication::overrideCursor());
    if (line) {
        QVERIFY(c.lines().isEditing());
        QCOMPARE(dec(c.lines().value("sl")), Decimal(5));
    } else {
        QVERIFY(c.headerEditing());
        QCOMPARE(c.header().text("bz"), QStringLiteral("未保存的备注"));
    }
    QVERIFY(hold.exec("ROLLBACK"));
    QVERIFY(doAct());
    if (line)
        QCOMPARE(dec(f.q("SELECT sl FROM CGSH002 WHERE code = 'R1'")), Decimal(5));
    else
        QCOMPARE(f.q(QStringLiteral("SELECT bz FROM %1 WHERE code = 'R1'").arg(table)).toString(),
                 QStringLiteral("未保存的备注"));
}

void TestContention::heldLockEndsInWordsWithinSeconds_data()
{
    QTest::addColumn<QStringList>("act");
    QTest::addColumn<QString>("held");    // what another workstation holds on the server
    QTest::addColumn<QString>("figure");  // what the act would change
    const QString stockRow = "SELECT kcsl FROM SPKCDA WHERE ckcode = '01' AND spcode = 'A1' FOR UPDATE";
    QTest::newRow("till sale") << QStringList{"till-sales", "1"} << stockRow << "SELECT COUNT(*) FROM spxs_m";
    QTest::newRow("approval") << QStringList{"post", "R1"} << stockRow << "SELECT zt FROM CGSH001 WHERE code = 'R1'";
    QTest::newRow("stocktake list") << QStringList{"stocktake-list"} << "LOCK TABLE pdzcb IN EXCLUSIVE MODE"
                                    << "SELECT COUNT(*) FROM PDZCB";
}

// Another workstation keeps what an act needs for longer than anyone should
// wait (on the embedded engine: a write transaction; on the server: the rows
// or table the act takes): the act gives up within seconds, says so in
// words and writes nothing, instead of waiting as long as the hold.
void TestContention::heldLockEndsInWordsWithinSeconds()
{
    QFETCH(QStringList, act);
    QFETCH(QString, held);
    QFETCH(QString, figure);
    Fixture f;
    f.document("CGSH001", "CGSH002", "ghs", "G01", "R1", {{"A1", 10, 10}});
    const QVariant before = f.q(figure);
    QSqlDatabase other = f.account.openAnother("holder");
    QSqlQuery hold(other);
    if (test::backend() == Backend::Sqlite) {
        QVERIFY(hold.exec("BEGIN IMMEDIATE"));
    } else {
        QVERIFY(hold.exec("BEGIN"));
        QVERIFY(hold.exec(held));
    }
    QElapsedTimer took;
    took.start();
    const auto out = f.race({act});
    const qint64 ms = took.elapsed();
    QVERIFY(hold.exec("ROLLBACK"));
    QCOMPARE(out, QList<QStringList>{{QStringLiteral("fail: ") + BusyRetry::message()}});
    // Well inside the bound; the hold itself would have lasted for ever.
    QVERIFY2(ms < 30000, qPrintable(QString::number(ms)));
    QCOMPARE(f.q(figure), before);
}

void TestContention::approvalTakesTheStockRowsItMoves_data()
{
    QTest::addColumn<QString>("held");  // the warehouse of the stock row another workstation holds
    QTest::addColumn<QString>("typed"); // a warehouse typed into the receipt, not yet stored
    QTest::addColumn<bool>("waits");
    QTest::newRow("the receipt's warehouse") << "01" << "" << true;
    QTest::newRow("another warehouse") << "02" << "" << false;
    QTest::newRow("the warehouse typed, stored with the approval") << "02" << "02" << true;
}

// A receipt moves the stock of its own warehouse only: the approval takes
// those rows (so it waits while another workstation holds one of them) and
// leaves the same goods in other warehouses to others.
void TestContention::approvalTakesTheStockRowsItMoves()
{
    QFETCH(QString, held);
    QFETCH(QString, typed);
    QFETCH(bool, waits);
    if (test::backend() == Backend::Sqlite)
        QSKIP("the embedded engine gives a write transaction the whole database");
    Fixture f;
    QVERIFY(f.account.exec("INSERT INTO CKDA (code, name) VALUES ('02', '分仓')"));
    f.document("CGSH001", "CGSH002", "ghs", "G01", "R1", {{"A1", 10, 10}, {"B2", 5, 1}});
    DocumentController c(purchaseReceipt(), f.context());
    QVERIFY(c.open());
    QVERIFY(c.locate("R1"));
    if (!typed.isEmpty())
        c.setHeaderValue("ck", typed);
    QVERIFY(f.account.exec("SELECT set_config('lock_timeout', '20ms', false)"));
    QSqlDatabase other = f.account.openAnother("other");
    QSqlQuery hold(other);
    QVERIFY(hold.exec("BEGIN"));
    QVERIFY(hold.exec(QStringLiteral("SELECT kcsl FROM SPKCDA WHERE ckcode = '%1' AND spcode = 'B2' FOR UPDATE").arg(held)));
    QString error;
    const auto result = c.postState(&error);
    QVERIFY(hold.exec("ROLLBACK"));
    const QString into = typed.isEmpty() ? QStringLiteral("01") : typed;
    if (waits) {
        QCOMPARE(result, DocumentController::PostResult::Failed);
        QCOMPARE(error, BusyRetry::message());
        QCOMPARE(f.q("SELECT zt FROM CGSH001 WHERE code = 'R1'").toString(), QStringLiteral("未审核"));
        QCOMPARE(c.postState(&error), DocumentController::PostResult::Done);
    } else {
        QCOMPARE(result, DocumentController::PostResult::Done);
    }
    QCOMPARE(f.q("SELECT ck FROM CGSH001 WHERE code = 'R1'").toString(), into);
    QCOMPARE(dec(f.q("SELECT kcsl FROM SPKCDA WHERE ckcode = ? AND spcode = 'B2'", {into})), Decimal(5));
    QCOMPARE(f.q("SELECT COUNT(*) FROM SPKCDA WHERE kcsl <> 0").toInt(), 2);
}

// Postings take the stock rows they move in one order (warehouse, then goods
// code) before moving any: one waiting for the first of its rows holds none
// of the others, whatever the order of its lines or of the rows on disk.
void TestContention::postingTakesItsStockRowsInOrder()
{
    if (test::backend() == Backend::Sqlite)
        QSKIP("the embedded engine gives a write transaction the whole database");
    Fixture f;
    // Made and typed against their code order.
    const QStringList goods{"G9", "G8", "G7", "G6"};
    QList<std::tuple<QString, int, int>> lines;
    for (const QString &g : goods) {
        QVERIFY(f.account.exec("INSERT INTO SPDA (code, name, lb, jldw, jhj, lsj) VALUES (?, 'x', '饮料', '瓶', 1, 1)", {g}));
        lines.append({g, 1, 1});
    }
    f.document("CGSH001", "CGSH002", "ghs", "G01", "R1", lines);
    QSqlDatabase other = f.account.openAnother("other");
    QSqlQuery hold(other);
    QVERIFY(hold.exec("BEGIN"));
    QVERIFY(hold.exec("SELECT kcsl FROM SPKCDA WHERE ckcode = '01' AND spcode = 'G6' FOR UPDATE"));
    QProcess poster;
    poster.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    poster.start(QStringLiteral(TEVARO_DRIVER),
                 {f.account.name(), test::serverConfig().sqliteDataDir,
                  QString::number(QDateTime::currentMSecsSinceEpoch()), "post", "R1"});
    QTRY_VERIFY_WITH_TIMEOUT(test::sessionsWaitingForLocks(f.account.db()) == 1, 10000);
    QSqlDatabase third = f.account.openAnother("third");
    QSqlQuery probe(third);
    QVERIFY(probe.exec("BEGIN"));
    QVERIFY(probe.exec("SELECT spcode FROM SPKCDA WHERE ckcode = '01' AND spcode IN ('G7', 'G8', 'G9') "
                       "ORDER BY spcode FOR UPDATE SKIP LOCKED"));
    QStringList free;
    while (probe.next())
        free << probe.value(0).toString();
    QVERIFY(probe.exec("ROLLBACK"));
    QVERIFY(hold.exec("ROLLBACK"));
    QVERIFY(poster.waitForFinished(30000));
    QCOMPARE(free, QStringList({"G7", "G8", "G9"}));
    QCOMPARE(QString::fromUtf8(poster.readAllStandardOutput()).trimmed(), QStringLiteral("ok"));
    QCOMPARE(dec(f.q("SELECT SUM(kcsl) FROM SPKCDA WHERE spcode LIKE 'G%'")), Decimal(4));
}

QTEST_MAIN(TestContention)
#include "tst_contention.moc"
