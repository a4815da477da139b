#include "Clock.h"
#include "CommandRunner.h"
#include "Decimal.h"
#include "DocumentController.h"
#include "FakePrompt.h"
#include "GoodsLookup.h"
#include "Numbering.h"
#include "Session.h"
#include "SqlDate.h"
#include "TestEnv.h"
#include "Workstation.h"
#include "TradeKinds.h"

#include <QSqlQuery>
#include <QTest>

using namespace tevaro;
using test::FakePrompt;
using test::ScriptedDialogs;
using test::TestAccountSet;

namespace {

const QStringList kMasters = test::basicMasters() + QStringList{
    "INSERT INTO CZYDA (czyid, czyname) VALUES ('001', '操作员')",
    "INSERT INTO FPLX (fpname) VALUES ('增值税发票')",
    "INSERT INTO SPDA (code, name, lb, jldw, bzgg, jhj, lsj, barcode) VALUES ('A1', '可乐', '饮料', '瓶', 12, 2.50, 3.00, '690001')",
    "INSERT INTO SPDA (code, name, lb, jldw, bzgg, jhj, lsj, barcode) VALUES ('B2', '雪碧', '饮料', '瓶', 0, 1.20, 2.00, '690002')",
    // A code that equals another record's barcode is ambiguous.
    "INSERT INTO SPDA (code, name, lb, jhj, barcode) VALUES ('690002', '冰红茶', '饮料', 1.00, 'X9')",
};

// One receipt window's worth of state on a fresh account set.
struct Fixture : test::Workstation
{
    std::unique_ptr<DocumentController> doc;

    Fixture() : Workstation(kMasters, QStringLiteral("001"))
    {
        doc = std::make_unique<DocumentController>(
            TradeKinds::purchaseReceipt(), context());
        doc->open();
    }

    // A saved receipt with supplier, warehouse, salesman and the given lines (code, qty).
    QString receipt(const QList<std::pair<QString, QString>> &lines, bool complete = true)
    {
        doc->newDocument();
        if (complete) {
            doc->setHeaderValue("ghs", "G01");
            doc->setHeaderValue("ck", "01");
            doc->setHeaderValue("ywy", "01");
        }
        doc->save();
        for (const auto &[code, qty] : lines) {
            doc->appendLine();
            doc->lineTextTyped(doc->lines().currentIndex(), "spcode", code);
            doc->lineTextTyped(doc->lines().currentIndex(), "sl", qty);
        }
        doc->storePendingLine();
        return doc->currentCode();
    }
};

Decimal dec(const QVariant &v)
{
    return Decimal::fromVariant(v).value_or(Decimal(-999));
}

} // namespace

class TestDocument : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { TEVARO_REQUIRE_BACKEND(); }
    void states();
    void guardsOfAPostedDocument();
    void guardsOfAnEmptyTable();
    void approvalChecksInOrder();
    void movingWhileEditing_data();
    void movingWhileEditing();
    void staleWritesAreRefused();
    void secondWorkstationPostsOrDeletes_data();
    void secondWorkstationPostsOrDeletes();
    void headerSaveKeepsTheTotal();
    void numbering();
    void numberRace();
    void goodsLookup_data();
    void goodsLookup();
    void linesFromTyping();
    void numbersBeyondTheirColumns_data();
    void numbersBeyondTheirColumns();
    void storedValueBeyondItsColumn();
    void deletingTheLastLineLeavesZero();
};

