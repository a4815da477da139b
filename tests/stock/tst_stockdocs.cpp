/*
 * Checks the stock documents against a workstation database seeded with two warehouses, plain
 * goods A1 and B2, kit K1 and goods C3. A Fixture opens a DocumentController by window name,
 * writes a saved document by typing header values and lines through the controller, and reads
 * stock back from SPKCDA. Most checks compare the whole stock table before and after an approval,
 * so rows that must stay unchanged are checked too. The later checks build real DocumentForm
 * widgets and check their titles, menus, pickers, the stocktake update and the header layout.
 */
#include "Decimal.h"
#include "DocumentController.h"
#include "DocumentForm.h"
#include "LookupEdit.h"
#include "FindDialog.h"
#include "ItemPickerDialog.h"
#include "StockKinds.h"
#include "StockWindows.h"
#include "TradeKinds.h"
#include "TradeWindows.h"
#include "StocktakeService.h"
#include "WindowRegistry.h"
#include "Workstation.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

using namespace tevaro;

namespace {

// Two warehouses, plain goods A1 and B2, kit K1 (3 × A1 + 1 × B2) and goods
// C3 no longer in use; stock rows come with the goods, some filled.
const QStringList kMasters = test::basicMasters() + QStringList{
    "INSERT INTO CKDA (code, name) VALUES ('02', '副仓')",
    "INSERT INTO CZYDA (czyid, czyname) VALUES ('001', '操作员')",
    "INSERT INTO RYDA (code, name, ywybz) VALUES ('09', '非业务员', 0)",
    "INSERT INTO SPDA (code, name, lb, jldw, bzgg, jhj, barcode) VALUES ('A1', '可乐', '饮料', '瓶', 10, 2.00, '690001')",
    "INSERT INTO SPDA (code, name, lb, jldw, bzgg, jhj, barcode) VALUES ('B2', '雪碧', '饮料', '瓶', 0, 1.20, '690002')",
    "INSERT INTO SPDA (code, name, lb, jldw, bzgg, jhj, zhsp) VALUES ('K1', '礼盒', '饮料', '盒', 0, 10.00, 1)",
    "INSERT INTO SPDA (code, name, lb, jldw, bzgg, jhj, sybz) VALUES ('C3', '停用品', '饮料', '瓶', 0, 1.00, 0)",
    "INSERT INTO ZHSPDA (code, spcode, sl) VALUES ('K1', 'A1', 3)",
    "INSERT INTO ZHSPDA (code, spcode, sl) VALUES ('K1', 'B2', 1)",
    "UPDATE SPKCDA SET kcsl = 100 WHERE ckcode = '01' AND spcode = 'A1'",
    "UPDATE SPKCDA SET kcsl = 50 WHERE ckcode = '01' AND spcode = 'B2'",
    "UPDATE SPKCDA SET kcsl = 7 WHERE ckcode = '02' AND spcode = 'A1'",
};

// Linear search of StockKinds::all() by window name. It returns null for an unknown name, and
// Fixture::open dereferences the result without a check, so callers must pass a stock window.
const DocumentKind *kindNamed(const QString &window)
{
    for (const DocumentKind *k : StockKinds::all())
        if (k->window == window)
            return k;
    return nullptr;
}

// The same lookup for picker kinds, returning null when no picker has this window name. pickers()
// and countDocument dereference the result without a check.
const PickerKind *pickerNamed(const QString &window)
{
    for (const PickerKind &p : StockKinds::pickers())
        if (p.window == window)
            return &p;
    return nullptr;
}

// A value that does not convert to a Decimal becomes -999 instead of an empty optional. The
// comparison that uses it then fails with a visible number.
Decimal dec(const QVariant &v)
{
    return Decimal::fromVariant(v).value_or(Decimal(-999));
}

using Header = QList<std::pair<QString, QVariant>>;
using Lines = QList<std::pair<QString, QString>>; // goods code, quantity typed

// The second constructor argument is the operator code. countDocument finds it again in the count
// header's dkr column.
struct Fixture : test::Workstation
{
    Fixture() : Workstation(kMasters, QStringLiteral("001")) {}

    // Each call makes an independent controller on the shared account. postedAndStaleApprovals
    // shows that a controller opened later lands on the document written last, so two controllers
    // can hold the same document.
    std::unique_ptr<DocumentController> open(const QString &window)
    {
        auto c = std::make_unique<DocumentController>(*kindNamed(window), context());
        c->open();
        return c;
    }

