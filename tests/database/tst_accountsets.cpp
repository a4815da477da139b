/*
 * Tests of AccountSetStore on whichever backend the run is set to. They cover creating, listing,
 * opening and dropping account sets, and the refusal of bad names and bad settings. A creation
 * that fails or is killed at any step must leave neither a listed set nor a database, and the name
 * must be free again. Damaged or foreign files must be refused and left unwritten. They also cover
 * how the embedded engine's files behave beside tills and other writers, and the planner
 * statistics kept for embedded sets. Helpers start driver and till processes and read their
 * output; tests for one engine skip on the other.
 */
#include "AccountSetStore.h"
#include "Connections.h"
#include "PlannerStatistics.h"
#include "TestEnv.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <unistd.h>

using namespace tevaro;

namespace {

// A failed list is only warned about, and the names gathered so far are returned, so the test's
// own check decides.
QStringList listedNames(AccountSetStore &store)
{
    QList<AccountSetInfo> sets;
    const Status st = store.list(&sets);
    if (!st)
        qWarning("list: %s", qPrintable(st.message()));
    QStringList names;
    for (const AccountSetInfo &s : sets)
        names << s.name;
    return names;
}

// What the server or the data folder holds under this name, whatever the catalog says.
bool databaseExists(AccountSetStore &store, const QString &name)
{
    // On the embedded engine, any file in the data folder starting with the name and a dot, in any
    // case, counts: the set's file, its working ".db.new" file and the files beside it.
    const ServerConfig &c = store.config();
    if (c.backend == Backend::Sqlite) {
        const QDir dir(c.dataDir());
        for (const QString &f : dir.entryList(QDir::Files))
            if (f.startsWith(name + QLatin1Char('.'), Qt::CaseInsensitive))
                return true;
        return false;
    }
    Status st;
    // On the server, the database exists if it opens under this name.
    QSqlDatabase db = store.open(name, QStringLiteral("probe"), &st);
    const bool open = db.isOpen();
    // The handle is released before its connections are closed, so none of them is left in use.
    db = QSqlDatabase();
    Connections::closeAll(store.connectionPrefix(name));
    return open;
}

// What a till needs to ring up a sale.
const QStringList kTillRows = {
    "INSERT INTO CKDA (code, name) VALUES ('01', '主仓')",
    "INSERT INTO LBDA (lbid, lbname) VALUES (1, '饮料')",
    "INSERT INTO SPDA (code, name, lb, jldw, jhj, lsj) VALUES ('A1', '可乐', '饮料', '瓶', 2.00, 3.00)",
    "INSERT INTO QYDA (code, name) VALUES ('S01', '门店')",
    "INSERT INTO POSCK (code) VALUES ('01')",
    "INSERT INTO skyda (skyid, skyname, skypass) VALUES ('001', '收银员', '')",
    "INSERT INTO syfkfs (code, name, yn_ce) VALUES ('001', '现金', '是')",
};

// Runs the till stand-in on an account set of the embedded engine; its output.
QString runTill(const QString &dataDir, const QString &name, const QStringList &command)
{
    // Output and errors are merged, so a failing till's message is in the returned text.
    QProcess till;
    till.setProcessChannelMode(QProcess::MergedChannels);
    till.start(QStringLiteral(TEVARO_TILL),
               QStringList{"--backend", "sqlite", "--server", dataDir, "--account-set", name} + command);
    // Standard input is closed right after the empty password, so a till asking for more input
    // gets end of file.
    till.write("\n"); // the cashier's (empty) password
    till.closeWriteChannel();
    if (!till.waitForFinished(60000))
        return QStringLiteral("(still running)");
    return QString::fromUtf8(till.readAll());
}

// Files this process still has open that are gone from their folder (what
// lsof shows as "(deleted)").
QStringList deletedFilesHeld(const QString &prefix)
{
    // Linux's /proc/self/fd links each open descriptor to its file, and the kernel appends "
    // (deleted)" to the target of a file removed from its folder.
    QStringList out;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[4096];
        // readlink writes no terminating zero, so its length n bounds the text, and one byte of
        // the buffer is kept spare.
        const ssize_t n = ::readlink(QFile::encodeName(fds.filePath(fd)).constData(), target, sizeof target - 1);
        const QString t = n > 0 ? QString::fromLocal8Bit(target, n) : QString();
        if (t.startsWith(prefix) && t.endsWith(QLatin1String(" (deleted)")))
            out << t;
    }
    return out;
}

// Starts one driver per argument list, each given `start` last, and returns
// each one's first line of output.
QStringList race(const char *driver, const QList<QStringList> &argLists)
{
    // Far enough ahead for every process to be connected.
    const QString start = QString::number(QDateTime::currentMSecsSinceEpoch() + 1500);
    QList<QProcess *> procs;
    for (const QStringList &args : argLists) {
        auto *p = new QProcess;
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The start time goes last, after each driver's own arguments.
        p->start(QString::fromLocal8Bit(driver), args + QStringList{start});
        procs << p;
    }
    QStringList out;
    for (QProcess *p : procs) {
        // Each driver is given up to 60 seconds; its whole output, trimmed, is what is returned.
        p->waitForFinished(60000);
        out << QString::fromUtf8(p->readAllStandardOutput()).trimmed();
        delete p;
    }
    return out;
}

} // namespace

