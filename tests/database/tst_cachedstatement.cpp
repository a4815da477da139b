#include "CachedStatement.h"
#include "Connections.h"
#include "TestEnv.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QTest>

using namespace tevaro;
using namespace tevaro::test;

namespace {

QStringList fixture()
{
    return {QStringLiteral("CREATE TABLE t_kept (id INTEGER PRIMARY KEY, name VARCHAR(20) UNIQUE, n INTEGER)"),
            QStringLiteral("INSERT INTO t_kept (id, name, n) VALUES (1, 'a', 10), (2, 'b', 20), (3, 'c', NULL), "
                           "(4, 'd', 40)")};
}

// What a statement gives, read in full: every row's values joined, then the
// rows it changed.
QString outcome(QSqlQuery &q)
{
    QStringList rows;
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < q.record().count(); ++i)
            values << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
        rows << values.join(QLatin1Char(','));
    }
    return rows.join(QLatin1Char(';')) + QStringLiteral(" / ") + QString::number(q.isSelect() ? -1 : q.numRowsAffected());
}

QString fresh(const QSqlDatabase &db, const QString &sql, const QVariantList &params)
{
    QSqlQuery q(db);
    if (!q.prepare(sql))
        return q.lastError().text();
    for (const QVariant &p : params)
        q.addBindValue(p);
    if (!q.exec())
        return q.lastError().text();
    return outcome(q);
}

QString kept(const QSqlDatabase &db, const QString &sql, const QVariantList &params)
{
    CachedStatement st(db, sql);
    if (!st.exec(params))
        return st.query().lastError().text();
    return outcome(st.query());
}

QVariant count(const QSqlDatabase &db, const QString &where, const QVariantList &params = {})
{
    CachedStatement st(db, QStringLiteral("SELECT COUNT(*) FROM t_kept WHERE ") + where);
    return st.exec(params) && st.query().next() ? st.query().value(0) : QVariant();
}

} // namespace

class TestCachedStatement : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { TEVARO_REQUIRE_BACKEND(); }
    void sameAsFreshPreparation();
    void oneTextUsedTwiceAtOnce();
    void failedAndRolledBack();
    void failedStatementFreedOnTheServer();
    void failedStatementFailsTheCommit_data();
    void failedStatementFailsTheCommit();
    void reopenedConnection();
    void readDoesNotHoldItsSnapshot();
    void boundedPerConnection();
    void tableMadeAnew();
};

// Used again and again with other values (NULL, no match, a changed row), a
// kept statement gives what a freshly prepared one gives, and one is kept per text.
void TestCachedStatement::sameAsFreshPreparation()
{
    TestAccountSet account(fixture());
    QVERIFY(account.ok());
    const QSqlDatabase db = account.db();
    const QString select = QStringLiteral("SELECT id, name, n FROM t_kept WHERE id = ? OR n > ? ORDER BY id");
    const QString update = QStringLiteral("UPDATE t_kept SET n = ? WHERE id = ?");
    const struct
    {
        QString sql;
        QVariantList params;
    } steps[] = {
        {select, {1, 100}},
        {select, {99, 15}},
        {select, {QVariant(QMetaType::fromType<int>()), QVariant(QMetaType::fromType<int>())}},
        {update, {25, 2}},
        {select, {2, 100}},
        {update, {QVariant(QMetaType::fromType<int>()), 4}},
        {update, {7, 99}},
        {select, {3, 0}},
        {select, {4, 30}},
    };
    for (const auto &step : steps) {
        const QString mine = kept(db, step.sql, step.params);
        if (step.sql == update) {
            // The change is made once, by the kept statement; a fresh SELECT
            // of the row then tells what it left.
            QCOMPARE(mine, QStringLiteral(" / %1").arg(step.params[1].toInt() <= 4 ? 1 : 0));
            continue;
        }
        QCOMPARE(mine, fresh(db, step.sql, step.params));
    }
    QCOMPARE(fresh(db, QStringLiteral("SELECT id, n FROM t_kept ORDER BY id"), {}),
             QStringLiteral("1,10;2,25;3,NULL;4,NULL / -1"));
    QCOMPARE(CachedStatement::keptCount(db), 2);
}