    // A saved document with these header values and lines.
    static QString write(DocumentController &c, const Header &header, const Lines &lines)
    {
        c.newDocument();
        for (const auto &[field, value] : header)
            c.setHeaderValue(field, value);
        // The header is saved before any line exists, so appended lines have a stored document
        // code to belong to. The save result is not checked here; a refused header shows up only
        // in the caller's later assertions.
        c.save();
        for (const auto &[code, qty] : lines) {
            // The appended line becomes current, so currentIndex() addresses it. spcode is typed
            // before sl so that the goods' defaults arrive first and the typed quantity then
            // overrides sl.
            c.appendLine();
            c.lineTextTyped(c.lines().currentIndex(), "spcode", code);
            c.lineTextTyped(c.lines().currentIndex(), "sl", qty);
        }
        // The last typed line is still pending in the controller until it is stored. The returned
        // code is the header code that the callers' SQL queries select by.
        c.storePendingLine();
        return c.currentCode();
    }

    Decimal stock(const QString &ck, const QString &sp)
    {
        return dec(account.scalar("SELECT kcsl FROM SPKCDA WHERE ckcode = ? AND spcode = ?", {ck, sp}));
    }
    // Every stock row, "ck/sp" → quantity.
    QMap<QString, Decimal> allStock()
    {
        // Keys take the form "ck/sp", the same form as the strings in the test data. Comparing
        // whole maps then checks every stock row, including the ones expected to stay.
        QMap<QString, Decimal> out;
        QSqlQuery q(account.db());
        q.exec("SELECT ckcode, spcode, kcsl FROM SPKCDA");
        while (q.next())
            out[q.value(0).toString() + "/" + q.value(1).toString()] = dec(q.value(2));
        return out;
    }
};

} // namespace

class TestStockDocs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { TEVARO_REQUIRE_BACKEND(); }
    void lineArithmetic_data();
    void lineArithmetic();
    void approvalChecksInOrder_data();
    void approvalChecksInOrder();
    void stockAfterApproval_data();
    void stockAfterApproval();
    void postedAndStaleApprovals();
    void pickers_data();
    void pickers();
    void findListsJoinedDocuments();
    void scenario();
    void lossDocumentForm();
    void countDocument();
    void headerPartsNeverOverlap();
};

// Each row types fields into one line of A1 (pack of 10, cost 2.00) or B2 (no pack, cost 1.20).
// For "2 packs of 10 at 2", js=2 gives sl = 2 × 10 = 20 and je = 20 × 2 = 40. "price then
// quantity" gives 3 × 1.25 = 3.75, so the amount follows whichever field is typed last.
void TestStockDocs::lineArithmetic_data()
{
    QTest::addColumn<QString>("goods");
    QTest::addColumn<QStringList>("typed"); // field=text, in order
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("amount");
    QTest::newRow("3 × 2.50") << "B2" << QStringList{"sl=3", "jhj=2.50"} << "3" << "2.5" << "7.5";
    QTest::newRow("2 packs of 10 at 2") << "A1" << QStringList{"js=2"} << "20" << "2" << "40";
    // An empty price is stored as 0 with an amount of 0, and the quantity of 4 is kept.
    QTest::newRow("empty price") << "A1" << QStringList{"sl=4", "jhj="} << "4" << "0" << "0";
    QTest::newRow("price then quantity") << "B2" << QStringList{"jhj=1.25", "sl=3"} << "3" << "1.25" << "3.75";
}

