/*
 * Qt Test suite for the shell: the account-set manager, the new-account-set dialog, the login
 * dialog, the main form's rights, window hosting and working period, and a table of further fault
 * cases. Each test builds its own INI settings file under the shared temporary folder m_dir and
 * uses a FakePrompt that records every message and hands out queued answers. A ScriptedDialogs
 * records which dialogs ran and plays scripts against them. makeManager wires an AccountSetManager
 * to a NewAccountSetDialog whose seed provider defaults to operatorSeeds. faultsFound runs one
 * std::function per data row and passes it the temporary folder through ShellCase.
 */
#include "AccountSetManager.h"
#include "AccountSetStore.h"
#include "Clock.h"
#include "CommandTable.h"
#include "FakePrompt.h"
#include "LoginDialog.h"
#include "LoginService.h"
#include "MainForm.h"
#include "NewAccountSetDialog.h"
#include "PasswordHash.h"
#include "Session.h"
#include "TestEnv.h"
#include "Workstation.h"
#include "Connections.h"
#include "Shell.h"
#include "Splash.h"
#include "WindowHost.h"
#include "WindowRegistry.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTimer>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QFile>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

using namespace tevaro;
using test::FakePrompt;
using test::ScriptedDialogs;

namespace {

// Settings pointing at the test server, as a user's would after set-up.
void writeServerSettings(QSettings &s)
{
    // Only backend, data folder, user and master database are written; "server" and "dfdb" are
    // left to the caller, so firstStartWritesDefaults can see what the manager writes for them on
    // its own.
    const ServerConfig c = test::serverConfig();
    s.setValue(QStringLiteral("backend"), backendKey(c.backend));
    s.setValue(QStringLiteral("sqlite/dataDir"), c.sqliteDataDir);
    s.setValue(QStringLiteral("pg/user"), c.pgUser);
    s.setValue(QStringLiteral("pg/masterDb"), c.pgMasterDb);
}

// Three operators: SYSTEM and 001 share the hash of the empty password and OPX needs "Secret1".
// loginOutcomes and failedReloginKeepsTheSession count on exactly these three rows.
QStringList operatorSeeds()
{
    // One hash of the empty password serves both passwordless operators.
    const QString hash = PasswordHash::hash(QString());
    return {QStringLiteral("INSERT INTO CZYDA (czyid, czyname, pass) VALUES ('SYSTEM', '系统管理员', '%1')").arg(hash),
            QStringLiteral("INSERT INTO CZYDA (czyid, czyname, pass) VALUES ('001', '张三', '%1')").arg(hash),
            QStringLiteral("INSERT INTO CZYDA (czyid, czyname, pass) VALUES ('OPX', '测试员', '%1')")
                .arg(PasswordHash::hash(QStringLiteral("Secret1")))};
}

// A business window that may refuse to close.
class StubWindow : public QWidget
{
public:
    // Read at every close event, so a test can flip it between close attempts, as
    // closeOrderAndRefusingChild does for window b.
    bool refuse = false;

protected:
    // Ignoring the event leaves the window open, and that is what makes the host stop closing the
    // rest.
    void closeEvent(QCloseEvent *e) override
    {
        if (refuse)
            e->ignore();
        else
            e->accept();
    }
};

} // namespace

// Qt Test runs the private slots in their declared order; each _data slot feeds the slot of the
// same name with one run per row.
class TestShell : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Only exports PGHOST; tests that need the backend check for it themselves in init.
    void initTestCase();
    void init() { TEVARO_REQUIRE_BACKEND(); }
    // The shared account set goes while the application and the connections
    // still exist, not among the static destructors after main returns.
    void cleanupTestCase() { m_rightsSet.reset(); }
    void firstStartWritesDefaults();
    void preselectsByPrefix();
    void newIsOnlyForTheLocalServer_data();
    void newIsOnlyForTheLocalServer();
    void deleteAsksAndRefusesTamperedNames();
    void newAccountSetChecks_data();
    void newAccountSetChecks();
    void newAccountSetFailureLeavesNothing();
    void loginOutcomes_data();
    void loginOutcomes();
    void loginToAFileThatIsNoAccountSet();
    void rightsPerCommand_data();
    void rightsPerCommand();
    void openOrRaise();
    void workingRangeFromTheClock();
    void closeOrderAndRefusingChild();
    void faultsFound_data();
    void faultsFound();

private:
    // The seed provider is optional; without one the new dialog seeds the three test operators.
    std::unique_ptr<AccountSetManager> makeManager(QSettings &s, FakePrompt &p, ScriptedDialogs &d,
                                                   NewAccountSetDialog::SeedProvider seeds = {});
    // Removed with the test object; every test keeps its settings file in here under its own name.
    QTemporaryDir m_dir;
    std::unique_ptr<test::TestAccountSet> m_rightsSet; // shared by the rows of rightsPerCommand
};

void TestShell::initTestCase()
{
    // PGHOST is set only when the test server is available and runs Postgres; the reason text
    // filled in by available is not used here.
    QString why;
    if (test::available(&why) && test::backend() == Backend::Postgres)
        qputenv("PGHOST", qEnvironmentVariable("TEVARO_TEST_PG_HOST").toLocal8Bit()); // "." is the local server
}

std::unique_ptr<AccountSetManager> TestShell::makeManager(QSettings &s, FakePrompt &p, ScriptedDialogs &d,
                                                          NewAccountSetDialog::SeedProvider seeds)
{
    // The default ignores the server config, the demo flag and the error out-parameter, and always
    // returns the three operator rows.
    if (!seeds)
        seeds = [](const ServerConfig &, bool, QString *) { return std::optional<QStringList>(operatorSeeds()); };
    // The factory captures the FakePrompt by reference, so the prompt must outlive the manager;
    // the seed provider is copied into it. Each call builds a new dialog under the given parent.
    return std::make_unique<AccountSetManager>(s, p, d, [&p, seeds](AccountSetStore &store, QWidget *parent) -> QDialog * {
        return new NewAccountSetDialog(store, p, seeds, parent);
    });
}

