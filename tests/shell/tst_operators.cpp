/*
 * Exercises the operators window and the password window against a live backend. Every test seeds
 * the three operators from operators(): SYSTEM and 001 with an empty password, and 002 with
 * "Alt1". Operator 001 also holds three rights rows. The tests cover how rights are shown, saved
 * and reloaded; how renames and deletes carry the menu rows with the operator; and that refused
 * database statements leave both tables unchanged and give the window's own message. They also
 * cover the initial and cleared password of a new operator, and the operator and cashier password
 * flows. A Workstation built with "001" makes that operator the session's one.
 */
#include "GridTyping.h"
#include "LineGrid.h"
#include "LoginService.h"
#include "OperatorRights.h"
#include "OperatorsWindow.h"
#include "PasswordHash.h"
#include "PasswordWindow.h"
#include "RecordSet.h"
#include "RightsLists.h"
#include "TableEditor.h"
#include "Workstation.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>

using namespace tevaro;
using test::typeInto;
using test::Workstation;

namespace {

using B = DataNavigator::Button;

QStringList operators()
{
    // Hashing the empty string gives SYSTEM and 001 a stored empty password, so the old-password
    // box can be left blank in the ownPassword rows.
    const QString empty = PasswordHash::hash(QString());
    // Each menu row grants one right by its menuname. The third right, 修改操作员密码, is not in any
    // rights list, so it shows that saves keep rows the lists do not hold.
    return {QStringLiteral("INSERT INTO CZYDA (czyid, czyname, pass) VALUES ('SYSTEM', '系统管理员', '%1')").arg(empty),
            QStringLiteral("INSERT INTO CZYDA (czyid, czyname, pass) VALUES ('001', '李明华', '%1')").arg(empty),
            QStringLiteral("INSERT INTO CZYDA (czyid, czyname, pass) VALUES ('002', '王芳', '%1')").arg(PasswordHash::hash(QStringLiteral("Alt1"))),
            QStringLiteral("INSERT INTO menu (czyid, czyname, menuname) VALUES ('001', '李明华', '仓库档案')"),
            QStringLiteral("INSERT INTO menu (czyid, czyname, menuname) VALUES ('001', '李明华', '按供货商查销售')"),
            QStringLiteral("INSERT INTO menu (czyid, czyname, menuname) VALUES ('001', '李明华', '修改操作员密码')")};
}

// Sorts the names so comparisons ignore row order. If the query fails, it returns an empty list,
// the same result as an operator with no rights.
QStringList rightsOf(test::TestAccountSet &a, const QString &id)
{
    QSqlQuery q(a.db());
    q.prepare(QStringLiteral("SELECT menuname FROM menu WHERE czyid = ?"));
    q.addBindValue(id);
    QStringList out;
    if (q.exec())
        while (q.next())
            out << q.value(0).toString();
    out.sort();
    return out;
}

// Returns the first exact match in list page, or null when that list has no such name.
QListWidgetItem *item(OperatorsWindow &w, int page, const QString &text)
{
    const auto found = w.rightsList(page)->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

class TestOperators : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { TEVARO_REQUIRE_BACKEND(); }
    void rightsSaveAndReload();
    void rightsFollowTheirOperator();
    void refusedRightsSaveKeepsTheRights();
    void refusedDeleteSaysWhatHappened();
    void newOperatorAndClearedPassword();
    void emptyIdOrNameIsRefusedInWords_data();
    void emptyIdOrNameIsRefusedInWords();
    void noOperatorsKeepsTheOperatorsPage();
    void ownPassword_data();
    void ownPassword();
    void cashierPassword();
};

void TestOperators::rightsSaveAndReload()
{
    Workstation ws(operators());
    QVERIFY(ws.account.ok());
    OperatorsWindow w(ws.context());
    QVERIFY(test::showActive(w));
    // The window opens on operator 001, so the rights page below shows his rights.
    QCOMPARE(w.editor()->records().text(QStringLiteral("czyid")), QStringLiteral("001"));
    // Page 1 is the rights page for the current record; switching to it loads the rights from the
    // menu table.
    w.pages()->setCurrentIndex(1);
    QCOMPARE(w.operatorName()->text(), QStringLiteral("李明华"));
    QCOMPARE(item(w, 0, QStringLiteral("仓库档案"))->checkState(), Qt::Checked);
    QCOMPARE(item(w, 0, QStringLiteral("企业档案"))->checkState(), Qt::Unchecked);
    // The duplicate item shows the one right in both lists and stays in step.
    QCOMPARE(item(w, 3, QStringLiteral("按供货商查销售"))->checkState(), Qt::Checked);
    QCOMPARE(item(w, 4, QStringLiteral("按供货商查销售"))->checkState(), Qt::Checked);
    item(w, 3, QStringLiteral("按供货商查销售"))->setCheckState(Qt::Unchecked);
    QCOMPARE(item(w, 4, QStringLiteral("按供货商查销售"))->checkState(), Qt::Unchecked);
    // 全选 and 清除 act on their own list only.
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("BitBtn9")), Qt::LeftButton);
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("BitBtn2")), Qt::LeftButton);
    item(w, 4, QStringLiteral("收银员档案"))->setCheckState(Qt::Checked);
    QTest::mouseClick(w.saveRightsButton(), Qt::LeftButton);
    QCOMPARE(ws.prompt.last(), QStringLiteral("保存成功。"));
    QCOMPARE(ws.prompt.shown.last().caption, QStringLiteral("提示信息"));
    QCOMPARE(ws.prompt.shown.last().icon, Prompt::Icon::Information);
    // Rows of names the lists do not hold stay; each granted right is one row.
    QCOMPARE(rightsOf(ws.account, QStringLiteral("001")),
             (QStringList{"修改操作员密码", "应付款汇总", "应收款汇总", "收银员档案", "采购付款单", "销售收款单"}));
    // Every saved row carries the operator's name, so exactly one distinct czyname remains for
    // 001.
    QCOMPARE(ws.account.scalar(QStringLiteral("SELECT COUNT(DISTINCT czyname) FROM menu WHERE czyid = '001'")).toInt(), 1);

    // Shown again from the database.
    w.pages()->setCurrentIndex(0);
    // Leaving the rights page and coming back reloads the check marks from the database, not from
    // the widgets.
    w.pages()->setCurrentIndex(1);
    QCOMPARE(item(w, 2, QStringLiteral("应付款汇总"))->checkState(), Qt::Checked);
    QCOMPARE(item(w, 0, QStringLiteral("仓库档案"))->checkState(), Qt::Unchecked);
    QCOMPARE(item(w, 4, QStringLiteral("按供货商查销售"))->checkState(), Qt::Unchecked);
    int listed = 0;
    for (const RightsList &l : RightsLists::all())
        listed += l.rights.size();
    // 67 list entries but 66 distinct names: the one duplicate, 按供货商查销售, sits in both lists 3 and
    // 4, and 67 − 1 = 66.
    QCOMPARE(listed, 67);
    QCOMPARE(RightsLists::names().size(), 66);
}