// The requisition header is written with no lines, then row 0 is appended and typed directly. Only
// one line exists, so the single CKLL002 row selected by the code is the typed one.
void TestStockDocs::lineArithmetic()
{
    QFETCH(QString, goods);
    QFETCH(QStringList, typed);
    Fixture f;
    auto c = f.open("lld");
    Fixture::write(*c, {{"ck", "01"}}, {});
    c->appendLine();
    c->lineTextTyped(0, "spcode", goods);
    // A typed goods code brings the goods' cost price, quantities 0.
    QCOMPARE(dec(c->lines().value("sl")), Decimal(0));
    QCOMPARE(dec(c->lines().value("jhj")), dec(f.account.scalar("SELECT jhj FROM SPDA WHERE code = ?", {goods})));
    for (const QString &t : typed)
        c->lineTextTyped(0, t.section('=', 0, 0), t.section('=', 1));
    QVERIFY(c->storePendingLine());
    QFETCH(QString, quantity);
    QFETCH(QString, price);
    QFETCH(QString, amount);
    QSqlQuery q(f.account.db());
    // The lld kind keeps its lines in CKLL002; postedAndStaleApprovals reads its header from
    // CKLL001.
    QVERIFY(q.prepare("SELECT sl, jhj, je FROM CKLL002 WHERE code = ?"));
    q.addBindValue(c->currentCode());
    QVERIFY(q.exec() && q.next());
    QCOMPARE(dec(q.value(0)), *Decimal::parse(quantity));
    QCOMPARE(dec(q.value(1)), *Decimal::parse(price));
    QCOMPARE(dec(q.value(2)), *Decimal::parse(amount));
}

void TestStockDocs::approvalChecksInOrder_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<Header>("steps"); // each followed by an approval
    QTest::addColumn<QStringList>("messages"); // before the first step, then after each
    const QString salesman = "请选择业务员.";
    // Transfer trace: no issuing warehouse, then an unknown 99 still asks for the receiving
    // warehouse. 01, equal to the issuing warehouse, gives the "不能相同" refusal; 02 moves on to the
    // salesman check; ywy completes the approval. Each check answers only once the ones before it
    // pass.
    QTest::newRow("transfer") << "CKDD"
                              << Header{{"dcck", "01"}, {"drck", "99"}, {"drck", "01"}, {"drck", "02"}, {"ywy", "01"}}
                              << QStringList{"请选择调出仓库.", "请选择调入仓库.", "请选择调入仓库.",
                                             "调出仓库和调入仓库不能相同.", salesman, "此单据已审核入账成功."};
    QTest::newRow("stock-in") << "sprk" << Header{{"ck", "01"}, {"ywy", "01"}}
                              << QStringList{"请选择入库仓.", salesman, "此单据已审核入账成功."};
    // Warehouse 99 is not in the masters, so setting ck to it fails the same check as an empty ck.
    QTest::newRow("requisition") << "lld" << Header{{"ck", "99"}, {"ck", "01"}, {"ywy", "01"}}
                                 << QStringList{"请选择出料仓.", "请选择出料仓.", salesman, "此单据已审核入账成功."};
    QTest::newRow("return") << "tld" << Header{{"ck", "01"}, {"ywy", "01"}}
                            << QStringList{"请选择入库仓.", salesman, "此单据已审核入账成功."};
    // A new loss document is a 报损; an empty or unknown type is refused.
    QTest::newRow("loss") << "syd"
                          << Header{{"lx", QVariant()}, {"lx", "其他"}, {"lx", "报溢"}, {"ck", "01"}, {"ywy", "01"}}
                          << QStringList{"请选择仓库.", "请选择类型.", "请选择类型.", "请选择仓库.", salesman,
                                         "此单据已审核入账成功."};
    QTest::newRow("assembly") << "spzzd" << Header{{"ck", "01"}, {"ywy", "01"}}
                              << QStringList{"请选择出料仓.", salesman, "此单据已审核入账成功."};
    QTest::newRow("dismantling") << "spcxd" << Header{{"ck", "01"}, {"ywy", "01"}}
                                 << QStringList{"请选择出料仓.", salesman, "此单据已审核入账成功."};
    // A count has no salesman to check.
    QTest::newRow("count") << "pdlr" << Header{{"ck", "99"}, {"ck", "01"}}
                           << QStringList{"请选择入库仓.", "请选择入库仓.", "此单据已审核入账成功."};
}

