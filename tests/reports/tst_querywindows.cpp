/*
 * Checks the query windows against a small seeded shop database. Each test builds a QueryWindow
 * from the QueryKind named by its window, types into filter boxes or sets the date pickers, clicks
 * 查询 or another button, and compares the model's rows, footer sums, groups, export file or print
 * preview with expected values or with plain SQL on the same database. Most tests share one
 * Workstation that shared() builds on first use and keeps until cleanupTestCase, so a test that
 * writes rows puts them back with a scope guard. Two other workstations are built on first use by
 * the tests that need them. Expected rows go through listed(), which sorts them, so the engine's
 * row order does not matter.
 */
#include "BlockQueryModel.h"
#include "DataGrid.h"
#include "GridProxyModel.h"
#include "GroupPanel.h"
#include "GridPreviewDialog.h"
#include "QueryPagesWindow.h"
#include "QueryWindow.h"
#include "SqlDate.h"
#include "ReportKinds.h"
#include "Workstation.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QLabel>
#include <QTest>

using namespace tevaro;
using test::Workstation;

namespace {

// Goods whose names hold a quote, % , _ and \, a goods code that is another
// goods' barcode, a goods without a main supplier, a stopped goods; posted,
// paid and unposted sales, one posted receipt on the last day of December.
QStringList shop()
{
    // Master data comes first because the goods, documents and orders below refer to these codes:
    // category 食品, stores 01 and 02, suppliers 001, 002 and 100, staff member 01 and customers K1
    // and K2.
    QStringList rows = {
        QStringLiteral("INSERT INTO LBDA (lbid, lbname) VALUES (1, '食品')"),
        QStringLiteral("INSERT INTO CKDA (code, name) VALUES ('01', '一号仓')"),
        QStringLiteral("INSERT INTO CKDA (code, name) VALUES ('02', '二号仓')"),
        QStringLiteral("INSERT INTO GHSDA (code, name) VALUES ('001', '甲供')"),
        QStringLiteral("INSERT INTO GHSDA (code, name) VALUES ('002', '乙供')"),
        QStringLiteral("INSERT INTO GHSDA (code, name) VALUES ('100', '丙供')"),
        QStringLiteral("INSERT INTO RYDA (code, name, ywybz) VALUES ('01', '张三', 1)"),
        QStringLiteral("INSERT INTO KHDA (code, name) VALUES ('K1', '客户一')"),
        QStringLiteral("INSERT INTO KHDA (code, name) VALUES ('K2', '客户二')"),
    };
    // supplier is SQL text pasted in unquoted, either a quoted code or NULL, so goods 2001 gets no
    // main supplier. inUse goes to sybz, and goods 3001 is the one stored with 0. Names are pasted
    // raw too, so O''Neil is already doubled for SQL and is stored as O'Neil.
    struct Goods { const char *code, *name, *barcode, *supplier; int inUse; };
    // Goods 10011 has barcode 1001, which is the code of goods 1001, so an exact code search for
    // 1001 finds both. A_B\C and AXB\C differ only where _ stands, so a LIKE pattern with _
    // matches both, while 50%茶 holds a literal %.
    const Goods goods[] = {{"1001", "苹果", "6901", "'001'", 1},      {"10011", "苹果干", "1001", "'002'", 1},
                           {"2001", "50%茶", "7001", "NULL", 1},      {"2002", "A_B\\C", "7002", "'100'", 1},
                           {"2003", "AXB\\C", "7003", "'100'", 1},    {"2004", "O''Neil", "7004", "'001'", 1},
                           {"3001", "停用", "7005", "'001'", 0}};
    // The first arg() call fills %1 to %4 and the chained arg(g.inUse) fills the lowest marker
    // left, %5. A name is not escaped here, which is why the table holds a quote already doubled.
    for (const Goods &g : goods)
        rows << QStringLiteral("INSERT INTO SPDA (code, name, lb, barcode, mainghs, sybz) VALUES ('%1', '%2', '食品', '%3', %4, %5)")
                    .arg(QLatin1String(g.code), QString::fromUtf8(g.name), QLatin1String(g.barcode),
                         QLatin1String(g.supplier))
                    .arg(g.inUse);
    // These are UPDATEs rather than INSERTs because a stock row already exists for each new goods
    // in each store. Goods 2001 and 2003 are negative: 2003 at -1 is what 负库存 lists, while 2001 at
    // -2 has no main supplier and so stays out of the warning report.
    struct Stock { const char *store, *goods; int qty; };
    const Stock stock[] = {{"01", "1001", 10}, {"02", "1001", 7}, {"01", "10011", 5}, {"01", "2001", -2},
                           {"01", "2002", 1},  {"01", "2003", -1}, {"01", "2004", 3}, {"01", "3001", 4}};
    // New goods get a stock row in every store; store 02 keeps only goods 1001.
    for (const Stock &s : stock)
        rows << QStringLiteral("UPDATE SPKCDA SET kcsl = %3 WHERE ckcode = '%1' AND spcode = '%2'")
                    .arg(QLatin1String(s.store), QLatin1String(s.goods))
                    .arg(s.qty);
    // After this delete, store 02 holds only goods 1001 at 7. The store 01 total shown for goods
    // in use is 10 + 5 - 2 + 1 - 1 + 3 = 16, because stopped goods 3001 and its 4 are left out.
    // These are the 16.00 and 7.00 expected by the grouping tests.
    rows << QStringLiteral("DELETE FROM SPKCDA WHERE ckcode = '02' AND spcode <> '1001'");
    // The header table is table plus 001 and the line table is table plus 002. The party column is
    // KH for sales and ghs for receipts. total and paid go to zje and yfje, and state separates
    // posted (审核入账) from unposted (未审核) documents.
    struct Doc { const char *table, *code, *date, *party; int total, paid; const char *state; };
    // Receivables count only posted documents that are not fully paid: XS001 (100, paid 0) and
    // XS_03 (30, paid 10). XS002 is paid in full and XS004 is unposted. That gives totals 130,
    // paid 10 and open 120. The _ in XS_03 lets a pattern such as XS_0% match it as well as XS001.
    const Doc docs[] = {{"XSCH", "XS001", "2026-12-01", "K1", 100, 0, "审核入账"},
                        {"XSCH", "XS002", "2026-12-31", "K2", 50, 50, "审核入账"},
                        {"XSCH", "XS_03", "2026-12-15", "K1", 30, 10, "审核入账"},
                        {"XSCH", "XS004", "2026-12-20", "K1", 40, 0, "未审核"},
                        {"CGSH", "CG001", "2026-12-31", "001", 80, 0, "审核入账"}};
    // Each date gets a midnight time. A receipt or sale on the last day therefore lies exactly at
    // the start of that day, which is where period tests probe the upper bound.
    for (const Doc &d : docs)
        rows << QStringLiteral("INSERT INTO %1 (code, kdrq, %2, ck, zje, yfje, ywy, zt) VALUES ('%3', '%4 00:00:00.000', '%5', '01', %6, %7, '01', '%8')")
                    .arg(QLatin1String(d.table) + QLatin1String("001"), QLatin1String(d.table[0] == 'X' ? "KH" : "ghs"), QLatin1String(d.code),
                         QLatin1String(d.date), QLatin1String(d.party))
                    .arg(d.total)
                    .arg(d.paid)
                    .arg(QString::fromUtf8(d.state));
    // je is computed as qty × price. The sales lines total 60 + 40 + 50 + 30 + 40 = 220 over every
    // state, unposted XS004 included. Goods 1001 alone comes to 60 + 50 + 30 = 140 for a quantity
    // of 5 + 5 + 3 = 13.
    struct Line { const char *table, *doc, *goods, *name; int qty, price; };
    const Line lines[] = {{"XSCH", "XS001", "1001", "苹果", 5, 12},  {"XSCH", "XS001", "2002", "A_B\\C", 1, 40},
                          {"XSCH", "XS002", "1001", "苹果", 5, 10},  {"XSCH", "XS_03", "1001", "苹果", 3, 10},
                          {"XSCH", "XS004", "2004", "O''Neil", 2, 20}, {"CGSH", "CG001", "1001", "苹果", 8, 10}};
    for (const Line &l : lines)
        rows << QStringLiteral("INSERT INTO %1 (code, spcode, spname, sl, dj, je) VALUES ('%2', '%3', '%4', %5, %6, %7)")
                    .arg(QLatin1String(l.table) + QLatin1String("002"), QLatin1String(l.doc), QLatin1String(l.goods), QString::fromUtf8(l.name))
                    .arg(l.qty)
                    .arg(l.price)
                    .arg(l.qty * l.price);
    // Orders: due on the working date, due later, stopped, without a delivery
    // date, fulfilled; a purchase order due on the working date.
    struct Order { const char *table, *code, *party, *due; int stopped; const char *state; };
    // The party field names the column, kh or ghs, and its first letter picks the code written
    // into it: K1 for sales orders, 001 for purchase orders. due is SQL text, either a quoted
    // timestamp or NULL. XD003 is stopped through zzzx, XD005 is 执行完毕, and XD004 has no delivery
    // date.
    const Order orders[] = {{"XSDD001", "XD001", "kh", "'2026-12-12 00:00:00.000'", 0, "正在执行"},
                            {"XSDD001", "XD002", "kh", "'2026-12-13 00:00:00.000'", 0, "正在执行"},
                            {"XSDD001", "XD003", "kh", "'2026-12-01 00:00:00.000'", 1, "正在执行"},
                            {"XSDD001", "XD004", "kh", "NULL", 0, "正在执行"},
                            {"XSDD001", "XD005", "kh", "'2026-12-01 00:00:00.000'", 0, "执行完毕"},
                            {"CGDD001", "CD001", "ghs", "'2026-12-12 00:00:00.000'", 0, "正在执行"}};
    // The arg() calls fill %1 to %5 with the table, party column, code, party code and due text,
    // then %6 with the stopped flag and %7 with the state. All orders are opened on 2026-12-01.
    for (const Order &o : orders)
        rows << QStringLiteral("INSERT INTO %1 (code, kdrq, %2, jhrq, zzzx, zt) VALUES ('%3', '2026-12-01 00:00:00.000', '%4', %5, %6, '%7')")
                    .arg(QLatin1String(o.table), QLatin1String(o.party), QLatin1String(o.code),
                         QLatin1String(o.party[0] == 'k' ? "K1" : "001"), QLatin1String(o.due))
                    .arg(o.stopped)
                    .arg(QString::fromUtf8(o.state));
    // Order XD001 has two lines: 1001 with 5 ordered and 2 shipped, and 2004 with 1 ordered and
    // none shipped. Its ordered quantity is therefore 6 and its total 60 + 20 = 80. XD002 has a
    // single 1001 line of 3, which is what shows when the second order becomes current.
    rows << QStringLiteral("INSERT INTO XSDD002 (code, spcode, spname, sl, dj, je, shsl) VALUES ('XD001', '1001', '苹果', 5, 12, 60, 2)")
         << QStringLiteral("INSERT INTO XSDD002 (code, spcode, spname, sl, dj, je, shsl) VALUES ('XD001', '2004', 'O''Neil', 1, 20, 20, 0)")
         << QStringLiteral("INSERT INTO XSDD002 (code, spcode, spname, sl, dj, je, shsl) VALUES ('XD002', '1001', '苹果', 3, 10, 30, 0)")
         << QStringLiteral("INSERT INTO CGDD002 (code, spcode, spname, sl, dj, je, shsl) VALUES ('CD001', '1001', '苹果', 8, 10, 80, 0)");
    // Two till sales of goods of supplier 001, one to each member; goods 2002
    // (purchase price 8) sold at 12 on two days and once at the promotion price 15.
    rows << QStringLiteral("INSERT INTO QYDA (code, name) VALUES ('MD', '门店')")
         << QStringLiteral("INSERT INTO skyda (skyid, skyname) VALUES ('S1', '王芳')")
         << QStringLiteral("INSERT INTO skyda (skyid, skyname) VALUES ('S2', '李明')")
         << QStringLiteral("INSERT INTO spxs_m (mdid, posid, xsid, xsrq, skyid, xsje, zkje) VALUES ('MD', '001', 'T1', '2026-12-12 00:00:00.000', 'S1', 10, 0)")
         << QStringLiteral("INSERT INTO spxs_m (mdid, posid, xsid, xsrq, skyid, xsje, zkje) VALUES ('MD', '0011', 'T2', '2026-12-13 00:00:00.000', 'S2', 6, 1)")
         << QStringLiteral("INSERT INTO spxs_m (mdid, posid, xsid, xsrq, xssd, skyid, xsje, zkje) VALUES ('MD', '002', 'T6', '2026-12-14 00:00:00.000', '09', 'S1', 10, 0)")
         << QStringLiteral("INSERT INTO spxs_m (mdid, posid, xsid, xsrq, xssd, skyid, xsje, zkje) VALUES ('MD', '002', 'T7', '2026-12-14 00:00:00.000', '09', 'S1', 20, 0)")
         << QStringLiteral("INSERT INTO spxs_m (mdid, posid, xsid, xsrq, xssd, skyid, xsje, zkje) VALUES ('MD', '002', 'T8', '2026-12-14 00:00:00.000', '09', 'S1', 60, 2)")
         << QStringLiteral("INSERT INTO spxs_m (mdid, posid, xsid, xsrq, xssd, skyid, xsje, zkje) VALUES ('MD', '002', 'T9', '2026-12-14 00:00:00.000', '10', 'S1', 50, 0)")
         << QStringLiteral("INSERT INTO HYDA (code, name) VALUES ('001A', '张会员')")
         << QStringLiteral("INSERT INTO HYDA (code, name) VALUES ('X9', '001王')")
         << QStringLiteral("INSERT INTO HYXF (hyid, xsid) VALUES ('001A', 'T1')")
         << QStringLiteral("INSERT INTO HYXF (hyid, xsid) VALUES ('X9', 'T2')")
         << QStringLiteral("UPDATE SPDA SET jhj = 8 WHERE code = '2002'");
    // day fills the day of a December date and promoted is written to sfcx. Goods 2002 sells 3 at
    // 12 on the 20th, then 2 at 12 and 1 at promotion price 15 on the 21st. Per day that is 3
    // units for 36 and 3 units for 24 + 15 = 39.
    struct TillLine { const char *sale, *goods; int price, qty; const char *day, *promoted; };
    const TillLine tillLines[] = {{"T1", "1001", 5, 2, "12", "否"},  {"T2", "2004", 6, 1, "13", "否"},
                                  {"T3", "2002", 12, 3, "20", "否"}, {"T4", "2002", 12, 2, "21", "否"},
                                  {"T5", "2002", 15, 1, "21", "是"}};
    // arg(t.sale, t.goods) fills %1 and %2, and the next four calls fill %3 to %6. The discount is
    // 1 only where the sale id's second character is '2', which here means T2 alone. The last call
    // fills %7 and %8.
    for (const TillLine &t : tillLines)
        rows << QStringLiteral("INSERT INTO spxs_s (xsid, spcode, dj, sl, je, zkje, xsrq, sfcx) VALUES ('%1', '%2', %3, %4, %5, %6, '2026-12-%7 00:00:00.000', '%8')")
                    .arg(QLatin1String(t.sale), QLatin1String(t.goods))
                    .arg(t.price)
                    .arg(t.qty)
                    .arg(t.price * t.qty)
                    .arg(t.sale[1] == '2' ? 1 : 0)
                    .arg(QLatin1String(t.day), QString::fromUtf8(t.promoted));
    return rows;
}

// One account set for the whole run, dropped before the application ends.
std::unique_ptr<Workstation> g_shop;
// Built on first use by categoryQueriesCoverTheSubtree, so each of its data rows reads the same
// category tree.
std::unique_ptr<Workstation> g_tree; // a category tree of three levels and a loop
// Built on first use by stockExportsWriteTheShownTexts and shared by its three data rows.
std::unique_ptr<Workstation> g_priced; // stock with prices, see pricedStock()

// The first caller builds the database and every later test reads the same instance, including
// anything an earlier test left in it.
Workstation &shared()
{
    if (!g_shop)
        g_shop = std::make_unique<Workstation>(shop());
    return *g_shop;
}

// Finds the kind by a linear search over ReportKinds::all() and returns nullptr when no kind has
// that window name. Callers guard against that with QVERIFY before they dereference the result.
const QueryKind *kindOf(const QString &window)
{
    for (const QueryKind *k : ReportKinds::all())
        if (k->window == window)
            return k;
    return nullptr;
}

// The grid column of a field of the window; -1 when it shows none.
int columnOf(const QueryKind &kind, const QString &field)
{
    // Returns the first match. The index is the grid column used by footerText, setFilter and the
    // sorts.
    for (int i = 0; i < kind.columns.size(); ++i)
        if (kind.columns[i].field == field)
            return i;
    return -1;
}

// Turns each model row into its fields joined by '/', then sorts the list. Expected lists must
// therefore be written in lexicographic order, not numeric order: K1/100.00 comes before K1/30.00.
// Duplicate rows stay, so a row listed twice must be expected twice.
QStringList listed(const BlockQueryModel &m, const QStringList &fields)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r) {
        QStringList parts;
        for (const QString &f : fields) {
            // "#field": a number, shown at two decimals whatever the engine returns.
            if (f.startsWith(QLatin1Char('#'))) {
                // fromVariant gives an empty optional for a value that is not a number, such as a
                // NULL price. That case is written as NULL, so a group without a price shows as
                // 1001/NULL/1.00. Plain fields use toString, which turns NULL into an empty text.
                const auto d = Decimal::fromVariant(m.value(r, f.mid(1)));
                parts << (d ? d->toString(2) : QStringLiteral("NULL"));
            } else {
                parts << m.value(r, f).toString();
            }
        }
        out << parts.join(QLatin1Char('/'));
    }
    out.sort();
    return out;
}

} // namespace