// The database refuses one right in the middle of the save: the operator
// keeps the rights he had, the connection keeps no statement of the failed
// save, and the save goes through once the right is allowed.
void TestOperators::refusedRightsSaveKeepsTheRights()
{
    Workstation ws(operators());
    QVERIFY(ws.account.ok());
    // Refuses only the insert of 收银员档案, so the save fails after some of its statements may already
    // have run.
    QVERIFY(ws.account.refuseRows(QStringLiteral("menu"), QStringLiteral("INSERT"),
                                  QStringLiteral("NEW.menuname = '收银员档案'")));
    const QStringList before = rightsOf(ws.account, QStringLiteral("001"));
    const QSet<QString> granted{QStringLiteral("仓库档案"), QStringLiteral("收银员档案")};
    // Counts statements left on the connection before the save, so the check after the failure can
    // show the save left none behind.
    const int stray = test::strayStatements(ws.account.db());
    OperatorRights rights(ws.account.db());
    QString error;
    // Called on OperatorRights directly, bypassing the window, so the test sees the returned error
    // text.
    QVERIFY(!rights.save(QStringLiteral("001"), QStringLiteral("李明华"), granted, &error));
    QVERIFY2(error.contains(QStringLiteral("数据库操作未能完成.")), qPrintable(error));
    // The rights after the failure equal those before it, so the partial save was undone as one
    // unit.
    QCOMPARE(rightsOf(ws.account, QStringLiteral("001")), before);
    QCOMPARE(test::strayStatements(ws.account.db()), stray);

    QVERIFY(ws.account.allowRows(QStringLiteral("menu"), QStringLiteral("INSERT")));
    // The same object saves again once inserts are allowed. 修改操作员密码 survives because no list holds
    // it, giving three rows.
    QVERIFY2(rights.save(QStringLiteral("001"), QStringLiteral("李明华"), granted, &error), qPrintable(error));
    QCOMPARE(rightsOf(ws.account, QStringLiteral("001")), (QStringList{"仓库档案", "修改操作员密码", "收银员档案"}));
}