// messages holds one entry more than steps. Entry 0 is the answer on the bare document, and entry
// i is the answer after the first i steps are saved.
void TestStockDocs::approvalChecksInOrder()
{
    QFETCH(QString, window);
    QFETCH(Header, steps);
    QFETCH(QStringList, messages);
    Fixture f;
    auto c = f.open(window);
    // Without any document the first check answers.
    QVERIFY(!c->approveDirect());
    QCOMPARE(f.prompt.last(), c->kind().approvalChecks.first().message);
    Fixture::write(*c, {}, {});
    // Writing with no header values leaves a new loss document typed 报损.
    if (window == "syd")
        QCOMPARE(c->header().text("lx"), QStringLiteral("报损"));
    // The loop runs steps.size() + 1 times. Pass 0 approves the bare document, and each later pass
    // applies one step, saves and approves again. Only the final pass succeeds, and zt turns from
    // 未审核 to 审核入账 only then.
    for (int i = 0; i <= steps.size(); ++i) {
        if (i > 0) {
            c->setHeaderValue(steps[i - 1].first, steps[i - 1].second);
            QVERIFY(c->save());
        }
        // Clearing the prompt makes last() this approval's message and not one left from an
        // earlier save or approval.
        f.prompt.clear();
        const bool done = c->approveDirect();
        QCOMPARE(f.prompt.last(), messages[i]);
        QCOMPARE(done, i == steps.size());
        QCOMPARE(f.account.scalar(QStringLiteral("SELECT zt FROM %1 WHERE code = ?").arg(c->kind().headerTable),
                                  {c->currentCode()}).toString(),
                 QString::fromUtf8(done ? "审核入账" : "未审核"));
    }
    // An empty document posts nothing.
    QCOMPARE(f.stock("01", "A1"), Decimal(100));
}

// changes are deltas on the stock taken just before approval. Assembling 2 of K1 (3 × A1 + 1 × B2)
// raises K1 by 2 and lowers A1 by 6 and B2 by 2; dismantling flips each sign. An untyped loss
// document lowers stock, and one typed 报溢 raises it.
void TestStockDocs::stockAfterApproval_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<Header>("header");
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<QStringList>("changes"); // "ck/sp=delta"; every other row stays
    QTest::newRow("transfer") << "CKDD" << Header{{"dcck", "01"}, {"drck", "02"}, {"ywy", "01"}}
                              << Lines{{"A1", "5"}} << QStringList{"01/A1=-5", "02/A1=5"};
    QTest::newRow("stock-in") << "sprk" << Header{{"ck", "02"}, {"ywy", "01"}} << Lines{{"B2", "10"}}
                              << QStringList{"02/B2=10"};
    QTest::newRow("requisition") << "lld" << Header{{"ck", "01"}, {"ywy", "01"}} << Lines{{"A1", "4"}, {"B2", "1.5"}}
                                 << QStringList{"01/A1=-4", "01/B2=-1.5"};
    QTest::newRow("return") << "tld" << Header{{"ck", "01"}, {"ywy", "01"}} << Lines{{"A1", "1"}}
                            << QStringList{"01/A1=1"};
    QTest::newRow("loss") << "syd" << Header{{"ck", "01"}, {"ywy", "01"}} << Lines{{"A1", "5"}}
                          << QStringList{"01/A1=-5"};
    QTest::newRow("overflow") << "syd" << Header{{"lx", "报溢"}, {"ck", "01"}, {"ywy", "01"}} << Lines{{"A1", "5"}}
                              << QStringList{"01/A1=5"};
    QTest::newRow("assembly") << "spzzd" << Header{{"ck", "01"}, {"ywy", "01"}} << Lines{{"K1", "2"}}
                              << QStringList{"01/K1=2", "01/A1=-6", "01/B2=-2"};
    QTest::newRow("dismantling") << "spcxd" << Header{{"ck", "01"}, {"ywy", "01"}} << Lines{{"K1", "2"}}
                                 << QStringList{"01/K1=-2", "01/A1=6", "01/B2=2"};
    // An approved count moves no stock; the stocktake update reads it later.
    QTest::newRow("count") << "pdlr" << Header{{"ck", "01"}} << Lines{{"A1", "5"}} << QStringList{};
}

// expected is captured after the document is written, so the deltas measure only what the approval
// moves.
void TestStockDocs::stockAfterApproval()
{
    QFETCH(QString, window);
    QFETCH(Header, header);
    QFETCH(Lines, lines);
    QFETCH(QStringList, changes);
    Fixture f;
    auto c = f.open(window);
    Fixture::write(*c, header, lines);
    QMap<QString, Decimal> expected = f.allStock();
    for (const QString &ch : changes)
        expected[ch.section('=', 0, 0)] += *Decimal::parse(ch.section('=', 1));
    QVERIFY(c->approveDirect());
    QCOMPARE(f.prompt.last(), QStringLiteral("此单据已审核入账成功."));
    QVERIFY(c->isPosted());
    QCOMPARE(f.allStock(), expected);
}