// init runs before each test function and data row. Most slots pair a _data function with the
// function that fetches its columns.
class TestQueryWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { TEVARO_REQUIRE_BACKEND(); }
    // The three workstations are dropped here so their databases go away before the application
    // does. A test that runs alone may have built only some of them, and reset on an empty pointer
    // does nothing.
    void cleanupTestCase()
    {
        g_shop.reset();
        g_tree.reset();
        g_priced.reset();
    }
    void listsTheRowsOfTheFilters_data();
    void listsTheRowsOfTheFilters();
    void footerSumsEveryRowOfTheResult();
    void rowsThatCannotBeCountedAreNotWrittenAsAll();
    void groupedRowsReadInBlocks_data();
    void groupedRowsReadInBlocks();
    void groupedRowsWithoutAPriceReadInBlocks();
    void computedResultsEqualTheirViews_data();
    void computedResultsEqualTheirViews();
    void aQueryIsComputedOnce();
    void stockCountsAndSumsEqualAPlainQuery_data();
    void stockCountsAndSumsEqualAPlainQuery();
    void stockExportsWriteTheShownTexts_data();
    void stockExportsWriteTheShownTexts();
    void openOrdersListAtOnceWithTheirLines_data();
    void openOrdersListAtOnceWithTheirLines();
    void categoryQueriesCoverTheSubtree_data();
    void categoryQueriesCoverTheSubtree();
    void salesPerSlotAndDay_data();
    void salesPerSlotAndDay();
    void filterRowCaptions_data();
    void filterRowCaptions();
    void filterBoxesHoldACode();
    void typedTextsAreBound_data();
    void typedTextsAreBound();
    void groupRowsWithTheirSummaries_data();
    void groupRowsWithTheirSummaries();
    void expandAndCollapseAllGroups();
    void salesLinesPageNeedsACurrentSale();
};