class TestAccountSets : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { TEVARO_REQUIRE_BACKEND(); }
    void lifecycle();
    void badNamesCreateNothing_data();
    void badNamesCreateNothing();
    void failureHalfWayLeavesNothing_data();
    void failureHalfWayLeavesNothing();
    void damagedFileIsNeitherNamedNorListed_data();
    void damagedFileIsNeitherNamedNorListed();
    void killedCreationNeverBlocksTheName_data();
    void killedCreationNeverBlocksTheName();
    void commandLine_data();
    void commandLine();
    void settingsAreChecked_data();
    void settingsAreChecked();
    void catalogNeverInsideAnAccountSet();
    void filesThatAreNotAccountSets_data();
    void filesThatAreNotAccountSets();
    void reopeningKeepsTheTillsLog();
    void lockedFileIsWaitedForNotDamaged();
    void oneSetPerCreationRace();
    void ownerOnlyFiles();
    void refusedRowsAreNotEchoed();
    void plannerStatisticsGatheredOnce();
    void plannerStatisticsFollowGrowth();
};

void TestAccountSets::lifecycle()
{
    AccountSetStore store(test::serverConfig());
    const QString name = test::uniqueName(QStringLiteral("life")).toUpper();
    // The name is given in lower case with trailing blanks and must be listed trimmed and in upper
    // case.
    const Status created = store.create(name.toLower() + QLatin1String("  "), QStringLiteral("演示账套"), {});
    QVERIFY2(created.ok(), qPrintable(created.message()));
    QVERIFY(listedNames(store).contains(name));
    QList<AccountSetInfo> sets;
    QVERIFY(store.list(&sets).ok());
    for (const AccountSetInfo &s : sets)
        if (s.name == name) {
            QCOMPARE(s.description, QStringLiteral("演示账套"));
            QVERIFY(s.created.isValid());
        }

    // A second creation under the same name (any case) is refused and changes nothing.
    const Status again = store.create(name.toLower(), QString(), {});
    // The lower-case name still collides with the upper-case one, so names compare without regard
    // to case.
    QCOMPARE(again.code(), Status::Code::NameTaken);

    Status st;
    QSqlDatabase db = store.open(name, QStringLiteral("main"), &st);
    QVERIFY2(st.ok(), qPrintable(st.message()));
    QSqlQuery q(db);
    // A write into the fresh schema shows the set is open and usable.
    QVERIFY(q.exec(QStringLiteral("INSERT INTO CKDA (code, name) VALUES ('01', 'x')")));
    // The statement is finished and the handle dropped, so nothing of this test is reading the set
    // when it is dropped.
    q.finish();
    db = QSqlDatabase();

    // Dropping closes our own connection first.
    QVERIFY2(store.drop(name).ok(), "drop");
    QVERIFY(!listedNames(store).contains(name));
    QVERIFY(!databaseExists(store, name));
    // After the drop the name no longer opens.
    QCOMPARE(store.open(name, QStringLiteral("main"), &st).isOpen(), false);
}

void TestAccountSets::badNamesCreateNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("path") << "../x";
    QTest::newRow("bracket") << "A]B";
    QTest::newRow("empty") << "";
    QTest::newRow("blank") << "   ";
    QTest::newRow("51 characters") << QString(51, QLatin1Char('A'));
    QTest::newRow("quote") << "A\"B";
    QTest::newRow("slash") << "a/b";
    // A name the server keeps for itself is refused like the malformed ones.
    QTest::newRow("server's own") << "postgres";
}

void TestAccountSets::badNamesCreateNothing()
{
    QFETCH(QString, name);
    AccountSetStore store(test::serverConfig());
    listedNames(store); // the catalog is open (with its log files) before we look
    const QStringList filesBefore = QDir(store.config().dataDir()).entryList(QDir::Files);
    const Status st = store.create(name, QString(), {});
    QCOMPARE(st.code(), Status::Code::InvalidName);
    // The server's catalog is shared with other suites running at the same
    // time: only this name's absence is ours to check.
    QVERIFY(!listedNames(store).contains(name.trimmed().toUpper()));
    if (store.config().backend == Backend::Sqlite)
        QCOMPARE(QDir(store.config().dataDir()).entryList(QDir::Files), filesBefore);
    // Dropping applies the same name rules and refuses without touching anything.
    QCOMPARE(store.drop(name).code(), Status::Code::InvalidName);
}

void TestAccountSets::failureHalfWayLeavesNothing_data()
{
    QTest::addColumn<int>("step");
    QTest::newRow("after the database is made") << int(AccountSetStore::Step::DatabaseCreated);
    QTest::newRow("after the schema") << int(AccountSetStore::Step::SchemaApplied);
    QTest::newRow("after the seeds") << int(AccountSetStore::Step::SeedsApplied);
    // Checkpointed exists only for the embedded engine, where the set is one file that is checked
    // once it is whole.
    if (test::backend() == Backend::Sqlite) // the one file of the embedded engine
        QTest::newRow("after the file is whole") << int(AccountSetStore::Step::Checkpointed);
    QTest::newRow("before the catalog row") << int(AccountSetStore::Step::BeforeCatalogRow);
    // -1 sets no fault hook; instead a seed statement naming a missing table makes the creation
    // fail.
    QTest::newRow("a broken seed statement") << -1;
}