void TestShell::firstStartWritesDefaults()
{
    // After openAtStart the manager must have written server "." and an empty but present dfdb.
    QSettings s(m_dir.filePath(QStringLiteral("first.ini")), QSettings::IniFormat);
    writeServerSettings(s);
    FakePrompt p;
    ScriptedDialogs d;
    auto m = makeManager(s, p, d);
    m->openAtStart();
    QCOMPARE(s.value("server").toString(), QStringLiteral("."));
    QVERIFY(s.contains("dfdb"));
    QCOMPARE(s.value("dfdb").toString(), QString());
    QCOMPARE(m->serverBox()->text(), QStringLiteral("."));
    // A catalog still missing is reported once and then made; from then on nothing is said.
    QVERIFY2(p.shown.size() <= 1, qPrintable(p.texts().join('|')));
    p.clear();
    // A second manager on the same settings file finds the catalog made by the first, so it must
    // show nothing.
    auto again = makeManager(s, p, d);
    again->openAtStart();
    QVERIFY2(p.shown.isEmpty(), qPrintable(p.texts().join('|')));

    // A server that cannot be reached: the connection message, an empty list.
    QSettings bad(m_dir.filePath(QStringLiteral("bad.ini")), QSettings::IniFormat);
    writeServerSettings(bad);
    // A path that cannot exist for either backend, so the connection fails rather than making a
    // folder or finding a socket.
    bad.setValue("server", test::backend() == Backend::Sqlite ? QStringLiteral("/proc/no/such/folder")
                                                              : QStringLiteral("/tmp/no-such-socket-dir"));
    // A remembered account set that the failed connection can never list.
    bad.setValue("dfdb", "X");
    auto m2 = makeManager(bad, p, d);
    m2->openAtStart();
    QCOMPARE(p.last(), QStringLiteral("连接数据库时出错,请检查服务器是否已启动."));
    QCOMPARE(p.shown.last().caption, QStringLiteral("错误"));
    QCOMPARE(m2->grid()->rowCount(), 0);
}

void TestShell::preselectsByPrefix()
{
    // Upper-cased unique prefix, so runs cannot collide with each other's account sets.
    const QString prefix = test::uniqueName(QStringLiteral("P")).toUpper();
    AccountSetStore store(test::serverConfig());
    for (const QString &suffix : {QStringLiteral("_A"), QStringLiteral("_ABCD"), QStringLiteral("_ABX")})
        QVERIFY(store.create(prefix + suffix, QStringLiteral("d"), {}).ok());
    QSettings s(m_dir.filePath(QStringLiteral("pre.ini")), QSettings::IniFormat);
    writeServerSettings(s);
    s.setValue("server", ".");
    // Worked example: the remembered "…_ab" is lower case and matches both …_ABCD and …_ABX but
    // not …_A; the expected pick is …_ABCD, the first of the two in alphabetical order, and the
    // lower-case setting shows that case is ignored.
    s.setValue("dfdb", prefix.toLower() + QStringLiteral("_ab"));
    FakePrompt p;
    ScriptedDialogs d;
    auto m = makeManager(s, p, d);
    m->openAtStart();
    QCOMPARE(m->currentName(), prefix + QStringLiteral("_ABCD"));
    // 刷新 goes back to the first row and keeps the server typed.
    m->refresh();
    // Refresh resets the selection to the first row instead of keeping the preselected one.
    QCOMPARE(m->grid()->currentRow(), 0);
    // The store is shared with other tests, so every set made here is dropped again.
    for (const QString &suffix : {QStringLiteral("_A"), QStringLiteral("_ABCD"), QStringLiteral("_ABX")})
        QVERIFY(store.drop(prefix + suffix).ok());
}

void TestShell::newIsOnlyForTheLocalServer_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("dot") << "." << true;
    // A leading blank is refused, so the server text is compared as typed, without trimming.
    QTest::newRow("blank before dot") << " ." << false;
    QTest::newRow("(local)") << "(local)" << false;
    QTest::newRow("machine name") << "shop-server" << false;
}

void TestShell::newIsOnlyForTheLocalServer()
{
    QFETCH(QString, server);
    QFETCH(bool, allowed);
    QSettings s(m_dir.filePath(QStringLiteral("gate.ini")), QSettings::IniFormat);
    writeServerSettings(s);
    s.setValue("server", ".");
    FakePrompt p;
    ScriptedDialogs d;
    auto m = makeManager(s, p, d);
    m->openAtStart();
    m->serverBox()->setText(server);
    // When allowed, the dialog named "xjzt" runs through ScriptedDialogs; when refused, no dialog
    // runs and only the message is shown.
    m->createNew();
    if (allowed) {
        QCOMPARE(d.ran, QStringList{QStringLiteral("xjzt")});
        QVERIFY(p.shown.isEmpty());
    } else {
        QVERIFY(d.ran.isEmpty());
        QCOMPARE(p.last(), QStringLiteral("只有主服务器名为.的时候才能建立新的账套."));
        QCOMPARE(p.shown.last().caption, QStringLiteral("错误"));
        // The refusal carries the caption 错误 together with the Information icon, and both are
        // pinned here.
        QCOMPARE(p.shown.last().icon, Prompt::Icon::Information);
    }
}