// A delete the database refuses for another reason than use is not called
// "in use": the operator is told what happened, and nothing is gone.
void TestOperators::refusedDeleteSaysWhatHappened()
{
    QStringList rows = operators();
    rows << QStringLiteral("INSERT INTO menu (czyid, czyname, menuname) VALUES ('002', '王芳', '采购收货')");
    Workstation ws(rows, QStringLiteral("001"));
    QVERIFY(ws.account.ok());
    // Deleting an operator must also delete his menu rows. With every menu delete refused, the
    // whole delete fails.
    QVERIFY(ws.account.refuseRows(QStringLiteral("menu"), QStringLiteral("DELETE"), QStringLiteral("1 = 1")));
    OperatorsWindow w(ws.context());
    QVERIFY(test::showActive(w));
    TableEditor &e = *w.editor();
    QVERIFY(e.records().locate(QStringLiteral("czyid"), QStringLiteral("002")));
    QTest::mouseClick(e.navigator()->button(B::Delete), Qt::LeftButton);
    QVERIFY2(ws.prompt.last().contains(QStringLiteral("数据库操作未能完成.")), qPrintable(ws.prompt.last()));
    QCOMPARE(ws.prompt.shown.last().icon, Prompt::Icon::Error);
    // The CZYDA row stays even though only the menu delete was refused, so the two deletes succeed
    // or fail together.
    QCOMPARE(ws.account.scalar(QStringLiteral("SELECT COUNT(*) FROM CZYDA WHERE czyid = '002'")).toInt(), 1);
    QCOMPARE(rightsOf(ws.account, QStringLiteral("002")), QStringList{QStringLiteral("采购收货")});
    // The record is still in the editor's set after the refusal.
    QVERIFY(e.records().locate(QStringLiteral("czyid"), QStringLiteral("002")));

    // A rename whose rights cannot follow is not called a taken id either.
    QVERIFY(ws.account.refuseRows(QStringLiteral("menu"), QStringLiteral("UPDATE"), QStringLiteral("1 = 1")));
    // Renames 002 to 009; moving his menu rows to the new id needs an UPDATE, which is now
    // refused.
    typeInto(*e.grid(), e.records().currentIndex(), 0, QStringLiteral("009"));
    QTest::mouseClick(e.navigator()->button(B::Post), Qt::LeftButton);
    QVERIFY2(ws.prompt.last().contains(QStringLiteral("数据库操作未能完成.")), qPrintable(ws.prompt.last()));
    QCOMPARE(ws.prompt.shown.last().icon, Prompt::Icon::Error);
    QCOMPARE(ws.account.scalar(QStringLiteral("SELECT COUNT(*) FROM CZYDA WHERE czyid = '002'")).toInt(), 1);
    QCOMPARE(rightsOf(ws.account, QStringLiteral("002")), QStringList{QStringLiteral("采购收货")});
}