void TestDocument::states()
{
    Fixture f;
    QVERIFY(f.account.ok());
    // Empty table: nothing to edit until 新开单.
    QVERIFY(!f.doc->hasDocument());
    QVERIFY(!f.doc->headerEditorsEditable());
    QVERIFY(!f.doc->lineColumnsEditable());
    QVERIFY(f.doc->newEnabled());
    QVERIFY(!f.doc->navigator().remove);

    const QString a = f.receipt({{"A1", "1"}});
    // Just after 新开单: saved, in editing, 新开单 locked, lines locked.
    f.doc->newDocument();
    QVERIFY(f.doc->headerEditing());
    QVERIFY(!f.doc->newEnabled());
    QVERIFY(f.doc->navigator().post && f.doc->navigator().cancel);
    QVERIFY(!f.doc->lineColumnsEditable());
    QVERIFY(f.doc->headerEditorsEditable());
    QCOMPARE(f.doc->header().text("zt"), QStringLiteral("未审核"));
    f.doc->cancel();
    QVERIFY(f.doc->newEnabled());
    f.receipt({});
    // Three documents: first, middle, last.
    f.doc->first();
    NavigatorState n = f.doc->navigator();
    QVERIFY(!n.first && !n.prior && n.next && n.last && n.remove && !n.post);
    f.doc->next();
    n = f.doc->navigator();
    QVERIFY(n.first && n.prior && n.next && n.last);
    f.doc->last();
    n = f.doc->navigator();
    QVERIFY(n.first && n.prior && !n.next && !n.last);
    QVERIFY(f.doc->lineColumnsEditable());
    // Header editing locks the lines.
    f.doc->setHeaderValue("bz", "备注");
    QVERIFY(f.doc->headerEditing());
    QVERIFY(!f.doc->lineColumnsEditable());
    f.doc->cancel();
    // Posted: read-only header and lines, no approval.
    f.doc->first();
    QCOMPARE(f.doc->currentCode(), a);
    QVERIFY(f.account.exec("UPDATE CGSH001 SET zt = '审核入账' WHERE code = ?", {a}));
    f.doc->refreshAll();
    QVERIFY(f.doc->isPosted());
    QVERIFY(!f.doc->headerEditorsEditable());
    QVERIFY(!f.doc->lineColumnsEditable());
    QVERIFY(!f.doc->approveEnabled());
}

void TestDocument::guardsOfAPostedDocument()
{
    Fixture f;
    const QString a = f.receipt({{"A1", "2"}});
    QVERIFY(f.account.exec("UPDATE CGSH001 SET zt = '审核入账' WHERE code = ?", {a}));
    f.doc->refreshAll();
    const QString refusal = QStringLiteral("单据已经入账,不能再做修改.");
    QVERIFY(!f.doc->deleteDocument());
    QCOMPARE(f.prompt.texts(), QStringList{refusal}); // refused without asking
    QCOMPARE(f.prompt.shown.last().icon, Prompt::Icon::Error);
    QCOMPARE(f.prompt.shown.last().caption, QStringLiteral("提示")); // document forms title every message so
    f.prompt.clear();
    QVERIFY(!f.doc->mayRenumber());
    QVERIFY(!f.doc->mayPick());
    QVERIFY(!f.doc->mayCopySource());
    QVERIFY(!f.doc->deleteLine());
    QCOMPARE(f.prompt.texts(), QStringList(4, refusal));
    QCOMPARE(f.account.scalar("SELECT COUNT(*) FROM CGSH002 WHERE code = ?", {a}).toInt(), 1);
}

void TestDocument::guardsOfAnEmptyTable()
{
    Fixture f;
    QVERIFY(!f.doc->mayRenumber());
    QVERIFY(f.prompt.shown.isEmpty());
    QVERIFY(!f.doc->mayPick());
    QCOMPARE(f.prompt.last(), QStringLiteral("请选择进货仓."));
    QCOMPARE(f.prompt.shown.last().icon, Prompt::Icon::Error);
    QVERIFY(!f.doc->mayApprove());
    QCOMPARE(f.prompt.last(), QStringLiteral("请选择供货商."));
    QCOMPARE(f.prompt.shown.last().icon, Prompt::Icon::Warning);
    QVERIFY(!f.doc->deleteDocument());
    QVERIFY(!f.doc->navigator().remove);
}

void TestDocument::approvalChecksInOrder()
{
    Fixture f;
    f.receipt({}, false);
    const QList<std::pair<QString, QString>> steps = {{"ghs", "请选择进货仓."}, {"ck", "请选择业务员."}, {"ywy", "请录入货品明细."}};
    QVERIFY(!f.doc->mayApprove());
    QCOMPARE(f.prompt.last(), QStringLiteral("请选择供货商."));
    const QStringList values = {"G01", "01", "01"};
    for (int i = 0; i < steps.size(); ++i) {
        f.doc->setHeaderValue(steps[i].first, values[i]);
        QVERIFY(f.doc->save());
        QVERIFY(!f.doc->mayApprove());
        QCOMPARE(f.prompt.last(), steps[i].second);
    }
    // Standing on an empty new line is standing on no goods, whatever the
    // other lines hold; back on the stored line, approval opens.
    f.doc->appendLine();
    f.doc->lineTextTyped(f.doc->lines().currentIndex(), "spcode", "A1");
    f.doc->appendLine();
    QVERIFY(!f.doc->mayApprove());
    QCOMPARE(f.prompt.last(), QStringLiteral("请录入货品明细."));
    f.doc->lineRowChanged(0);
    QVERIFY(f.doc->mayApprove());
}

