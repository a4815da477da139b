/*
 * Tests the tree archive windows for categories and regions, plus the department and company
 * profile windows, against a seeded database. It covers adding, renaming, moving and deleting
 * nodes, including when another connection changes the same rows meanwhile. Each test builds a
 * Fixture from the masters seed, opens a window on its context, and checks both the stored rows
 * and the tree. The helpers find an item by exact name at any depth and measure its depth, so
 * placement is checked by name rather than by index. The concurrent cases use a second connection,
 * on its own thread or beside the account's, holding an uncommitted write while the window acts.
 */
#include "ArchiveKinds.h"
#include "ArchiveListWindow.h"
#include "BusyRetry.h"
#include "ChooserDialog.h"
#include "CompanyWindow.h"
#include "Dialect.h"
#include "LockWaits.h"
#include "DepartmentWindow.h"
#include "QueryRowsModel.h"
#include "RecordSet.h"
#include "TreeArchiveWindow.h"
#include "TreeKind.h"
#include "Workstation.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSemaphore>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <QTreeWidget>
#include <atomic>
#include <thread>

using namespace tevaro;
using namespace tevaro::test;

namespace {

// 饮料 > 碳酸饮料 > 可乐类; 食品 at the top; a region named by a customer.
QStringList masters()
{
    // Keys 1 to 4 are categories: 饮料 roots a three-level chain and 食品 is a free leaf. The customer
    // and supplier name 华东, the goods name 可乐类, and the staff row names the department, so those
    // nodes are in use.
    return {QStringLiteral("INSERT INTO LBDA (lbid, lbname) VALUES (1, '饮料')"),
            QStringLiteral("INSERT INTO LBDA (lbid, lbname, sjlbid) VALUES (2, '碳酸饮料', 1)"),
            QStringLiteral("INSERT INTO LBDA (lbid, lbname, sjlbid) VALUES (3, '可乐类', 2)"),
            QStringLiteral("INSERT INTO LBDA (lbid, lbname) VALUES (4, '食品')"),
            QStringLiteral("INSERT INTO DQDA (dqid, dqname) VALUES (1, '华东')"),
            QStringLiteral("INSERT INTO DQDA (dqid, dqname) VALUES (2, '华北')"),
            QStringLiteral("INSERT INTO BMDA (bmname) VALUES ('销售部')"),
            QStringLiteral("INSERT INTO RYDA (code, name, bm) VALUES ('01', '张三', '销售部')"),
            QStringLiteral("INSERT INTO KHDA (code, name, dq) VALUES ('K01', '客户甲', '华东')"),
            QStringLiteral("INSERT INTO GHSDA (code, name, dq) VALUES ('G01', '供应商甲', '华东')"),
            QStringLiteral("INSERT INTO SPDA (code, name, lb) VALUES ('A1', '可乐', '可乐类')")};
}

QTreeWidgetItem *item(QTreeWidget *tree, const QString &name)
{
    // Exact, recursive match: the first item with the name at any depth, or null when there is
    // none, which the tests use to check that a node is gone.
    const auto found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return found.value(0);
}

// Counts parents up to the top, so a top-level item has depth 0.
int depthOf(QTreeWidgetItem *i)
{
    int d = 0;
    for (QTreeWidgetItem *p = i->parent(); p; p = p->parent())
        ++d;
    return d;
}

struct Fixture : Workstation
{
    // Uses the masters seed unless rows are given; text and count run a scalar query, and count
    // gives 0 when the value is null or not a number.
    explicit Fixture(const QStringList &rows = masters()) : Workstation(rows) {}
    QString text(const QString &sql, const QVariantList &p = {}) { return account.scalar(sql, p).toString(); }
    int count(const QString &sql, const QVariantList &p = {}) { return account.scalar(sql, p).toInt(); }
};

} // namespace

class TestTrees : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // initTestCase checks the backend once for the whole class.
    void initTestCase() { TEVARO_REQUIRE_BACKEND(); }
    void addSiblingsAndChildren_data();
    void addSiblingsAndChildren();
    void nodesAddedAtOnceTakeKeysOfTheirOwn();
    void childOfANodeDeletedMeanwhileIsRefused();
    void renameOfANodeDeletedMeanwhileIsRefused();
    void emptyTree();
    void deleteRefusals_data();
    void deleteRefusals();
    void dropOntoADescendantIsRefused();
    void renamesCarryOver();
    void choosersOpenOnThePrefix();
    void departments();
    void companyProfile();
    void exitClosesTheChildWindow();
};