// A text in use is not handed out twice: a second handle meanwhile prepares
// its own, and the rows of the first are not disturbed.
void TestCachedStatement::oneTextUsedTwiceAtOnce()
{
    TestAccountSet account(fixture());
    QVERIFY(account.ok());
    const QSqlDatabase db = account.db();
    const QString sql = QStringLiteral("SELECT id, name FROM t_kept WHERE id >= ? ORDER BY id");
    CachedStatement outer(db, sql);
    QVERIFY(outer.exec({1}));
    QStringList seen;
    while (outer.query().next()) {
        CachedStatement inner(db, sql);
        QVERIFY(inner.exec({outer.query().value(0)}));
        QVERIFY(inner.query().next());
        seen << inner.query().value(1).toString() + outer.query().value(1).toString();
    }
    QCOMPARE(seen, (QStringList{QStringLiteral("aa"), QStringLiteral("bb"), QStringLiteral("cc"), QStringLiteral("dd")}));
}

// A statement that failed is not kept; statements kept before a failure, and
// one first prepared inside a transaction that was rolled back, work on and
// see what the rollback left.
void TestCachedStatement::failedAndRolledBack()
{
    TestAccountSet account(fixture());
    QVERIFY(account.ok());
    const QSqlDatabase db = account.db();
    const QString insert = QStringLiteral("INSERT INTO t_kept (id, name, n) VALUES (?, ?, ?)");
    QCOMPARE(count(db, QStringLiteral("n > ?"), {0}).toInt(), 3);
    {
        Transaction tx(db);
        QVERIFY(tx.begun());
        QCOMPARE(kept(db, insert, {5, QStringLiteral("e"), 50}), QStringLiteral(" / 1"));
        QCOMPARE(count(db, QStringLiteral("name IS NOT NULL AND n >= ?"), {50}).toInt(), 1); // first prepared here
        {
            CachedStatement dup(db, insert);
            QVERIFY(!dup.exec({6, QStringLiteral("a"), 60})); // the name is taken
        }
        tx.rollback();
    }
    QCOMPARE(CachedStatement::keptCount(db), 2); // the failed one is gone
    QCOMPARE(count(db, QStringLiteral("name IS NOT NULL AND n >= ?"), {50}).toInt(), 0);
    QCOMPARE(kept(db, insert, {6, QStringLiteral("f"), 60}), QStringLiteral(" / 1"));
    QVERIFY(!kept(db, insert, {7, QStringLiteral("f"), 70}).startsWith(QLatin1String(" / "))); // taken again
    QCOMPARE(kept(db, insert, {7, QStringLiteral("g"), 70}), QStringLiteral(" / 1"));
    QCOMPARE(count(db, QStringLiteral("n > ?"), {0}).toInt(), 5);
    QCOMPARE(fresh(db, QStringLiteral("SELECT id, name FROM t_kept WHERE id > 4 ORDER BY id"), {}),
             QStringLiteral("6,f;7,g / -1"));
}

// A statement that fails inside a transaction is freed on the server once the
// transaction has ended, whether it was prepared for this use or kept from an
// earlier one (the server refuses to free anything while the transaction is
// failed, and would hold the statement until the session ends).
void TestCachedStatement::failedStatementFreedOnTheServer()
{
    TestAccountSet account(fixture());
    QVERIFY(account.ok());
    if (backend() != Backend::Postgres)
        QSKIP("only the server keeps prepared statements of its own");
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Unable to free statement")));
    const QSqlDatabase db = account.db();
    const auto unkept = [&] { return strayStatements(db); };
    const QString insert = QStringLiteral("INSERT INTO t_kept (id, name, n) VALUES (?, ?, ?)");
    const QString update = QStringLiteral("UPDATE t_kept SET name = ? WHERE id = ?");
    QCOMPARE(kept(db, update, {QStringLiteral("a"), 1}), QStringLiteral(" / 1")); // kept from now on
    const int before = unkept();
    QVERIFY(before >= 0);
    for (const bool commit : {false, true}) {
        Transaction tx(db);
        QVERIFY(tx.begun());
        QVERIFY(!kept(db, insert, {1, QStringLiteral("x"), 1}).startsWith(QLatin1String(" / "))); // the id is taken
        QVERIFY(!kept(db, update, {QStringLiteral("b"), 1}).startsWith(QLatin1String(" / ")));  // the transaction failed
        if (commit)
            tx.commit(); // the server answers with a rollback
        else
            tx.rollback();
        QCOMPARE(unkept(), before);
    }
    QCOMPARE(kept(db, update, {QStringLiteral("b"), 2}), QStringLiteral(" / 1"));
    QCOMPARE(unkept(), before);
}

