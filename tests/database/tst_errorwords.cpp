/*
 * Checks that a database refusal reaches a person as fixed words chosen by the kind of refusal,
 * never as the engine's own text. The data-driven case runs one failing statement per row on a
 * shared account set. It then requires classifyError (with and without the backend named),
 * errorText and Status::fromSqlError to agree on the kind and the message. Two more cases follow a
 * refusal to what the user sees: a disk made full by capping the SQLite page count and met through
 * DepartmentWindow, and a connection opened where no server listens.
 */
#include "Connections.h"
#include "DbError.h"
#include "DepartmentWindow.h"
#include "TableChecks.h"
#include "TestEnv.h"
#include "Workstation.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace tevaro;
using namespace tevaro::test;

// What a person reads when the database refuses: words for the kind of
// refusal, on both engines alike, and never the engine's own text.

Q_DECLARE_METATYPE(tevaro::DbErrorKind)

namespace {

// Runs sql on a query of its own and returns the error it left. A statement that succeeds gives an
// error of type NoError, which callers test for.
QSqlError failure(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    q.exec(sql);
    return q.lastError();
}

// Latin letters in a message are a sign of the engine's text.
bool hasEngineText(const QString &message)
{
    // Static, so the pattern is compiled once. Any run of three or more Latin letters counts as
    // engine text. The expected messages are Chinese with ASCII punctuation only, so they never
    // match.
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]{3,}"));
    return message.contains(latin);
}

} // namespace

class TestErrorWords : public QObject
{
    Q_OBJECT

private slots:
    // init runs before every test function, so each case first passes through
    // TEVARO_REQUIRE_BACKEND.
    void init() { TEVARO_REQUIRE_BACKEND(); }
    void refusalsAreWorded_data();
    void refusalsAreWorded();
    void fullDiskIsSaidSo();
    void unreachableServerIsSaidSo();
};

void TestErrorWords::refusalsAreWorded_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<DbErrorKind>("kind");
    QTest::addColumn<QString>("message");
    // 100 characters, used to overflow the warehouse code column.
    const QString long100(100, QLatin1Char('x'));
    QTest::newRow("a taken key") << "INSERT INTO CKDA (code, name) VALUES ('W1', '三仓')" << DbErrorKind::Unique
                                 << "数据与已有的记录重复,不能保存.";
    QTest::newRow("a department its staff name") << "DELETE FROM BMDA WHERE bmname = '销售部'"
                                                  << DbErrorKind::Reference
                                                  << "记录正在使用中,或所引用的档案不存在,操作未完成.";
    QTest::newRow("staff naming no department")
        << "INSERT INTO RYDA (code, name, bm) VALUES ('Y2', '李四', '无此部门')" << DbErrorKind::Reference
        << "记录正在使用中,或所引用的档案不存在,操作未完成.";
    QTest::newRow("an operator without a name") << "INSERT INTO CZYDA (czyid, czyname, pass) VALUES ('009', NULL, '')"
                                                 << DbErrorKind::Invalid << "数据不完整或不符合要求,不能保存.";
    QTest::newRow("a code longer than its column")
        << QStringLiteral("INSERT INTO CKDA (code, name) VALUES ('%1', '三仓')").arg(long100) << DbErrorKind::Invalid
        << "数据不完整或不符合要求,不能保存.";
    QTest::newRow("a balance beyond its column") << "UPDATE KHDA SET qc = 10000000000000000" << DbErrorKind::Range
                                                 << "数值超出了允许的范围.";
    QTest::newRow("a stock quantity beyond its column")
        << "UPDATE SPKCDA SET kcsl = -1000000000000000 WHERE spcode = 'A'" << DbErrorKind::Range
        << "数值超出了允许的范围.";
}