// Each typed entry is an object name and a text joined by '='. An invalid from date leaves the
// pickers as the window opens them. An empty button means 查询, and any other value is looked up by
// object name.
void TestQueryWindows::listsTheRowsOfTheFilters_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("typed"); // box=text
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("button"); // empty: 查询
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("rows");

    // An invalid QDate marks rows for windows that have no period, or whose period is left as it
    // opens.
    const QDate none;
    const QDate d1(2026, 12, 1), d15(2026, 12, 15), d30(2026, 12, 30), d31(2026, 12, 31);
    const QStringList stockKey = {QStringLiteral("ckcode"), QStringLiteral("spcode")};
    const QStringList code = {QStringLiteral("code")};
    const QStringList goods = {QStringLiteral("spcode")};
    // Turns UTF-8 literals into a QStringList so that expected rows can hold the Chinese names and
    // store texts.
    auto row = [](std::initializer_list<const char *> l) {
        QStringList out;
        for (const char *s : l)
            out << QString::fromUtf8(s);
        return out;
    };

    // Stopped goods 3001 is missing although it has stock, and store 02 holds only 1001.
    QTest::newRow("stock: empty boxes list goods in use") << "kcda" << QStringList() << none << none << QString() << stockKey
        << row({"01/1001", "01/10011", "01/2001", "01/2002", "01/2003", "01/2004", "02/1001"});
    // 10011 is found through its barcode 1001, not its code.
    QTest::newRow("stock: a code matches code or barcode exactly") << "kcda" << row({"Edit2=1001"}) << none << none << QString()
        << stockKey << row({"01/1001", "01/10011", "02/1001"});
    QTest::newRow("stock: 100% matches the codes beginning with 100") << "kcda" << row({"Edit2=100%"}) << none << none
        << QString() << stockKey << row({"01/1001", "01/10011", "02/1001"});
    // Without a wildcard the text must equal a code or barcode whole, and no goods has 100 as
    // either.
    QTest::newRow("stock: a code typed short matches nothing") << "kcda" << row({"Edit2=100"}) << none << none << QString()
        << stockKey << QStringList();
    QTest::newRow("stock: store box") << "kcda" << row({"Edit3=02"}) << none << none << QString() << stockKey << row({"02/1001"});
    // The full-width ｏ and the lower case still find O'Neil.
    QTest::newRow("stock: full-width and lower case typed") << "kcjeb" << row({"Edit1=ｏ'neil"}) << none << none << QString()
        << stockKey << row({"01/2004"});
    // Goods 2001 has no main supplier and 3001 is stopped, so both are left out. Store 02 still
    // shows its 1001.
    QTest::newRow("warning: goods without a main supplier not listed") << "spkcyjb" << QStringList() << none << none
        << QString() << stockKey << row({"01/1001", "01/10011", "01/2002", "01/2003", "01/2004", "02/1001"});
    // BitBtn6 is the negative-stock button. Of the two negative goods only 2003 is listed, because
    // 2001 has no main supplier.
    QTest::newRow("warning: negative stock of listed goods") << "spkcyjb" << QStringList() << none << none
        << QStringLiteral("BitBtn6") << stockKey << row({"01/2003"});
    QTest::newRow("warning: negative stock, name as prefix") << "spkcyjb" << row({"Edit1=AX"}) << none << none
        << QStringLiteral("BitBtn6") << stockKey << row({"01/2003"});
    // O' is a prefix only of O'Neil, and that goods is not negative, so the result is empty rather
    // than an error from the quote.
    QTest::newRow("warning: negative stock, no name begins so") << "spkcyjb" << row({"Edit1=O'"}) << none << none
        << QStringLiteral("BitBtn6") << stockKey << QStringList();
    // Supplier codes 001 and 002 match, but 100 does not. Goods 1001 appears once per store, and
    // stopped goods 3001 is listed here, unlike in the current stock report.
    QTest::newRow("supplier stock: supplier codes beginning with 00") << "ghskccx" << row({"Edit3=00"}) << none << none
        << QString() << goods << row({"1001", "1001", "10011", "2004", "3001"});
    // 100 is a prefix of codes 1001 and 10011, and 1001 again appears once per store.
    QTest::newRow("supplier stock: code as prefix of code or barcode") << "ghskccx" << row({"Edit1=100"}) << none << none
        << QString() << goods << row({"1001", "1001", "10011"});
    QTest::newRow("receivables: open posted sales of the period") << "yskhz" << QStringList() << d1 << d31 << QString()
        << code << row({"XS001", "XS_03"});
    // Picking the 15th as both ends finds XS_03, which is dated at midnight on that day.
    QTest::newRow("receivables: the period's last day included") << "yskhz" << QStringList() << d15 << d15 << QString()
        << code << row({"XS_03"});
    // The typed _ matches any one character, so XS_0% finds XS001 as well as XS_03. XS002 is paid
    // in full and XS004 is unposted.
    QTest::newRow("receivables: _ in a number is a wildcard") << "yskhz" << row({"Edit1=XS_0%"}) << d1 << d31 << QString()
        << code << row({"XS001", "XS_03"});
    QTest::newRow("receivables: an exact number") << "yskhz" << row({"Edit1=xs_03"}) << d1 << d31 << QString() << code
        << row({"XS_03"});
    QTest::newRow("payables: receipt on the last day") << "yfkhz" << QStringList() << d1 << d31 << QString() << code
        << row({"CG001"});
    // Ending the period on the 30th leaves out the receipt dated the 31st.
    QTest::newRow("payables: a period before it") << "yfkhz" << QStringList() << d1 << d30 << QString() << code
        << QStringList();
    // Unposted XS004 is left out, while fully paid XS002 stays.
    QTest::newRow("sales summary: posted only") << "xschhz" << QStringList() << d1 << d31 << QString() << code
        << row({"XS001", "XS002", "XS_03"});
    QTest::newRow("sales summary: customer code") << "xschhz" << row({"Edit2=k2"}) << d1 << d31 << QString() << code
        << row({"XS002"});
    QTest::newRow("purchase summary: supplier code") << "cgshhz" << row({"Edit2=001"}) << d1 << d31 << QString() << code
        << row({"CG001"});
    // The detail lines include unposted XS004. Goods 1001 sold at price 10 twice (XS002 and XS_03)
    // and at 12 once, so it takes three rows.
    QTest::newRow("sales details: every state, two prices two rows") << "xschmx" << QStringList() << d1 << d31
        << QString() << row({"spcode", "#dj"})
        << row({"1001/10.00", "1001/10.00", "1001/12.00", "2002/40.00", "2004/20.00"});
    QTest::newRow("sales details: code") << "xschmx" << row({"Edit2=1001"}) << d1 << d15 << QString() << goods
        << row({"1001", "1001"});
    QTest::newRow("sales details: name with a quote") << "xschmx" << row({"Edit1=O'Neil"}) << d1 << d31 << QString()
        << goods << row({"2004"});
    // Only XS002, dated the 31st, lies in this period: 5 × 10 = 50.
    QTest::newRow("sales details: the period's last day only") << "xschmx" << QStringList() << d31 << d31 << QString()
        << row({"spcode", "#je"}) << row({"1001/50.00"});
    // Starting on the 2nd and ending on the 30th leaves out both XS001 on the 1st and XS002 on the
    // 31st. What remains is XS_03's 30 and XS004's 2 × 20 = 40.
    QTest::newRow("sales details: the first day left out") << "xschmx" << QStringList() << QDate(2026, 12, 2) << d30
        << QString() << row({"spcode", "#je"}) << row({"1001/30.00", "2004/40.00"});
    QTest::newRow("purchase details") << "cgshmx" << QStringList() << d1 << d31 << QString() << goods << row({"1001"});
    // XS001 alone lies on the 1st, with lines of 5 × 12 = 60 and 1 × 40 = 40.
    QTest::newRow("customer sales: the first day only") << "khxshz" << QStringList() << d1 << d1 << QString()
        << row({"spcode", "#je"}) << row({"1001/60.00", "2002/40.00"});
    QTest::newRow("customer sales: customer prefix") << "khxshz" << row({"Edit3=K1"}) << d1 << d31 << QString()
        << goods << row({"1001", "1001", "2002"});
    // Prefix 10 matches 1001 only among the goods that were sold, and its three lines come from K1
    // twice and K2 once.
    QTest::newRow("customer sales: code prefix") << "khxshz" << row({"Edit1=10"}) << d1 << d31 << QString()
        << row({"spcode", "khcode"}) << row({"1001/K1", "1001/K1", "1001/K2"});
    QTest::newRow("supplier purchases: supplier prefix") << "ghsghcx" << row({"Edit3=00"}) << d1 << d31 << QString()
        << goods << row({"1001"});
    QTest::newRow("supplier purchases: no supplier begins so") << "ghsghcx" << row({"Edit3=1"}) << d1 << d31
        << QString() << goods << QStringList();
    // T2 on the 13th sold goods 2004, whose main supplier is 001.
    QTest::newRow("supplier sales: a day of till sales") << "ghsxscx" << QStringList() << QDate(2026, 12, 13)
        << QDate(2026, 12, 13) << QString() << row({"spcode", "ghscode"}) << row({"2004/001"});
    // 001 is matched as typed, so T2's till 0011 is not found.
    QTest::newRow("till sales: a till number as typed") << "xsdcx" << row({"Edit1=001"}) << d1 << d31 << QString()
        << row({"xsid", "posid"}) << row({"T1/001"});
    // T1 on the 12th lies before the period. T2 and the four sales on the 14th are listed.
    QTest::newRow("till sales: the period") << "xsdcx" << QStringList() << QDate(2026, 12, 13) << d31 << QString()
        << row({"xsid"}) << row({"T2", "T6", "T7", "T8", "T9"});
    // 001A is found by its card and X9 by its name 001王.
    QTest::newRow("members: card or name beginning with the text") << "hyxfcx" << row({"Edit1=001"}) << d1 << d31
        << QString() << row({"hyid", "xsid"}) << row({"001A/T1", "X9/T2"});
    // The lower-case whole card number matches 001A, but X9 is not found through a name that
    // merely begins with 001.
    QTest::newRow("members: a whole card number") << "hyxfcx" << row({"Edit1=001a"}) << d1 << d31 << QString()
        << row({"hyid"}) << row({"001A"});
    // 王 is inside X9's name but does not begin it, so nothing matches.
    QTest::newRow("members: neither begins so") << "hyxfcx" << row({"Edit1=王"}) << d1 << d31 << QString()
        << row({"hyid"}) << QStringList();
    // Price 12 sums two days: quantity 3 + 2 = 5 and amount 60. The promotion price 15 is a row of
    // its own.
    QTest::newRow("goods sales: a row per price") << "spxshz" << row({"Edit2=2002"}) << QDate(2026, 12, 20) << d31
        << QString() << row({"spcode", "#dj", "#sl", "#xsje"}) << row({"2002/12.00/5.00/60.00", "2002/15.00/1.00/15.00"});
    // jjje is quantity times purchase price 8: 5 × 8 = 40 for a margin of 60 - 40 = 20, and 1 × 8
    // = 8 for a margin of 15 - 8 = 7.
    QTest::newRow("margins: quantity times prices") << "spxsml" << QStringList() << QDate(2026, 12, 20) << d31
        << QString() << row({"spcode", "#xsje", "#jjje", "#ml"})
        << row({"2002/15.00/8.00/7.00", "2002/60.00/40.00/20.00"});
    // Supplier prefix 1 matches only supplier 100, the supplier of 2002, and of its lines only T5
    // is marked 是 at price 15.
    QTest::newRow("promotion: sold at the promotion price") << "cxspxscx" << row({"Edit3=1"}) << d1 << d31
        << QString() << row({"spcode", "#cxj", "#yjje"}) << row({"2002/15.00/0.00"});
    QTest::newRow("promotion: no supplier begins so") << "cxspxscx" << row({"Edit3=0"}) << d1 << d31 << QString()
        << goods << QStringList();
    // Every state counts here. K1 has XS001 (quantity 6, 100), XS_03 (3, 30) and unposted XS004
    // (2, 40), and K2 has XS002 (5, 50). The rows are sorted as text, so 2.00 comes first.
    QTest::newRow("customer category sales: every state, a row per day and customer") << "khlbxscx" << QStringList()
        << d1 << d31 << QString() << row({"khcode", "#sl", "#je"})
        << row({"K1/2.00/40.00", "K1/3.00/30.00", "K1/6.00/100.00", "K2/5.00/50.00"});
    // Ending on the 30th leaves out XS002 on the 31st and with it customer K2.
    QTest::newRow("customer category sales: customer prefix, the last day left out") << "khlbxscx"
        << row({"Edit1=K"}) << d1 << d30 << QString() << row({"khcode", "#je"})
        << row({"K1/100.00", "K1/30.00", "K1/40.00"});
    // Receipt CG001 on the 31st: 8 × 10 = 80 in category 食品.
    QTest::newRow("category purchases: the receipt on the period's last day") << "lbjhcx" << QStringList() << d31 << d31
        << QString() << row({"lb", "#sl", "#je"}) << row({"食品/8.00/80.00"});
    // The 20th gives 3 × 12 = 36 and the 21st gives 2 × 12 + 15 = 39, one row per day.
    QTest::newRow("category sales: two days of till sales, two prices") << "lbxscx" << QStringList()
        << QDate(2026, 12, 20) << QDate(2026, 12, 21) << QString() << row({"#sl", "#je"})
        << row({"3.00/36.00", "3.00/39.00"});
    QTest::newRow("category purchases: a period before it") << "lbjhcx" << QStringList() << d1 << d30 << QString()
        << row({"lb"}) << QStringList();
    // The 14th has till headers T6 to T9 but no till lines, and the lines are what this report
    // reads.
    QTest::newRow("supplier sales: a day without sales") << "ghsxscx" << QStringList() << QDate(2026, 12, 14)
        << QDate(2026, 12, 14) << QString() << goods << QStringList();
}

// Each row opens a new window on the shared database. A box text may itself hold '=', since only
// the first one splits the object name from the text.
void TestQueryWindows::listsTheRowsOfTheFilters()
{
    QFETCH(QString, window);
    QFETCH(QStringList, typed);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, button);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, rows);
    Workstation &ws = shared();
    QVERIFY(ws.account.ok());
    const QueryKind *kind = kindOf(window);
    QVERIFY(kind);
    QueryWindow w(*kind, ws.context());
    // A new window shows no rows until 查询 or another button runs it.
    QCOMPARE(w.model()->rowCount(), 0); // nothing runs before 查询
    for (const QString &t : typed) {
        const qsizetype eq = t.indexOf(QLatin1Char('='));
        QLineEdit *box = w.filterBox(t.left(eq));
        QVERIFY2(box, qPrintable(t));
        box->setText(t.mid(eq + 1));
    }
    if (from.isValid()) {
        QVERIFY(w.startPicker() && w.endPicker());
        w.startPicker()->setDate(from);
        w.endPicker()->setDate(to);
    }
    QPushButton *b = button.isEmpty() ? w.queryButton() : w.findChild<QPushButton *>(button);
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
    // Reads the last prompt and clears the list before comparing, so a message from a failing row
    // does not carry over to the next row on the shared workstation.
    const QString shown = ws.prompt.shown.isEmpty() ? QString() : ws.prompt.shown.last().text;
    ws.prompt.shown.clear();
    QCOMPARE(shown, QString());
    QCOMPARE(listed(*w.model(), fields), rows);
}

// A footer entry is a grid column and its expected text joined by '='. Goods sales over December:
// quantity 2 + 5 + 1 + 1 = 9, amount 10 + 60 + 15 + 6 = 91, and discount 1 from T2.
void TestQueryWindows::groupedRowsReadInBlocks_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("footer"); // column=text

    QTest::newRow("goods sales: days of one price summed, a row per price")
        << "spxshz" << QStringList{"spcode", "#dj", "#sl", "#xsje", "#zkje"}
        << QStringList{"1001/5.00/2.00/10.00/0.00", "2002/12.00/5.00/60.00/0.00", "2002/15.00/1.00/15.00/0.00",
                       "2004/6.00/1.00/6.00/1.00"}
        << QStringList{"3=9.00", "4=91.00", "5=1.00"};
    // Goods 1001 and 2004 have no purchase price, so their jjje is 0.00. The cost total is 40 + 8
    // = 48.
    QTest::newRow("margins") << "spxsml" << QStringList{"spcode", "#dj", "#sl", "#xsje", "#jjje"}
                             << QStringList{"1001/5.00/2.00/10.00/0.00", "2002/12.00/5.00/60.00/40.00",
                                            "2002/15.00/1.00/15.00/8.00", "2004/6.00/1.00/6.00/0.00"}
                             << QStringList{"2=9.00", "4=91.00", "6=48.00"};
}

// Grouped rows read a block at a time by their key list every group once, in
// the window's order and in a header click's, and the footer sums the groups,
// as when every group fits one block.
void TestQueryWindows::groupedRowsReadInBlocks()
{
    // Each kind is run twice, with a block of 256 that holds every group and with a block of 1
    // that gives each group a block of its own. Both must list the same groups and sums.
    QFETCH(QString, window);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, footer);
    Workstation &ws = shared();
    const QueryKind *kind = kindOf(window);
    QVERIFY(kind);
    for (int blockSize : {256, 1}) {
        QueryWindow w(*kind, ws.context());
        w.model()->setBlockSize(blockSize);
        w.startPicker()->setDate(QDate(2026, 12, 1));
        w.endPicker()->setDate(QDate(2026, 12, 31));
        QTest::mouseClick(w.queryButton(), Qt::LeftButton);
        // The sums arrive after the first rows, so the test waits for them before reading the
        // footer.
        QTRY_VERIFY(w.model()->areSumsKnown());
        QTRY_COMPARE(w.model()->rowCount(), int(rows.size()));
        QCOMPARE(listed(*w.model(), fields), rows);
        QStringList inOrder;
        for (int r = 0; r < w.model()->rowCount(); ++r)
            inOrder << w.model()->value(r, QStringLiteral("spcode")).toString();
        // Without a header click the rows come in the window's own order, by goods code, with both
        // 2002 groups together.
        QCOMPARE(inOrder, QStringList({"1001", "2002", "2002", "2004"}));
        for (const QString &f : footer)
            QCOMPARE(w.grid()->footerText(f.section(QLatin1Char('='), 0, 0).toInt()), f.section(QLatin1Char('='), 1));
        // Largest amount first, across blocks.
        const int amount = 4;
        QCOMPARE(kind->columns.value(amount).field, QStringLiteral("xsje"));
        // The sort goes through the proxy, yet model()->value is read in descending amount
        // afterwards. The header click therefore reorders the rows the model itself reads, across
        // blocks.
        w.grid()->proxy()->sort(amount, Qt::DescendingOrder);
        QStringList amounts;
        for (int r = 0; r < w.model()->rowCount(); ++r)
            amounts << Decimal::fromVariant(w.model()->value(r, QStringLiteral("xsje")))->toString(2);
        QCOMPARE(amounts, QStringList({"60.00", "15.00", "10.00", "6.00"}));
    }
}