void TestShell::deleteAsksAndRefusesTamperedNames()
{
    const QString name = test::uniqueName(QStringLiteral("DEL")).toUpper();
    AccountSetStore store(test::serverConfig());
    QVERIFY(store.create(name, QStringLiteral("d"), {}).ok());
    QSettings s(m_dir.filePath(QStringLiteral("del.ini")), QSettings::IniFormat);
    writeServerSettings(s);
    s.setValue("server", ".");
    s.setValue("dfdb", name);
    FakePrompt p;
    ScriptedDialogs d;
    auto m = makeManager(s, p, d);
    m->openAtStart();
    QCOMPARE(m->currentName(), name);

    // FakePrompt takes its answers from this queue; No to the question must leave the set in
    // place.
    p.answers = {false};
    m->deleteCurrent();
    QCOMPARE(p.texts(), QStringList{QStringLiteral("是否决定删除名为 ") + name + QStringLiteral(" 的数据库（账套）?")});
    QVERIFY(store.exists(name));

    // A listed name that is no valid account-set name is never used as a path.
    p.clear();
    // The grid cell is edited directly to imitate a tampered name; the delete must then end with
    // an error and must not touch any path built from "../".
    m->grid()->item(m->grid()->currentRow(), 0)->setText(QStringLiteral("../") + name);
    m->deleteCurrent();
    // Two prompts, the last one an error, and the set still exists.
    QCOMPARE(p.shown.size(), 2);
    QCOMPARE(p.shown.last().icon, Prompt::Icon::Error);
    QVERIFY(store.exists(name));

    p.clear();
    // Refresh moves back to row 0, so the real name's row is found again by scanning the grid.
    m->refresh();
    for (int r = 0; r < m->grid()->rowCount(); ++r)
        if (m->grid()->item(r, 0)->text() == name)
            m->grid()->selectRow(r);
    m->deleteCurrent();
    QCOMPARE(p.last(), QStringLiteral("数据库（账套）已删除."));
    QVERIFY(!store.exists(name));
    QVERIFY(!m->listedNames().contains(name));
}

void TestShell::newAccountSetChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("message");
    // Names use placeholders because the unique names exist only at run time; @N@ becomes the
    // fresh name and @TAKEN_LOWER@ the taken one in lower case.
    QTest::newRow("empty name") << "  " << "说明" << "请输入数据库名.";
    QTest::newRow("empty description") << "@N@" << "   " << "请输入账套说明.";
    // The taken set was made upper case, so this row checks that the name clash is found
    // regardless of case.
    QTest::newRow("taken in another case") << "@TAKEN_LOWER@" << "说明" << "数据库名已经存在，请重新输入.";
    QTest::newRow("invalid characters") << "A]B" << "说明" << "账套名称只能由1到50个英文字母、数字或下划线组成.";
    // Worked example: " NEW… " is trimmed, so store.exists(fresh) holds, while the description is
    // stored as " 说明 " with its blanks, as checked further down.
    QTest::newRow("made") << " @N@ " << " 说明 " << "数据库建立完成.";
}

void TestShell::newAccountSetChecks()
{
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(QString, message);
    AccountSetStore store(test::serverConfig());
    const QString fresh = test::uniqueName(QStringLiteral("NEW")).toUpper();
    const QString taken = test::uniqueName(QStringLiteral("TAKEN")).toUpper();
    // Made for every row and dropped at the end, so each row starts with one taken name.
    QVERIFY(store.create(taken, QStringLiteral("d"), {}).ok());
    name.replace(QStringLiteral("@N@"), fresh).replace(QStringLiteral("@TAKEN_LOWER@"), taken.toLower());
    FakePrompt p;
    NewAccountSetDialog dlg(store, p, [](const ServerConfig &, bool, QString *) { return std::optional<QStringList>(operatorSeeds()); });
    dlg.nameBox()->setText(name);
    dlg.descriptionBox()->setText(description);
    QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
    QCOMPARE(p.last(), message);
    // Whether a set was made is read from the expected message; only the last row expects one.
    const bool made = message == QStringLiteral("数据库建立完成.");
    QCOMPARE(dlg.result(), made ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QCOMPARE(store.exists(fresh), made);
    if (made) {
        // The first prompt is the confirmation question and the last one is the completion
        // message.
        QCOMPARE(p.shown.first().text, QStringLiteral("是否决定建立名为 ") + fresh + QStringLiteral(" 的数据库（账套）?"));
        QList<AccountSetInfo> sets;
        QVERIFY(store.list(&sets).ok());
        for (const AccountSetInfo &s : sets)
            if (s.name == fresh)
                QCOMPARE(s.description, QStringLiteral(" 说明 "));
        QVERIFY(store.drop(fresh).ok());
    }
    QVERIFY(store.drop(taken).ok());
}

void TestShell::newAccountSetFailureLeavesNothing()
{
    AccountSetStore store(test::serverConfig());
    const QString name = test::uniqueName(QStringLiteral("BROKEN")).toUpper();
    FakePrompt p;
    bool askedForDemo = false;
    // Records the demo flag and appends an insert into a table that does not exist, so seeding
    // fails after the set has begun to be made.
    NewAccountSetDialog dlg(store, p, [&](const ServerConfig &, bool demo, QString *) {
        askedForDemo = demo;
        return std::optional<QStringList>(operatorSeeds() << QStringLiteral("INSERT INTO no_such_table VALUES (1)"));
    });
    dlg.nameBox()->setText(name);
    dlg.descriptionBox()->setText(QStringLiteral("说明"));
    dlg.demoBox()->setChecked(true);
    // No to the question: the window stays with its entries, nothing is made.
    p.answers = {false};
    // Answering No must keep the dialog's entries and create nothing.
    dlg.confirm();
    QVERIFY(!store.exists(name));
    QCOMPARE(dlg.nameBox()->text(), name);
    p.clear();
    // This time the seeding runs and fails; the set must be gone afterwards and the dialog
    // rejected.
    dlg.confirm();
    QVERIFY(askedForDemo);
    QCOMPARE(p.shown.last().icon, Prompt::Icon::Error);
    QVERIFY(!store.exists(name));
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
}

void TestShell::loginOutcomes_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("loggedIn"); // empty: refused
    // A line picked from the list carries the code and the name; only the code "001" is logged in.
    QTest::newRow("picked from the list") << "001    张三" << "" << "001";
    QTest::newRow("typed in lower case") << "system" << "" << "SYSTEM";
    // Worked example: the first six characters of " SYSTEM" are " SYSTE", which trims to "SYSTE",
    // an unknown code, so the login is refused.
    QTest::newRow("six characters taken before trimming") << " SYSTEM" << "" << "";
    QTest::newRow("wrong password") << "001" << "x" << "";
    // Codes match regardless of case ("system", "opx"), but passwords must match exactly.
    QTest::newRow("password letter case counts") << "OPX" << "secret1" << "";
    QTest::newRow("right password") << "opx" << "Secret1" << "OPX";
    QTest::newRow("unknown operator") << "999" << "" << "";
}