void TestTrees::addSiblingsAndChildren_data()
{
    // at is the node selected, child chooses the child button over the sibling button, and parent
    // is the expected parent's name.
    QTest::addColumn<QString>("at");
    QTest::addColumn<bool>("child");
    QTest::addColumn<QString>("parent"); // "" top level
    QTest::newRow("sibling at the top") << "食品" << false << "";
    QTest::newRow("child at the top") << "食品" << true << "食品";
    QTest::newRow("sibling on the second level") << "碳酸饮料" << false << "饮料";
    QTest::newRow("child on the second level") << "碳酸饮料" << true << "碳酸饮料";
    QTest::newRow("child on the third level") << "可乐类" << true << "可乐类";
}

void TestTrees::addSiblingsAndChildren()
{
    QFETCH(QString, at);
    QFETCH(bool, child);
    QFETCH(QString, parent);
    Fixture f;
    TreeArchiveWindow w(TreeKinds::categories(), f.context());
    w.tree()->setCurrentItem(item(w.tree(), at));
    // BitBtn3 adds a child under the selected node, and BitBtn1 adds a sibling beside it.
    QTest::mouseClick(w.button(child ? QStringLiteral("BitBtn3") : QStringLiteral("BitBtn1")), Qt::LeftButton);
    QTreeWidgetItem *added = w.tree()->currentItem();
    // The new node starts with an empty name and is current, ready to be named in place.
    QVERIFY(added && added->text(0).isEmpty());
    added->setText(0, QStringLiteral("新类  ")); // the name typed in place, stored without trailing blanks
    QVERIFY(f.prompt.shown.isEmpty());
    QCOMPARE(f.count("SELECT lbid FROM LBDA WHERE lbname = '新类'"), 5); // max + 1
    if (parent.isEmpty())
        QVERIFY(f.account.scalar("SELECT sjlbid FROM LBDA WHERE lbname = '新类'").isNull());
    else
        QCOMPARE(f.text("SELECT p.lbname FROM LBDA c JOIN LBDA p ON p.lbid = c.sjlbid WHERE c.lbname = '新类'"), parent);
    // After reading the tree again from the rows, the node sits one level below its parent, or at
    // depth 0 at the top.
    QVERIFY(w.reload());
    QCOMPARE(depthOf(item(w.tree(), QStringLiteral("新类"))), parent.isEmpty() ? 0 : depthOf(item(w.tree(), parent)) + 1);
}