void TestAccountSets::failureHalfWayLeavesNothing()
{
    QFETCH(int, step);
    AccountSetStore store(test::serverConfig());
    const QString name = test::uniqueName(QStringLiteral("fail")).toUpper();
    QStringList seeds = {QStringLiteral("INSERT INTO CKDA (code, name) VALUES ('01', '主仓')")};
    if (step < 0)
        seeds << QStringLiteral("INSERT INTO no_such_table VALUES (1)");
    else
        store.setFaultHook([step](AccountSetStore::Step s) { return int(s) != step; });
    const Status st = store.create(name, QString(), seeds);
    QVERIFY(!st.ok());
    QVERIFY(!listedNames(store).contains(name));
    QVERIFY(!databaseExists(store, name));
    // The name is free again.
    store.setFaultHook({});
    QVERIFY(store.create(name, QString(), {}).ok());
    QVERIFY(store.drop(name).ok());
}

void TestAccountSets::damagedFileIsNeitherNamedNorListed_data()
{
    // -2 keeps half of the file.
    QTest::addColumn<qint64>("keep"); // bytes left of the finished file; -1: a page overwritten
    QTest::newRow("empty file") << qint64(0);
    QTest::newRow("cut in half") << qint64(-2);
    QTest::newRow("damaged page") << qint64(-1);
}

void TestAccountSets::damagedFileIsNeitherNamedNorListed()
{
    if (test::backend() != Backend::Sqlite)
        QSKIP("the embedded engine's file");
    QFETCH(qint64, keep);
    AccountSetStore store(test::serverConfig());
    const QString name = test::uniqueName(QStringLiteral("damaged")).toUpper();
    // The set is built under this working name before it becomes NAME.db; that is the file the
    // hook damages.
    const QString work = store.config().dataDir() + QLatin1Char('/') + name + QLatin1String(".db.new");
    // What a full disk does to a file between writing and checking it.
    store.setFaultHook([&](AccountSetStore::Step s) {
        // Only the Checkpointed step is touched, after the file is written whole and before it is
        // checked.
        if (s != AccountSetStore::Step::Checkpointed)
            return true;
        QFile f(work);
        // A file that cannot be opened also fails the creation, so the test fails on the outcome
        // check, not silently.
        if (!f.open(QIODevice::ReadWrite))
            return false;
        const qint64 size = f.size();
        if (keep >= 0) {
            f.resize(keep);
        } else if (keep == -2) {
            f.resize(size / 2);
        } else {
            // The file's last 4096 bytes are overwritten, leaving its size unchanged.
            f.seek(size - 4096); // the last page: a table's rows
            f.write(QByteArray(4096, '\xA5'));
        }
        return true;
    });
    const Status st = store.create(name, QString(), {QStringLiteral("INSERT INTO CKDA (code, name) VALUES ('01', '主仓')")});
    store.setFaultHook({});
    QVERIFY(!st.ok());
    // The refusal names the damage in the user's words, and nothing of the set is listed or left
    // on disk.
    QCOMPARE(st.message(), QStringLiteral("新建的账套文件已损坏(磁盘已满?),账套未建立."));
    QVERIFY(!listedNames(store).contains(name));
    QVERIFY(!databaseExists(store, name));
}

// There is no Checkpointed row, so these steps apply to both engines.
void TestAccountSets::killedCreationNeverBlocksTheName_data()
{
    QTest::addColumn<int>("step");
    QTest::newRow("after the database is made") << int(AccountSetStore::Step::DatabaseCreated);
    QTest::newRow("after the schema") << int(AccountSetStore::Step::SchemaApplied);
    QTest::newRow("after the seeds") << int(AccountSetStore::Step::SeedsApplied);
    QTest::newRow("renamed, not yet listed") << int(AccountSetStore::Step::BeforeCatalogRow);
}