// The first controller approves with an unsaved note in the header. The second controller was
// opened before that approval and still shows the document as unposted. Its approval is refused on
// the stored state, after which it shows the document as posted. Stock stays at 100 − 4 = 96, so
// the lines are posted once only.
void TestStockDocs::postedAndStaleApprovals()
{
    Fixture f;
    auto c = f.open("lld");
    const QString code = Fixture::write(*c, {{"ck", "01"}, {"ywy", "01"}}, {{"A1", "4"}});
    // A second window on the same document.
    auto other = f.open("lld");
    QCOMPARE(other->currentCode(), code);
    // Approval saves the pending header edit together with the state.
    c->setHeaderValue("bz", "月初领料");
    QVERIFY(c->approveDirect());
    QCOMPARE(f.account.scalar("SELECT bz FROM CKLL001 WHERE code = ?", {code}).toString(), QStringLiteral("月初领料"));
    QCOMPARE(f.stock("01", "A1"), Decimal(96));
    const QString refusal = QStringLiteral("单据已经入账,不能再做修改.");
    // Still offered on the posted document; the command refuses it.
    QVERIFY(c->approveEnabled());
    f.prompt.clear();
    QVERIFY(!c->approveDirect());
    QCOMPARE(f.prompt.texts(), QStringList{refusal});
    // The other window still shows it unposted: its approval is stale, is
    // refused, and the document shows as stored.
    QVERIFY(!other->isPosted());
    f.prompt.clear();
    QVERIFY(!other->approveDirect());
    QCOMPARE(f.prompt.last(), refusal);
    QVERIFY(other->isPosted());
    QCOMPARE(f.stock("01", "A1"), Decimal(96));
}

// listed gives the goods codes in the picker's display order. pickers() deletes the 02/B2 stock
// row first, so the lists built from warehouse 02 omit B2. The assembly picker lists kits only. A
// return document with no warehouse lists nothing.
void TestStockDocs::pickers_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<Header>("header");
    QTest::addColumn<QStringList>("listed"); // goods codes, in list order
    QTest::addColumn<QString>("price");      // the picked first row's cost price
    QTest::newRow("requisition 01") << "lld" << Header{{"ck", "01"}} << QStringList{"A1", "B2", "K1"} << "2";
    QTest::newRow("no warehouse") << "tld" << Header{} << QStringList{} << "";
    // A transfer lists its issuing warehouse's rows, whatever it receives into.
    QTest::newRow("transfer from 02") << "CKDD" << Header{{"dcck", "02"}, {"drck", "01"}} << QStringList{"A1", "K1"}
                                      << "2";
    QTest::newRow("kits only") << "spzzd" << Header{{"ck", "02"}} << QStringList{"K1"} << "10";
    // The direct stock-in offers the goods in use, stock or not.
    QTest::newRow("goods in use") << "sprk" << Header{} << QStringList{"A1", "B2", "K1"} << "2";
    // The count lists the warehouse's rows and brings no price ("-").
    QTest::newRow("count 02") << "pdlr" << Header{{"ck", "02"}} << QStringList{"A1", "K1"} << "-";
}

void TestStockDocs::pickers()
{
    QFETCH(QString, window);
    QFETCH(Header, header);
    QFETCH(QStringList, listed);
    QFETCH(QString, price);
    Fixture f;
    // Warehouse 02 holds no stock row of B2.
    QVERIFY(f.account.exec("DELETE FROM SPKCDA WHERE ckcode = '02' AND spcode = 'B2'"));
    auto c = f.open(window);
    Fixture::write(*c, header, {});
    // The picker is built from the picker kind named by the document kind and works on the same
    // controller. Selecting each row in turn and reading currentGoods collects the codes in
    // display order.
    ItemPickerDialog picker(*pickerNamed(c->kind().picker), *c);
    QStringList codes;
    for (int r = 0; r < picker.listedCount(); ++r) {
        picker.grid()->selectRow(r);
        codes << picker.currentGoods().value("code").toString();
    }
    QCOMPARE(codes, listed);
    if (listed.isEmpty())
        return;
    // 添加到单据 twice gives two lines of the first goods at its cost price.
    picker.grid()->selectRow(0);
    // The same row is added twice, and the result is two separate lines. Both lines are also
    // counted in the line table, so each add is stored at once.
    picker.addToDocument();
    picker.addToDocument();
    QCOMPARE(c->lines().count(), 2);
    QCOMPARE(c->lines().value(1, "spcode").toString(), listed.first());
    // "-" marks the count document: its added line leaves jhj and je null instead of taking the
    // cost price.
    if (price == "-")
        QVERIFY(c->lines().value(1, "jhj").isNull() && c->lines().value(1, "je").isNull());
    else
        QCOMPARE(dec(c->lines().value(1, "jhj")), *Decimal::parse(price));
    QCOMPARE(dec(c->lines().value(1, "sl")), Decimal(0));
    QCOMPARE(f.account.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE code = ?").arg(c->kind().lineTable),
                              {c->currentCode()}).toInt(), 2);
}