// Another workstation adds a node in the same moment (its key taken, not
// yet committed): this one waits for it and takes the next key, instead of
// being refused the same key. The other workstation commits only once this
// one is known to wait for it.
void TestTrees::nodesAddedAtOnceTakeKeysOfTheirOwn()
{
    // On the embedded engine the window's wait is seen through a busy callback; on a server, a
    // probe connection counts the sessions waiting for locks.
    Fixture f;
    TreeArchiveWindow w(TreeKinds::categories(), f.context());
    const bool sqlite = f.account.dialect().backend() == Backend::Sqlite;
    std::atomic<bool> windowWaits{false}; // the embedded engine made the window's act wait
    // The watch sets windowWaits when the window's connection has to wait on a busy database,
    // which the other thread polls on SQLite.
    const BusyWatch watch(f.account.db(), [&windowWaits] { windowWaits = true; });
    const QString source = f.account.db().connectionName();
    QSemaphore added;
    QString otherError;
    // The thread opens its own cloned connections, since a Qt database connection may be used only
    // from the thread that made it.
    std::thread other([&] {
        const QString name = QStringLiteral("tree-other");
        const QString probeName = QStringLiteral("tree-probe");
        {
            QSqlDatabase db = QSqlDatabase::cloneDatabase(source, name);
            QSqlDatabase probe = QSqlDatabase::cloneDatabase(source, probeName);
            QString why;
            // SQLite needs no probe connection, because the busy callback stands in for it.
            if (db.open() && Dialect::of(db).configure(db, &why) && (sqlite || probe.open())) {
                QSqlQuery q(db);
                if (!q.exec(Dialect::of(db).beginWrite())
                    || !q.exec(QStringLiteral("INSERT INTO LBDA (lbid, lbname) VALUES (5, '糖果')")))
                    otherError = q.lastError().text();
                // Released whether or not the insert worked, so the main thread's acquire never
                // blocks for good.
                added.release();
                // The commit is held until the window is seen waiting, so key 5 becomes visible
                // only then and the window has to take 6.
                if (!pollUntil([&] { return sqlite ? windowWaits.load() : sessionsWaitingForLocks(probe) == 1; }))
                    otherError = QStringLiteral("the window's act never waited for this one");
                if (!q.exec(QStringLiteral("COMMIT")))
                    otherError = q.lastError().text();
            } else {
                // Errors from both connections and the configure step are joined into one failure
                // message.
                otherError = db.lastError().text() + why + probe.lastError().text();
                added.release();
            }
            db.close();
            probe.close();
        }
        // removeDatabase runs after the scope has ended, when no QSqlDatabase handle to either
        // connection is left.
        QSqlDatabase::removeDatabase(name);
        QSqlDatabase::removeDatabase(probeName);
    });
    // The window acts only once the other insert holds key 5 uncommitted.
    added.acquire();
    w.tree()->setCurrentItem(item(w.tree(), QStringLiteral("食品")));
    QTest::mouseClick(w.button(QStringLiteral("BitBtn1")), Qt::LeftButton);
    // Naming the node stores it, and that write waits on the other transaction.
    w.tree()->currentItem()->setText(0, QStringLiteral("新类"));
    // Joined before the checks, so otherError is read only after the thread has finished writing
    // it.
    other.join();
    QVERIFY2(otherError.isEmpty(), qPrintable(otherError));
    QVERIFY2(f.prompt.shown.isEmpty(), qPrintable(f.prompt.last()));
    QCOMPARE(f.count("SELECT lbid FROM LBDA WHERE lbname = '糖果'"), 5);
    QCOMPARE(f.count("SELECT lbid FROM LBDA WHERE lbname = '新类'"), 6);
}

// A child added under a node another workstation deleted meanwhile is not
// stored under a key no node has (a node given that key later would take it
// in): the user is told, and the tree is read again.
void TestTrees::childOfANodeDeletedMeanwhileIsRefused()
{
    Fixture f;
    TreeArchiveWindow w(TreeKinds::categories(), f.context());
    // Shown and exposed, so the in-place editor really opens in the tree's viewport.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The row is deleted behind the window, which still shows 食品.
    QVERIFY(f.account.exec(QStringLiteral("DELETE FROM LBDA WHERE lbid = 4"))); // 食品, a leaf
    w.tree()->setCurrentItem(item(w.tree(), QStringLiteral("食品")));
    QTest::mouseClick(w.button(QStringLiteral("BitBtn3")), Qt::LeftButton); // 增加子类
    // Typed in the node's editor: the node goes while the editor lets go of it.
    auto *editor = w.tree()->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    editor->insert(QStringLiteral("饼干"));
    QTest::keyClick(editor, Qt::Key_Return);
    // QTRY because the refusal comes when the editor lets go of the node, after the key event; the
    // tree is then read again and loses 食品.
    QTRY_COMPARE(f.prompt.last(), QStringLiteral("上级类别已被删除,未能增加."));
    QCOMPARE(f.count("SELECT COUNT(*) FROM LBDA WHERE lbname = '饼干'"), 0);
    QTRY_VERIFY(!item(w.tree(), QStringLiteral("食品")));
    QVERIFY(!item(w.tree(), QStringLiteral("饼干")));
    // Other nodes stay, so the tree was rebuilt from the rows rather than cleared.
    QVERIFY(item(w.tree(), QStringLiteral("可乐类")));
}