void TestAccountSets::killedCreationNeverBlocksTheName()
{
    QFETCH(int, step);
    AccountSetStore store(test::serverConfig());
    const QString name = test::uniqueName(QStringLiteral("killed")).toUpper();
    // creation_driver ends itself with exit code 9 when it reaches the given step, as a kill
    // would; without a fourth argument it does not wait for a shared start.
    QProcess driver;
    driver.start(QStringLiteral(TEVARO_CREATION_DRIVER),
                 {name, store.config().sqliteDataDir, QString::number(step)});
    QVERIFY(driver.waitForFinished(60000));
    QCOMPARE(driver.exitCode(), 9);
    QVERIFY(!listedNames(store).contains(name));
    // The next attempt clears what the killed one left and makes it.
    const Status st = store.create(name, QString(), {});
    QVERIFY2(st.ok(), qPrintable(st.message()));
    QVERIFY(listedNames(store).contains(name));
    // On the server, no database may remain whose name is the lower-case set name followed by '-',
    // as the killed attempt's work would be.
    if (store.config().backend == Backend::Postgres) {
        QString error;
        {
            QSqlDatabase server = Connections::open(store.config(), QStringLiteral("postgres"), QStringLiteral("probe"), &error);
            QVERIFY2(server.isOpen(), qPrintable(error));
            QSqlQuery q(server);
            q.prepare(QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname LIKE ?"));
            q.addBindValue(name.toLower() + QLatin1String("-%"));
            QVERIFY(q.exec() && q.next());
            QCOMPARE(q.value(0).toInt(), 0);
        }
        // The block has already dropped the query and the handle, so the probe connection can be
        // closed.
        Connections::close(QStringLiteral("probe"));
    }
    QVERIFY(store.drop(name).ok());
}

void TestAccountSets::commandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stderrHas");
    // @NAME@ is replaced by a unique name before the program is run.
    QTest::newRow("creates") << QStringList{"--new-account-set", "@NAME@", "--description", "说明"} << 0 << "";
    QTest::newRow("unknown option") << QStringList{"--new-account-set", "@NAME@", "--frobnicate"} << 2 << "未知的参数 --frobnicate.";
    QTest::newRow("missing value") << QStringList{"--new-account-set"} << 2 << "参数 --new-account-set 缺少取值.";
    QTest::newRow("bad backend") << QStringList{"--backend", "oracle", "--new-account-set", "@NAME@"} << 2 << "--backend";
    QTest::newRow("bad name") << QStringList{"--new-account-set", "../x"} << 2 << "账套名 \"../x\" 无效";
    // The line break is shown escaped as \n in the refusal, which keeps it to the single line
    // checked below.
    QTest::newRow("name with a line break") << QStringList{"--new-account-set", "AB\nCD"} << 2 << "\"AB\\nCD\"";
    QTest::newRow("no name") << QStringList{"--demo"} << 2 << "--new-account-set";
}

void TestAccountSets::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, stderrHas);
    const ServerConfig c = test::serverConfig();
    AccountSetStore store(c);
    const QString name = test::uniqueName(QStringLiteral("cli")).toUpper();
    args.replaceInStrings(QStringLiteral("@NAME@"), name);
    // The backend and server come first. A case that gives its own --backend (a bad one) keeps its
    // arguments first, followed by the data folder as --server.
    QStringList full = {QStringLiteral("--backend"), backendKey(c.backend), QStringLiteral("--server"),
                        c.backend == Backend::Sqlite ? c.dataDir() : c.server};
    if (!args.contains(QStringLiteral("--backend")))
        full += args;
    else
        full = args + QStringList{QStringLiteral("--server"), c.dataDir()};
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The command line reads the server user and catalog from settings; a scratch
    // settings folder keeps the developer's own untouched.
    const QString configHome = QDir::tempPath() + QStringLiteral("/tevaro-cli-settings-%1").arg(QCoreApplication::applicationPid());
    {
        QSettings s(configHome + QLatin1String("/Tevaro/tevaro.conf"), QSettings::IniFormat);
        s.setValue(QStringLiteral("pg/user"), c.pgUser);
        s.setValue(QStringLiteral("pg/masterDb"), c.pgMasterDb);
    }
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TEVARO_BIN), full);
    QVERIFY(p.waitForFinished(60000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QCOMPARE(p.exitCode(), exitCode);
    if (exitCode == 0) {
        QVERIFY2(err.isEmpty(), qPrintable(err));
        // Said in the language of its refusals.
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()), QStringLiteral("账套 %1 建立完成.\n").arg(name));
        QVERIFY(listedNames(store).contains(name));
        QVERIFY(store.drop(name).ok());
    } else {
        QVERIFY2(err.contains(stderrHas), qPrintable(err));
        // A refusal must be a single line on standard error.
        QCOMPARE(err.trimmed().count(QLatin1Char('\n')), 0); // one line
        // A refused run must have created nothing under the name.
        QVERIFY(!databaseExists(store, name));
    }
}

void TestAccountSets::settingsAreChecked_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("refused");
    // Sixty characters, wider than the password columns, so these are refused.
    const QString sixty(60, QLatin1Char('x'));
    QTest::newRow("backend misspelt") << "backend" << "postgresq" << true;
    QTest::newRow("backend") << "backend" << "postgresql" << false;
    QTest::newRow("empty data folder") << "sqlite/dataDir" << "" << true;
    QTest::newRow("relative data folder") << "sqlite/dataDir" << "data" << true;
    QTest::newRow("data folder") << "sqlite/dataDir" << "/srv/tevaro" << false;
    QTest::newRow("catalog name with a quote") << "pg/masterDb" << "cat\"alog" << true;
    QTest::newRow("catalog name") << "pg/masterDb" << "tevaro_master" << false;
    QTest::newRow("cashier password wider than its column") << "till/cashierDefaultPassword" << sixty << true;
    QTest::newRow("cashier password") << "till/cashierDefaultPassword" << "kelvimor" << false;
    QTest::newRow("sales password wider than its column") << "till/salesPassword" << sixty << true;
}