void TestDocument::movingWhileEditing_data()
{
    QTest::addColumn<bool>("answerYes");
    QTest::addColumn<bool>("breakSave");
    QTest::addColumn<QString>("storedRemark");
    QTest::addColumn<bool>("moved");
    QTest::newRow("Yes saves") << true << false << "改过" << true;
    QTest::newRow("No discards") << false << false << "" << true;
    QTest::newRow("a refused save stays") << true << true << "" << false;
}

void TestDocument::movingWhileEditing()
{
    QFETCH(bool, answerYes);
    QFETCH(bool, breakSave);
    QFETCH(QString, storedRemark);
    QFETCH(bool, moved);
    Fixture f;
    f.receipt({});
    const QString second = f.receipt({});
    f.doc->setHeaderValue("bz", breakSave ? QString(201, QLatin1Char('x')) : QStringLiteral("改过"));
    f.prompt.answers = {answerYes};
    f.doc->prior();
    QCOMPARE(f.prompt.shown.first().text, QStringLiteral("单据已修改,是否要保存?"));
    QCOMPARE(f.doc->currentCode() != second, moved);
    if (breakSave) {
        QCOMPARE(f.prompt.last(), QStringLiteral("您的操作不正确,导致单据异常,不能保存."));
        QVERIFY(f.doc->headerEditing());
    }
    QCOMPARE(f.account.scalar("SELECT bz FROM CGSH001 WHERE code = ?", {second}).toString(), storedRemark);
}

void TestDocument::staleWritesAreRefused()
{
    Fixture f;
    const QString a = f.receipt({{"A1", "2"}});
    // Another workstation posts it.
    QSqlDatabase other = f.account.openAnother(QStringLiteral("other"));
    QSqlQuery q(other);
    QVERIFY(q.exec(QStringLiteral("UPDATE CGSH001 SET zt = '审核入账' WHERE code = '%1'").arg(a)));
    const QString refusal = QStringLiteral("单据已经入账,不能再做修改.");
    // This window still shows it unposted; each write is refused and the window re-reads.
    QVERIFY(!f.doc->isPosted());
    f.prompt.answers = {true};
    QVERIFY(!f.doc->deleteDocument());
    QCOMPARE(f.prompt.last(), refusal);
    QVERIFY(f.doc->isPosted());
    QCOMPARE(f.account.scalar("SELECT COUNT(*) FROM CGSH001 WHERE code = ?", {a}).toInt(), 1);
    // A header edit and a line edit made before the re-read are refused as well.
    QVERIFY(q.exec(QStringLiteral("UPDATE CGSH001 SET zt = '未审核' WHERE code = '%1'").arg(a)));
    f.doc->refreshAll();
    f.doc->setHeaderValue("bz", "x");
    QVERIFY(q.exec(QStringLiteral("UPDATE CGSH001 SET zt = '审核入账' WHERE code = '%1'").arg(a)));
    f.prompt.clear();
    QVERIFY(!f.doc->save());
    QCOMPARE(f.prompt.last(), refusal);
    QVERIFY(f.account.scalar("SELECT bz FROM CGSH001 WHERE code = ?", {a}).isNull());
    QVERIFY(q.exec(QStringLiteral("UPDATE CGSH001 SET zt = '未审核' WHERE code = '%1'").arg(a)));
    f.doc->refreshAll();
    f.doc->lineTextTyped(0, "sl", "5");
    QVERIFY(q.exec(QStringLiteral("UPDATE CGSH001 SET zt = '审核入账' WHERE code = '%1'").arg(a)));
    f.prompt.clear();
    QVERIFY(!f.doc->storePendingLine());
    QCOMPARE(f.prompt.last(), refusal);
    QCOMPARE(dec(f.account.scalar("SELECT sl FROM CGSH002 WHERE code = ?", {a})), Decimal(2));
    q.finish();
}

void TestDocument::secondWorkstationPostsOrDeletes_data()
{
    QTest::addColumn<QString>("theirs");
    QTest::addColumn<bool>("gone");
    QTest::newRow("posted") << "UPDATE CGSH001 SET zt = '审核入账' WHERE code = ?" << false;
    QTest::newRow("deleted") << "DELETE FROM CGSH001 WHERE code = ?" << true;
}

