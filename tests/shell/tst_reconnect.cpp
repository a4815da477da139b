// A session on the server outlives a server restart: the suite runs a
// throwaway cluster of its own, so stopping and starting it touches no other
// suite's sessions.

#include "BlockQueryModel.h"
#include "BusyRetry.h"
#include "ConnectionWatch.h"
#include "Connections.h"
#include "DbError.h"
#include "Decimal.h"
#include "DocumentController.h"
#include "QueryWindow.h"
#include "ReportKinds.h"
#include "TradeKinds.h"
#include "Workstation.h"

#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QTest>

using namespace tevaro;
using test::Workstation;

namespace {

const QString kScript = QStringLiteral(TEVARO_SOURCE_DIR "/scripts/pg-throwaway.sh");

QString cluster;

bool server(const QString &command)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral("bash"), {kScript, command, cluster});
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QStringList shop()
{
    QStringList rows = test::basicMasters();
    rows << QStringLiteral("INSERT INTO CZYDA (czyid, czyname) VALUES ('SYSTEM', '系统管理员')")
         << QStringLiteral("INSERT INTO SPDA (code, name, lb, jldw, jhj, lsj) VALUES ('A1', '可乐', '饮料', '瓶', 2, 3)")
         << QStringLiteral("INSERT INTO SPDA (code, name, lb, jldw, jhj, lsj) VALUES ('B2', '雪碧', '饮料', '瓶', 1, 2)")
         << QStringLiteral("INSERT INTO CGSH001 (code, kdrq, kdr, ghs, ck, ywy, zt) "
                           "VALUES ('R1', '2026-12-12 00:00:00', 'SYSTEM', 'G01', '01', '01', '未审核')")
         << QStringLiteral("INSERT INTO CGSH002 (code, spcode, spname, sl, dj, je) VALUES ('R1', 'A1', '可乐', 4, 2, 8)");
    return rows;
}

} // namespace

class TestReconnect : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void queryWindowAcrossRestart();
    void actOnLostSessionWritesNothing();
};

void TestReconnect::initTestCase()
{
    if (test::backend() != Backend::Postgres)
        QSKIP("only a server session can be lost");
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral("bash"), {kScript, QStringLiteral("start")});
    QVERIFY(p.waitForFinished(120000) && p.exitCode() == 0);
    cluster = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    QVERIFY(QDir(cluster).exists());
    qputenv("TEVARO_TEST_PG_HOST", QDir(cluster).filePath(QStringLiteral("sock")).toLocal8Bit());
    qputenv("TEVARO_TEST_PG_USER", "tevaro");
}

void TestReconnect::cleanupTestCase()
{
    if (!cluster.isEmpty())
        server(QStringLiteral("stop"));
}

void TestReconnect::init()
{
    TEVARO_REQUIRE_BACKEND();
}

// 查询 after a restart: the first click is told, in words, that the session
// was lost and does nothing else; the repeated click shows the rows. While
// the server is down a click says so and the session comes back with it.
void TestReconnect::queryWindowAcrossRestart()
{
    Workstation ws(shop());
    ConnectionWatch watch(ws.prompt);
    QueryWindow w(ReportKinds::currentStock(), ws.context());
    QTest::mouseClick(w.queryButton(), Qt::LeftButton);
    QTRY_COMPARE(w.model()->rowCount(), 2);
    QVERIFY(ws.prompt.shown.isEmpty());

    QVERIFY(server(QStringLiteral("halt")));
    QVERIFY(server(QStringLiteral("resume")));
    QTest::mouseClick(w.queryButton(), Qt::LeftButton);
    QCOMPARE(ws.prompt.texts(), QStringList{lostConnectionMessage()});
    QTest::mouseClick(w.queryButton(), Qt::LeftButton);
    QTRY_COMPARE(w.model()->rowCount(), 2);
    QCOMPARE(ws.prompt.texts(), QStringList{lostConnectionMessage()});
    ws.prompt.clear();

    QVERIFY(server(QStringLiteral("halt")));
    QTest::mouseClick(w.queryButton(), Qt::LeftButton);
    QCOMPARE(ws.prompt.shown.size(), 1);
    QCOMPARE(ws.prompt.shown[0].caption, QStringLiteral("错误"));
    QCOMPARE(ws.prompt.shown[0].text, ConnectionWatch::unreachableMessage());
    QVERIFY(server(QStringLiteral("resume")));
    QTest::mouseClick(w.queryButton(), Qt::LeftButton);
    QTRY_COMPARE(w.model()->rowCount(), 2);
    QCOMPARE(ws.prompt.shown.size(), 1);

    // An act started by no click of the user's (the watch sees nothing)
    // fails on the lost session in the same words, once, with no server text.
    QVERIFY(server(QStringLiteral("halt")));
    QVERIFY(server(QStringLiteral("resume")));
    ws.prompt.clear();
    w.runQuery();
    QCOMPARE(ws.prompt.texts(), QStringList{lostConnectionMessage()});
    QTest::mouseClick(w.queryButton(), Qt::LeftButton);
    QTRY_COMPARE(w.model()->rowCount(), 2);
    QCOMPARE(ws.prompt.texts(), QStringList{lostConnectionMessage()});
}

// An approval run on a session the server has ended fails whole, in words,
// and runs on the reopened session when repeated.
void TestReconnect::actOnLostSessionWritesNothing()
{
    Workstation ws(shop());
    DocumentController c(TradeKinds::purchaseReceipt(), ws.context());
    QVERIFY(c.open());
    QVERIFY(c.locate(QStringLiteral("R1")));
    QVERIFY(server(QStringLiteral("halt")));
    QVERIFY(server(QStringLiteral("resume")));
    QString error;
    QCOMPARE(c.postState(&error), DocumentController::PostResult::Failed);
    QCOMPARE(error, lostConnectionMessage());
    const Connections::Recovery r = Connections::recoverLost(); // as the next click does
    QVERIFY(!r.unnoticed && !r.unreachable);
    QCOMPARE(ws.account.scalar(QStringLiteral("SELECT zt FROM CGSH001 WHERE code = 'R1'")).toString(),
             QStringLiteral("未审核"));
    QCOMPARE(ws.account.scalar(QStringLiteral("SELECT COUNT(*) FROM SPKCDA WHERE kcsl <> 0")).toInt(), 0);
    QCOMPARE(c.postState(&error), DocumentController::PostResult::Done);
    QCOMPARE(Decimal::fromVariant(ws.account.scalar(QStringLiteral("SELECT kcsl FROM SPKCDA WHERE ckcode = '01' AND spcode = 'A1'"))),
             Decimal(4));
}

QTEST_MAIN(TestReconnect)
#include "tst_reconnect.moc"