void TestOperators::rightsFollowTheirOperator()
{
    QStringList rows = operators();
    rows << QStringLiteral("INSERT INTO menu (czyid, czyname, menuname) VALUES ('002', '王芳', '采购收货')")
         << QStringLiteral("INSERT INTO CGDD001 (code, kdr) VALUES ('20261212001', 'SYSTEM')");
    Workstation ws(rows, QStringLiteral("001"));
    QVERIFY(ws.account.ok());
    OperatorsWindow w(ws.context());
    QVERIFY(test::showActive(w));
    TableEditor &e = *w.editor();
    // Renamed: his rights go with him.
    typeInto(*e.grid(), 0, 0, QStringLiteral("009"));
    QTest::mouseClick(e.navigator()->button(B::Post), Qt::LeftButton);
    QVERIFY2(ws.prompt.shown.isEmpty(), qPrintable(ws.prompt.last()));
    QVERIFY(rightsOf(ws.account, QStringLiteral("001")).isEmpty());
    QCOMPARE(rightsOf(ws.account, QStringLiteral("009")), (QStringList{"仓库档案", "修改操作员密码", "按供货商查销售"}));
    QCOMPARE(ws.session.operatorId(), QStringLiteral("009")); // the logged-in operator was renamed
    // An id another operator has.
    e.records().moveTo(0);
    typeInto(*e.grid(), 0, 0, QStringLiteral("SYSTEM"));
    QTest::mouseClick(e.navigator()->button(B::Post), Qt::LeftButton);
    QCOMPARE(ws.prompt.last(), QStringLiteral("操作员编码不能重复。"));
    QCOMPARE(ws.prompt.shown.last().caption, QStringLiteral("提示信息"));
    // Cancel drops the refused edit so that locate and delete below work on stored records.
    QTest::mouseClick(e.navigator()->button(B::Cancel), Qt::LeftButton);
    // Deleted: his rights go too; an author of documents stays.
    QVERIFY(e.records().locate(QStringLiteral("czyid"), QStringLiteral("002")));
    QTest::mouseClick(e.navigator()->button(B::Delete), Qt::LeftButton);
    // The confirmation is shown and, in this test, the delete goes ahead, taking 002's rights row
    // with it.
    QCOMPARE(ws.prompt.last(), QStringLiteral("是否删除当前记录？"));
    QVERIFY(rightsOf(ws.account, QStringLiteral("002")).isEmpty());
    QCOMPARE(ws.account.scalar(QStringLiteral("SELECT COUNT(*) FROM CZYDA WHERE czyid = '002'")).toInt(), 0);
    QVERIFY(e.records().locate(QStringLiteral("czyid"), QStringLiteral("SYSTEM")));
    QTest::mouseClick(e.navigator()->button(B::Delete), Qt::LeftButton);
    // The order row seeded above makes SYSTEM in use, so the delete is refused and his CZYDA row
    // remains.
    QCOMPARE(ws.prompt.last(), QStringLiteral("记录已被使用，不能删除。"));
    QCOMPARE(ws.account.scalar(QStringLiteral("SELECT COUNT(*) FROM CZYDA WHERE czyid = 'SYSTEM'")).toInt(), 1);
}

namespace {

// Inserts a row, types the id and name given (an empty one is left
// untouched) and posts it; returns the row.
int postNewOperator(TableEditor &e, const QString &id, const QString &name)
{
    // The returned row is read right after Insert, before Post, so callers can address the new
    // row's cells.
    QTest::mouseClick(e.navigator()->button(B::Insert), Qt::LeftButton);
    const int row = e.records().currentIndex();
    if (!id.isEmpty())
        typeInto(*e.grid(), row, 0, id);
    if (!name.isEmpty())
        typeInto(*e.grid(), row, 1, name);
    QTest::mouseClick(e.navigator()->button(B::Post), Qt::LeftButton);
    return row;
}

} // namespace

void TestOperators::newOperatorAndClearedPassword()
{
    // The setting holds only for this test's scope; a new operator's password is set from it.
    const test::ScopedSetting initial(QStringLiteral("operators/initialPassword"), QStringLiteral("Start7"));
    Workstation ws(operators());
    QVERIFY(ws.account.ok());
    OperatorsWindow w(ws.context());
    QVERIFY(test::showActive(w));
    TableEditor &e = *w.editor();
    const int row = postNewOperator(e, QStringLiteral("005"), QStringLiteral("新操作员"));
    QVERIFY2(ws.prompt.shown.isEmpty(), qPrintable(ws.prompt.last()));
    const QString stored = ws.account.scalar(QStringLiteral("SELECT pass FROM CZYDA WHERE czyid = '005'")).toString();
    // Only a hash is stored, so the test checks it with PasswordHash::verify instead of comparing
    // text.
    QVERIFY(PasswordHash::verify(stored, QStringLiteral("Start7")));
    // The grid shows stars for the password, never the stored text.
    QCOMPARE(e.grid()->model()->index(row, 2).data().toString(), QStringLiteral("******"));
    // The edit role has no value, so an editor opened on the password cell never receives the
    // stored hash.
    QVERIFY(!e.grid()->model()->index(row, 2).data(Qt::EditRole).isValid());
    // Acts on the current record, the 005 row just posted, after which an empty password signs him
    // on.
    w.clearPassword();
    QVERIFY(LoginService::authenticate(ws.account.db(), QStringLiteral("005"), QString()));
}

