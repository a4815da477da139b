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
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace tevaro;
using test::FakePrompt;
using test::ScriptedDialogs;

namespace {

// Settings pointing at the test server, as a user's would after set-up.
void writeServerSettings(QSettings &s)
{
    const ServerConfig c = test::serverConfig();
    s.setValue(QStringLiteral("backend"), backendKey(c.backend));
    s.setValue(QStringLiteral("sqlite/dataDir"), c.sqliteDataDir);
    s.setValue(QStringLiteral("pg/user"), c.pgUser);
    s.setValue(QStringLiteral("pg/masterDb"), c.pgMasterDb);
}

QStringList operatorSeeds()
{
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
    bool refuse = false;

protected:
    void closeEvent(QCloseEvent *e) override
    {
        if (refuse)
            e->ignore();
        else
            e->accept();
    }
};

} // namespace

class TestShell : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init() { TEVARO_REQUIRE_BACKEND(); }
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
    void rightsPerCommand_data();
    void rightsPerCommand();
    void openOrRaise();
    void workingRangeFromTheClock();
    void closeOrderAndRefusingChild();

private:
    std::unique_ptr<AccountSetManager> makeManager(QSettings &s, FakePrompt &p, ScriptedDialogs &d,
                                                   NewAccountSetDialog::SeedProvider seeds = {});
    QTemporaryDir m_dir;
};

void TestShell::initTestCase()
{
    QString why;
    if (test::available(&why) && test::backend() == Backend::Postgres)
        qputenv("PGHOST", qEnvironmentVariable("TEVARO_TEST_PG_HOST").toLocal8Bit()); // "." is the local server
}

std::unique_ptr<AccountSetManager> TestShell::makeManager(QSettings &s, FakePrompt &p, ScriptedDialogs &d,
                                                          NewAccountSetDialog::SeedProvider seeds)
{
    if (!seeds)
        seeds = [](const ServerConfig &, bool, QString *) { return std::optional<QStringList>(operatorSeeds()); };
    return std::make_unique<AccountSetManager>(s, p, d, [&p, seeds](AccountSetStore &store, QWidget *parent) -> QDialog * {
        return new NewAccountSetDialog(store, p, seeds, parent);
    });
}

void TestShell::firstStartWritesDefaults()
{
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
    auto again = makeManager(s, p, d);
    again->openAtStart();
    QVERIFY2(p.shown.isEmpty(), qPrintable(p.texts().join('|')));

    // A server that cannot be reached: the connection message, an empty list.
    QSettings bad(m_dir.filePath(QStringLiteral("bad.ini")), QSettings::IniFormat);
    writeServerSettings(bad);
    bad.setValue("server", test::backend() == Backend::Sqlite ? QStringLiteral("/proc/no/such/folder")
                                                              : QStringLiteral("/tmp/no-such-socket-dir"));
    bad.setValue("dfdb", "X");
    auto m2 = makeManager(bad, p, d);
    m2->openAtStart();
    QCOMPARE(p.last(), QStringLiteral("连接数据库时出错,请检查服务器是否已启动."));
    QCOMPARE(p.shown.last().caption, QStringLiteral("错误"));
    QCOMPARE(m2->grid()->rowCount(), 0);
}

void TestShell::preselectsByPrefix()
{
    const QString prefix = test::uniqueName(QStringLiteral("P")).toUpper();
    AccountSetStore store(test::serverConfig());
    for (const QString &suffix : {QStringLiteral("_A"), QStringLiteral("_ABCD"), QStringLiteral("_ABX")})
        QVERIFY(store.create(prefix + suffix, QStringLiteral("d"), {}).ok());
    QSettings s(m_dir.filePath(QStringLiteral("pre.ini")), QSettings::IniFormat);
    writeServerSettings(s);
    s.setValue("server", ".");
    s.setValue("dfdb", prefix.toLower() + QStringLiteral("_ab"));
    FakePrompt p;
    ScriptedDialogs d;
    auto m = makeManager(s, p, d);
    m->openAtStart();
    QCOMPARE(m->currentName(), prefix + QStringLiteral("_ABCD"));
    // 刷新 goes back to the first row and keeps the server typed.
    m->refresh();
    QCOMPARE(m->grid()->currentRow(), 0);
    for (const QString &suffix : {QStringLiteral("_A"), QStringLiteral("_ABCD"), QStringLiteral("_ABX")})
        QVERIFY(store.drop(prefix + suffix).ok());
}