void TestAccountSets::settingsAreChecked()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, refused);
    QTemporaryDir dir;
    QSettings s(dir.filePath("tevaro.conf"), QSettings::IniFormat);
    // Keys under pg/ are given with the server backend chosen beside them.
    if (key.startsWith(QLatin1String("pg/")))
        s.setValue(QStringLiteral("backend"), QStringLiteral("postgresql"));
    s.setValue(key, value);
    QStringList problems;
    const ServerConfig c = ServerConfig::fromSettings(s, &problems);
    // Settings read from a file that does not exist give the defaults the refused value is
    // compared against.
    const ServerConfig defaults = ServerConfig::fromSettings(QSettings(dir.filePath("none.conf"), QSettings::IniFormat));
    if (!refused) {
        QCOMPARE(problems, QStringList());
        return;
    }
    QCOMPARE(problems.size(), 1);
    // Exactly one problem, naming the refused key at its start.
    QVERIFY2(problems.first().startsWith(QStringLiteral("设置 %1 无效").arg(key)), qPrintable(problems.first()));
    // The refused value is not used: the default stands.
    if (key == QLatin1String("backend"))
        QCOMPARE(c.backend, defaults.backend);
    QCOMPARE(c.sqliteDataDir, defaults.sqliteDataDir);
    QCOMPARE(c.pgMasterDb, defaults.pgMasterDb);
    QCOMPARE(c.schema.cashierDefaultPassword, QStringLiteral("kelvimor"));
    QCOMPARE(c.schema.tillSalesPassword, defaults.schema.tillSalesPassword);
}

void TestAccountSets::catalogNeverInsideAnAccountSet()
{
    if (test::backend() != Backend::Postgres)
        QSKIP("the embedded engine's catalog is its own file");
    test::TestAccountSet a;
    QVERIFY(a.ok());
    ServerConfig c = test::serverConfig();
    // The catalog setting is pointed at an existing account set's database.
    c.pgMasterDb = a.name().toLower();
    AccountSetStore store(c);
    QList<AccountSetInfo> sets;
    const Status st = store.list(&sets);
    // The store refuses that catalog with its reason.
    QCOMPARE(st.message(), QStringLiteral("设置 pg/masterDb 无效(数据库 %1 是一个账套),未使用.").arg(a.name().toLower()));
    // The refused catalog's server_db table was not created inside the account set.
    QVERIFY(!a.scalar("SELECT COUNT(*) FROM information_schema.tables WHERE table_name = 'server_db'").toInt());
}

void TestAccountSets::filesThatAreNotAccountSets_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("zero length") << "empty" << "账套文件 %1 是空文件,不是账套.";
    QTest::newRow("some other file") << "text" << "文件 %1 不是账套文件.";
    QTest::newRow("a database of something else") << "other" << "文件 %1 不是账套文件.";
    QTest::newRow("another program's database in log mode") << "wal" << "文件 %1 不是账套文件.";
    QTest::newRow("bare goods and operator tables") << "bare" << "文件 %1 不是账套文件.";
    QTest::newRow("a damaged page") << "damaged" << "账套文件 %1 已损坏,无法打开.";
}

void TestAccountSets::filesThatAreNotAccountSets()
{
    if (test::backend() != Backend::Sqlite)
        QSKIP("the embedded engine's files");
    QFETCH(QString, kind);
    QFETCH(QString, message);
    AccountSetStore store(test::serverConfig());
    const QString name = test::uniqueName(QStringLiteral("file")).toUpper();
    const QString path = store.config().dataDir() + QLatin1Char('/') + name + QLatin1String(".db");
    // A real set is created and then the last 4096 bytes of its file are overwritten.
    if (kind == QLatin1String("damaged")) {
        QVERIFY(store.create(name, QString(), {QStringLiteral("INSERT INTO CKDA (code, name) VALUES ('01', '主仓')")}).ok());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.seek(f.size() - 4096);
        f.write(QByteArray(4096, '\xA5'));
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        if (kind == QLatin1String("text"))
            f.write("not an account set\n");
        f.close();
        QStringList schema;
        // "other" and "wal" are databases with an unrelated table, the second in log mode; "bare"
        // has two of the set's table names but nothing else of its schema.
        if (kind == QLatin1String("other"))
            schema = QStringList{"CREATE TABLE notes (t TEXT)"};
        else if (kind == QLatin1String("wal"))
            schema = QStringList{"PRAGMA journal_mode = WAL", "CREATE TABLE notes (t TEXT)"};
        else if (kind == QLatin1String("bare"))
            schema = QStringList{"CREATE TABLE SPDA (code TEXT)", "CREATE TABLE CZYDA (czyid TEXT)"};
        if (!schema.isEmpty()) {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            for (const QString &sql : schema)
                QVERIFY(QSqlQuery(db).exec(sql));
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("other"));
        }
    }
    // No side file may exist before the open, so any found after it would be the open's doing.
    const QStringList beside = {path + "-wal", path + "-shm", path + "-journal"};
    for (const QString &side : beside)
        QVERIFY2(!QFileInfo::exists(side), qPrintable(side));
    // The file's bytes are captured before opening; equal bytes afterwards show that the refused
    // open wrote nothing into the file.
    const QByteArray before = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    Status st;
    QSqlDatabase db = store.open(name, QStringLiteral("t"), &st);
    QVERIFY(!db.isOpen());
    QCOMPARE(st.message(), message.arg(name));
    // Nothing was written into it, nor beside it.
    const QByteArray after = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    QCOMPARE(after, before);
    for (const QString &side : beside)
        QVERIFY2(!QFileInfo::exists(side), qPrintable(side));
    QFile::remove(path);
    // The damaged case has a catalog row from its creation, which this drop removes; the result is
    // not checked because the other kinds have none.
    store.drop(name);
}