void TestOperators::emptyIdOrNameIsRefusedInWords_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::newRow("no name") << "005" << "";
    QTest::newRow("no id") << "" << "新操作员";
    // 王芳 is already 002's name, so a taken name gets the same message as a missing id or name.
    QTest::newRow("a name another operator has") << "005" << "王芳";
}

// A new operator the database refuses for a missing or taken id or name is
// told in the window's words, never in the engine's.
void TestOperators::emptyIdOrNameIsRefusedInWords()
{
    QFETCH(QString, id);
    QFETCH(QString, name);
    Workstation ws(operators());
    QVERIFY(ws.account.ok());
    OperatorsWindow w(ws.context());
    QVERIFY(test::showActive(w));
    TableEditor &e = *w.editor();
    postNewOperator(e, id, name);
    QCOMPARE(ws.prompt.texts(), QStringList{QStringLiteral("操作员编码不能重复。")});
    QCOMPARE(ws.prompt.shown.last().icon, Prompt::Icon::Warning);
    // Three is the number of seeded operators, so none of the refused rows was stored.
    QCOMPARE(ws.account.scalar(QStringLiteral("SELECT COUNT(*) FROM CZYDA")).toInt(), 3);
}

void TestOperators::noOperatorsKeepsTheOperatorsPage()
{
    // Starts from no seed rows, and the next line also deletes any operators the account already
    // had.
    Workstation ws({});
    QVERIFY(ws.account.ok());
    QVERIFY(ws.account.exec(QStringLiteral("DELETE FROM CZYDA")));
    OperatorsWindow w(ws.context());
    w.pages()->setCurrentIndex(1);
    // With no operator to show, the switch to the rights page is undone and page 0 stays current.
    QCOMPARE(w.pages()->currentIndex(), 0);
    // Nor does a new row nothing was typed into make one.
    QTest::mouseClick(w.editor()->navigator()->button(B::Insert), Qt::LeftButton);
    w.pages()->setCurrentIndex(1);
    QCOMPARE(w.pages()->currentIndex(), 0);
    QVERIFY(ws.prompt.shown.isEmpty());
    // The blank inserted row is not kept as a record, so the editor's set is still empty.
    QVERIFY(w.editor()->records().isEmpty());
}

void TestOperators::ownPassword_data()
{
    QTest::addColumn<QString>("old");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("works"); // the password that logs in afterwards
    // The old password is blank in every row but "wrong old password" because 001's seeded
    // password is empty.
    QTest::newRow("empty old password") << "" << "Neu1" << "Neu1" << "密码已经更改，请下次用新密码登录。" << "Neu1";
    QTest::newRow("wrong old password") << "x" << "Neu1" << "Neu1" << "输入的旧密码不正确。" << "";
    // Empty new entries still report success; the password stays empty, which is why "" still
    // signs on.
    QTest::newRow("both new empty") << "" << "" << "" << "密码已经更改，请下次用新密码登录。" << "";
    // In this row and the wrong-old row, the password is unchanged, so the seeded empty one still
    // works.
    QTest::newRow("new entries differ") << "" << "Neu1" << "neu1" << "两次输入的新密码不一至。" << "";
}

void TestOperators::ownPassword()
{
    QFETCH(QString, old);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, message);
    QFETCH(QString, works);
    Workstation ws(operators(), QStringLiteral("001"));
    QVERIFY(ws.account.ok());
    PasswordWindow w(PasswordWindow::Kind::Operator, ws.context());
    QVERIFY(test::showActive(w));
    QCOMPARE(w.whoBox()->text(), QStringLiteral("001"));
    QVERIFY(w.whoBox()->isReadOnly());
    // QTRY_VERIFY retries until the focus lands, since it reaches the old box after the window is
    // shown.
    QTRY_VERIFY(w.oldBox()->hasFocus());
    for (auto [box, text] : {std::pair{w.oldBox(), old}, std::pair{w.newBox(), first}, std::pair{w.repeatBox(), second}}) {
        // Each Return must move focus to the next box, so a missing focus hand-off fails here.
        QVERIFY(box->hasFocus());
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    QCOMPARE(ws.prompt.last(), message);
    QVERIFY(LoginService::authenticate(ws.account.db(), QStringLiteral("001"), works));
    QCOMPARE(ws.session.operatorId(), QStringLiteral("001"));
    // Stored as a hash, never as typed.
    QVERIFY(ws.account.scalar(QStringLiteral("SELECT pass FROM CZYDA WHERE czyid = '001'")).toString().startsWith(QStringLiteral("$argon2id$")));
}