void TestCachedStatement::failedStatementFailsTheCommit_data()
{
    QTest::addColumn<bool>("viaKept");
    QTest::newRow("kept statement") << true;
    QTest::newRow("plain statement") << false;
}

// A statement fails inside a transaction and its caller goes on as if it had
// not: the commit says it failed, with the statement's own error where it is
// known, and nothing of the transaction is written. The next transaction on
// the connection works as usual.
void TestCachedStatement::failedStatementFailsTheCommit()
{
    QFETCH(bool, viaKept);
    TestAccountSet account(fixture());
    QVERIFY(account.ok());
    if (!viaKept && backend() != Backend::Postgres)
        QSKIP("the embedded engine undoes only a refused statement run past the statement layer");
    const QSqlDatabase db = account.db();
    const QString insert = QStringLiteral("INSERT INTO t_kept (id, name, n) VALUES (?, ?, ?)");
    {
        Transaction tx(db);
        QVERIFY(tx.begun());
        QCOMPARE(kept(db, insert, {5, QStringLiteral("e"), 50}), QStringLiteral(" / 1"));
        const QVariantList taken{6, QStringLiteral("a"), 60}; // the name is taken
        if (!viaKept) // a plain statement is freed inside the failed transaction
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Unable to free statement")));
        QVERIFY(!(viaKept ? kept(db, insert, taken) : fresh(db, insert, taken)).startsWith(QLatin1String(" / ")));
        QVERIFY(!tx.commit());
        QCOMPARE(tx.errorKind(), viaKept ? DbErrorKind::Unique : DbErrorKind::Other);
        QCOMPARE(tx.error().isEmpty(), false);
        if (!viaKept)
            QCOMPARE(tx.error(), Transaction::failedMessage());
    }
    QCOMPARE(count(db, QStringLiteral("id >= ?"), {5}).toInt(), 0);
    {
        Transaction tx(db);
        QVERIFY(tx.begun());
        QCOMPARE(kept(db, insert, {5, QStringLiteral("e"), 50}), QStringLiteral(" / 1"));
        QVERIFY2(tx.commit(), qPrintable(tx.error()));
    }
    QCOMPARE(count(db, QStringLiteral("id >= ?"), {5}).toInt(), 1);
}

// Statements kept on a connection are not used on the next one, whether the
// connection was opened anew by name or closed and opened again in place.
void TestCachedStatement::reopenedConnection()
{
    TestAccountSet account(fixture());
    QVERIFY(account.ok());
    const QString sql = QStringLiteral("SELECT name FROM t_kept WHERE id = ?");
    QSqlDatabase db = account.openAnother(QStringLiteral("again"));
    QVERIFY(db.isOpen());
    QCOMPARE(kept(db, sql, {1}), QStringLiteral("a / -1"));
    QCOMPARE(CachedStatement::keptCount(db), 1);
    const QString name = db.connectionName();
    db = QSqlDatabase();
    Connections::close(name);
    db = account.openAnother(QStringLiteral("again"));
    QVERIFY(db.isOpen());
    QCOMPARE(CachedStatement::keptCount(db), 0);
    QCOMPARE(kept(db, sql, {2}), QStringLiteral("b / -1"));

    db.close();
    QVERIFY(db.open());
    QCOMPARE(kept(db, sql, {3}), QStringLiteral("c / -1"));
    QCOMPARE(kept(db, sql, {4}), QStringLiteral("d / -1"));
}