void TestAccountSets::reopeningKeepsTheTillsLog()
{
    if (test::backend() != Backend::Sqlite)
        QSKIP("the embedded engine's file locks");
    // The fixture holds the warehouse, goods, till, cashier and payment rows a till needs to ring
    // up a sale.
    test::TestAccountSet f(kTillRows);
    QVERIFY2(f.ok(), qPrintable(f.status().message()));
    const QString dataDir = f.store().config().dataDir();
    const QString path = dataDir + QLatin1Char('/') + f.name() + QLatin1String(".db");
    QVERIFY(f.scalar("SELECT COUNT(*) FROM SPDA").toInt() == 1);
    // 更换操作员: the set is opened anew beside the session's connection.
    Status st;
    QSqlDatabase session = f.store().open(f.name(), QStringLiteral("main2"), &st);
    QVERIFY2(session.isOpen(), qPrintable(st.message()));

    // A till rings up a sale and closes the file.
    const QString sale = runTill(dataDir, f.name(), {"sale", "--till", "001", "--cashier", "001", "--item", "A1:2",
                                                     "--pay", "001:6"});
    QVERIFY2(sale.contains(QStringLiteral("销售单号")), qPrintable(sale));
    // The log this process writes into is still the one in the folder.
    QVERIFY(QFileInfo::exists(path + QLatin1String("-wal")));
    // No file this process holds open has been removed from the folder: the till's closing did not
    // leave this process writing to a log that is gone.
    QCOMPARE(deletedFilesHeld(path), QStringList());

    // The program saves afterwards: another till reads what it saved ...
    QSqlQuery q(session);
    // A new payment method written through the session's connection must be seen by the next till
    // started.
    QVERIFY(q.exec(QStringLiteral("INSERT INTO syfkfs (code, name, yn_ce) VALUES ('002', '支票', '否')")));
    const QString setup = runTill(dataDir, f.name(), {"setup"});
    QVERIFY2(setup.contains(QStringLiteral("支票")), qPrintable(setup));
    // ... and the program reads the till's sales, this one and the next.
    QVERIFY(runTill(dataDir, f.name(), {"sale", "--till", "001", "--cashier", "001", "--item", "A1:1", "--pay", "001:3"})
                .contains(QStringLiteral("销售单号")));
    QVERIFY(q.exec(QStringLiteral("SELECT kcsl FROM SPKCDA WHERE ckcode = '01' AND spcode = 'A1'")) && q.next());
    // The stock started with no stock row; sales of 2 and then 1 of A1 leave 0 - 2 - 1 = -3.
    QCOMPARE(q.value(0).toDouble(), -3.0);
    q.finish();
    QCOMPARE(deletedFilesHeld(path), QStringList());
    q = QSqlQuery();
    session = QSqlDatabase();
    // The connection is closed under the store's prefix for this set followed by the name it was
    // opened under.
    Connections::close(f.store().connectionPrefix(f.name()) + QLatin1String("main2"));
}

void TestAccountSets::lockedFileIsWaitedForNotDamaged()
{
    if (test::backend() != Backend::Sqlite)
        QSKIP("the embedded engine's file locks");
    AccountSetStore store(test::serverConfig());
    const QString name = test::uniqueName(QStringLiteral("fresh")).toUpper();
    QVERIFY(store.create(name, QString(), {}).ok());
    const QString dataDir = store.config().dataDir();
    // Another program writes into the freshly made set, holding it for a
    // few seconds, while three tills open it.
    const QString conn = QStringLiteral("holder");
    {
        QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        holder.setDatabaseName(dataDir + QLatin1Char('/') + name + QLatin1String(".db"));
        QVERIFY(holder.open());
        QSqlQuery q(holder);
        // An exclusive transaction holds the file against every other connection until COMMIT.
        QVERIFY(q.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO CKDA (code, name) VALUES ('09', '外仓')")));
        QProcess *openers[3];
        // All three openers get the current time as start, so they try at once while the file is
        // held.
        const QString start = QString::number(QDateTime::currentMSecsSinceEpoch());
        for (QProcess *&p : openers) {
            p = new QProcess;
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QStringLiteral(TEVARO_OPENING_DRIVER), {name, dataDir, start});
        }
        // The file stays held for six seconds while the openers wait, and each must still report
        // "ok" after the commit.
        QThread::msleep(6000);
        QVERIFY(q.exec(QStringLiteral("COMMIT")));
        for (QProcess *p : openers) {
            QVERIFY(p->waitForFinished(60000));
            QCOMPARE(QString::fromUtf8(p->readAllStandardOutput()).trimmed(), QStringLiteral("ok"));
            delete p;
        }
        q = QSqlQuery();
        holder.close();
    }
    // Removed only after the query and the handle have left scope, so no one still uses the
    // connection.
    QSqlDatabase::removeDatabase(conn);
    // The waiting opens kept what was written meanwhile.
    Status st;
    QSqlDatabase db = store.open(name, QStringLiteral("t"), &st);
    QVERIFY2(db.isOpen(), qPrintable(st.message()));
    QSqlQuery q(db);
    // The row committed by the holder is still there after the three opens, so the waiting openers
    // did not roll it back or overwrite it.
    QVERIFY(q.exec(QStringLiteral("SELECT name FROM CKDA WHERE code = '09'")) && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("外仓"));
    q = QSqlQuery();
    db = QSqlDatabase();
    QVERIFY(store.drop(name).ok());
}