// Three return documents differ only in which of ck and ywy is set. The find dialog lists one row,
// the document that has both, so a document missing either is left out.
void TestStockDocs::findListsJoinedDocuments()
{
    Fixture f;
    auto c = f.open("tld");
    const QString full = Fixture::write(*c, {{"ck", "01"}, {"ywy", "01"}}, {});
    Fixture::write(*c, {{"ck", "01"}}, {});
    Fixture::write(*c, {{"ywy", "01"}}, {});
    // Looks for the find definition named by the kind's find. The check returns from inside the
    // loop, so QFAIL is reached only when no definition matches.
    for (const FindDialogDef &def : StockKinds::findDialogs())
        if (def.window == c->kind().find) {
            FindDialog dialog(def, *c);
            QCOMPARE(dialog.grid()->model()->rowCount(), 1);
            QCOMPARE(dialog.grid()->model()->index(0, 0).data().toString(), full);
            return;
        }
    QFAIL("no find dialog");
}

void TestStockDocs::scenario()
{
    Fixture f;
    struct Step
    {
        const char *window;
        Header header;
        Lines lines;
        QStringList stock; // "ck/sp=quantity" after the step, worked out by hand
    };
    const QList<Step> steps = {
        {"sprk", {{"ck", "02"}, {"ywy", "01"}}, {{"A1", "40"}, {"B2", "12"}}, {"02/A1=47", "02/B2=12"}},
        {"CKDD", {{"dcck", "02"}, {"drck", "01"}, {"ywy", "01"}}, {{"A1", "17"}}, {"01/A1=117", "02/A1=30"}},
        {"lld", {{"ck", "01"}, {"ywy", "01"}}, {{"A1", "20"}, {"B2", "5"}}, {"01/A1=97", "01/B2=45"}},
        {"tld", {{"ck", "01"}, {"ywy", "01"}}, {{"B2", "2.5"}}, {"01/B2=47.5"}},
        {"syd", {{"ck", "02"}, {"ywy", "01"}}, {{"B2", "0.5"}}, {"02/B2=11.5"}},
        {"syd", {{"lx", "报溢"}, {"ck", "02"}, {"ywy", "01"}}, {{"A1", "3"}}, {"02/A1=33"}},
        {"spzzd", {{"ck", "01"}, {"ywy", "01"}}, {{"K1", "10"}}, {"01/K1=10", "01/A1=67", "01/B2=37.5"}},
        {"spcxd", {{"ck", "01"}, {"ywy", "01"}}, {{"K1", "4"}}, {"01/K1=6", "01/A1=79", "01/B2=41.5"}},
    };
    QMap<QString, Decimal> expected = f.allStock();
    for (const Step &s : steps) {
        // Each step gets a fresh controller of its own window on the shared account.
        auto c = f.open(s.window);
        Fixture::write(*c, s.header, s.lines);
        QVERIFY2(c->approveDirect(), s.window);
        for (const QString &row : s.stock)
            expected[row.section('=', 0, 0)] = *Decimal::parse(row.section('=', 1));
        QCOMPARE(f.allStock(), expected);
    }
}