// A node another workstation deleted meanwhile is not said to be renamed
// while no row took the name: the user is told, and the tree is read again.
void TestTrees::renameOfANodeDeletedMeanwhileIsRefused()
{
    Fixture f;
    TreeArchiveWindow w(TreeKinds::categories(), f.context());
    QVERIFY(f.account.exec(QStringLiteral("DELETE FROM LBDA WHERE lbid = 4"))); // 食品, a leaf
    item(w.tree(), QStringLiteral("食品"))->setText(0, QStringLiteral("副食品")); // the name typed in place
    // The rename is refused with a prompt, and no row takes the new name.
    QCOMPARE(f.prompt.last(), QStringLiteral("该类别已被删除,未能改名."));
    QCOMPARE(f.count("SELECT COUNT(*) FROM LBDA WHERE lbname = '副食品'"), 0);
    QTRY_VERIFY(!item(w.tree(), QStringLiteral("副食品")));
    QVERIFY(item(w.tree(), QStringLiteral("可乐类")));
    // A node still there is renamed as before.
    item(w.tree(), QStringLiteral("可乐类"))->setText(0, QStringLiteral("可乐"));
    QCOMPARE(f.count("SELECT COUNT(*) FROM LBDA WHERE lbname = '可乐'"), 1);
    // Still only the one prompt, because the good rename shows none.
    QCOMPARE(f.prompt.shown.size(), 1);
}

void TestTrees::emptyTree()
{
    Fixture f(QStringList{});
    TreeArchiveWindow w(TreeKinds::categories(), f.context());
    // With no rows there is no node to add a child under; the sibling button below adds a
    // top-level node.
    QTest::mouseClick(w.button(QStringLiteral("BitBtn3")), Qt::LeftButton); // 增加子类: nothing
    QCOMPARE(w.tree()->topLevelItemCount(), 0);
    QTest::mouseClick(w.button(QStringLiteral("BitBtn1")), Qt::LeftButton);
    w.tree()->currentItem()->setText(0, QStringLiteral("饮料"));
    // The node is stored at the top, with no parent key.
    QCOMPARE(f.count("SELECT COUNT(*) FROM LBDA WHERE lbname = '饮料' AND sjlbid IS NULL"), 1);
    // A duplicate name is refused by the database and the node stays.
    QTest::mouseClick(w.button(QStringLiteral("BitBtn1")), Qt::LeftButton);
    w.tree()->currentItem()->setText(0, QStringLiteral("饮料"));
    // Exactly one prompt for the refused duplicate, and the table keeps its one row.
    QCOMPARE(f.prompt.shown.size(), 1);
    QCOMPARE(f.count("SELECT COUNT(*) FROM LBDA"), 1);
}

void TestTrees::deleteRefusals_data()
{
    // kind picks the tree and its table, and deleted says whether the node should be gone
    // afterwards.
    QTest::addColumn<const TreeKind *>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<QString>("meanwhile"); // written by another workstation after the tree was read
    QTest::addColumn<bool>("inFlight");     // ... and committed only after the delete was tried
    QTest::newRow("category named by goods") << &TreeKinds::categories() << "可乐类" << false << QString() << false;
    QTest::newRow("category with children") << &TreeKinds::categories() << "饮料" << false << QString() << false;
    QTest::newRow("free category") << &TreeKinds::categories() << "食品" << true << QString() << false;
    QTest::newRow("category given a child meanwhile")
        << &TreeKinds::categories() << "食品" << false
        << "INSERT INTO LBDA (lbid, lbname, sjlbid) VALUES (9, '饼干', 4)" << false;
    QTest::newRow("category being given a child")
        << &TreeKinds::categories() << "食品" << false
        << "INSERT INTO LBDA (lbid, lbname, sjlbid) VALUES (9, '饼干', 4)" << true;
    QTest::newRow("region named by a customer") << &TreeKinds::regions() << "华东" << false << QString() << false;
    QTest::newRow("free region") << &TreeKinds::regions() << "华北" << true << QString() << false;
    QTest::newRow("region given a child meanwhile")
        << &TreeKinds::regions() << "华北" << false << "INSERT INTO DQDA (dqid, dqname, sjdqid) VALUES (9, '北京', 2)"
        << false;
    QTest::newRow("region being given a child")
        << &TreeKinds::regions() << "华北" << false << "INSERT INTO DQDA (dqid, dqname, sjdqid) VALUES (9, '北京', 2)"
        << true;
}