void TestAccountSets::oneSetPerCreationRace()
{
    AccountSetStore store(test::serverConfig());
    // The catalog exists before the drivers start, so they race only over the set itself.
    QVERIFY(store.ensureCatalog().ok());
    for (int round = 0; round < 2; ++round) {
        const QString name = test::uniqueName(QStringLiteral("race")).toUpper();
        // -1 gives the drivers no step to die at, so each runs its creation to the end.
        const QStringList args{name, store.config().sqliteDataDir, QStringLiteral("-1")};
        const QStringList said = race(TEVARO_CREATION_DRIVER, {args, args, args});
        // One workstation makes it; the others are told in words.
        QCOMPARE(said.count(QStringLiteral("ok")), 1);
        for (const QString &line : said)
            QVERIFY2(line == QLatin1String("ok") || line == QStringLiteral("fail: 账套 %1 正在建立.").arg(name)
                         || line == QStringLiteral("fail: 账套 %1 已经存在.").arg(name),
                     qPrintable(line));
        // The name is listed once, and the set it names opens.
        QCOMPARE(listedNames(store).count(name), 1);
        Status st;
        QSqlDatabase db = store.open(name, QStringLiteral("t"), &st);
        QVERIFY2(db.isOpen(), qPrintable(st.message()));
        db = QSqlDatabase();
        QVERIFY(store.drop(name).ok());
    }
}

void TestAccountSets::ownerOnlyFiles()
{
    if (test::backend() != Backend::Sqlite)
        QSKIP("the embedded engine's files");
    ServerConfig c = test::serverConfig();
    // A sub-folder the store creates for itself, so its permissions are the store's own.
    c.sqliteDataDir += QLatin1String("/owner-only");
    AccountSetStore store(c);
    const QString name = test::uniqueName(QStringLiteral("own")).toUpper();
    QVERIFY(store.create(name, QString(), {}).ok());
    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
                        | QFile::ExeOther;
    // The folder, the catalog file and the set's file must give group and others nothing, and the
    // owner read and write.
    for (const QString &file : {c.sqliteDataDir, c.sqliteDataDir + "/master.db", c.sqliteDataDir + "/" + name + ".db"}) {
        const auto p = QFile::permissions(file);
        QVERIFY2(!(p & others), qPrintable(file));
        QVERIFY2((p & ownerOnly) == ownerOnly, qPrintable(file));
    }
    QVERIFY(store.drop(name).ok());
}

void TestAccountSets::refusedRowsAreNotEchoed()
{
    test::TestAccountSet a;
    QVERIFY(a.ok());
    // Longer than the password column, so the insert is refused.
    const QString secret = QStringLiteral("s3cret-") + QString(50, QLatin1Char('x'));
    QSqlQuery q(a.db());
    q.prepare(QStringLiteral("INSERT INTO skyda (skyid, skyname, skypass) VALUES ('S9', '王芳', ?)"));
    q.addBindValue(secret);
    QVERIFY(!q.exec());
    const QString shown = Status::fromSqlError(q.lastError(), test::backend()).message();
    QVERIFY(!shown.isEmpty());
    // The message shown for the refused row must not repeat the value that was bound.
    QVERIFY2(!shown.contains(QLatin1String("s3cret")), qPrintable(shown));
}