// A till line may carry no price: its goods' group without a price is a row
// like any other, listed once whichever way the rows are read and sorted.
void TestQueryWindows::groupedRowsWithoutAPriceReadInBlocks()
{
    // The inserts below use xsid N1 and a November date, outside every December period the other
    // tests query.
    Workstation &ws = shared();
    QSqlQuery q(ws.account.db());
    // The lines move stock: it is put back as it was afterwards.
    QList<QStringList> stock;
    QVERIFY(q.exec(QStringLiteral("SELECT ckcode, spcode, kcsl FROM SPKCDA WHERE spcode IN ('1001', '2002')")));
    while (q.next())
        stock << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
    // The guard also runs when a QVERIFY returns early. It deletes the N1 lines and writes back
    // each saved stock figure, so later tests see the seeded quantities.
    const auto undo = qScopeGuard([&] {
        QSqlQuery u(ws.account.db());
        u.exec(QStringLiteral("DELETE FROM spxs_s WHERE xsid = 'N1'"));
        for (const QStringList &s : stock)
            u.exec(QStringLiteral("UPDATE SPKCDA SET kcsl = %3 WHERE ckcode = '%1' AND spcode = '%2'").arg(s[0], s[1], s[2]));
    });
    // Each text fills spcode, dj, sl and je. Two lines carry a NULL price, one for each goods, and
    // each of these goods also has a priced line.
    for (const char *line : {"'1001', NULL, 1, 7", "'1001', 5, 2, 10", "'2002', NULL, 3, 9", "'2002', 12, 1, 12"})
        QVERIFY2(q.exec(QStringLiteral("INSERT INTO spxs_s (xsid, spcode, dj, sl, je, zkje, xsrq, sfcx) "
                                       "VALUES ('N1', %1, 0, '2026-11-10 00:00:00.000', '否')").arg(QLatin1String(line))),
                 qPrintable(q.lastError().text()));
    // NULL sorts after a digit in listed(): 1001/5.00 comes before 1001/NULL.
    const QStringList rows{"1001/5.00/2.00", "1001/NULL/1.00", "2002/12.00/1.00", "2002/NULL/3.00"};
    for (const QString &window : {QStringLiteral("spxshz"), QStringLiteral("spxsml")}) {
        const QueryKind *kind = kindOf(window);
        QVERIFY(kind);
        const int price = columnOf(*kind, QStringLiteral("dj"));
        QVERIFY(price >= 0);
        for (int blockSize : {256, 1}) {
            // -1 keeps the window's order. The other two values sort by the price column through
            // the proxy, which moves the NULL-price groups to one end.
            for (const int sort : {-1, int(Qt::AscendingOrder), int(Qt::DescendingOrder)}) {
                QueryWindow w(*kind, ws.context());
                w.model()->setBlockSize(blockSize);
                w.startPicker()->setDate(QDate(2026, 11, 1));
                w.endPicker()->setDate(QDate(2026, 11, 30));
                QTest::mouseClick(w.queryButton(), Qt::LeftButton);
                if (sort >= 0)
                    w.grid()->proxy()->sort(price, Qt::SortOrder(sort));
                // Waits for the count so that rowCount reports every group before the rows are
                // listed.
                QTRY_VERIFY(w.model()->isCountKnown());
                const QString at = window + QStringLiteral(" block %1 sort %2").arg(blockSize).arg(sort);
                QVERIFY2(w.model()->rowCount() == int(rows.size()), qPrintable(at));
                QVERIFY2(listed(*w.model(), {"spcode", "#dj", "#sl"}) == rows,
                         qPrintable(at + QLatin1String(": ") + listed(*w.model(), {"spcode", "#dj", "#sl"}).join(QLatin1Char(' '))));
                // Each row is found again by its key (a row kept current over a reload).
                for (int r = 0; r < w.model()->rowCount(); ++r)
                    QVERIFY2(w.model()->rowOfKey(w.model()->keyAt(r)) == r, qPrintable(at + QStringLiteral(" row %1").arg(r)));
            }
        }
    }
}

// Receivables over December with one row per block: XS001 and XS_03 give totals 130, paid 10 and
// open 120 in footer columns 4, 5 and 6.
void TestQueryWindows::footerSumsEveryRowOfTheResult()
{
    Workstation &ws = shared();
    QueryWindow w(ReportKinds::receivables(), ws.context());
    w.startPicker()->setDate(QDate(2026, 12, 1));
    w.endPicker()->setDate(QDate(2026, 12, 31));
    w.model()->setBlockSize(1); // more rows than one block
    QTest::mouseClick(w.queryButton(), Qt::LeftButton);
    // The first rows at once; the count and the sums come after, from one
    // aggregate query on a connection of its own.
    QVERIFY(w.model()->rowCount() >= 1);
    QTRY_COMPARE(w.model()->rowCount(), 2);
    const QStringList inOrder = {w.model()->value(0, QStringLiteral("code")).toString(),
                                 w.model()->value(1, QStringLiteral("code")).toString()};
    QTRY_VERIFY(w.model()->areSumsKnown());
    QCOMPARE(w.grid()->footerText(4), QStringLiteral("130.00"));
    QCOMPARE(w.grid()->footerText(5), QStringLiteral("10.00"));
    QCOMPARE(w.grid()->footerText(6), QStringLiteral("120.00"));
    // Sorting by another column keeps the rows and the sums.
    w.model()->sort(6, Qt::DescendingOrder);
    QCOMPARE(w.model()->value(0, QStringLiteral("code")).toString(), QStringLiteral("XS001"));
    QCOMPARE(w.model()->value(1, QStringLiteral("code")).toString(), QStringLiteral("XS_03"));
    QCOMPARE(w.grid()->footerText(6), QStringLiteral("120.00"));
    // So do a header click and grouping by the grid, and 查询 again while grouped.
    w.grid()->proxy()->sort(4, Qt::AscendingOrder);
    QCOMPARE(w.model()->value(0, QStringLiteral("code")).toString(), QStringLiteral("XS_03"));
    QCOMPARE(w.grid()->footerText(4), QStringLiteral("130.00"));
    // Groups by column 2. The footer must still show the whole result's sums once the grouping has
    // been computed.
    w.grid()->proxy()->setGroupColumns({2});
    QTRY_COMPARE(w.grid()->footerText(6), QStringLiteral("120.00"));
    QTest::mouseClick(w.queryButton(), Qt::LeftButton);
    QVERIFY(!w.grid()->proxy()->groupColumns().isEmpty());
    QTRY_COMPARE(w.grid()->footerText(4), QStringLiteral("130.00"));
    QCOMPARE(w.grid()->footerText(5), QStringLiteral("10.00"));
    w.grid()->proxy()->setGroupColumns({});
    // Both grouping and sort are cleared before the window's own order is compared with the order
    // saved earlier.
    w.grid()->proxy()->sort(-1);
    // Ungrouped, the rows come in the window's order again, not group by group.
    QCOMPARE(QStringList({w.model()->value(0, QStringLiteral("code")).toString(),
                          w.model()->value(1, QStringLiteral("code")).toString()}),
             inOrder);

    // 输出 writes every row once, read block by block.
    QueryWindow stock(ReportKinds::currentStock(), ws.context());
    // Blocks of two rows with at most two blocks held: 4 rows at most in memory, while the result
    // has 7.
    stock.model()->setBlockSize(2);
    stock.model()->setMaxBlocks(2);
    QTest::mouseClick(stock.queryButton(), Qt::LeftButton);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stock.txt"));
    // The script stands in for the user. It picks the path in the file dialog and accepts it.
    ws.dialogs.scripts << [&](QDialog &dlg) {
        static_cast<QFileDialog &>(dlg).selectFile(path);
        return int(QDialog::Accepted);
    };
    stock.exportRows(GridExport::Format::Text);
    QCOMPARE(ws.prompt.shown.last().text, QStringLiteral("文件已成功导出."));
    ws.prompt.shown.clear();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // One header line plus one line per stock row, all seven written although only four rows can
    // be held at a time.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1 + 7);
    QStringList codes;
    // The first two comma fields are the store name and the goods code. Sorting makes the
    // comparison independent of the order of export.
    for (const QString &l : lines.mid(1))
        codes << l.section(QLatin1Char(','), 0, 1);
    codes.sort();
    QCOMPARE(codes, QStringList({"一号仓,1001", "一号仓,10011", "一号仓,2001", "一号仓,2002", "一号仓,2003",
                                 "一号仓,2004", "二号仓,1001"}));
    QVERIFY(stock.model()->cachedRows() <= 4); // two blocks of two rows held at most

    // 打印: every page of the preview written, the rows held still bounded.
    const QString pdf = dir.filePath(QStringLiteral("stock.pdf"));
    // The preview script writes the PDF, records the page count only when the write succeeds, then
    // rejects the dialog.
    int pages = 0;
    ws.dialogs.scripts << [&](QDialog &dlg) {
        auto &preview = static_cast<GridPreviewDialog &>(dlg);
        QString error;
        if (preview.writePdf(pdf, &error))
            pages = preview.layout().pageCount();
        return int(QDialog::Rejected);
    };
    stock.model()->reload();
    // Button2 is the print button. Clicking it opens the preview that the script above handles.
    QTest::mouseClick(stock.findChild<QPushButton *>(QStringLiteral("Button2")), Qt::LeftButton);
    QCOMPARE(pages, 1);
    QVERIFY(QFileInfo(pdf).size() > 0);
    QVERIFY(stock.model()->cachedRows() <= 4);

    // 退出 and Escape close the window.
    QVERIFY(test::showActive(stock));
    // Escape closes the window, just as 退出 does.
    QTest::keyClick(&stock, Qt::Key_Escape);
    QVERIFY(!stock.isVisible());

    // A result without a key of its own, read a row per block.
    QueryWindow d(ReportKinds::salesDetails(), ws.context());
    d.startPicker()->setDate(QDate(2026, 12, 1));
    d.endPicker()->setDate(QDate(2026, 12, 31));
    d.model()->setBlockSize(1);
    QTest::mouseClick(d.queryButton(), Qt::LeftButton);
    QTRY_VERIFY(d.model()->areSumsKnown());
    QCOMPARE(listed(*d.model(), {QStringLiteral("spcode"), QStringLiteral("#je")}),
             QStringList({"1001/30.00", "1001/50.00", "1001/60.00", "2002/40.00", "2004/40.00"}));
    // Every state counts in the detail lines: 220 in the amount column.
    QCOMPARE(d.grid()->footerText(10), QStringLiteral("220.00"));
    // A header filter narrows such rows too: the count and sums follow it.
    d.grid()->proxy()->setFilter(1, QStringLiteral("1001"));
    QTRY_COMPARE(d.grid()->footerText(10), QStringLiteral("140.00"));
    QCOMPARE(d.model()->rowCount(), 3);
    QCOMPARE(d.grid()->footerText(7), QStringLiteral("13.00"));
}

// Where the rows cannot be counted at all (the count refused on every
// connection while the rows still read), 输出 and 打印 say why instead of
// writing the rows read so far as if they were all.
void TestQueryWindows::rowsThatCannotBeCountedAreNotWrittenAsAll()
{
    // The test replaces a view, so it builds a database of its own rather than touching the shared
    // one.
    Workstation ws(shop());
    QVERIFY(ws.account.ok());
    // The stock query counts and sums through a view of its own: here one
    // that fails on every row it reads.
    QSqlQuery ddl(ws.account.db());
    // On Postgres, CASCADE also drops the objects that depend on the view.
    QVERIFY2(ddl.exec(test::backend() == Backend::Postgres ? QStringLiteral("DROP VIEW SPKCDA_V_SUMS CASCADE")
                                                           : QStringLiteral("DROP VIEW SPKCDA_V_SUMS")),
             qPrintable(ddl.lastError().text()));
    // The new view keeps the columns of SPKCDA_V, so the window's aggregate query still parses and
    // fails only when it runs.
    QVERIFY2(ddl.exec(QStringLiteral("CREATE VIEW SPKCDA_V_SUMS AS SELECT * FROM SPKCDA_V "
                                     "WHERE abs(-9223372036854775807 - 1 + 0 * length(spcode)) > 0")),
             qPrintable(ddl.lastError().text()));
    QueryWindow stock(ReportKinds::currentStock(), ws.context());
    stock.model()->setBlockSize(2);
    QTest::mouseClick(stock.queryButton(), Qt::LeftButton);
    // Blocks of two: the first two rows are shown although the count fails.
    QCOMPARE(stock.model()->rowCount(), 2);
    QTRY_VERIFY(!stock.model()->lastError().isEmpty()); // counted in the background, then here: refused both times
    QVERIFY(!stock.model()->isCountKnown());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stock.txt"));
    ws.dialogs.scripts << [&](QDialog &dlg) {
        static_cast<QFileDialog &>(dlg).selectFile(path);
        return int(QDialog::Accepted);
    };
    ws.prompt.shown.clear();
    // Export must show the model's error as the prompt and must not create the file.
    stock.exportRows(GridExport::Format::Text);
    QCOMPARE(ws.prompt.last(), stock.model()->lastError());
    QVERIFY(!QFile::exists(path));

    bool previewed = false;
    ws.dialogs.scripts << [&](QDialog &) {
        previewed = true;
        return int(QDialog::Rejected);
    };
    ws.prompt.shown.clear();
    // Print must stop before the preview, so the script never runs and the prompt again gives the
    // model's error.
    QTest::mouseClick(stock.findChild<QPushButton *>(QStringLiteral("Button2")), Qt::LeftButton);
    QVERIFY(!previewed);
    QCOMPARE(ws.prompt.last(), stock.model()->lastError());
    // The unused preview script is removed so it is not left queued on the dialogs.
    ws.dialogs.scripts.clear();
}