void TestShell::newIsOnlyForTheLocalServer_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("dot") << "." << true;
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
    m->createNew();
    if (allowed) {
        QCOMPARE(d.ran, QStringList{QStringLiteral("xjzt")});
        QVERIFY(p.shown.isEmpty());
    } else {
        QVERIFY(d.ran.isEmpty());
        QCOMPARE(p.last(), QStringLiteral("只有主服务器名为.的时候才能建立新的账套."));
        QCOMPARE(p.shown.last().caption, QStringLiteral("错误"));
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

    p.answers = {false};
    m->deleteCurrent();
    QCOMPARE(p.texts(), QStringList{QStringLiteral("是否决定删除名为 ") + name + QStringLiteral(" 的数据库（账套）?")});
    QVERIFY(store.exists(name));

    // A listed name that is no valid account-set name is never used as a path.
    p.clear();
    m->grid()->item(m->grid()->currentRow(), 0)->setText(QStringLiteral("../") + name);
    m->deleteCurrent();
    QCOMPARE(p.shown.size(), 2);
    QCOMPARE(p.shown.last().icon, Prompt::Icon::Error);
    QVERIFY(store.exists(name));

    p.clear();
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
    QTest::newRow("empty name") << "  " << "说明" << "请输入数据库名.";
    QTest::newRow("empty description") << "@N@" << "   " << "请输入账套说明.";
    QTest::newRow("taken in another case") << "@TAKEN_LOWER@" << "说明" << "数据库名已经存在，请重新输入.";
    QTest::newRow("invalid characters") << "A]B" << "说明" << "账套名称只能由1到50个英文字母、数字或下划线组成.";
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
    QVERIFY(store.create(taken, QStringLiteral("d"), {}).ok());
    name.replace(QStringLiteral("@N@"), fresh).replace(QStringLiteral("@TAKEN_LOWER@"), taken.toLower());
    FakePrompt p;
    NewAccountSetDialog dlg(store, p, [](const ServerConfig &, bool, QString *) { return std::optional<QStringList>(operatorSeeds()); });
    dlg.nameBox()->setText(name);
    dlg.descriptionBox()->setText(description);
    QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
    QCOMPARE(p.last(), message);
    const bool made = message == QStringLiteral("数据库建立完成.");
    QCOMPARE(dlg.result(), made ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QCOMPARE(store.exists(fresh), made);
    if (made) {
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
    NewAccountSetDialog dlg(store, p, [&](const ServerConfig &, bool demo, QString *) {
        askedForDemo = demo;
        return std::optional<QStringList>(operatorSeeds() << QStringLiteral("INSERT INTO no_such_table VALUES (1)"));
    });
    dlg.nameBox()->setText(name);
    dlg.descriptionBox()->setText(QStringLiteral("说明"));
    dlg.demoBox()->setChecked(true);
    // No to the question: the window stays with its entries, nothing is made.
    p.answers = {false};
    dlg.confirm();
    QVERIFY(!store.exists(name));
    QCOMPARE(dlg.nameBox()->text(), name);
    p.clear();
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
    QTest::newRow("picked from the list") << "001    张三" << "" << "001";
    QTest::newRow("typed in lower case") << "system" << "" << "SYSTEM";
    QTest::newRow("six characters taken before trimming") << " SYSTEM" << "" << "";
    QTest::newRow("wrong password") << "001" << "x" << "";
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
    QCOMPARE(dlg.operatorBox()->count(), 3);
    QCOMPARE(dlg.operatorBox()->itemText(0), QStringLiteral("001    张三"));
    QCOMPARE(dlg.operatorBox()->itemText(2), QStringLiteral("SYSTEM 系统管理员"));
    dlg.operatorBox()->setEditText(typed);
    dlg.passwordBox()->setText(password);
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
    QVERIFY(!dlg.prepare(a.store(), QString()));
    QCOMPARE(p.last(), QStringLiteral("连接数据服务器失败,请检查服务器名是否正确或服务器是否已启动."));
    QVERIFY(!dlg.loginButton()->isEnabled());
}

void TestShell::rightsPerCommand_data()
{
    QTest::addColumn<QString>("item");
    for (const MenuCommand &c : CommandTable::all())
        if (!c.window.isEmpty())
            QTest::newRow(qPrintable(c.item + QLatin1Char(' ') + c.path.last())) << c.item;
}

void TestShell::rightsPerCommand()
{
    QFETCH(QString, item);
    static std::unique_ptr<test::TestAccountSet> a;
    if (!a)
        a = std::make_unique<test::TestAccountSet>(operatorSeeds());
    QVERIFY(a->ok());
    const MenuCommand *cmd = CommandTable::byItem(item);
    // Every window is there (stand-ins); the operator holds exactly this right.
    WindowRegistry registry;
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
    QVERIFY(a->exec(QStringLiteral("DELETE FROM menu")));
    if (!cmd->right.isEmpty())
        QVERIFY(a->exec(QStringLiteral("INSERT INTO menu (czyid, czyname, menuname) VALUES ('OPX', '测试员', ?)"),
                        {cmd->right}));
    QVERIFY(cmd->hidden || main.action(item)->isEnabled());
    QWidget *w = main.runCommand(item);
    QVERIFY2(w, qPrintable(p.texts().join('|')));
    QCOMPARE(w->objectName(), cmd->window);
    QVERIFY(p.shown.isEmpty());
    // Every other command that tests a different right is refused, opening nothing.
    for (const MenuCommand &other : CommandTable::all()) {
        if (other.window.isEmpty() || other.right.isEmpty() || other.right == cmd->right)
            continue;
        p.clear();
        QVERIFY2(!main.runCommand(other.item), qPrintable(other.item));
        QCOMPARE(p.last(), QStringLiteral("您无权执行该功能。"));
        QCOMPARE(p.shown.last().icon, Prompt::Icon::Warning);
    }
    QCOMPARE(main.host().windows().size(), 1);
}

void TestShell::openOrRaise()
{
    test::TestAccountSet a(operatorSeeds());
    QVERIFY(a.ok());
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
    main.show();
    // Names are compared in full: the execution query is not the order window.
    QWidget *exec = main.runCommand(QStringLiteral("N84"));
    QWidget *order = main.runCommand(QStringLiteral("N31"));
    QVERIFY(exec && order && exec != order);
    QCOMPARE(made, 2);
    auto *sub = qobject_cast<QMdiSubWindow *>(order->parentWidget());
    QVERIFY(sub);
    sub->showMinimized();
    main.runCommand(QStringLiteral("n84"));
    QCOMPARE(main.runCommand(QStringLiteral("N31")), order);
    QCOMPARE(made, 2);
    QVERIFY(sub->isMinimized()); // raised in the state it has
    QCOMPARE(main.mdiArea()->activeSubWindow(), sub);
    // A window that freed itself is made anew.
    QPointer<QWidget> gone = order;
    sub->close();
    QTRY_VERIFY(gone.isNull());
    QVERIFY(main.runCommand(QStringLiteral("N31")));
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
    QList<QPointer<StubWindow>> windows;
    QStringList closedOrder;
    for (const QString &name : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}) {
        auto *w = new StubWindow;
        QObject::connect(w, &QObject::destroyed, &main, [&closedOrder, name] { closedOrder << name; });
        main.host().openOrRaise(name, [w] { return w; });
        windows << w;
    }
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
    p.answers = {false};
    QVERIFY(!main.close());
    QCOMPARE(p.last(), QStringLiteral("是否要退出程序？"));
    QVERIFY(!main.close());
    QVERIFY(!closed);
    windows[1]->refuse = false;
    main.runCommand(QStringLiteral("N8"));
    QVERIFY(changed);
    QTRY_COMPARE(closedOrder, (QStringList{QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")}));
    QVERIFY(main.close());
    QVERIFY(closed);
}

QTEST_MAIN(TestShell)
#include "tst_shell.moc"