// A large embedded account set gets the planner's statistics once, when it is
// opened; a small one is not written to, a writer elsewhere is not waited for,
// and the server (which gathers its own) is never asked.
void TestAccountSets::plannerStatisticsGatheredOnce()
{
    test::TestAccountSet a;
    QVERIFY(a.ok());
    if (test::backend() != Backend::Sqlite) {
        // On the server, gathering is refused even with 0 as the second argument.
        QVERIFY(!PlannerStatistics::gatherIfMissing(a.db(), 0));
        return;
    }
    const auto scalar = [&](const char *sql) {
        QSqlQuery q(a.db());
        return q.exec(QString::fromLatin1(sql)) && q.next() ? q.value(0) : QVariant();
    };
    const auto hasStatistics = [&] {
        return scalar("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'sqlite_stat1'").isValid();
    };
    // The account set the fixture opened is far below the size that needs them.
    QVERIFY(!hasStatistics());
    // With the default second argument the fixture's small set is refused; with 0 below, the same
    // set gets its statistics.
    QVERIFY(!PlannerStatistics::gatherIfMissing(a.db()));
    QVERIFY(!hasStatistics());

    const QVariant timeout = scalar("PRAGMA busy_timeout");
    QSqlDatabase other = a.openAnother(QStringLiteral("writer"));
    QSqlQuery writer(other);
    // Another connection takes the write lock, so the gathering must give up rather than wait.
    QVERIFY(writer.exec(QStringLiteral("BEGIN IMMEDIATE")));
    QVERIFY(!PlannerStatistics::gatherIfMissing(a.db(), 0));
    QVERIFY(writer.exec(QStringLiteral("ROLLBACK")));
    QVERIFY(!hasStatistics());
    // The busy timeout is the same after the refused attempt as before it.
    QCOMPARE(scalar("PRAGMA busy_timeout"), timeout);

    QVERIFY(PlannerStatistics::gatherIfMissing(a.db(), 0));
    QVERIFY(hasStatistics());
    // A second call finds the statistics present and does nothing.
    QVERIFY(!PlannerStatistics::gatherIfMissing(a.db(), 0));
}

// Statistics taken once go stale as the books grow: a table that at least
// doubled by a thousand rows or more, or got an index without figures, is
// analysed again when the account set is opened; nothing else is written,
// and a set without statistics (a small one) is never given any.
void TestAccountSets::plannerStatisticsFollowGrowth()
{
    test::TestAccountSet a;
    QVERIFY(a.ok());
    if (test::backend() != Backend::Sqlite) {
        QVERIFY(PlannerStatistics::refreshStale(a.db()).isEmpty());
        return;
    }
    const auto members = [&](int from, int count) {
        QSqlQuery q(a.db());
        QVERIFY(q.exec(QStringLiteral("BEGIN")));
        q.prepare(QStringLiteral("INSERT INTO HYDA (code, name) VALUES (?, ?)"));
        for (int i = from; i < from + count; ++i) {
            q.addBindValue(QStringLiteral("M%1").arg(i, 6, 10, QLatin1Char('0')));
            q.addBindValue(QStringLiteral("会员%1").arg(i));
            QVERIFY(q.exec());
        }
        QVERIFY(q.exec(QStringLiteral("COMMIT")));
    };
    const auto recorded = [&] {
        return a.scalar(QStringLiteral("SELECT stat FROM sqlite_stat1 WHERE tbl = 'HYDA'")).toString().section(QLatin1Char(' '), 0, 0);
    };
    const QStringList none;
    const QStringList members1 = {QStringLiteral("HYDA")};

    members(0, 1000);
    // Without statistics nothing is refreshed, and no statistics table is made for the 1000 rows.
    QCOMPARE(PlannerStatistics::refreshStale(a.db()), none);
    QVERIFY(!a.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'sqlite_stat1'")).isValid());

    QVERIFY(PlannerStatistics::gatherIfMissing(a.db(), 0));
    // The first field of HYDA's stat row is its row count when analysed: 1000.
    QCOMPARE(recorded(), QStringLiteral("1000"));
    QCOMPARE(PlannerStatistics::refreshStale(a.db()), none);
    // 1999 rows, short of 2 x 1000, so nothing is refreshed.
    members(1000, 999);      // short of twice
    QCOMPARE(PlannerStatistics::refreshStale(a.db()), none);
    // 2000 rows is twice the 1000 recorded and 1000 more, so HYDA is analysed again and records
    // 2000.
    members(1999, 1);        // twice, by a thousand rows
    QCOMPARE(PlannerStatistics::refreshStale(a.db()), members1);
    QCOMPARE(recorded(), QStringLiteral("2000"));
    QCOMPARE(PlannerStatistics::refreshStale(a.db()), none);

    QVERIFY(a.exec(QStringLiteral("CREATE INDEX idx_test_hyda_name ON HYDA (name)")));
    // The new index has no figures of its own, so HYDA is analysed once more; the next call finds
    // nothing to do.
    QCOMPARE(PlannerStatistics::refreshStale(a.db()), members1);
    QCOMPARE(PlannerStatistics::refreshStale(a.db()), none);

    // Rows removed from the middle spread the ids without more rows.
    QVERIFY(a.exec(QStringLiteral("DELETE FROM HYDA WHERE rowid BETWEEN 2 AND 1999")));
    QVERIFY(a.exec(QStringLiteral("INSERT INTO HYDA (rowid, code) VALUES (9000, 'X')")));
    QCOMPARE(PlannerStatistics::refreshStale(a.db()), none);

    // A table empty when analysed that has since filled.
    QCOMPARE(a.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_stat1 WHERE tbl = 'SPLSZ'")).toInt(), 0);
    QSqlQuery q(a.db());
    // The recursive query counts 1 to 1000 and inserts one row per number, codes A1 to A1000.
    QVERIFY(q.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                                  "INSERT INTO SPLSZ (spcode, zy) SELECT 'A' || i, 'x' FROM n")));
    QCOMPARE(PlannerStatistics::refreshStale(a.db()), QStringList{QStringLiteral("SPLSZ")});
}

QTEST_GUILESS_MAIN(TestAccountSets)
#include "tst_accountsets.moc"