void TestTrees::deleteRefusals()
{
    QFETCH(const TreeKind *, kind);
    QFETCH(QString, name);
    QFETCH(bool, deleted);
    QFETCH(QString, meanwhile);
    QFETCH(bool, inFlight);
    Fixture f;
    TreeArchiveWindow w(*kind, f.context());
    // A second connection beside the account's plays the other workstation.
    QSqlDatabase other = f.account.openAnother(QStringLiteral("writer"));
    QSqlQuery writer(other);
    if (inFlight) {
        // The delete, unable to see the child before its commit, must wait for
        // it; this workstation gives up waiting at once.
        QVERIFY(writer.exec(f.account.dialect().beginWrite()));
        QVERIFY(writer.exec(meanwhile));
        // The account's connection gives up on lock waits at once: Postgres with a 1 ms lock
        // timeout, SQLite with no busy timeout.
        QVERIFY(QSqlQuery(f.account.db()).exec(backend() == Backend::Postgres ? QStringLiteral("SET lock_timeout = 1")
                                                                : QStringLiteral("PRAGMA busy_timeout = 0")));
    } else if (!meanwhile.isEmpty()) {
        QVERIFY(f.account.exec(meanwhile));
    }
    // rows is the count expected after a refused delete; a child still in flight is not yet
    // visible, so it is added by hand.
    const int rows = f.count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(kind->table)) + (inFlight ? 1 : 0);
    w.tree()->setCurrentItem(item(w.tree(), name));
    QTest::mouseClick(w.button(kind->deleteButton), Qt::LeftButton);
    if (inFlight)
        QVERIFY(writer.exec(QStringLiteral("COMMIT")));
    // The first prompt is the confirmation naming the node.
    QCOMPARE(f.prompt.shown.first().text, QStringLiteral("是否要删除类别：%1 ?").arg(name));
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(kind->table, kind->nameField), {name}),
             deleted ? 0 : 1);
    QCOMPARE(bool(item(w.tree(), name)), !deleted);
    if (!deleted)
        QCOMPARE(f.prompt.last(), inFlight ? BusyRetry::message() : QStringLiteral("某些档案正在使用中,不能删除."));
    // A deleted node takes one row with it, and a refused delete leaves the rows as counted.
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(kind->table)), deleted ? rows - 1 : rows);
}

void TestTrees::dropOntoADescendantIsRefused()
{
    Fixture f;
    TreeArchiveWindow w(TreeKinds::categories(), f.context());
    // moveNode takes the node's key and then its new parent's key; here 1 onto 3 would make 饮料 its
    // own ancestor.
    QVERIFY(!w.moveNode(1, 3));  // 饮料 onto its grandchild
    QVERIFY(!w.moveNode(2, 2));  // onto itself
    QCOMPARE(f.count("SELECT sjlbid FROM LBDA WHERE lbid = 1 AND sjlbid IS NULL"), 0);
    QVERIFY(f.account.scalar("SELECT sjlbid FROM LBDA WHERE lbid = 1").isNull());
    QVERIFY(w.moveNode(3, 4));   // 可乐类 under 食品
    QCOMPARE(f.count("SELECT sjlbid FROM LBDA WHERE lbid = 3"), 4);
    QCOMPARE(item(w.tree(), QStringLiteral("可乐类"))->parent()->text(0), QStringLiteral("食品"));

    // Another workstation has meanwhile put 食品 (and 可乐类 with it) under
    // 碳酸饮料: this window still shows 食品 at the top, but 饮料 dropped onto
    // it would close a loop (饮料 > 碳酸饮料 > 食品 > 饮料) that no root
    // reaches. Refused as the database has the tree; the window shows it.
    QVERIFY(f.account.exec(QStringLiteral("UPDATE LBDA SET sjlbid = 2 WHERE lbid = 4")));
    // The window still shows 食品 at the top after the move made behind it.
    QVERIFY(!item(w.tree(), QStringLiteral("食品"))->parent());
    // The loop check follows the stored parents rather than the window's tree, so the move is
    // refused, and the window is refreshed to show 食品 under 碳酸饮料.
    QVERIFY(!w.moveNode(1, 4));
    QVERIFY(f.account.scalar("SELECT sjlbid FROM LBDA WHERE lbid = 1").isNull());
    QCOMPARE(item(w.tree(), QStringLiteral("食品"))->parent()->text(0), QStringLiteral("碳酸饮料"));
    // An empty QVariant as the new parent means the top level.
    QVERIFY(w.moveNode(4, QVariant())); // back to the top, as the database has it now
    QVERIFY(f.account.scalar("SELECT sjlbid FROM LBDA WHERE lbid = 4").isNull());

    // A node the window shows was deleted meanwhile: nothing is put under it
    // (the moved node would hang under no node at all).
    QVERIFY(f.account.exec(QStringLiteral("INSERT INTO LBDA (lbid, lbname) VALUES (9, '饼干')")));
    // Read again so 饼干 is shown before it is deleted behind the window.
    QVERIFY(w.reload());
    QVERIFY(f.account.exec(QStringLiteral("DELETE FROM LBDA WHERE lbid = 9")));
    // Refused: 可乐类 keeps parent 4, and the window drops 饼干 after reading the tree again.
    QVERIFY(!w.moveNode(3, 9));
    QCOMPARE(f.count("SELECT sjlbid FROM LBDA WHERE lbid = 3"), 4);
    QVERIFY(!item(w.tree(), QStringLiteral("饼干")));
}