void TestShell::loginOutcomes()
{
    QFETCH(QString, typed);
    QFETCH(QString, password);
    QFETCH(QString, loggedIn);
    test::TestAccountSet a(operatorSeeds());
    QVERIFY(a.ok());
    Session session;
    FakePrompt p;
    LoginDialog dlg(session, p);
    QVERIFY(dlg.prepare(a.store(), a.name()));
    // Worked example: each entry is the code padded to six characters and then a space, so "001"
    // gets four spaces and "SYSTEM" one; 001 comes first and SYSTEM last.
    QCOMPARE(dlg.operatorBox()->count(), 3);
    QCOMPARE(dlg.operatorBox()->itemText(0), QStringLiteral("001    张三"));
    QCOMPARE(dlg.operatorBox()->itemText(2), QStringLiteral("SYSTEM 系统管理员"));
    dlg.operatorBox()->setEditText(typed);
    dlg.passwordBox()->setText(password);
    // Return in the password box triggers the login.
    QTest::keyClick(dlg.passwordBox(), Qt::Key_Return);
    if (loggedIn.isEmpty()) {
        QCOMPARE(p.last(), QStringLiteral("输入的操作员编码或密码不正确."));
        QCOMPARE(p.shown.last().caption, QStringLiteral("错误"));
        QVERIFY(session.operatorId().isEmpty());
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
    } else {
        QVERIFY2(p.shown.isEmpty(), qPrintable(p.texts().join('|')));
        QCOMPARE(session.operatorId(), loggedIn);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }
    // No account set chosen: the connection message, and the dialog is not shown.
    p.clear();
    // An empty account-set name fails prepare with the connection message and leaves the login
    // button disabled.
    QVERIFY(!dlg.prepare(a.store(), QString()));
    QCOMPARE(p.last(), QStringLiteral("连接数据服务器失败,请检查服务器名是否正确或服务器是否已启动."));
    QVERIFY(!dlg.loginButton()->isEnabled());
}

void TestShell::loginToAFileThatIsNoAccountSet()
{
    // Only the embedded engine keeps each account set as a file that can be left empty.
    if (test::backend() != Backend::Sqlite)
        QSKIP("the embedded engine's files");
    test::TestAccountSet a;
    QVERIFY(a.ok());
    const QString name = test::uniqueName(QStringLiteral("EMPTY")).toUpper();
    // A zero-byte file with a .db name in the data folder, so it shows up as a set.
    QFile empty(a.store().config().dataDir() + QLatin1Char('/') + name + QLatin1String(".db"));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    Session session;
    FakePrompt p;
    LoginDialog dlg(session, p);
    QVERIFY(!dlg.prepare(a.store(), name));
    QCOMPARE(p.texts(), QStringList{QStringLiteral("账套文件 %1 是空文件,不是账套.").arg(name)});
    // prepare must refuse the file without writing into it.
    QCOMPARE(empty.size(), 0); // nothing written into it
    QVERIFY(!dlg.loginButton()->isEnabled());
    empty.remove();
}

void TestShell::rightsPerCommand_data()
{
    QTest::addColumn<QString>("item");
    // One row per command that opens a window, named by its item and the last element of its menu
    // path.
    for (const MenuCommand &c : CommandTable::all())
        if (!c.window.isEmpty())
            QTest::newRow(qPrintable(c.item + QLatin1Char(' ') + c.path.last())) << c.item;
}