// The window shows b of a, b, c when another workstation posts or deletes b:
// an act on it is refused, and afterwards the keys and the row shown are the
// database's (b posted in its place, or gone with its neighbour shown).
void TestDocument::secondWorkstationPostsOrDeletes()
{
    QFETCH(QString, theirs);
    QFETCH(bool, gone);
    Fixture f;
    const QString a = f.receipt({{"A1", "1"}});
    const QString b = f.receipt({{"A1", "2"}, {"B2", "2"}});
    const QString c = f.receipt({{"B2", "3"}});
    QVERIFY(f.doc->locate(b));
    QCOMPARE(f.doc->lines().count(), 2);
    QSqlDatabase other = f.account.openAnother(QStringLiteral("other"));
    {
        QSqlQuery q(other);
        QVERIFY(q.prepare(theirs));
        q.addBindValue(b);
        QVERIFY(q.exec());
    }
    // Still shown as read; the remark typed is refused on saving.
    QCOMPARE(f.doc->currentCode(), b);
    f.doc->setHeaderValue("bz", "改");
    QVERIFY(!f.doc->save());
    QCOMPARE(f.prompt.last(), QStringLiteral("单据已经入账,不能再做修改."));
    auto codes = [&] {
        QStringList out;
        for (int i = 0; i < f.doc->header().count(); ++i)
            out << f.doc->header().value(i, "code").toString();
        return out;
    };
    if (gone) {
        QCOMPARE(codes(), (QStringList{a, c}));
        QCOMPARE(f.doc->currentCode(), c);
        QCOMPARE(f.doc->lines().count(), 1);
        QCOMPARE(f.doc->lines().value(0, "spcode").toString(), QStringLiteral("B2"));
    } else {
        QCOMPARE(codes(), (QStringList{a, b, c}));
        QCOMPARE(f.doc->currentCode(), b);
        QVERIFY(f.doc->isPosted());
        QCOMPARE(f.doc->lines().count(), 2);
    }
    QVERIFY(f.account.scalar("SELECT bz FROM CGSH001 WHERE code = ?", {b}).isNull());

    // Moving onto a row changed elsewhere shows what the database holds now.
    f.doc->first();
    {
        QSqlQuery q(other);
        QVERIFY(q.prepare(QStringLiteral("DELETE FROM CGSH001 WHERE code = ?")));
        q.addBindValue(gone ? c : b);
        QVERIFY(q.exec());
    }
    f.doc->next();
    QCOMPARE(codes(), gone ? QStringList{a} : (QStringList{a, c}));
    QCOMPARE(f.doc->currentCode(), gone ? a : c);
    QCOMPARE(f.doc->navigator().next, false);
}

void TestDocument::headerSaveKeepsTheTotal()
{
    Fixture f;
    const QString a = f.receipt({{"A1", "2"}, {"B2", "3"}}); // 2 x 2.50 + 3 x 1.20
    QCOMPARE(dec(f.account.scalar("SELECT zje FROM CGSH001 WHERE code = ?", {a})), *Decimal::parse("8.60"));
    // The header was read before the lines changed the total; saving it must not write it back.
    f.doc->setHeaderValue("bz", "只改备注");
    QVERIFY(f.doc->save());
    QCOMPARE(dec(f.account.scalar("SELECT zje FROM CGSH001 WHERE code = ?", {a})), *Decimal::parse("8.60"));
    QCOMPARE(dec(f.doc->header().value("zje")), *Decimal::parse("8.60"));
}

void TestDocument::numbering()
{
    Fixture f;
    // The working date's time has minutes that differ from its month.
    QCOMPARE(f.receipt({}), QStringLiteral("20261212001"));
    QCOMPARE(f.receipt({}), QStringLiteral("20261212002"));
    // A number taken out of turn (another day's count) is probed past.
    QVERIFY(f.account.exec("INSERT INTO CGSH001 (code, kdrq) VALUES ('20261212003', ?)",
                           {SqlDate::bindDate(QDate(2026, 12, 1))}));
    QCOMPARE(f.receipt({}), QStringLiteral("20261212004"));
    // A deleted receipt leaves a gap: the count is lower than the highest number.
    f.doc->first();
    f.prompt.answers = {true};
    QVERIFY(f.doc->deleteDocument());
    QCOMPARE(f.receipt({}), QStringLiteral("20261212005"));
    // 999 documents that day carry into the date digits.
    QString error;
    for (int i = 0; i < 996; ++i)
        QVERIFY(f.account.exec("INSERT INTO CGSH001 (code, kdrq) VALUES (?, ?)",
                               {QStringLiteral("X%1").arg(i), SqlDate::bindDate(QDate(2026, 12, 12))}));
    QCOMPARE(*Numbering::next(f.account.db(), "CGSH001", QDate(2026, 12, 12), &error), QStringLiteral("20261213000"));
}