// Renaming a category or a region also changes the name held in the goods, customer and supplier
// rows that name it.
void TestTrees::renamesCarryOver()
{
    Fixture f;
    TreeArchiveWindow categories(TreeKinds::categories(), f.context());
    item(categories.tree(), QStringLiteral("可乐类"))->setText(0, QStringLiteral("可乐"));
    QCOMPARE(f.text("SELECT lb FROM SPDA WHERE code = 'A1'"), QStringLiteral("可乐"));
    TreeArchiveWindow regions(TreeKinds::regions(), f.context());
    item(regions.tree(), QStringLiteral("华东"))->setText(0, QStringLiteral("华东区"));
    QCOMPARE(f.text("SELECT dq FROM KHDA WHERE code = 'K01'"), QStringLiteral("华东区"));
    QCOMPARE(f.text("SELECT dq FROM GHSDA WHERE code = 'G01'"), QStringLiteral("华东区"));
    QVERIFY(f.prompt.shown.isEmpty());
}

// A chooser opened with a prefix selects a node whose name starts with it, here 可乐类 on the third
// level with its parents expanded; Escape rejects the chooser.
void TestTrees::choosersOpenOnThePrefix()
{
    Fixture f;
    ChooserDialog category(TreeKinds::categories(), f.account.db(), QStringLiteral("可"));
    QCOMPARE(category.windowTitle(), QStringLiteral("选择类别"));
    QCOMPARE(category.chosenName(), QStringLiteral("可乐类"));
    QVERIFY(category.tree()->currentItem()->parent()); // fully expanded tree
    QVERIFY(category.tree()->currentItem()->parent()->isExpanded());
    ChooserDialog department(TreeKinds::departments(), f.account.db(), QStringLiteral("销"));
    QCOMPARE(department.chosenName(), QStringLiteral("销售部"));
    ChooserDialog region(TreeKinds::regions(), f.account.db(), QString());
    region.show();
    QTest::keyClick(region.tree(), Qt::Key_Escape);
    QCOMPARE(region.result(), int(QDialog::Rejected));
}