// The form is shown and driven through its buttons and commands. Bit5 starts a new document;
// command N3 approves, as the following prompt shows. The first approval takes 5 A1 (100 → 95),
// and the second is refused with stock unchanged.
void TestStockDocs::lossDocumentForm()
{
    Fixture f;
    DocumentForm form(StockKinds::lossOverflow(), f.context(), StockWindows::satellites());
    form.resize(1000, 600);
    QVERIFY(test::showActive(form));
    QCOMPARE(form.windowTitle(), QStringLiteral("损溢单"));
    QStringList popup;
    for (QAction *a : form.popupMenu()->actions())
        if (a->isVisible())
            popup << (a->isSeparator() ? QStringLiteral("-") : a->text().section('\t', 0, 0));
    QCOMPARE(popup, (QStringList{"修改单号", "第 一 单", "最后一单", "-", "选择货品", "删除货品", "历史价格", "单据查找",
                                 "-", "审核入账"}));
    QTest::mouseClick(form.button("Bit5"), Qt::LeftButton);
    // The type: a pick list of its two values, a new document's being 报损.
    auto *type = qobject_cast<LookupEdit *>(form.editor("ED5"));
    QVERIFY(type);
    QCOMPARE(type->key().toString(), QStringLiteral("报损"));
    QAbstractItemModel *list = type->listView()->model();
    QCOMPARE(list->rowCount(), 2);
    QCOMPARE(list->index(0, 0).data().toString(), QStringLiteral("报损"));
    QCOMPARE(list->index(1, 0).data().toString(), QStringLiteral("报溢"));
    DocumentController &c = form.controller();
    c.setHeaderValue("ck", "01");
    c.setHeaderValue("ywy", "01");
    QVERIFY(c.save());
    c.appendLine();
    c.lineTextTyped(0, "spcode", "A1");
    c.lineTextTyped(0, "sl", "5");
    form.command("N3")->trigger();
    QCOMPARE(f.prompt.last(), QStringLiteral("此单据已审核入账成功."));
    QCOMPARE(f.stock("01", "A1"), Decimal(95));
    // Posted: the editors are read-only, 审核入账 stays offered and refuses.
    QVERIFY(type->isReadOnly());
    QVERIFY(form.command("N3")->isEnabled());
    form.command("N3")->trigger();
    QCOMPARE(f.prompt.last(), QStringLiteral("单据已经入账,不能再做修改."));
    QCOMPARE(f.stock("01", "A1"), Decimal(95));
}

// The count form is built directly after checking that the registry knows pdlr. Its two lines name
// A1 by barcode 690001 and B2 by code with quantity 0. After approval, a second, unapproved count
// of 100 A1 is written. The update then sets 01/A1 to 8 and 01/B2 to 0 and leaves every other row
// as it was.
void TestStockDocs::countDocument()
{
    Fixture f;
    // Opened by its menu command's window name.
    WindowRegistry registry;
    StockWindows::registerWindows(registry);
    QVERIFY(registry.contains("pdlr"));
    DocumentForm form(StockKinds::stockCount(), f.context(), StockWindows::satellites());
    QCOMPARE(form.windowTitle(), QStringLiteral("盘点数据录入"));
    QVERIFY(form.editor("Ed3") && !form.editor("Ed4"));
    // Its picker shows neither the book quantity nor a price.
    QStringList captions;
    for (const auto &column : pickerNamed("pdlrxzsp")->columns)
        captions << column.caption;
    QCOMPARE(captions, (QStringList{"商品编码", "商品名称", "类别", "单位", "包装", "条形码"}));

    // The stocktake list is built before any count document exists; on failure, error carries the
    // reason into the assertion text.
    StocktakeService stocktake(f.account.db());
    QString error;
    QVERIFY2(stocktake.buildList(&error), qPrintable(error));
    DocumentController &c = form.controller();
    // A barcode typed into a line stores the goods' code; a count of 0 counts.
    const QString code = Fixture::write(c, {{"ck", "01"}}, {{"690001", "8"}, {"B2", "0"}});
    QSqlQuery h(f.account.db());
    QVERIFY(h.prepare("SELECT zt, dkr, ck, ywy FROM SPSJ001 WHERE code = ?"));
    h.addBindValue(code);
    QVERIFY(h.exec() && h.next());
    // Joining state, entering operator and warehouse with "|" checks them in one compare; the
    // salesman column is checked separately and must be empty.
    QCOMPARE(h.value(0).toString() + "|" + h.value(1).toString() + "|" + h.value(2).toString(),
             QStringLiteral("未审核|001|01"));
    QVERIFY(h.value(3).toString().isEmpty());
    QSqlQuery l(f.account.db());
    QVERIFY(l.prepare("SELECT spcode, sl, jhj, je FROM SPSJ002 WHERE code = ? ORDER BY id"));
    l.addBindValue(code);
    QVERIFY(l.exec());
    QStringList lines;
    while (l.next())
        lines << l.value(0).toString() + "=" + dec(l.value(1)).normalized().toString()
                     + (l.value(2).isNull() && l.value(3).isNull() ? "" : " priced");
    QCOMPARE(lines, (QStringList{"A1=8", "B2=0"}));
    form.command("N3")->trigger();
    QCOMPARE(f.prompt.last(), QStringLiteral("此单据已审核入账成功."));
    // An unapproved count of the same warehouse is ignored by the update.
    Fixture::write(c, {{"ck", "01"}}, {{"A1", "100"}});
    const QMap<QString, Decimal> before = f.allStock();
    // Uncounted::Keep is passed, so rows with no count line keep their quantity; expected differs
    // from before only in the two counted rows.
    QVERIFY(stocktake.update(StocktakeService::Uncounted::Keep, {}, &error) == StocktakeService::Outcome::Done);
    QMap<QString, Decimal> expected = before;
    expected["01/A1"] = Decimal(8);
    expected["01/B2"] = Decimal(0);
    QCOMPARE(f.allStock(), expected);
}