// dated is the view column compared with the period. first and last are December days, and an
// empty dated means the window takes no period.
void TestQueryWindows::computedResultsEqualTheirViews_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("view");   // the documented view of the same rows
    QTest::addColumn<QString>("dated");  // its dated column; empty: no period
    QTest::addColumn<int>("first");      // days of December 2026
    QTest::addColumn<int>("last");

    // Documents lie on the 1st, 15th, 20th (unposted) and 31st, till lines
    // on the 12th, 13th, 20th and 21st: each period once with rows on both
    // its edges and once with its edges just past them.
    struct Case { const char *window, *view, *dated; int first, last; };
    const Case cases[] = {
        {"xschmx", "xschmx_v", "kdrq", 1, 31},     {"xschmx", "xschmx_v", "kdrq", 2, 30},
        {"cgshmx", "cgshmx_v", "kdrq", 31, 31},    {"cgshmx", "cgshmx_v", "kdrq", 1, 30},
        {"khxshz", "khxshz_v", "kdrq", 1, 31},     {"khxshz", "khxshz_v", "kdrq", 2, 30},
        {"ghsghcx", "ghsghcx_v", "kdrq", 31, 31},  {"ghsghcx", "ghsghcx_v", "kdrq", 1, 30},
        {"ghsxscx", "ghsxscx_v", "xsrq", 12, 21},  {"ghsxscx", "ghsxscx_v", "xsrq", 13, 20},
        {"cxspxscx", "cxspxscx_v", "xsrq", 21, 21}, {"cxspxscx", "cxspxscx_v", "xsrq", 12, 20},
        {"hyxfcx", "hyxf_v", "xsrq", 12, 13},      {"hyxfcx", "hyxf_v", "xsrq", 13, 20},
        {"lbjhcx", "LBJHCX_V", "kdrq", 31, 31},    {"lbjhcx", "LBJHCX_V", "kdrq", 1, 30},
        {"lbxscx", "LBXSHZ_V", "xsrq", 12, 21},    {"lbxscx", "LBXSHZ_V", "xsrq", 13, 20},
        {"khlbxscx", "khlbxs_V", "kdrq", 1, 31},   {"khlbxscx", "khlbxs_V", "kdrq", 2, 30},
        {"lbkccx", "LBKCHZ_V", "", 0, 0},
    };
    // Names each row after its window and its two days, such as xschmx 2-30.
    for (const Case &c : cases)
        QTest::addRow("%s %d-%d", c.window, c.first, c.last)
            << QString::fromLatin1(c.window) << QString::fromLatin1(c.view) << QString::fromLatin1(c.dated) << c.first
            << c.last;
}

// A grouped or keyless result is computed once per 查询: the rows computed
// are those of the documented view over the same period, no row more or
// fewer (EXCEPT both ways, and as many).
void TestQueryWindows::computedResultsEqualTheirViews()
{
    // Blocks of two make each result span several blocks before it is compared.
    QFETCH(QString, window);
    QFETCH(QString, view);
    QFETCH(QString, dated);
    QFETCH(int, first);
    QFETCH(int, last);
    Workstation &ws = shared();
    const QueryKind *kind = kindOf(window);
    QVERIFY(kind);
    QueryWindow w(*kind, ws.context());
    w.model()->setBlockSize(2);
    if (w.startPicker()) {
        w.startPicker()->setDate(QDate(2026, 12, first));
        w.endPicker()->setDate(QDate(2026, 12, last));
    }
    QTest::mouseClick(w.queryButton(), Qt::LeftButton);
    QTRY_VERIFY(w.model()->isCountKnown() && w.model()->areSumsKnown());
    QCOMPARE(w.model()->lastError(), QString());
    const QString computed = w.model()->source().from;
    // After 查询 the model reads from a source different from the one the kind gives. That computed
    // source is what gets compared with the view.
    QVERIFY(computed != w.model()->givenSource().from);

    QStringList fields;
    for (const QueryKind::Column &c : kind->columns)
        fields << c.field;
    const QString select = QLatin1String("SELECT ") + fields.join(QLatin1String(", "));
    QString viewRows = select + QLatin1String(" FROM ") + view;
    QVariantList params;
    if (!dated.isEmpty()) {
        // The range runs from the start of the first day to the end of the last, so midnight
        // documents on both edge days are inside.
        viewRows += QStringLiteral(" WHERE %1 >= ? AND %1 <= ?").arg(dated);
        params << SqlDate::bind(SqlDate::startOfDay(QDate(2026, 12, first)))
               << SqlDate::bind(SqlDate::endOfDay(QDate(2026, 12, last)));
    }
    const QString tableRows = select + QLatin1String(" FROM ") + computed;
    // Returns the row count of any statement wrapped as a derived table, or -1 when the statement
    // fails. With -1 the comparisons below fail visibly instead of passing.
    auto count = [&](const QString &sql) {
        QSqlQuery q(ws.account.db());
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM (%1) d").arg(sql));
        for (const QVariant &p : params) // the view's rows are in each statement once
            q.addBindValue(p);
        if (!q.exec() || !q.next()) {
            qWarning() << q.lastError().text();
            return -1;
        }
        return q.value(0).toInt();
    };
    QCOMPARE(w.model()->rowCount(), count(viewRows));
    // EXCEPT compares distinct rows, so both directions are checked and the model's row count is
    // matched against the view separately.
    QCOMPARE(count(tableRows + QLatin1String(" EXCEPT ") + viewRows), 0);
    QCOMPARE(count(viewRows + QLatin1String(" EXCEPT ") + tableRows), 0);
}

// The lines are grouped once per 查询: a scroll, a sort, a group, the sums
// and 输出 after the first screen read what was computed, so a sale written
// meanwhile shows only after the next 查询, which drops the result before;
// closing the window drops the last one.
void TestQueryWindows::aQueryIsComputedOnce()
{
    Workstation &ws = shared();
    QSqlQuery q(ws.account.db());
    // Removes the sale added below, header and line alike, whatever happens in between.
    const auto undo = qScopeGuard([&] {
        QSqlQuery u(ws.account.db());
        u.exec(QStringLiteral("DELETE FROM XSCH002 WHERE code = 'XS009'"));
        u.exec(QStringLiteral("DELETE FROM XSCH001 WHERE code = 'XS009'"));
    });
    QString firstTable;
    QString lastTable;
    {
        QueryWindow w(ReportKinds::salesDetails(), ws.context());
        w.model()->setBlockSize(1); // every row a block of its own
        w.startPicker()->setDate(QDate(2026, 12, 1));
        w.endPicker()->setDate(QDate(2026, 12, 31));
        QTest::mouseClick(w.queryButton(), Qt::LeftButton);
        QTRY_VERIFY(w.model()->areSumsKnown());
        // Keeps the name of the first computed result, to show later that a second 查询 drops it.
        firstTable = w.model()->source().from;
        const QStringList rows = {"1001/30.00", "1001/50.00", "1001/60.00", "2002/40.00", "2004/40.00"};
        QCOMPARE(w.grid()->footerText(10), QStringLiteral("220.00"));

        // A shipment of the period written after the first screen.
        QVERIFY2(q.exec(QStringLiteral("INSERT INTO XSCH001 (code, kdrq, KH, ck, zje, yfje, ywy, zt) VALUES "
                                       "('XS009', '2026-12-10 00:00:00.000', 'K1', '01', 99, 0, '01', '未审核')")),
                 qPrintable(q.lastError().text()));
        // A 99 line of goods 2004 in unposted XS009, dated inside the period.
        QVERIFY2(q.exec(QStringLiteral("INSERT INTO XSCH002 (code, spcode, spname, sl, dj, je) VALUES "
                                       "('XS009', '2004', 'O''Neil', 1, 99, 99)")),
                 qPrintable(q.lastError().text()));

        // The new sale is not listed. The rows, sort, groups, sums and export all still read the
        // first result.
        QCOMPARE(listed(*w.model(), {QStringLiteral("spcode"), QStringLiteral("#je")}), rows);
        w.grid()->proxy()->sort(10, Qt::DescendingOrder);
        QCOMPARE(Decimal::fromVariant(w.model()->value(0, QStringLiteral("je")))->toString(2), QStringLiteral("60.00"));
        QCOMPARE(w.model()->rowCount(), 5);
        // Groups by goods code with column 10 summed: 1001 gives 60 + 50 + 30 = 140.
        const auto groups = w.model()->groups({{1, Qt::AscendingOrder}}, {10});
        QVERIFY(groups);
        QStringList grouped;
        for (const DatabaseArranged::Group &g : *groups)
            grouped << g.texts.value(0) + QLatin1Char('=') + g.sums.value(10).toString(2);
        QCOMPARE(grouped, QStringList({"1001=140.00", "2002=40.00", "2004=40.00"}));
        w.grid()->proxy()->sort(-1);
        QCOMPARE(w.grid()->footerText(10), QStringLiteral("220.00"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lines.txt"));
        ws.dialogs.scripts << [&](QDialog &dlg) {
            static_cast<QFileDialog &>(dlg).selectFile(path);
            return int(QDialog::Accepted);
        };
        w.exportRows(GridExport::Format::Text);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The header plus the five lines computed before the insert.
        QCOMPARE(QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).size(), 1 + 5);

        // 查询 again: the sale is there, and the result before is gone.
        QTest::mouseClick(w.queryButton(), Qt::LeftButton);
        QTRY_VERIFY(w.model()->areSumsKnown());
        // The new line is now counted: 6 rows and 220 + 99 = 319.
        QCOMPARE(w.model()->rowCount(), 6);
        QCOMPARE(w.grid()->footerText(10), QStringLiteral("319.00"));
        lastTable = w.model()->source().from;
        QVERIFY(lastTable != firstTable);
        // Selecting from the first result fails, so it has been dropped.
        QVERIFY(!q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + firstTable));
        QVERIFY2(q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + lastTable), qPrintable(q.lastError().text()));
        // Ends the active SELECT before the window goes out of scope.
        q.finish();
    }
    // Once the window is destroyed its last result is gone as well.
    QVERIFY(!q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + lastTable));
}

// plain is the WHERE text for the kind's own view that should select the same rows as the boxes,
// button and header filter. An empty plain means every row.
void TestQueryWindows::stockCountsAndSumsEqualAPlainQuery_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("button");       // empty: 查询
    QTest::addColumn<QString>("headerFilter"); // "field=text" set in the grid's header; empty: none
    QTest::addColumn<QString>("groupBy");      // a column grouped by the database; empty: none
    QTest::addColumn<QString>("plain");        // the same rows' condition on the view

    QTest::newRow("stock: every row, by category") << "kcda" << QStringList() << QString() << QString() << "lb" << QString();
    QTest::newRow("stock: name") << "kcda" << QStringList{"Edit1=苹果"} << QString() << QString() << QString()
                                 << "spname = '苹果'";
    QTest::newRow("stock: code pattern, by store name") << "kcda" << QStringList{"Edit2=100%"} << QString() << QString()
                                                        << "ckname" << "(spcode LIKE '100%' OR barcode LIKE '100%')";
    QTest::newRow("stock: store") << "kcda" << QStringList{"Edit3=01"} << QString() << QString() << QString()
                                  << "ckcode = '01'";
    // Only 01/1001 holds exactly 10.
    QTest::newRow("stock: header filter on a number") << "kcda" << QStringList() << QString() << "kcsl=10" << QString()
                                                      << "kcsl = 10";
    QTest::newRow("stock: header filter on the store name") << "kcda" << QStringList() << QString() << "ckname=一号仓"
                                                            << "lb" << "ckname = '一号仓'";
    QTest::newRow("stock value: every row") << "kcjeb" << QStringList() << QString() << QString() << QString() << QString();
    QTest::newRow("warning: negative stock") << "spkcyjb" << QStringList() << "BitBtn6" << QString() << QString()
                                             << "kcsl < 0";
    QTest::newRow("warning: header filter on the supplier name")
        << "spkcyjb" << QStringList() << QString() << "ghsname=丙供" << QString() << "ghsname = '丙供'";
    QTest::newRow("supplier stock: supplier prefix, by supplier") << "ghskccx" << QStringList{"Edit3=00"} << QString()
                                                                  << QString() << "ghscode" << "ghscode LIKE '00%'";
    QTest::newRow("supplier stock: header filter on the supplier name")
        << "ghskccx" << QStringList() << QString() << "ghsname=丙供" << QString() << "ghsname = '丙供'";
}