void TestTrees::departments()
{
    Fixture f;
    DepartmentWindow w(f.context());
    // Each answer queues a script for the next DepartmentPrompt: it fills the prompt's box with
    // text and accepts or rejects.
    auto answer = [&f](const QString &text, bool ok = true) {
        f.dialogs.scripts << [text, ok](QDialog &d) {
            static_cast<DepartmentPrompt &>(d).box()->setText(text);
            return ok ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
    };
    answer(QString());
    // Neither the empty text nor the blanks add a row, and neither shows a prompt.
    w.addDepartment();                     // an empty text adds nothing
    answer(QStringLiteral("  "));
    w.addDepartment();                     // blanks alone: no key keeps trailing blanks
    QCOMPARE(f.count("SELECT COUNT(*) FROM BMDA"), 1);
    QVERIFY(f.prompt.shown.isEmpty());
    answer(QStringLiteral(" 财务部 "));
    w.addDepartment();                     // as typed, less the trailing blank
    // The leading blank is kept and the trailing one cut.
    QCOMPARE(f.count("SELECT COUNT(*) FROM BMDA WHERE bmname = ' 财务部'"), 1);
    answer(QStringLiteral("销售部"));
    w.addDepartment();
    QCOMPARE(f.prompt.last(), QStringLiteral("部门名称有重复,不能保存."));
    QCOMPARE(f.count("SELECT COUNT(*) FROM BMDA"), 2);
    // Renaming carries over to the staff.
    w.grid()->setCurrentIndex(w.rows()->index(1, 0));
    QCOMPARE(w.rows()->value(1, QStringLiteral("bmname")).toString(), QStringLiteral("销售部"));
    answer(QStringLiteral("市场部"));
    w.renameDepartment();
    QCOMPARE(f.text("SELECT bm FROM RYDA WHERE code = '01'"), QStringLiteral("市场部"));
    // A department in use: the database's refusal in the archives' words,
    // the row stays.
    f.prompt.clear();
    QVERIFY(w.rows()->value(w.grid()->currentIndex().row(), QStringLiteral("bmname")).toString() == QStringLiteral("市场部"));
    w.deleteDepartment();
    QCOMPARE(f.prompt.shown.first().text, QStringLiteral("真的要删除部门档案吗?  名称:市场部"));
    QCOMPARE(f.prompt.last(), QStringLiteral("某些档案正在使用中,不能删除."));
    QCOMPARE(f.prompt.shown.last().icon, Prompt::Icon::Warning);
    QCOMPARE(f.count("SELECT COUNT(*) FROM BMDA"), 2);
    // The delete button stays enabled after the refusal.
    QVERIFY(w.button(QStringLiteral("BitBtn3"))->isEnabled());
}

// On the company profile, Post enables only once an edit is signalled; save writes the row and
// cancel drops an unsaved edit.
void TestTrees::companyProfile()
{
    Fixture f({QStringLiteral("INSERT INTO QYDA (code, name) VALUES ('001', '旧名')")});
    CompanyWindow w(f.context());
    QCOMPARE(w.box(QStringLiteral("name"))->text(), QStringLiteral("旧名"));
    QVERIFY(!w.button(QStringLiteral("wwDBNavigator1Post"))->isEnabled());
    w.box(QStringLiteral("name"))->setText(QStringLiteral("新名"));
    // setText does not emit textEdited, so the signal is sent by hand to mark the record as
    // edited.
    Q_EMIT w.box(QStringLiteral("name"))->textEdited(QStringLiteral("新名"));
    QVERIFY(w.button(QStringLiteral("wwDBNavigator1Post"))->isEnabled());
    QVERIFY(w.save());
    QCOMPARE(f.text("SELECT name FROM QYDA WHERE code = '001'"), QStringLiteral("新名"));
    w.box(QStringLiteral("dz"))->setText(QStringLiteral("路"));
    Q_EMIT w.box(QStringLiteral("dz"))->textEdited(QStringLiteral("路"));
    // Cancel puts dz back as stored, and the stored row never had a value there.
    w.cancel();
    QVERIFY(w.box(QStringLiteral("dz"))->text().isEmpty());
    QVERIFY(f.account.scalar("SELECT dz FROM QYDA").isNull());
    // An empty code is refused by the database.
    w.box(QStringLiteral("code"))->setText(QString());
    Q_EMIT w.box(QStringLiteral("code"))->textEdited(QString());
    // save returns false and shows exactly one prompt.
    QVERIFY(!w.save());
    QCOMPARE(f.prompt.shown.size(), 1);
}

// Each child window's exit button closes its MDI subwindow, and both the subwindow and its content
// are deleted.
void TestTrees::exitClosesTheChildWindow()
{
    Fixture f;
    QMdiArea area;
    const QList<std::pair<QWidget *, QString>> windows{
        {new ArchiveListWindow(ArchiveKinds::customers(), f.context()), QStringLiteral("BitBtn2")},
        {new TreeArchiveWindow(TreeKinds::regions(), f.context()), QStringLiteral("BitBtn5")},
        {new DepartmentWindow(f.context()), QStringLiteral("BitBtn2")},
        {new CompanyWindow(f.context()), QStringLiteral("wwDBNavigator1Button2")}};
    for (const auto &[window, exit] : windows) {
        // WA_DeleteOnClose makes closing delete the window, which the QPointer then sees as null.
        window->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<QMdiSubWindow> sub = area.addSubWindow(window);
        QPointer<QWidget> content = window;
        const QString name = window->objectName();
        sub->show();
        QTest::mouseClick(window->findChild<QPushButton *>(exit), Qt::LeftButton);
        // Deferred deletes are delivered now; without this both pointers would still be set when
        // checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(!sub && !content, qPrintable(name));
    }
    // No subwindow is left in the area.
    QVERIFY(area.subWindowList().isEmpty());
}

QTEST_MAIN(TestTrees)
#include "tst_trees.moc"