void TestOperators::cashierPassword()
{
    // The cashier's password is seeded as plain text in skypass, which is what the comparisons
    // below read.
    Workstation ws({QStringLiteral("INSERT INTO skyda (skyid, skyname, skypass) VALUES ('S1', '王芳', 'Abc')")});
    QVERIFY(ws.account.ok());
    PasswordWindow w(PasswordWindow::Kind::Cashier, ws.context());
    QVERIFY(test::showActive(w));
    QTRY_VERIFY(w.whoBox()->hasFocus());
    // 确定 stays off until a known cashier and his correct old password have been entered.
    QVERIFY(!w.okButton()->isEnabled());
    // An unknown cashier: Enter does nothing, the old password then is wrong.
    QTest::keyClicks(w.whoBox(), QStringLiteral("S9"));
    QTest::keyClick(w.whoBox(), Qt::Key_Return);
    // An unknown code shows no name and raises no prompt.
    QVERIFY(w.cashierName()->text().isEmpty() && ws.prompt.shown.isEmpty());
    w.oldBox()->setFocus();
    QTest::keyClick(w.oldBox(), Qt::Key_Return);
    QCOMPARE(ws.prompt.last(), QStringLiteral("输入的旧密码不正确。"));
    // After the refusal, focus goes back to the code box so the cashier can be entered again.
    QVERIFY(w.whoBox()->hasFocus());
    // The old password as the till compares it: letter case counts.
    w.whoBox()->setText(QStringLiteral("s1"));
    QTest::keyClick(w.whoBox(), Qt::Key_Return);
    QCOMPARE(w.cashierName()->text(), QStringLiteral("王芳"));
    QTest::keyClicks(w.oldBox(), QStringLiteral("abc"));
    QTest::keyClick(w.oldBox(), Qt::Key_Return);
    QCOMPARE(ws.prompt.last(), QStringLiteral("输入的旧密码不正确。"));
    // A refused old password clears the box, so the correct one is typed into an empty box.
    QVERIFY(w.oldBox()->text().isEmpty());
    QTest::keyClick(w.whoBox(), Qt::Key_Return);
    QTest::keyClicks(w.oldBox(), QStringLiteral("Abc"));
    QTest::keyClick(w.oldBox(), Qt::Key_Return);
    QVERIFY(w.okButton()->isEnabled());
    // Another code: 确定 is off again, and Enter in the last box changes nothing.
    w.whoBox()->setText(QStringLiteral("S2"));
    QVERIFY(!w.okButton()->isEnabled() && w.cashierName()->text().isEmpty());
    w.repeatBox()->setFocus();
    QTest::keyClick(w.repeatBox(), Qt::Key_Return);
    // The Return in the last box, with no known cashier, left the stored password unchanged.
    QCOMPARE(ws.account.scalar(QStringLiteral("SELECT skypass FROM skyda")).toString(), QStringLiteral("Abc"));
    w.whoBox()->setText(QStringLiteral("S1"));
    QTest::keyClick(w.whoBox(), Qt::Key_Return);
    w.oldBox()->clear();
    QTest::keyClicks(w.oldBox(), QStringLiteral("Abc"));
    QTest::keyClick(w.oldBox(), Qt::Key_Return);
    QTest::keyClicks(w.newBox(), QStringLiteral("Zz9"));
    QTest::keyClick(w.newBox(), Qt::Key_Return);
    QTest::keyClicks(w.repeatBox(), QStringLiteral("Zz8"));
    QTest::keyClick(w.repeatBox(), Qt::Key_Return);
    // The two new entries differ only in the last character, "Zz9" against "Zz8", and that is
    // enough to refuse the change.
    QCOMPARE(ws.prompt.last(), QStringLiteral("两次输入的新密码不一至。"));
    w.repeatBox()->setText(QStringLiteral("Zz9"));
    QTest::keyClick(w.repeatBox(), Qt::Key_Return);
    QCOMPARE(ws.prompt.last(), QStringLiteral("密码已经更改。"));
    QCOMPARE(ws.prompt.shown.last().icon, Prompt::Icon::Information);
    // The new password is stored as typed, in the same plain form the old one was compared in.
    QCOMPARE(ws.account.scalar(QStringLiteral("SELECT skypass FROM skyda")).toString(), QStringLiteral("Zz9"));
}

QTEST_MAIN(TestOperators)
#include "tst_operators.moc"