// The stock windows count, sum and group over a view of the same rows that
// reads fewer tables; whatever the boxes, buttons, header filters and
// grouping, the figures are those of a plain query on the window's own view.
void TestQueryWindows::stockCountsAndSumsEqualAPlainQuery()
{
    // Each row opens a new window on the shared database and requires a kind with its own source
    // for counts and sums.
    QFETCH(QString, window);
    QFETCH(QStringList, typed);
    QFETCH(QString, button);
    QFETCH(QString, headerFilter);
    QFETCH(QString, groupBy);
    QFETCH(QString, plain);
    Workstation &ws = shared();
    const QueryKind *kind = kindOf(window);
    QVERIFY(kind && !kind->sumsFrom.isEmpty());
    QueryWindow w(*kind, ws.context());
    w.model()->setBlockSize(1); // the count and the sums come from the aggregate query
    for (const QString &t : typed) {
        const qsizetype eq = t.indexOf(QLatin1Char('='));
        w.filterBox(t.left(eq))->setText(t.mid(eq + 1));
    }
    QPushButton *b = button.isEmpty() ? w.queryButton() : w.findChild<QPushButton *>(button);
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
    if (!headerFilter.isEmpty()) {
        const qsizetype eq = headerFilter.indexOf(QLatin1Char('='));
        const int column = columnOf(*kind, headerFilter.left(eq));
        QVERIFY(column >= 0);
        // The header filter is set after 查询, so the count and sums must follow the narrowed rows.
        w.grid()->proxy()->setFilter(column, headerFilter.mid(eq + 1));
    }
    QTRY_VERIFY(w.model()->isCountKnown() && w.model()->areSumsKnown());
    QCOMPARE(w.model()->lastError(), QString());

    QList<int> summed;
    QStringList sums;
    // The SUM terms are built in column order, so the i-th summed column is value i + 1 of the
    // plain query, after COUNT(*).
    for (int i = 0; i < kind->columns.size(); ++i)
        if (kind->columns[i].footerSum) {
            summed << i;
            sums << QStringLiteral("SUM(%1)").arg(kind->columns[i].field);
        }
    const QString where = plain.isEmpty() ? QString() : QLatin1String(" WHERE ") + plain;
    QSqlQuery q(ws.account.db());
    QVERIFY2(q.exec(QStringLiteral("SELECT COUNT(*)%1 FROM %2%3")
                        .arg(sums.isEmpty() ? QString() : QLatin1String(", ") + sums.join(QLatin1String(", ")),
                             kind->from, where)),
             qPrintable(q.lastError().text()));
    QVERIFY(q.next());
    // A nonzero count keeps the comparison from passing on an empty result.
    QVERIFY(q.value(0).toInt() > 0);
    QCOMPARE(w.model()->rowCount(), q.value(0).toInt());
    for (int i = 0; i < summed.size(); ++i) {
        const int scale = kind->columns[summed[i]].scale;
        // The plain sum is rounded to the column's scale before it is compared with the footer
        // text. An empty sum is taken as 0.
        QCOMPARE(w.grid()->footerText(summed[i]),
                 Decimal::fromVariant(q.value(i + 1)).value_or(Decimal(0)).rounded(scale).toString(scale));
    }

    if (groupBy.isEmpty())
        return;
    const int column = columnOf(*kind, groupBy);
    // The model is grouped by the chosen column, ascending, with the summed columns.
    const auto groups = w.model()->groups({{column, Qt::AscendingOrder}}, summed);
    QVERIFY(groups);
    QStringList got;
    for (const DatabaseArranged::Group &g : *groups) {
        // Group values are upper-cased on both sides, so the comparison ignores the letter case of
        // the group value.
        QStringList parts{g.values.value(0).toString().toUpper(), QString::number(g.rows)};
        for (int c : summed)
            parts << g.sums.value(c).toString(2);
        got << parts.join(QLatin1Char('/'));
    }
    // The same grouping by hand, ordered by the group value so both lists come in the same order.
    // Sums are compared at two places here, whatever the column's scale.
    QVERIFY2(q.exec(QStringLiteral("SELECT %1, COUNT(*)%2 FROM %3%4 GROUP BY %1 ORDER BY %1")
                        .arg(groupBy, sums.isEmpty() ? QString() : QLatin1String(", ") + sums.join(QLatin1String(", ")),
                             kind->from, where)),
             qPrintable(q.lastError().text()));
    QStringList want;
    while (q.next()) {
        QStringList parts{q.value(0).toString().toUpper(), q.value(1).toString()};
        for (int i = 0; i < summed.size(); ++i)
            parts << Decimal::fromVariant(q.value(i + 2)).value_or(Decimal(0)).rounded(2).toString(2);
        want << parts.join(QLatin1Char('/'));
    }
    QVERIFY(!want.isEmpty());
    QCOMPARE(got, want);
}

namespace {

// Stock of a few goods with prices and quantities of every scale they take,
// a name holding a comma and a quote, a goods without barcode or supplier.
QStringList pricedStock()
{
    // Every store gets a stock row, so B1 shows 0.00 in store 02 without an update. A1 has a name
    // with a comma and quotes, A2 has no barcode or supplier, and B1 has no unit, plus figures of
    // up to four decimals.
    return {QStringLiteral("INSERT INTO LBDA (lbid, lbname) VALUES (1, '干货')"),
            QStringLiteral("INSERT INTO CKDA (code, name) VALUES ('01', '一号仓')"),
            QStringLiteral("INSERT INTO CKDA (code, name) VALUES ('02', '二号仓')"),
            QStringLiteral("INSERT INTO GHSDA (code, name) VALUES ('001', '甲供')"),
            QStringLiteral("INSERT INTO SPDA (code, name, lb, jldw, bzgg, barcode, mainghs, jhj, wsjj, lsj, kcsx, kcxx) "
                           "VALUES ('A1', '红枣,\"特级\"', '干货', '斤', 12, '6901', '001', 12.34, 10.55, 19.9, 100, 0.5)"),
            QStringLiteral("INSERT INTO SPDA (code, name, lb, jldw, bzgg, barcode, mainghs, jhj, wsjj, lsj, kcsx, kcxx) "
                           "VALUES ('A2', '核桃', '干货', '袋', 0.25, NULL, NULL, 0.07, 0.06, 0.1, 0, 0)"),
            QStringLiteral("INSERT INTO SPDA (code, name, lb, jldw, bzgg, barcode, mainghs, jhj, wsjj, lsj, kcsx, kcxx) "
                           "VALUES ('B1', '葡萄干', '干货', NULL, 1, '6903', '001', 123.45, 0.01, 3, 1e6, 2)"),
            QStringLiteral("UPDATE SPKCDA SET kcsl = 2.5 WHERE ckcode = '01' AND spcode = 'A1'"),
            QStringLiteral("UPDATE SPKCDA SET kcsl = -0.3333 WHERE ckcode = '02' AND spcode = 'A1'"),
            QStringLiteral("UPDATE SPKCDA SET kcsl = 1.0005 WHERE ckcode = '01' AND spcode = 'A2'"),
            QStringLiteral("UPDATE SPKCDA SET kcsl = 0.1 WHERE ckcode = '02' AND spcode = 'A2'"),
            QStringLiteral("UPDATE SPKCDA SET kcsl = 987654.4321 WHERE ckcode = '01' AND spcode = 'B1'")};
}

} // namespace

void TestQueryWindows::stockExportsWriteTheShownTexts_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("text"); // the file after its byte-order mark, lines ending in CRLF
    // Quantities show two places: -0.3333 as -0.33 and 987654.4321 as 987654.43. bzgg and the
    // stock limits show none, so 0.25 becomes 0 and 0.5 becomes 1. A name holding a comma is
    // quoted with its own quotes doubled, and a NULL barcode or unit writes nothing.
    QTest::newRow("stock") << "kcda"
        << QStringLiteral(
            "仓库名称,编码,名称,类别,计量单位,包装规格,条形码,库存数,库存上限,库存下限\r\n"
            "一号仓,A1,\"红枣,\"\"特级\"\"\",干货,斤,12,6901,2.50,100,1\r\n"
            "一号仓,A2,核桃,干货,袋,0,,1.00,0,0\r\n"
            "一号仓,B1,葡萄干,干货,,1,6903,987654.43,1000000,2\r\n"
            "二号仓,A1,\"红枣,\"\"特级\"\"\",干货,斤,12,6901,-0.33,100,1\r\n"
            "二号仓,A2,核桃,干货,袋,0,,0.10,0,0\r\n"
            "二号仓,B1,葡萄干,干货,,1,6903,0.00,1000000,2\r\n");
    // Amounts come from the stored quantity, not the shown one. B1 gives 987654.4321 × 123.45 =
    // 121925939.6427, written as 121925939.64, while the shown 987654.43 would give ...39.38. A1
    // gives 2.5 × 10.55 = 26.375, written as 26.38.
    QTest::newRow("stock value") << "kcjeb"
        << QStringLiteral(
            "货品编码,仓库,名称,类别,计量单位,包装规格,条形码,库存数,含税进价,含税进价金额,无税进价,无税进价金额,零售价,零售价金额\r\n"
            "A1,一号仓,\"红枣,\"\"特级\"\"\",干货,斤,12,6901,2.50,12.34,30.85,10.55,26.38,19.90,49.75\r\n"
            "A2,一号仓,核桃,干货,袋,0,,1.00,0.07,0.07,0.06,0.06,0.10,0.10\r\n"
            "B1,一号仓,葡萄干,干货,,1,6903,987654.43,123.45,121925939.64,0.01,9876.54,3.00,2962963.30\r\n"
            "A1,二号仓,\"红枣,\"\"特级\"\"\",干货,斤,12,6901,-0.33,12.34,-4.11,10.55,-3.52,19.90,-6.63\r\n"
            "A2,二号仓,核桃,干货,袋,0,,0.10,0.07,0.01,0.06,0.01,0.10,0.01\r\n"
            "B1,二号仓,葡萄干,干货,,1,6903,0.00,123.45,0.00,0.01,0.00,3.00,0.00\r\n");
    // A2 has no supplier, so only A1 and B1 appear, once per store.
    QTest::newRow("supplier stock") << "ghskccx"
        << QStringLiteral(
            "供货商,供货商,商品编码,商品名称,条形码,库存数量,含税价,含税金额,无税进价,无税金额\r\n"
            "001,甲供,A1,\"红枣,\"\"特级\"\"\",6901,2.50,12.34,30.85,10.55,26.38\r\n"
            "001,甲供,A1,\"红枣,\"\"特级\"\"\",6901,-0.33,12.34,-4.11,10.55,-3.52\r\n"
            "001,甲供,B1,葡萄干,6903,987654.43,123.45,121925939.64,0.01,9876.54\r\n"
            "001,甲供,B1,葡萄干,6903,0.00,123.45,0.00,0.01,0.00\r\n");
}

// 输出 as text of the stock windows writes, read block by block, every row as
// the grid shows it: numbers at their columns' places, NULL as nothing,
// a text with a comma or a quote quoted.
void TestQueryWindows::stockExportsWriteTheShownTexts()
{
    // Builds the priced database on first use for all three rows.
    QFETCH(QString, window);
    QFETCH(QString, text);
    if (!g_priced)
        g_priced = std::make_unique<Workstation>(pricedStock());
    Workstation *priced = g_priced.get();
    const QueryKind *kind = kindOf(window);
    QVERIFY(kind);
    QueryWindow w(*kind, priced->context());
    w.model()->setBlockSize(2);
    QTest::mouseClick(w.queryButton(), Qt::LeftButton);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stock.txt"));
    priced->dialogs.scripts << [&](QDialog &dlg) {
        static_cast<QFileDialog &>(dlg).selectFile(path);
        return int(QDialog::Accepted);
    };
    w.exportRows(GridExport::Format::Text);
    QCOMPARE(priced->prompt.last(), QStringLiteral("文件已成功导出."));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The file must start with the UTF-8 byte-order mark, followed by exactly the expected text.
    QCOMPARE(bytes, QByteArray("\xEF\xBB\xBF") + text.toUtf8());
}