void TestErrorWords::refusalsAreWorded()
{
    QFETCH(QString, sql);
    QFETCH(DbErrorKind, kind);
    QFETCH(QString, message);
    // Static, so the account set, with the masters, the 销售部 department and every staff member
    // placed in it, is built once and shared by all rows. Each row only runs a statement that is
    // expected to fail.
    static TestAccountSet a(postingMasters() + QStringList{"INSERT INTO BMDA (bmname) VALUES ('销售部')",
                                                           "UPDATE RYDA SET bm = '销售部'"});
    QVERIFY2(a.ok(), qPrintable(a.status().message()));
    const QSqlError e = failure(a.db(), sql);
    // A statement that unexpectedly succeeds stops the row here and is reported by its SQL, before
    // the kind checks.
    QVERIFY2(e.type() != QSqlError::NoError, qPrintable(sql));
    QCOMPARE(classifyError(e, backend()), kind);
    // The one-argument form must reach the same kind from the error alone.
    QCOMPARE(classifyError(e), kind); // told apart without naming the engine
    QCOMPARE(errorText(e), message);
    // Status must carry the same kind and words as the free functions, so a caller that only holds
    // a Status shows the same message.
    const Status st = Status::fromSqlError(e, backend());
    QCOMPARE(st.kind(), kind);
    QCOMPARE(st.message(), message);
}

// A full disk, as a user meets it: a department added when the file cannot
// grow is refused in words, and nothing is stored.
void TestErrorWords::fullDiskIsSaidSo()
{
    if (backend() != Backend::Sqlite)
        QSKIP("a full disk is simulated with the embedded engine's page limit");
    Workstation ws({});
    QVERIFY(ws.account.ok());
    QSqlDatabase db = ws.account.db();
    QSqlQuery q(db);
    // Capping max_page_count at the current page_count leaves the file no room to grow. The first
    // insert that needs a fresh page then fails, as it would on a full disk.
    QVERIFY(q.exec(QStringLiteral("PRAGMA page_count")) && q.next());
    const int pages = q.value(0).toInt();
    // finish releases the active result before the same query runs the next statement.
    q.finish();
    QVERIFY(q.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages)));
    q.finish();
    // Fill the pages there are, up to the first refusal.
    QSqlError full;
    // Stops at the first error and keeps it, after at most 5000 inserts. If none fails, full stays
    // NoError and the classification check below fails.
    for (int i = 0; i < 5000 && full.type() == QSqlError::NoError; ++i)
        full = failure(db, QStringLiteral("INSERT INTO BMDA (bmname) VALUES ('部门%1')").arg(i));
    QCOMPARE(classifyError(full, Backend::Sqlite), DbErrorKind::DiskFull);
    // Counted after the disk has filled, so the window's attempt must leave the count exactly
    // here.
    const int before = ws.account.scalar(QStringLiteral("SELECT COUNT(*) FROM BMDA")).toInt();

    DepartmentWindow w(ws.context());
    // The queued script answers the window's name dialog by typing a long name and accepting, so
    // addDepartment goes on to write.
    ws.dialogs.scripts << [](QDialog &d) {
        static_cast<DepartmentPrompt &>(d).box()->setText(QStringLiteral("一个名字很长的新部门用来占满最后的空间"));
        return int(QDialog::Accepted);
    };
    w.addDepartment();
    // Exactly one prompt is shown: the disk-full words with an error icon.
    QCOMPARE(ws.prompt.texts(), QStringList{QStringLiteral("磁盘已满,数据未能写入.")});
    QCOMPARE(ws.prompt.shown.last().icon, Prompt::Icon::Error);
    QCOMPARE(ws.account.scalar(QStringLiteral("SELECT COUNT(*) FROM BMDA")).toInt(), before);
}

// A server that is not there: the connection's failure is said in words.
void TestErrorWords::unreachableServerIsSaidSo()
{
    QTemporaryDir noServer; // a socket folder with no server listening
    // Only the backend and the server are changed from the run's configuration.
    ServerConfig c = serverConfig();
    c.backend = Backend::Postgres;
    c.server = noServer.path();
    QString error;
    const QSqlDatabase db = Connections::open(c, QStringLiteral("nosuch"), QStringLiteral("unreachable"), &error);
    QVERIFY(!db.isOpen());
    // The exact words must match, and hasEngineText also confirms that no engine message is
    // carried in them.
    QCOMPARE(error, QStringLiteral("连接数据库时出错,请检查服务器是否已启动."));
    QVERIFY(!hasEngineText(error));
}

QTEST_MAIN(TestErrorWords)
#include "tst_errorwords.moc"