void TestDocument::numberRace()
{
    Fixture f;
    // Two workstations compute the same number; the second post collides.
    QSqlDatabase other = f.account.openAnother(QStringLiteral("other"));
    QString error;
    const QString theirs = *Numbering::next(other, "CGSH001", QDate(2026, 12, 12), &error);
    QCOMPARE(theirs, QStringLiteral("20261212001"));
    QCOMPARE(*Numbering::next(f.account.db(), "CGSH001", QDate(2026, 12, 12), &error), theirs);
    QSqlQuery q(other);
    q.prepare("INSERT INTO CGSH001 (code, kdrq) VALUES (?, ?)");
    q.addBindValue(theirs);
    q.addBindValue(SqlDate::bindDate(QDate(2026, 12, 12)));
    QVERIFY(q.exec());
    q.finish();
    // This window probes again and takes the next one.
    QVERIFY(f.doc->newDocument());
    QCOMPARE(f.doc->currentCode(), QStringLiteral("20261212002"));
}

void TestDocument::goodsLookup_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("found"); // empty: none
    QTest::newRow("by code") << "A1" << "A1";
    QTest::newRow("by code, other case") << "a1" << "A1";
    QTest::newRow("by barcode stores the code") << "690001" << "A1";
    QTest::newRow("full-width, trailing blank") << QString::fromUtf8("Ａ１ ") << "A1";
    QTest::newRow("code equal to another barcode") << "690002" << "";
    QTest::newRow("unknown") << "ZZZ" << "";
    QTest::newRow("empty") << "" << "";
}

void TestDocument::goodsLookup()
{
    QFETCH(QString, typed);
    QFETCH(QString, found);
    Fixture f;
    const auto g = GoodsLookup::byCodeOrBarcode(f.account.db(), typed);
    QCOMPARE(g.has_value(), !found.isEmpty());
    if (g)
        QCOMPARE(g->value("code").toString(), found);
    // Typed into a new line: stored with the code, or the line is dropped.
    f.receipt({});
    f.doc->appendLine();
    f.doc->lineTextTyped(0, "spcode", typed);
    f.doc->storePendingLine();
    QCOMPARE(f.account.scalar("SELECT COUNT(*) FROM CGSH002").toInt(), found.isEmpty() ? 0 : 1);
    if (!found.isEmpty())
        QCOMPARE(f.account.scalar("SELECT spcode FROM CGSH002").toString(), found);
    QVERIFY(f.prompt.shown.isEmpty());
}

void TestDocument::linesFromTyping()
{
    Fixture f;
    const QString a = f.receipt({{"A1", "41"}});
    QSqlQuery q(f.account.db());
    QVERIFY(q.exec(QStringLiteral("SELECT spname, jldw, bzgg, js, ss, sl, dj, sui, je FROM CGSH002 WHERE code = '%1'").arg(a)));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("可乐"));
    QCOMPARE(dec(q.value(3)), Decimal(3));
    QCOMPARE(dec(q.value(4)), Decimal(5));
    QCOMPARE(dec(q.value(5)), Decimal(41));
    QCOMPARE(dec(q.value(6)), *Decimal::parse("2.50")); // the purchase price
    QCOMPARE(dec(q.value(8)), *Decimal::parse("102.50"));
    q.finish();
    // Changing the goods of a line resets its quantities.
    f.doc->lineTextTyped(0, "spcode", "B2");
    f.doc->storePendingLine();
    QCOMPARE(dec(f.account.scalar("SELECT sl FROM CGSH002 WHERE code = ?", {a})), Decimal(0));
    // Quantities typed on a line without goods change nothing; text that is no number is refused.
    f.doc->appendLine();
    f.doc->lineTextTyped(1, "sl", "5");
    QVERIFY(f.doc->lines().isNull("sl"));
    f.doc->lineTextTyped(1, "spcode", "A1");
    f.doc->lineTextTyped(1, "sl", "abc");
    QCOMPARE(f.prompt.shown.last().icon, Prompt::Icon::Error);
    QCOMPARE(dec(f.doc->lines().value("sl")), Decimal(0));
    // An empty price counts as 0.
    f.doc->lineTextTyped(1, "sl", "2");
    f.doc->lineTextTyped(1, "dj", "");
    QCOMPARE(dec(f.doc->lines().value("je")), Decimal(0));
    QVERIFY(f.doc->storePendingLine());
    QCOMPARE(f.account.scalar("SELECT COUNT(*) FROM CGSH002 WHERE code = ?", {a}).toInt(), 2);
}