void TestShell::rightsPerCommand()
{
    QFETCH(QString, item);
    // One account set is made on first use and kept for every row; cleanupTestCase releases it
    // while the connections still exist.
    if (!m_rightsSet)
        m_rightsSet = std::make_unique<test::TestAccountSet>(operatorSeeds());
    test::TestAccountSet *a = m_rightsSet.get();
    QVERIFY(a->ok());
    const MenuCommand *cmd = CommandTable::byItem(item);
    // Every window is there (stand-ins); the operator holds exactly this right.
    WindowRegistry registry;
    // Every window the command table names gets a plain widget factory; the objectName checked
    // below is therefore not set by the factory.
    for (const MenuCommand &c : CommandTable::all())
        if (!c.window.isEmpty())
            registry.add(c.window, [](const WindowContext &) { return new QWidget; });
    Session session;
    session.setConnection(a->name(), a->db().connectionName());
    session.setOperatorId(QStringLiteral("OPX"));
    FakePrompt p;
    ScriptedDialogs d;
    FixedClock clock(QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
    MainForm main(session, p, d, clock, registry);
    // The set is shared, so the rights left by the previous row are removed before this row's
    // single right is granted.
    QVERIFY(a->exec(QStringLiteral("DELETE FROM menu")));
    if (!cmd->right.isEmpty())
        QVERIFY(a->exec(QStringLiteral("INSERT INTO menu (czyid, czyname, menuname) VALUES ('OPX', '测试员', ?)"),
                        {cmd->right}));
    // Hidden commands need not have an enabled action; every other command must have one.
    QVERIFY(cmd->hidden || main.action(item)->isEnabled());
    QWidget *w = main.runCommand(item);
    QVERIFY2(w, qPrintable(p.texts().join('|')));
    QCOMPARE(w->objectName(), cmd->window);
    QVERIFY(p.shown.isEmpty());
    // Every other command that tests a different right is refused, opening nothing.
    for (const MenuCommand &other : CommandTable::all()) {
        // Several commands can test the same right, so only commands with a different, non-empty
        // right are expected to be refused.
        if (other.window.isEmpty() || other.right.isEmpty() || other.right == cmd->right)
            continue;
        p.clear();
        QVERIFY2(!main.runCommand(other.item), qPrintable(other.item));
        QCOMPARE(p.last(), QStringLiteral("您无权执行该功能。"));
        QCOMPARE(p.shown.last().icon, Prompt::Icon::Warning);
    }
    // The refused commands opened nothing, so the one granted window is the only one hosted.
    QCOMPARE(main.host().windows().size(), 1);
}

void TestShell::openOrRaise()
{
    test::TestAccountSet a(operatorSeeds());
    QVERIFY(a.ok());
    // One right's name begins with the other's, so a prefix match would grant both windows through
    // either row.
    QVERIFY(a.exec(QStringLiteral("INSERT INTO menu (czyid, czyname, menuname) VALUES ('OPX', 'x', '采购订单')")));
    QVERIFY(a.exec(QStringLiteral("INSERT INTO menu (czyid, czyname, menuname) VALUES ('OPX', 'x', '采购订单执行情况')")));
    WindowRegistry registry;
    int made = 0;
    for (const char *w : {"cgdd", "cgddzxqk"})
        registry.add(QLatin1String(w), [&made](const WindowContext &) { ++made; return new QWidget; });
    Session session;
    session.setConnection(a.name(), a.db().connectionName());
    session.setOperatorId(QStringLiteral("OPX"));
    FakePrompt p;
    ScriptedDialogs d;
    FixedClock clock(QDateTime::currentDateTime());
    MainForm main(session, p, d, clock, registry);
    // The main form is shown so that the MDI area can host, activate and minimise subwindows.
    main.show();
    // Names are compared in full: the execution query is not the order window.
    QWidget *exec = main.runCommand(QStringLiteral("N84"));
    QWidget *order = main.runCommand(QStringLiteral("N31"));
    QVERIFY(exec && order && exec != order);
    QCOMPARE(made, 2);
    auto *sub = qobject_cast<QMdiSubWindow *>(order->parentWidget());
    QVERIFY(sub);
    // The order window is minimised and the other window raised, so asking for N31 again must
    // re-activate it without a new build.
    sub->showMinimized();
    main.runCommand(QStringLiteral("n84"));
    QCOMPARE(main.runCommand(QStringLiteral("N31")), order);
    QCOMPARE(made, 2);
    QVERIFY(sub->isMinimized()); // raised in the state it has
    QCOMPARE(main.mdiArea()->activeSubWindow(), sub);
    // A window that freed itself is made anew.
    QPointer<QWidget> gone = order;
    // Closing frees the child through deferred deletion, so the QPointer is polled until it
    // becomes null.
    sub->close();
    QTRY_VERIFY(gone.isNull());
    QVERIFY(main.runCommand(QStringLiteral("N31")));
    // The host holds no dead pointer: the next run builds a third widget.
    QCOMPARE(made, 3);
}

void TestShell::workingRangeFromTheClock()
{
    Session session;
    FakePrompt p;
    ScriptedDialogs d;
    WindowRegistry registry;
    // Thirty days, not a month: 1 March of a common year reaches back to 30 January.
    FixedClock clock(QDateTime(QDate(2027, 3, 1), QTime(10, 15)));
    MainForm main(session, p, d, clock, registry);
    QCOMPARE(session.periodStart(), QDateTime(QDate(2027, 1, 30), QTime(0, 0, 0)));
    QCOMPARE(session.periodEnd(), QDateTime(QDate(2027, 3, 1), QTime(23, 59, 59)));
    auto *start = main.findChild<QDateEdit *>(QStringLiteral("DateTimePicker2"));
    auto *end = main.findChild<QDateEdit *>(QStringLiteral("DateTimePicker1"));
    QCOMPARE(start->date(), QDate(2027, 1, 30));
    QCOMPARE(end->date(), QDate(2027, 3, 1));
    // The operator changes the date; the time part stays.
    end->setDate(QDate(2027, 2, 27));
    QCOMPARE(session.periodEnd(), QDateTime(QDate(2027, 2, 27), QTime(23, 59, 59)));
    // The operator label follows the session after the form was built.
    session.setOperatorId(QStringLiteral("SYSTEM"));
    QCOMPARE(main.findChild<QLabel *>(QStringLiteral("Label4"))->text(), QStringLiteral("SYSTEM"));
    QCOMPARE(main.minimumSize(), QSize(640, 480));
    // Every command of a window not built yet is in the menu, disabled.
    QVERIFY(!main.action(QStringLiteral("N32"))->isEnabled());
    QVERIFY(main.action(QStringLiteral("N8"))->isEnabled());
}

void TestShell::closeOrderAndRefusingChild()
{
    Session session;
    FakePrompt p;
    ScriptedDialogs d;
    WindowRegistry registry;
    FixedClock clock(QDateTime::currentDateTime());
    MainForm main(session, p, d, clock, registry);
    main.show();
    // QPointer turns null once a window is deleted, so the test can see which windows survive.
    QList<QPointer<StubWindow>> windows;
    QStringList closedOrder;
    for (const QString &name : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}) {
        auto *w = new StubWindow;
        // The destroyed signal records the close order; the connection to main ends with the form.
        QObject::connect(w, &QObject::destroyed, &main, [&closedOrder, name] { closedOrder << name; });
        main.host().openOrRaise(name, [w] { return w; });
        windows << w;
    }
    // b refuses, so a close from the last child on closes c and then stops.
    windows[1]->refuse = true;
    bool changed = false;
    main.setChangeOperatorHandler([&changed] { changed = true; });
    // 更换操作员 closes from the last child on and stops at one that refuses.
    main.runCommand(QStringLiteral("N8"));
    QTRY_COMPARE(closedOrder, QStringList{QStringLiteral("c")});
    QVERIFY(!changed);
    QVERIFY(windows[0] && windows[1]);
    // The exit question: No keeps everything; Yes with a refusing child keeps the program.
    bool closed = false;
    QObject::connect(&main, &MainForm::closed, &main, [&closed] { closed = true; });
    // No to the exit question keeps everything. The second close must also fail while b still
    // refuses, and closed must not be emitted.
    p.answers = {false};
    QVERIFY(!main.close());
    QCOMPARE(p.last(), QStringLiteral("是否要退出程序？"));
    QVERIFY(!main.close());
    QVERIFY(!closed);
    windows[1]->refuse = false;
    // With b willing, all three close in the order c, b, a and only then does the operator handler
    // run.
    main.runCommand(QStringLiteral("N8"));
    QVERIFY(changed);
    QTRY_COMPARE(closedOrder, (QStringList{QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")}));
    // Every child is now gone, so the close succeeds and emits closed.
    QVERIFY(main.close());
    QVERIFY(closed);
}

namespace {

// What a case of the fault table gets: a scratch folder for its settings.
struct ShellCase
{
    // Path of the shared temporary folder; each fault case names its own file inside it.
    QString dir;
    QString settingsFile(const char *name) const { return dir + QLatin1Char('/') + QLatin1String(name); }
};
using ShellFault = std::function<void(const ShellCase &)>;

// Cases built with this factory never open the new-account-set dialog, so it returns null.
std::unique_ptr<AccountSetManager> manager(QSettings &s, FakePrompt &p, ScriptedDialogs &d)
{
    return std::make_unique<AccountSetManager>(s, p, d, [](AccountSetStore &, QWidget *) -> QDialog * { return nullptr; });
}

// A failed login opened while logged in leaves the session's connection as it was.
void failedReloginKeepsTheSession(const ShellCase &)
{
    test::TestAccountSet a(operatorSeeds());
    QVERIFY(a.ok());
    Session session;
    FakePrompt p;
    LoginDialog dlg(session, p);
    QVERIFY(dlg.prepare(a.store(), a.name()));
    const QString connection = session.connectionName();
    // Same server settings, pointed at a folder or socket that does not exist.
    ServerConfig nowhere = test::serverConfig();
    if (nowhere.backend == Backend::Sqlite)
        nowhere.sqliteDataDir = QStringLiteral("/proc/no/such/folder");
    else
        nowhere.server = QStringLiteral("/tmp/no-such-socket-dir");
    AccountSetStore elsewhere(nowhere);
    QVERIFY(!dlg.prepare(elsewhere, a.name()));
    QCOMPARE(p.last(), QStringLiteral("连接数据服务器失败,请检查服务器名是否正确或服务器是否已启动."));
    // The failed prepare must leave the session's connection in place and working, as the count of
    // the three operators shows.
    QCOMPARE(session.connectionName(), connection);
    QSqlQuery q(session.db());
    QVERIFY2(q.exec(QStringLiteral("SELECT COUNT(*) FROM CZYDA")) && q.next(), qPrintable(q.lastError().text()));
    QCOMPARE(q.value(0).toInt(), 3);
    // A successful one takes the new connection and lets the old one go.
    q = QSqlQuery();
    QVERIFY(dlg.prepare(a.store(), a.name()));
    QVERIFY(session.connectionName() != connection);
    // The old connection name is no longer registered with QSqlDatabase.
    QVERIFY(!QSqlDatabase::contains(connection));
}

// The login opened by 更换操作员 remembers server and account set like the first one.
void changeOperatorRemembersTheChoice(const ShellCase &c)
{
    test::TestAccountSet a(operatorSeeds());
    QVERIFY(a.ok());
    QSettings s(c.settingsFile("change.ini"), QSettings::IniFormat);
    writeServerSettings(s);
    s.setValue("server", test::serverConfig().server);
    s.setValue("dfdb", a.name());
    FakePrompt p;
    ScriptedDialogs d;
    FixedClock clock(QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
    WindowRegistry registry;
    Shell shell(s, p, d, clock, registry, {});
    shell.start();
    QCOMPARE(shell.manager().currentName(), a.name());
    // The script for the next dialog logs in SYSTEM with an empty password and returns the
    // dialog's result.
    d.scripts << [](QDialog &dlg) {
        auto &login = static_cast<LoginDialog &>(dlg);
        login.operatorBox()->setEditText(QStringLiteral("SYSTEM"));
        QTest::mouseClick(login.loginButton(), Qt::LeftButton);
        return dlg.result();
    };
    shell.choose();
    QCOMPARE(shell.session().operatorId(), QStringLiteral("SYSTEM"));
    // The settings are overwritten behind the shell's back; the cancelled change of operator must
    // write the manager's current choice back.
    s.setValue("dfdb", QStringLiteral("OTHER"));
    s.setValue("server", QStringLiteral("elsewhere"));
    shell.changeOperator(); // cancelled: the operator stays
    QCOMPARE(s.value("dfdb").toString(), a.name());
    QCOMPARE(s.value("server").toString(), shell.manager().serverText());
    QCOMPARE(shell.session().operatorId(), QStringLiteral("SYSTEM"));
    // Hidden so that no shown main form is left behind for the later cases.
    shell.mainForm().hide();
}

// Closing the account-set manager ends the program at once, asked once; the
// windows keep their own captions and the program's icon.
void closingTheManagerEndsTheProgram(const ShellCase &c)
{
    QSettings s(c.settingsFile("quit.ini"), QSettings::IniFormat);
    writeServerSettings(s);
    FakePrompt p;
    ScriptedDialogs d;
    FixedClock clock(QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
    WindowRegistry registry;
    Shell shell(s, p, d, clock, registry, {});
    int asked = 0;
    // Counts exit requests; the program must ask exactly once.
    QObject::connect(&shell, &Shell::exitRequested, [&asked] { ++asked; });
    shell.start();
    QCOMPARE(shell.manager().windowTitle(), QStringLiteral("Tevaro软件 --【账套管理】"));
    QVERIFY(!QGuiApplication::applicationDisplayName().contains(QStringLiteral("Tevaro软件")));
    QVERIFY(!QApplication::windowIcon().isNull());
    // The program's own event loop, as main() runs it (it is ready for the
    // next one once it has ended).
    QTimer::singleShot(0, &shell.manager(), [&shell] { shell.manager().close(); });
    QTimer watchdog; // still running after it: the fault
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    watchdog.start(3000);
    const int ended = QCoreApplication::exec();
    watchdog.stop();
    QCOMPARE(ended, 0);
    QCOMPARE(asked, 1);
    // Windows left visible would carry over into the later cases.
    shell.manager().hide();
    shell.splash().hide();
}

// An account set another program has open is not deleted; its row stays.
void deleteOfAnAccountSetInUseIsRefused(const ShellCase &c)
{
    const ServerConfig config = test::serverConfig();
    AccountSetStore store(config);
    const QString name = test::uniqueName(QStringLiteral("USE")).toUpper();
    QVERIFY(store.create(name, QStringLiteral("在用"), operatorSeeds()));
    QString error;
    // The set is opened under a separate connection name; the scope ends the local handle and
    // query while the connection stays registered and open.
    const QString till = QStringLiteral("till-of-") + name; // another program's connection
    {
        QSqlDatabase other = Connections::open(
            config, config.backend == Backend::Sqlite ? config.dataDir() + QLatin1Char('/') + name + QLatin1String(".db") : name.toLower(),
            till, &error);
        QVERIFY2(other.isOpen(), qPrintable(error));
        QSqlQuery q(other);
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM CZYDA")) && q.next());
    }
    QSettings s(c.settingsFile("inuse.ini"), QSettings::IniFormat);
    writeServerSettings(s);
    s.setValue("server", config.server);
    s.setValue("dfdb", name);
    FakePrompt p;
    ScriptedDialogs d;
    auto m = manager(s, p, d);
    m->openAtStart();
    QCOMPARE(m->currentName(), name);
    // Yes to the delete question; the delete must still be refused because the set is in use.
    p.answers << true;
    m->deleteCurrent();
    QCOMPARE(p.last(), QStringLiteral("账套 %1 正在被其他程序使用,不能删除.").arg(name));
    QCOMPARE(p.shown.last().caption, QStringLiteral("错误"));
    QVERIFY(m->listedNames().contains(name));
    {
        // The other program's connection still writes after the refused delete.
        QSqlQuery q(QSqlDatabase::database(till, false));
        QVERIFY2(q.exec(QStringLiteral("INSERT INTO CKDA (code, name) VALUES ('99', '仍在')")), qPrintable(q.lastError().text()));
    }
    // Once that connection is closed, a fresh manager can delete the set.
    Connections::close(till);
    m->openAtStart();
    QCOMPARE(m->currentName(), name);
    p.answers << true;
    m->deleteCurrent();
    QCOMPARE(p.last(), QStringLiteral("数据库（账套）已删除."));
    QVERIFY(!m->listedNames().contains(name));
}

// 刷新 with a bare name on the embedded engine: refused, no folder made, the name remembered.
void refreshWithABareFolderName(const ShellCase &c)
{
    if (test::backend() != Backend::Sqlite)
        QSKIP("a bare server name is a host name on the server, not a folder");
    QSettings s(c.settingsFile("bare.ini"), QSettings::IniFormat);
    writeServerSettings(s);
    FakePrompt p;
    ScriptedDialogs d;
    auto m = manager(s, p, d);
    m->openAtStart();
    // Worked example: "srv" plus the process id, so no folder of that name is left from an earlier
    // run.
    const QString bare = QStringLiteral("srv%1").arg(QCoreApplication::applicationPid());
    p.clear();
    m->serverBox()->setText(bare);
    QTest::mouseClick(m->findChild<QPushButton *>(QStringLiteral("BitBtn4")), Qt::LeftButton);
    QCOMPARE(p.texts(), QStringList{QStringLiteral("连接数据库时出错,请检查服务器是否已启动.")});
    // No folder of the bare name appears in the working folder, the grid stays empty and the typed
    // name is still saved as the server.
    QVERIFY(!QDir::current().exists(bare));
    QCOMPARE(m->grid()->rowCount(), 0);
    QCOMPARE(s.value("server").toString(), bare);
}

// A catalog that is missing: the connection message once, then it is made.
void missingCatalogIsReportedOnceThenMade(const ShellCase &c)
{
    QSettings s(c.settingsFile("nocatalog.ini"), QSettings::IniFormat);
    writeServerSettings(s);
    // A fresh data folder or a unique master database, so the catalog is certainly missing.
    if (test::backend() == Backend::Sqlite)
        s.setValue("sqlite/dataDir", c.dir + QLatin1String("/fresh-data"));
    else
        s.setValue("pg/masterDb", test::uniqueName(QStringLiteral("cat")).toLower());
    FakePrompt p;
    ScriptedDialogs d;
    auto m = manager(s, p, d);
    m->openAtStart();
    QCOMPARE(p.texts(), QStringList{QStringLiteral("连接数据库时出错,请检查服务器是否已启动.")});
    QCOMPARE(p.shown.last().caption, QStringLiteral("错误"));
    QCOMPARE(m->grid()->rowCount(), 0);
    p.clear();
    // A second manager on the same settings finds the catalog made by the first and stays silent.
    auto again = manager(s, p, d);
    again->openAtStart();
    QVERIFY2(p.shown.isEmpty(), qPrintable(p.texts().join('|')));
}

// Message boxes speak Chinese and give the focus back to the control that had it.
void messageBoxesInChineseGiveTheFocusBack(const ShellCase &)
{
    QWidget window;
    auto *first = new QLineEdit(&window);
    auto *second = new QLineEdit(&window);
    second->move(0, 40);
    // Both line edits are in an active window, so focus can be set and read back.
    QVERIFY(test::showActive(window));
    second->setFocus();
    QStringList buttons;
    // Runs from the event loop while the box is modal; it collects the box's button texts, moves
    // the focus away and answers Yes.
    auto answer = [&buttons, first] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        for (QAbstractButton *b : box->buttons())
            buttons << b->text();
        first->setFocus(); // a box may leave the focus anywhere
        box->done(QMessageBox::Yes);
    };
    MessageBoxPrompt prompt;
    QTimer::singleShot(0, &window, answer);
    prompt.info(nullptr, QStringLiteral("此单据已审核入账成功."));
    // The box moved focus to the first edit, yet the prompt gives it back to the second.
    QCOMPARE(window.focusWidget(), second);
    QTimer::singleShot(0, &window, answer);
    prompt.ask(nullptr, QStringLiteral("删除后将不能恢复,是否删除此单据?"));
    // Worked example: the info box has one button and the question has two, so three texts are
    // collected across both boxes.
    QCOMPARE(buttons, (QStringList{QStringLiteral("确定"), QStringLiteral("是(&Y)"), QStringLiteral("否(&N)")}));
}

// A working period whose start is after its end is refused.
void periodStartAfterEndIsRefused(const ShellCase &)
{
    Session session;
    FakePrompt p;
    ScriptedDialogs d;
    FixedClock clock(QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
    WindowRegistry registry;
    MainForm main(session, p, d, clock, registry);
    auto *start = main.findChild<QDateEdit *>(QStringLiteral("DateTimePicker2"));
    auto *end = main.findChild<QDateEdit *>(QStringLiteral("DateTimePicker1"));
    // Worked example: the clock's day is 2026-12-12 and 30 days earlier is 2026-11-12, so a start
    // in 9999 is refused and the start stays at 11-12.
    start->setDate(QDate(9999, 9, 12));
    QCOMPARE(p.last(), QStringLiteral("开始日期不能晚于结束日期."));
    QCOMPARE(session.periodStart().date(), QDate(2026, 11, 12));
    QCOMPARE(start->date(), QDate(2026, 11, 12));
    // An end before the start is refused the same way and stays at 12-12.
    end->setDate(QDate(2026, 1, 1));
    QCOMPARE(session.periodEnd().date(), QDate(2026, 12, 12));
    start->setDate(QDate(2026, 12, 1)); // within the period: taken
    QCOMPARE(session.periodStart().date(), QDate(2026, 12, 1));
}

// A child window opens at the centre of the work area, at the size it gave
// itself (not its smaller size hint), and never larger than the area.
void windowsOpenCentred(const ShellCase &)
{
    Session session;
    FakePrompt p;
    ScriptedDialogs d;
    FixedClock clock(QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
    WindowRegistry registry;
    MainForm main(session, p, d, clock, registry);
    // A known size and an active window give the MDI viewport real dimensions to centre in.
    main.resize(1200, 800);
    QVERIFY(test::showActive(main));
    // The layout gives each probe a size hint smaller than the size it is resized to, so the host
    // must keep the resized size.
    auto probe = [](const QSize &size) {
        auto *w = new QWidget;
        (new QVBoxLayout(w))->addWidget(new QLabel(QStringLiteral("货品库存数量表"), w));
        w->resize(size);
        return w;
    };
    QWidget *w = main.host().openOrRaise(QStringLiteral("probe"), [&] { return probe(QSize(634, 403)); });
    QVERIFY(w);
    QCOMPARE(w->size(), QSize(634, 403));
    auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    const QPoint centre = main.mdiArea()->viewport()->rect().center();
    // Centres may differ by up to two pixels, which allows for integer rounding.
    QVERIFY2((sub->geometry().center() - centre).manhattanLength() <= 2,
             qPrintable(QStringLiteral("%1,%2").arg(sub->geometry().center().x()).arg(sub->geometry().center().y())));
    // Larger than the area in both directions, so it must be shrunk to fit the viewport.
    QWidget *big = main.host().openOrRaise(QStringLiteral("big"), [&] { return probe(QSize(3000, 2000)); });
    QVERIFY(big);
    QVERIFY(main.mdiArea()->viewport()->rect().contains(big->parentWidget()->geometry()));
    // A window of fixed size offers minimise and close, not maximise; a sizable one all three.
    QWidget *fixed = main.host().openOrRaise(QStringLiteral("fixed"), [&] {
        QWidget *f = probe(QSize(380, 320));
        f->setFixedSize(380, 320);
        return f;
    });
    QVERIFY(fixed);
    const Qt::WindowFlags fixedFlags = fixed->parentWidget()->windowFlags();
    QVERIFY(!(fixedFlags & Qt::WindowMaximizeButtonHint));
    QVERIFY(fixedFlags & Qt::WindowMinimizeButtonHint && fixedFlags & Qt::WindowCloseButtonHint);
    QVERIFY(sub->windowFlags() & Qt::WindowMaximizeButtonHint);
}

} // namespace

// Registers the std::function type so that QFETCH can read it from the data table.
Q_DECLARE_METATYPE(ShellFault)

// The faults found by using the shell: each row what the user did and what
// must hold afterwards.
void TestShell::faultsFound_data()
{
    QTest::addColumn<ShellFault>("run");
    QTest::newRow("a failed new login keeps the session") << ShellFault(failedReloginKeepsTheSession);
    QTest::newRow("更换操作员 remembers server and account set") << ShellFault(changeOperatorRemembersTheChoice);
    QTest::newRow("closing the manager ends the program") << ShellFault(closingTheManagerEndsTheProgram);
    QTest::newRow("an account set in use is not deleted") << ShellFault(deleteOfAnAccountSetInUseIsRefused);
    QTest::newRow("刷新 with a bare folder name") << ShellFault(refreshWithABareFolderName);
    QTest::newRow("a missing catalog: one message, then made") << ShellFault(missingCatalogIsReportedOnceThenMade);
    QTest::newRow("message boxes in Chinese give the focus back") << ShellFault(messageBoxesInChineseGiveTheFocusBack);
    QTest::newRow("a period whose start is after its end") << ShellFault(periodStartAfterEndIsRefused);
    QTest::newRow("windows open centred") << ShellFault(windowsOpenCentred);
}

void TestShell::faultsFound()
{
    QFETCH(ShellFault, run);
    // Every case gets the same temporary folder, which is why each one uses a settings file name
    // of its own.
    run(ShellCase{m_dir.path()});
}

QTEST_MAIN(TestShell)
#include "tst_shell.moc"