// shown holds the first order's total, then its first line's price and shipped or received
// quantity, each as the grid shows it. Sales show three places for all three, while the purchase
// total shows two.
void TestQueryWindows::openOrdersListAtOnceWithTheirLines_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("button"); // empty: as opened
    QTest::addColumn<QStringList>("orders");
    QTest::addColumn<QStringList>("lines"); // of the first order listed
    QTest::addColumn<QString>("ordered");   // footer of 订单量
    // As shown, each at its column's places: the first order's 总金额, its
    // first line's 单价 and 发货数量 or 收货数量.
    QTest::addColumn<QStringList>("shown");

    const QStringList firstLines = {QStringLiteral("1001/2.00"), QStringLiteral("2004/0.00")};
    const QStringList salesShown = {"80.000", "12.000", "2.000"};
    // XD003 is stopped and XD005 is fulfilled, so neither is listed. XD004 stays although it has
    // no delivery date.
    QTest::newRow("sales: opened, stopped and fulfilled never listed")
        << "xsddzxqk" << QString() << QStringList{"XD001", "XD002", "XD004"} << firstLines << "6.000" << salesShown;
    // BitBtn1 keeps the orders due on the working date. XD004, without a date, and XD002, due the
    // 13th, drop out.
    QTest::newRow("sales: due on the working date") << "xsddzxqk" << "BitBtn1" << QStringList{"XD001"} << firstLines
                                                    << "6.000" << salesShown;
    QTest::newRow("sales: all again") << "xsddzxqk" << "BitBtn2" << QStringList{"XD001", "XD002", "XD004"} << firstLines
                                      << "6.000" << salesShown;
    // The purchase order's line of 1001 has no quantity received.
    QTest::newRow("purchase: due") << "cgddzxqk" << "BitBtn1" << QStringList{"CD001"} << QStringList{"1001/0.00"}
                                   << "8.000" << QStringList{"80.00", "10.000", "0.000"};
}

// These windows list on opening, and an empty button leaves them as opened.
void TestQueryWindows::openOrdersListAtOnceWithTheirLines()
{
    QFETCH(QString, window);
    QFETCH(QString, button);
    QFETCH(QStringList, orders);
    QFETCH(QStringList, lines);
    QFETCH(QString, ordered);
    QFETCH(QStringList, shown);
    Workstation &ws = shared();
    QueryWindow w(*kindOf(window), ws.context());
    // These windows have neither a 查询 nor a 打印 button.
    QVERIFY(!w.queryButton() && !w.printButton());
    if (!button.isEmpty())
        QTest::mouseClick(w.findChild<QPushButton *>(button), Qt::LeftButton);
    QCOMPARE(listed(*w.model(), {QStringLiteral("code")}), orders);
    QCOMPARE(w.pages()->tabText(1), QStringLiteral("明细"));
    QCOMPARE(listed(*w.detailModel(), {QStringLiteral("spcode"), QStringLiteral("#shsl")}), lines);
    QCOMPARE(w.detailGrid()->footerText(2), ordered);
    QCOMPARE((QStringList{w.grid()->proxy()->index(0, 6).data().toString(),
                          w.detailGrid()->proxy()->index(0, 3).data().toString(),
                          w.detailGrid()->proxy()->index(0, 6).data().toString()}),
             shown);
    // Moving to another order shows its lines.
    if (w.model()->rowCount() > 1) {
        // Making the second source row current reloads the detail page with XD002's single line.
        w.grid()->setCurrentSourceRow(1);
        QCOMPARE(listed(*w.detailModel(), {QStringLiteral("spcode"), QStringLiteral("#sl")}),
                 QStringList{QStringLiteral("1001/3.00")});
    }
}

void TestQueryWindows::categoryQueriesCoverTheSubtree_data()
{
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<QString>("current"); // at 查询
    QTest::addColumn<QString>("store");   // 仓库：
    QTest::addColumn<QStringList>("categories");
    QTest::addColumn<QString>("total");

    // Each category's stock is a different power of two, so a total names its set: 1 + 2 + 4 = 7
    // for 食品 and its subtree, and 16 + 32 = 48 for the loop.
    QTest::newRow("top of three levels") << "食品" << "食品" << QString()
                                         << QStringList{"水果", "苹果类", "食品"} << "7.00";
    QTest::newRow("a leaf") << "苹果类" << "苹果类" << QString() << QStringList{"苹果类"} << "4.00";
    // The category queried is the current item, 饮料 with 8, not the one clicked.
    QTest::newRow("clicked one, current another") << "食品" << "饮料" << QString() << QStringList{"饮料"} << "8.00";
    QTest::newRow("a loop of parents ends") << "环A" << "环A" << QString() << QStringList{"环A", "环B"} << "48.00";
    QTest::newRow("store codes beginning with 0") << "食品" << "食品" << "0" << QStringList{"水果", "苹果类", "食品"}
                                                  << "7.00";
    // No store code begins with 1, so nothing is listed and the total is 0.00.
    QTest::newRow("no store begins so") << "食品" << "食品" << "1" << QStringList() << "0.00";
}

void TestQueryWindows::categoryQueriesCoverTheSubtree()
{
    QFETCH(QString, clicked);
    QFETCH(QString, current);
    QFETCH(QString, store);
    QFETCH(QStringList, categories);
    QFETCH(QString, total);
    std::unique_ptr<Workstation> &ws = g_tree;
    // Each category gets one goods G<id> named 货<id>, whose stock is set in the only store. -1
    // stands as the parent of the top categories, and 环A and 环B name each other as parent.
    if (!ws) {
        QStringList rows = {QStringLiteral("INSERT INTO CKDA (code, name) VALUES ('01', '一号仓')")};
        struct Category { int id; const char *name; int parent; int stock; };
        const Category tree[] = {{1, "食品", -1, 1}, {2, "水果", 1, 2},  {3, "苹果类", 2, 4},
                                 {4, "饮料", -1, 8}, {5, "环A", 6, 16}, {6, "环B", 5, 32}};
        for (const Category &c : tree)
            rows << QStringLiteral("INSERT INTO LBDA (lbid, lbname, sjlbid) VALUES (%1, '%2', %3)")
                        .arg(c.id)
                        .arg(QString::fromUtf8(c.name))
                        .arg(c.parent)
                 << QStringLiteral("INSERT INTO SPDA (code, name, lb, sybz) VALUES ('G%1', '货%1', '%2', 1)")
                        .arg(c.id)
                        .arg(QString::fromUtf8(c.name))
                 << QStringLiteral("UPDATE SPKCDA SET kcsl = %1 WHERE spcode = 'G%2'").arg(c.stock).arg(c.id);
        ws = std::make_unique<Workstation>(rows);
    }
    QVERIFY(ws->account.ok());
    QueryWindow w(ReportKinds::categoryStock(), ws->context());
    auto find = [&](const QString &name) {
        const auto items = w.categories()->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        return items.value(0);
    };
    QVERIFY(find(clicked) && find(current));
    // Clicks the clicked item first, then makes another item current, so the two rows can differ.
    QTest::mouseClick(w.categories()->viewport(), Qt::LeftButton, {},
                      w.categories()->visualItemRect(find(clicked)).center());
    w.categories()->setCurrentItem(find(current));
    w.filterBox(QStringLiteral("Edit1"))->setText(store);
    QTest::mouseClick(w.queryButton(), Qt::LeftButton);
    QStringList want = categories;
    want.sort();
    QCOMPARE(listed(*w.model(), {QStringLiteral("lb")}), want);
    // Column 3 holds the summed stock of the listed categories.
    QCOMPARE(w.grid()->footerText(3), total);
}

void TestQueryWindows::salesPerSlotAndDay_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("rows"); // slot/amount/sales/average
    QTest::addColumn<QStringList>("footer");

    // Slot 09 averages 90 / 3 = 30 and slot 10 averages 50. The expected footer of the average
    // column is the mean of the row averages, (30 + 50) / 2 = 40, not 140 / 4.
    QTest::newRow("slots of a day") << 0 << QDate(2026, 12, 14) << QDate()
                                    << QStringList{"09/90.00/3/30.00", "10/50.00/1/50.00"}
                                    << QStringList{"140.00", "2.00", "4", "40.00"};
    QTest::newRow("a day without sales") << 0 << QDate(2026, 12, 15) << QDate() << QStringList()
                                         << QStringList{"0.00", "0.00", "0", "0.00"};
    // The 13th gives 6 over 1 sale and the 14th gives 140 over 4 sales. The discounts are 1 + 2 =
    // 3, and the average footer is (6 + 35) / 2 = 20.5.
    QTest::newRow("days of a period") << 1 << QDate(2026, 12, 13) << QDate(2026, 12, 14)
                                      << QStringList{"2026-12-13/6.00/1/6.00", "2026-12-14/140.00/4/35.00"}
                                      << QStringList{"146.00", "3.00", "5", "20.50"};
}

void TestQueryWindows::salesPerSlotAndDay()
{
    QFETCH(int, page);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, footer);
    Workstation &ws = shared();
    // Page 0 gives one day by slot and page 1 gives a period by day, and each page is a
    // QueryWindow of its own.
    QueryPagesWindow window(ReportKinds::slotSales(), ws.context());
    QCOMPARE(window.tabs()->tabText(0), QStringLiteral("日明细"));
    QueryWindow &w = *window.page(page);
    // Page 0 opens on 2026-12-12, while page 1 opens on the session's period start.
    QCOMPARE(w.startPicker()->date(), page == 0 ? QDate(2026, 12, 12) : ws.session.periodStart().date());
    w.startPicker()->setDate(from);
    // Page 0 takes only a start date, so to stays invalid for it.
    if (to.isValid())
        w.endPicker()->setDate(to);
    QTest::mouseClick(w.queryButton(), Qt::LeftButton);
    QStringList got;
    for (int r = 0; r < w.model()->rowCount(); ++r) {
        // A slot row is keyed by xssd and a day row by xsrq, which is read as a date and written
        // in ISO form.
        const QVariant slot = w.model()->value(r, page == 0 ? QStringLiteral("xssd") : QStringLiteral("xsrq"));
        got << QStringLiteral("%1/%2/%3/%4")
                   .arg(page == 0 ? slot.toString() : SqlDate::read(slot).date().toString(Qt::ISODate),
                        Decimal::fromVariant(w.model()->value(r, QStringLiteral("xsje")))->toString(2),
                        w.model()->value(r, QStringLiteral("kdl")).toString(),
                        Decimal::fromVariant(w.model()->value(r, QStringLiteral("kdj")))->toString(2));
    }
    QCOMPARE(got, rows);
    QStringList sums;
    // Footer columns 1 to 4: amount, discount, sales and average.
    for (int c = 1; c <= 4; ++c)
        sums << w.grid()->footerText(c);
    QCOMPARE(sums, footer);
}

void TestQueryWindows::typedTextsAreBound_data()
{
    QTest::addColumn<int>("match");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("names");

    // The matching mode is passed as an int because the data column is declared as int.
    const int asTyped = int(QueryKind::Match::AsTyped), prefix = int(QueryKind::Match::Prefix);
    QTest::newRow("as typed: a quote") << asTyped << QStringLiteral("O'Neil") << QStringList{QStringLiteral("O'Neil")};
    QTest::newRow("as typed: % is a wildcard") << asTyped << QStringLiteral("50%") << QStringList{QStringLiteral("50%茶")};
    QTest::newRow("as typed: _ is a wildcard, \\ a character") << asTyped << QStringLiteral("A_B\\C")
        << QStringList{QStringLiteral("A_B\\C"), QStringLiteral("AXB\\C")};
    QTest::newRow("as typed: no wildcard compares equal") << asTyped << QStringLiteral("AXB\\C")
        << QStringList{QStringLiteral("AXB\\C")};
    QTest::newRow("as typed: \\ does not escape") << asTyped << QStringLiteral("A\\_B\\C") << QStringList();
    QTest::newRow("as typed: a lone quote") << asTyped << QStringLiteral("'") << QStringList();
    QTest::newRow("prefix: a quote") << prefix << QStringLiteral("O'") << QStringList{QStringLiteral("O'Neil")};
    QTest::newRow("prefix: a backslash inside") << prefix << QStringLiteral("AXB\\") << QStringList{QStringLiteral("AXB\\C")};
    // A typed 5 is a prefix of 50%茶, and that % is only data.
    QTest::newRow("prefix: 50% with wildcard") << prefix << QStringLiteral("5") << QStringList{QStringLiteral("50%茶")};
    // An empty prefix lists every goods name, including stopped 停用. The condition alone does not
    // look at sybz.
    QTest::newRow("prefix: empty lists all") << prefix << QString()
        << QStringList{QStringLiteral("50%茶"), QStringLiteral("A_B\\C"), QStringLiteral("AXB\\C"),
                       QStringLiteral("O'Neil"), QStringLiteral("停用"), QStringLiteral("苹果"), QStringLiteral("苹果干")};
}

void TestQueryWindows::filterRowCaptions_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("captions");
    QTest::newRow("member purchases: a range under 日期") << "hyxfcx" << QStringList{"会员：", "日期：", "至"};
    QTest::newRow("till sales") << "xsdcx" << QStringList{"终端号：", "收款员编码：", "销售单号：", "时间段：", "至"};
    QTest::newRow("till goods sales") << "spxshz" << QStringList{"商品编码：", "商品名称：", "时间段：", "至"};
    QTest::newRow("receivables") << "yskhz" << QStringList{"单号：", "时间段：", "至"};
}