// A kept SELECT read only in part holds no snapshot once given back: a change
// another workstation commits is seen by its next use.
void TestCachedStatement::readDoesNotHoldItsSnapshot()
{
    TestAccountSet account(fixture());
    QVERIFY(account.ok());
    const QSqlDatabase db = account.db();
    const QString sql = QStringLiteral("SELECT n FROM t_kept ORDER BY id");
    {
        CachedStatement st(db, sql);
        QVERIFY(st.exec());
        QVERIFY(st.query().next());
        QCOMPARE(st.query().value(0).toInt(), 10);
    }
    QSqlDatabase other = account.openAnother(QStringLiteral("other"));
    {
        QSqlQuery q(other);
        QVERIFY2(q.exec(QStringLiteral("UPDATE t_kept SET n = 11 WHERE id = 1")), qPrintable(q.lastError().text()));
    }
    QCOMPARE(fresh(db, QStringLiteral("SELECT n FROM t_kept WHERE id = 1"), {}), QStringLiteral("11 / -1"));
    CachedStatement st(db, sql);
    QVERIFY(st.exec());
    QVERIFY(st.query().next());
    QCOMPARE(st.query().value(0).toInt(), 11);
}

// Texts that differ (lists of keys of every length, say) do not pile up:
// past the bound the least recently used statement goes.
void TestCachedStatement::boundedPerConnection()
{
    TestAccountSet account(fixture());
    QVERIFY(account.ok());
    const QSqlDatabase db = account.db();
    for (int i = 1; i <= CachedStatement::Capacity + 5; ++i)
        QCOMPARE(kept(db, QStringLiteral("SELECT name FROM t_kept WHERE id = ? AND %1 = %1").arg(i), {2}),
                 QStringLiteral("b / -1"));
    QCOMPARE(CachedStatement::keptCount(db), CachedStatement::Capacity);
}

// A table dropped and made again with its columns in another order and of
// other types (as a workstation's maintenance may do): a statement kept from
// before is not refused for the change; it gives what a fresh one gives.
void TestCachedStatement::tableMadeAnew()
{
    TestAccountSet account(fixture());
    QVERIFY(account.ok());
    const QSqlDatabase db = account.db();
    const QString select = QStringLiteral("SELECT id, name, n FROM t_kept WHERE id >= ? ORDER BY id");
    QCOMPARE(kept(db, select, {3}), QStringLiteral("3,c,NULL;4,d,40 / -1"));
    {
        QSqlQuery q(db);
        for (const QString &sql : {QStringLiteral("DROP TABLE t_kept"),
                                   QStringLiteral("CREATE TABLE t_kept (n VARCHAR(10), name VARCHAR(20), id INTEGER PRIMARY KEY)"),
                                   QStringLiteral("INSERT INTO t_kept (id, name, n) VALUES (3, 'c', 'x'), (5, 'e', NULL)")})
            QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
    }
    QCOMPARE(kept(db, select, {3}), QStringLiteral("3,c,x;5,e,NULL / -1"));
    QCOMPARE(kept(db, select, {4}), QStringLiteral("5,e,NULL / -1"));
    // Inside a transaction the first use may be refused (the server has then
    // ended the transaction), but nothing outdated is kept: the act run again
    // reads the table as it is.
    {
        QSqlQuery q(db);
        for (const QString &sql : {QStringLiteral("DROP TABLE t_kept"),
                                   QStringLiteral("CREATE TABLE t_kept (id INTEGER PRIMARY KEY, n INTEGER, name VARCHAR(20))"),
                                   QStringLiteral("INSERT INTO t_kept (id, name, n) VALUES (4, 'd', 7)")})
            QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
    }
    const QString update = QStringLiteral("UPDATE t_kept SET n = ? WHERE id = ?");
    for (int attempt = 0; attempt < 2; ++attempt) {
        Transaction tx(db);
        QVERIFY(tx.begun());
        const QString read = kept(db, select, {3});
        if (attempt == 0 && read != QStringLiteral("4,d,7 / -1")) {
            QVERIFY(read.contains(QLatin1String("cached plan")));
            continue;
        }
        QCOMPARE(read, QStringLiteral("4,d,7 / -1"));
        QCOMPARE(kept(db, update, {8, 4}), QStringLiteral(" / 1"));
        QVERIFY(tx.commit());
        break;
    }
    QCOMPARE(fresh(db, select, {0}), QStringLiteral("4,d,8 / -1"));
}

QTEST_GUILESS_MAIN(TestCachedStatement)
#include "tst_cachedstatement.moc"