// Every document window, at its narrowest and at the widths a user drags it
// to: no label, editor, button or the state overlaps another, and none is cut
// off by the window's edge.
void TestStockDocs::headerPartsNeverOverlap()
{
    Fixture f;
    QList<std::pair<const DocumentKind *, const Satellites *>> kinds;
    for (const DocumentKind *k : StockKinds::all())
        kinds.append({k, &StockWindows::satellites()});
    // The four trade kinds are paired with the trade satellites, and the stock kinds with the
    // stock satellites, so each form is built as its own windows build it.
    for (const DocumentKind *k : {&TradeKinds::purchaseOrder(), &TradeKinds::purchaseReceipt(),
                                  &TradeKinds::salesReturn(), &TradeKinds::salesCollection()})
        kinds.append({k, &TradeWindows::satellites()});
    for (const auto &[kind, satellites] : kinds) {
        DocumentForm form(*kind, f.context(), *satellites);
        QVERIFY(test::showActive(form));
        // 567 is the narrowest width named in the comment above; the same shown form is resized
        // three times.
        for (int width : {567, 1100, 1366}) {
            form.resize(width, 600);
            QCoreApplication::processEvents();
            auto *panel = form.findChild<QWidget *>(QStringLiteral("Panel4"));
            QVERIFY(panel);
            QList<QWidget *> parts;
            // Only direct, visible children of Panel4 are compared, so the parts inside a compound
            // editor are not tested against each other.
            for (QWidget *w : panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                if (w->isVisible())
                    parts << w;
            const QString where = form.windowTitle() + QStringLiteral(" at ") + QString::number(width);
            // The document number box holds a whole number of the day.
            auto *number = form.findChild<QLineEdit *>(QStringLiteral("Ed1Text"));
            // The number box must be wider than the sample text's advance plus an 8-pixel margin.
            QVERIFY2(number && number->width() > number->fontMetrics().horizontalAdvance(QStringLiteral("20261212001")) + 8,
                     qPrintable(where));
            // Reports a part by its object name, or by its text when it is a label without a name.
            auto name = [](QWidget *w) {
                auto *label = qobject_cast<QLabel *>(w);
                return w->objectName().isEmpty() && label ? label->text() : w->objectName();
            };
            for (int i = 0; i < parts.size(); ++i) {
                const QRect r = parts[i]->geometry();
                // Geometry is relative to the panel. It is mapped into the form to test for
                // cutting at the window's edge, while overlap is tested in panel coordinates that
                // all the siblings share.
                const QRect inForm(panel->mapTo(&form, r.topLeft()), r.size());
                QVERIFY2(form.rect().contains(inForm), qPrintable(where + QStringLiteral(": ") + name(parts[i])));
                // j starts past i, so each pair is tested once.
                for (int j = i + 1; j < parts.size(); ++j)
                    QVERIFY2(!r.intersects(parts[j]->geometry()),
                             qPrintable(where + QStringLiteral(": ") + name(parts[i]) + QStringLiteral(" / ")
                                        + name(parts[j])));
            }
        }
    }
}

QTEST_MAIN(TestStockDocs)
#include "tst_stockdocs.moc"