// The captions of the boxes and pickers above the grid, in order.
void TestQueryWindows::filterRowCaptions()
{
    // A caption is a visible label ending in a full-width colon, or the label 至. They are taken in
    // the order findChildren returns them.
    QFETCH(QString, window);
    QFETCH(QStringList, captions);
    Workstation &ws = shared();
    const QueryKind *kind = kindOf(window);
    QVERIFY(kind);
    QueryWindow w(*kind, ws.context());
    QStringList shown;
    for (const QLabel *l : w.findChildren<QLabel *>())
        if (l->isVisibleTo(&w) && (l->text().endsWith(QStringLiteral("：")) || l->text() == QStringLiteral("至")))
            shown << l->text();
    QCOMPARE(shown, captions);
}

// At the size it opens at every query window's filter boxes hold a typed
// code, however many buttons share their row, and nothing lies over its
// neighbour.
void TestQueryWindows::filterBoxesHoldACode()
{
    // Each window opens at its own size and must be exposed before the widths are read.
    Workstation &ws = shared();
    for (const QueryKind *kind : ReportKinds::all()) {
        QueryWindow w(*kind, ws.context());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        for (const QueryKind::Filter &f : kind->filters) {
            const QLineEdit *box = w.filterBox(f.name);
            QVERIFY(box);
            // A box must be wider than kBoxDigits zeros in its own font.
            const int code = box->fontMetrics().horizontalAdvance(QString(QueryWindow::kBoxDigits, QLatin1Char('0')));
            QVERIFY2(box->width() > code, qPrintable(kind->window + QLatin1Char(' ') + box->objectName()));
        }
        // Nor is anything in the row laid over its neighbour.
        QList<QWidget *> row;
        // Only direct children are compared, so the parts of the grid and pickers are not checked
        // against the filter row.
        for (QWidget *c : w.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (c->isVisible() && (qobject_cast<QLabel *>(c) || qobject_cast<QLineEdit *>(c) || qobject_cast<QPushButton *>(c)))
                row << c;
        for (QWidget *a : row)
            for (QWidget *b : row)
                QVERIFY2(a == b || !a->geometry().intersects(b->geometry()),
                         qPrintable(kind->window + QLatin1Char(' ') + a->objectName() + QLatin1Char('/') + b->objectName()));
    }
}

// condition() builds the WHERE text with placeholders plus the values to bind. Every typed text,
// quotes included, reaches the database only through addBindValue.
void TestQueryWindows::typedTextsAreBound()
{
    QFETCH(int, match);
    QFETCH(QString, typed);
    QFETCH(QStringList, names);
    Workstation &ws = shared();
    const QueryWindow::Condition c =
        QueryWindow::condition(typed, QueryKind::Match(match), {QStringLiteral("name")}, false);
    QSqlQuery q(ws.account.db());
    QVERIFY(q.prepare(QStringLiteral("SELECT name FROM SPDA WHERE ") + c.text));
    for (const QVariant &v : c.params)
        q.addBindValue(v);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    QStringList got;
    while (q.next())
        got << q.value(0).toString();
    got.sort();
    QStringList want = names;
    want.sort();
    QCOMPARE(got, want);
}

// column is the grid column grouped by and footer a summed column, with -1 meaning none. Only K1
// has an open receivable (120). The store groups are 16 and 7, posted K1 sales come to 100 + 30 =
// 130, and the member rows show only a count.
void TestQueryWindows::groupRowsWithTheirSummaries_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("column"); // grouped by
    QTest::addColumn<int>("footer");  // a summed column
    QTest::addColumn<QStringList>("groups");

    QTest::newRow("receivables by customer: open amounts") << "yskhz" << 2 << 6
        << QStringList{"客户 : K1 (余额=120.00)"};
    QTest::newRow("current stock by store") << "kcda" << 0 << 7
        << QStringList{"仓库名称 : 一号仓 (合计=16.00)", "仓库名称 : 二号仓 (合计=7.00)"};
    QTest::newRow("stock value by store: no footer sums") << "kcjeb" << 1 << -1
        << QStringList{"仓库 : 一号仓 (合计=16.00)", "仓库 : 二号仓 (合计=7.00)"};
    QTest::newRow("sales summary by customer, posted only") << "xschhz" << 2 << 4
        << QStringList{"客户编码 : K1 (合计=130.00)", "客户编码 : K2 (合计=50.00)"};
    QTest::newRow("sales lines by goods, rows without a key") << "xschmx" << 1 << 10
        << QStringList{"商品编码 : 1001 (金额=140.00)", "商品编码 : 2002 (金额=40.00)", "商品编码 : 2004 (金额=40.00)"};
    QTest::newRow("member purchases: a panel without summaries") << "hyxfcx" << 0 << 9
        << QStringList{"会员卡号 : 001A (1)", "会员卡号 : X9 (1)"};
}

// Grouped by a column dropped on the panel: a group row per value with its
// summary, a footer row with the sum closing each group, members read a
// block at a time, and the footer sums still those of the whole result.
void TestQueryWindows::groupRowsWithTheirSummaries()
{
    // Blocks of two make the members of a group span several blocks.
    QFETCH(QString, window);
    QFETCH(int, column);
    QFETCH(int, footer);
    QFETCH(QStringList, groups);
    Workstation &ws = shared();
    QueryWindow w(*kindOf(window), ws.context());
    QVERIFY(w.grid()->groupPanel()->isVisibleTo(&w));
    if (w.startPicker()) {
        w.startPicker()->setDate(QDate(2026, 12, 1));
        w.endPicker()->setDate(QDate(2026, 12, 31));
    }
    w.model()->setBlockSize(2);
    QTest::mouseClick(w.queryButton(), Qt::LeftButton);
    // The footer is saved before grouping so it can be compared again after grouping and after a
    // second 查询.
    if (footer >= 0) // a large result's sums may come later
        QTRY_VERIFY(!w.grid()->footerText(footer).isEmpty());
    const QString total = footer < 0 ? QString() : w.grid()->footerText(footer);
    GridProxyModel &p = *w.grid()->proxy();
    // Adding the column here is what dropping it on the panel does, and it must group in the
    // database.
    p.addGroupColumn(column);
    QVERIFY(p.groupsInDatabase());
    QStringList shown;
    int members = 0;
    for (int r = 0; r < p.rowCount(); ++r) {
        const QModelIndex g = p.index(r, 0);
        QVERIFY(p.isGroupRow(g));
        shown << g.data().toString();
        // Each child that is not a footer must carry the group value: the caption's text after " :
        // " up to the first space, such as K1.
        for (int m = 0; m < p.rowCount(g); ++m) {
            if (p.isGroupFooter(p.index(m, 0, g)))
                continue;
            ++members;
            QCOMPARE(p.index(m, column, g).data().toString() + QLatin1String(" "),
                     g.data().toString().section(QLatin1String(" : "), 1).section(QLatin1Char(' '), 0, 0)
                         + QLatin1String(" "));
        }
    }
    QCOMPARE(shown, groups);
    // Every row of the result belongs to exactly one group.
    QCOMPARE(members, w.model()->rowCount());
    // The group's footer row holds its sum, in the summed column.
    const QModelIndex first = p.index(0, 0);
    // The last child of the first group is its footer row. The expected text is cut from the
    // caption: 余额=120.00) becomes 120.00.
    const QModelIndex last = p.index(p.rowCount(first) - 1, 0, first);
    const QList<QueryKind::Column> &columns = kindOf(window)->columns;
    for (int at = 0; at < columns.size(); ++at)
        if (!columns[at].groupSummary.isEmpty()) {
            QVERIFY(p.isGroupFooter(last));
            QCOMPARE(p.index(last.row(), at, first).data().toString(),
                     groups.first().section(QLatin1Char('='), 1).chopped(1));
        }
    if (footer >= 0)
        QTRY_COMPARE(w.grid()->footerText(footer), total);
    // 查询 again keeps the grouping, over the new rows, and the footer sums.
    QTest::mouseClick(w.queryButton(), Qt::LeftButton);
    QCOMPARE(p.groupColumns(), QList<int>{column});
    QCOMPARE(p.index(0, 0).data().toString(), groups.first());
    if (footer >= 0)
        QTRY_COMPARE(w.grid()->footerText(footer), total);
}

// The stock reports' 全部展开 and 全部缩小; the warning report opens every
// group after 查询 and after 负库存, the others keep them closed.
void TestQueryWindows::expandAndCollapseAllGroups()
{
    Workstation &ws = shared();
    // Reports the expanded state of each top-level row, that is, of each group.
    auto allOpen = [](QueryWindow &w) {
        GridProxyModel &p = *w.grid()->proxy();
        QStringList state;
        for (int r = 0; r < p.rowCount(); ++r)
            state << (w.grid()->treeView()->isExpanded(p.index(r, 0)) ? QStringLiteral("open") : QStringLiteral("closed"));
        return state;
    };
    QueryWindow warning(ReportKinds::stockWarning(), ws.context());
    QCOMPARE(warning.expandButton()->objectName(), QStringLiteral("BitBtn1"));
    QCOMPARE(warning.collapseButton()->text(), QStringLiteral("全部缩小"));
    // The grouping is set before 查询, so the first result already comes grouped.
    warning.grid()->proxy()->addGroupColumn(0);
    QTest::mouseClick(warning.queryButton(), Qt::LeftButton);
    // The warning report opens both of its groups after 查询.
    QCOMPARE(allOpen(warning), (QStringList{"open", "open"}));
    QTest::mouseClick(warning.collapseButton(), Qt::LeftButton);
    QCOMPARE(allOpen(warning), (QStringList{"closed", "closed"}));
    // 负库存 leaves one group, and the warning report opens it too.
    QTest::mouseClick(warning.findChild<QPushButton *>(QStringLiteral("BitBtn6")), Qt::LeftButton);
    QCOMPARE(warning.model()->rowCount(), 1); // 2003 at -1; 2001 has no main supplier
    QCOMPARE(allOpen(warning), (QStringList{"open"}));

    QueryWindow stock(ReportKinds::currentStock(), ws.context());
    stock.grid()->proxy()->addGroupColumn(0);
    QTest::mouseClick(stock.queryButton(), Qt::LeftButton);
    // The current stock report keeps its groups closed until 全部展开.
    QCOMPARE(allOpen(stock), (QStringList{"closed", "closed"}));
    QTest::mouseClick(stock.expandButton(), Qt::LeftButton);
    QCOMPARE(allOpen(stock), (QStringList{"open", "open"}));
    QTest::mouseClick(stock.collapseButton(), Qt::LeftButton);
    QCOMPARE(allOpen(stock), (QStringList{"closed", "closed"}));
    // Windows without the panel have no such buttons.
    QueryWindow supplier(ReportKinds::supplierStock(), ws.context());
    // Supplier stock has no group panel and no expand button.
    QVERIFY(!supplier.expandButton() && !supplier.grid()->groupPanel()->isVisibleTo(&supplier));
}

// 明细 of the retail sales query: before any 查询 the empty page stays; once a
// query ran, turning to it without a current sale turns back to 概要.
void TestQueryWindows::salesLinesPageNeedsACurrentSale()
{
    // Sale T1 has one line, of goods 1001.
    Workstation &ws = shared();
    QueryWindow w(ReportKinds::tillSales(), ws.context());
    w.startPicker()->setDate(QDate(2026, 12, 1));
    w.endPicker()->setDate(QDate(2026, 12, 31));
    // Before any 查询 the empty 明细 page can be shown.
    w.pages()->setCurrentIndex(1);
    QCOMPARE(w.pages()->currentIndex(), 1);
    QCOMPARE(w.detailModel()->rowCount(), 0);
    w.pages()->setCurrentIndex(0);
    // A sale number that matches nothing leaves no current sale.
    w.filterBox(QStringLiteral("Edit3"))->setText(QStringLiteral("no such sale"));
    QTest::mouseClick(w.queryButton(), Qt::LeftButton);
    QCOMPARE(w.model()->rowCount(), 0);
    w.pages()->setCurrentIndex(1);
    // With no current sale, turning to 明细 goes back to 概要.
    QCOMPARE(w.pages()->currentIndex(), 0);
    w.filterBox(QStringLiteral("Edit3"))->setText(QStringLiteral("T1"));
    QTest::mouseClick(w.queryButton(), Qt::LeftButton);
    w.pages()->setCurrentIndex(1);
    // With T1 current, 明细 stays and lists its line.
    QCOMPARE(w.pages()->currentIndex(), 1);
    QCOMPARE(listed(*w.detailModel(), {QStringLiteral("spcode")}), QStringList{QStringLiteral("1001")});
}

// Creates the application and runs each slot in order. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestQueryWindows)
#include "tst_querywindows.moc"