void TestDocument::numbersBeyondTheirColumns_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused");
    // The embedded engine keeps prices and amounts as doubles: a figure a
    // double does not hold exactly at its column's scale is refused there.
    QTest::addColumn<bool>("refusedBySqlite");
    QTest::newRow("22-digit quantity") << "sl" << "1234567890123456789012" << true << true;
    QTest::newRow("38-digit quantity") << "sl" << "12345678901234567890123456789012345678" << true << true;
    QTest::newRow("17 digits of packs") << "js" << "12345678901234567" << true << true;
    QTest::newRow("price whose amount leaves the column") << "dj" << "9999999999999999" << true << true;
    QTest::newRow("largest price that fits") << "dj" << "99999999999999" << false << true;
    QTest::newRow("a price both engines keep") << "dj" << "99999999999" << false << false;
}

void TestDocument::numbersBeyondTheirColumns()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    QFETCH(bool, refusedBySqlite);
    if (test::backend() == Backend::Sqlite)
        refused = refusedBySqlite;
    Fixture f;
    f.receipt({{"A1", "10"}});
    f.prompt.clear();
    f.doc->lineTextTyped(0, field, typed);
    if (refused) {
        QCOMPARE(f.prompt.texts(), QStringList{QStringLiteral("“%1”超出了允许的范围.").arg(typed)});
        QCOMPARE(dec(f.doc->lines().value("sl")), Decimal(10)); // the line keeps what it had
        QCOMPARE(dec(f.doc->lines().value("je")), Decimal(25));
    } else {
        QCOMPARE(f.prompt.texts(), QStringList());
    }
    QVERIFY(f.doc->storePendingLine());
}

void TestDocument::storedValueBeyondItsColumn()
{
    // Only the embedded engine stores a price the column does not declare.
    if (test::backend() != Backend::Sqlite)
        QSKIP("the server refuses such a value itself");
    Fixture f;
    // The schema refuses it now; a file written before it did may still hold one.
    QVERIFY(f.account.exec("DROP TRIGGER exact_SPDA_upd"));
    QVERIFY(f.account.exec("PRAGMA ignore_check_constraints = ON"));
    QVERIFY(f.account.exec("UPDATE SPDA SET jhj = 1e37 WHERE code = 'A1'"));
    QVERIFY(f.account.exec("PRAGMA ignore_check_constraints = OFF"));
    f.receipt({});
    f.doc->appendLine();
    f.doc->lineTextTyped(0, "spcode", "A1");
    f.prompt.clear();
    f.doc->lineTextTyped(0, "sl", "100");
    QCOMPARE(f.prompt.texts(), QStringList{QStringLiteral("“100”超出了允许的范围.")});
    QCOMPARE(dec(f.doc->lines().value("sl")), Decimal(0));
}

void TestDocument::deletingTheLastLineLeavesZero()
{
    Fixture f;
    const QString a = f.receipt({{"A1", "2"}});
    f.prompt.answers = {false};
    QVERIFY(!f.doc->deleteLine());
    QCOMPARE(f.prompt.last(), QStringLiteral("是否要删除当前货品? 品名：可乐"));
    QVERIFY(f.doc->deleteLine());
    QCOMPARE(f.account.scalar("SELECT COUNT(*) FROM CGSH002").toInt(), 0);
    const QVariant zje = f.account.scalar("SELECT zje FROM CGSH001 WHERE code = ?", {a});
    QVERIFY(!zje.isNull());
    QCOMPARE(dec(zje), Decimal(0));
}

QTEST_GUILESS_MAIN(TestDocument)
#include "tst_document.moc"
