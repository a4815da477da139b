/*
 * Builds the fixed catalogue of report definitions that describe each query window: its source
 * view, filter boxes, period binding, key and sort columns, displayed columns and group summaries.
 * Helpers in the anonymous namespace make columns and filter boxes and put together shared shapes
 * (stock, stocktake, open and posted documents, line details, orders, category and till reports).
 * Each public accessor then adjusts one shape and keeps the result in a function-local static, so
 * it is built once on its first call and the returned reference stays valid until the program
 * exits. all() collects the single-page kinds by calling every accessor in turn.
 */
#include "ReportKinds.h"

#include "SchemaSource.h"

namespace tevaro::ReportKinds {

using Kind = QueryRowsModel::Column::Kind;
using Match = QueryKind::Match;

namespace {

// A plain text column that sets only field and caption, so kind, scale and sum keep the Column
// defaults. Field names are ASCII and go through QLatin1String. Captions are UTF-8 literals and
// need QString::fromUtf8, or the Chinese text would be misread as Latin-1.
QueryKind::Column text(const char *field, const char *caption)
{
    return {QLatin1String(field), QString::fromUtf8(caption)};
}

// Same as text(), but the third member is Kind::Date, so the value is shown as a date.
QueryKind::Column date(const char *field, const char *caption)
{
    return {QLatin1String(field), QString::fromUtf8(caption), Kind::Date};
}

// A numeric column with scale 2, for example 12.5 shown as 12.50. Pass sum as true to have the
// column totalled. The accessors that later call takeNumericScales on the column list have the
// scale taken from the tables named there.
QueryKind::Column number(const char *field, const char *caption, bool sum = false)
{
    return {QLatin1String(field), QString::fromUtf8(caption), Kind::Number, 2, sum};
}

// One filter box. name is the edit control, label is its caption, match sets how the typed text is
// compared, and columns lists the fields it is tested against (a single box may cover several, as
// codeOrBarcode does). emptyAddsNothing defaults to false. The callers that pass true are those
// whose comments say an empty box must leave every row, including rows whose column is NULL.
QueryKind::Filter box(const char *name, const char *label, Match match, QStringList columns, bool emptyAddsNothing = false)
{
    QueryKind::Filter f;
    f.name = QLatin1String(name);
    f.label = QString::fromUtf8(label);
    f.match = match;
    f.columns = std::move(columns);
    f.emptyAddsNothing = emptyAddsNothing;
    return f;
}

// The group rows of `field` show `format` with the group's sum in it.
void summarise(QueryKind &q, const char *field, const char *format)
{
    // Sets the format on every column whose field matches. If no field matches, nothing changes
    // and no error is given. Call it only after q.columns has been assigned: called earlier, it
    // finds nothing, or the later assignment discards its change.
    for (QueryKind::Column &c : q.columns)
        if (c.field == QLatin1String(field))
            c.groupSummary = QString::fromUtf8(format);
}

// Common start of every kind except settlementQuery, which fills these fields itself. Some callers
// pass the caption twice, so the print title equals the caption (stockReport, postedDocuments,
// lineDetails). Fields not set here keep their QueryKind defaults until the caller sets them.
QueryKind base(const char *window, const char *caption, const char *printTitle, const char *from)
{
    QueryKind q;
    q.window = QLatin1String(window);
    q.caption = QString::fromUtf8(caption);
    q.printTitle = QString::fromUtf8(printTitle);
    q.from = QLatin1String(from);
    // Wide enough on a screen of 1366 × 768 for the captions of a stock
    // report and goods names beside them; a smaller main window holds it
    // at its own size.
    q.size = QSize(1200, 560);
    return q;
}

// The stocktake's quantities keep four places.
QueryKind::Column quantity(const char *field, const char *caption, bool sum = false)
{
    // Four places instead of number()'s two, so a counted quantity such as 3.1250 is not rounded
    // to 3.13.
    return {QLatin1String(field), QString::fromUtf8(caption), Kind::Number, 4, sum};
}

// The stocktake list and its result: one row per warehouse and goods record.
QueryKind stocktakeReport(const char *window, const char *caption, const char *printTitle, const char *from)
{
    // Shared by countSheet and stocktakeGainLoss. Rows are keyed by store and then goods (ckcode,
    // spcode). The name box matches by prefix. Each caller sets its own order, columns and window
    // size.
    QueryKind q = base(window, caption, printTitle, from);
    q.keyColumns = {QStringLiteral("ckcode"), QStringLiteral("spcode")};
    q.filters = {box("Edit1", "商品名称：", Match::Prefix, {QStringLiteral("spname")})};
    q.closable = true;
    return q;
}

// The goods record's figures (pack size, prices, stock limits) are shown at
// the places it keeps.
const QStringList goodsTables = {QStringLiteral("SPDA")};

// One box over both fields, so one typed value is tested against the goods code and against the
// barcode. It is used by the stock, line-detail, till-goods, promotion and supplier-stock reports.
const QStringList codeOrBarcode = {QStringLiteral("spcode"), QStringLiteral("barcode")};

// The stock reports: one row per goods and store; a goods code box searches
// the code or the barcode.
QueryKind stockReport(const char *window, const char *caption, const char *from)
{
    // The caption doubles as the print title. The sort order repeats the key order, store then
    // goods. Every box here compares as typed, and the code and store boxes add nothing when
    // empty. Callers add sumsFrom, the columns and any summaries.
    QueryKind q = base(window, caption, caption, from);
    q.keyColumns = {QStringLiteral("ckcode"), QStringLiteral("spcode")};
    q.order = {{QStringLiteral("ckcode")}, {QStringLiteral("spcode")}};
    q.exportable = true;
    q.closable = true;
    q.groupPanel = true;
    q.expandButtons = true;
    // Goods codes and store codes are never NULL in these views.
    q.filters = {box("Edit1", "商品名称：", Match::AsTyped, {QStringLiteral("spname")}),
                 box("Edit2", "商品编码：", Match::AsTyped, codeOrBarcode, true),
                 box("Edit3", "仓库编码：", Match::AsTyped, {QStringLiteral("ckcode")}, true)};
    return q;
}

// Receivables and payables: posted documents not yet fully paid.
QueryKind openDocuments(const char *window, const char *caption, const char *printTitle, const char *from,
                        const char *numberCaption, const char *party, const char *partyName,
                        const char *partyCaption)
{
    // For receivables: party "kh", partyName "khname" and partyCaption "客户", so the code column
    // and the name column share one caption. Rows are keyed by document number, sorted by date and
    // then number, and limited to the working range on kdrq.
    QueryKind q = base(window, caption, printTitle, from);
    q.keyColumns = {QStringLiteral("code")};
    q.order = {{QStringLiteral("kdrq")}, {QStringLiteral("code")}};
    q.filters = {box("Edit1", "单号：", Match::AsTyped, {QStringLiteral("code")})};
    q.period = QueryKind::Period::WorkingRange;
    q.periodColumn = QStringLiteral("kdrq");
    q.columns = {text("code", numberCaption), date("kdrq", "开单日期"), text(party, partyCaption),
                 text(partyName, partyCaption), number("zje", "单据金额", true), number("yfje", "已付金额", true),
                 number("ce", "余额", true), text("kdr", "开单人"), text("fplx", "发票类型"), text("ck", "仓库"),
                 text("ywy", "业务员"), text("ywyname", "业务员"), text("bz", "备注")};
    q.groupPanel = true;
    // Runs after q.columns is set so that "ce" is found. The balance's group rows then carry the
    // group's sum.
    summarise(q, "ce", "(余额=0.00)");
    return q;
}

// Posted documents, one row each, with the party's code box.
QueryKind postedDocuments(const char *window, const char *caption, const char *from, const char *numberCaption,
                          const char *party, const char *partyBox, const char *partyCode, const char *partyName,
                          const char *amount, const char *storeCaption)
{
    // Unlike openDocuments, partyName here is a caption and not a field. The field is built from
    // party below, and the second box searches the party code column itself.
    QueryKind q = base(window, caption, caption, from);
    q.keyColumns = {QStringLiteral("code")};
    q.order = {{QStringLiteral("kdrq")}, {QStringLiteral("code")}};
    q.filters = {box("Edit1", "单号：", Match::AsTyped, {QStringLiteral("code")}),
                 box("Edit2", partyBox, Match::AsTyped, {QLatin1String(party)})};
    q.period = QueryKind::Period::WorkingRange;
    q.periodColumn = QStringLiteral("kdrq");
    // Appends "name" to the party field. For example "kh" gives "khname" and "ghs" gives
    // "ghsname", so the code column and the name column stay paired for both summaries.
    const QString partyNameField = QLatin1String(party) + QLatin1String("name");
    q.columns = {text("code", numberCaption), date("kdrq", "开单日期"), text(party, partyCode),
                 {partyNameField, QString::fromUtf8(partyName)}, number("zje", amount, true), text("kdr", "开单人"),
                 text("fplx", "发票类型"), text("ck", storeCaption), text("ckname", "仓库名称"), text("ywy", "业务员"),
                 text("ywyname", "业务员"), text("bz", "备注")};
    q.groupPanel = true;
    // After the columns are assigned, so the document amount "zje" is found and its group rows
    // show the sum.
    summarise(q, "zje", "(合计=0.00)");
    return q;
}

// Document lines summed per day, goods and price.
QueryKind lineDetails(const char *window, const char *caption, const char *from, const char *dateCaption)
{
    // No key columns or sort order are set here, only boxes, the period on kdrq and the columns.
    // Both boxes compare as typed, and an empty code box keeps the default emptyAddsNothing of
    // false.
    QueryKind q = base(window, caption, caption, from);
    q.filters = {box("Edit1", "商品名称：", Match::AsTyped, {QStringLiteral("spname")}),
                 box("Edit2", "商品编码：", Match::AsTyped, codeOrBarcode)};
    q.period = QueryKind::Period::WorkingRange;
    q.periodColumn = QStringLiteral("kdrq");
    q.columns = {date("kdrq", dateCaption), text("spcode", "商品编码"), text("spname", "商品名称"), text("jldw", "单位"),
                 number("bzgg", "包装"), number("js", "件数", true), number("ss", "散数", true),
                 number("sl", "数量", true), number("dj", "单价"), number("sui", "税率"), number("je", "金额", true),
                 text("lb", "类别"), text("barcode", "条形码"), text("mainghs", "主供货商"), text("bz", "备注")};
    q.groupPanel = true;
    // The line amount "je" gets the group summary. This must follow the column list above.
    summarise(q, "je", "(金额=0.00)");
    return q;
}

// Goods sold or bought per party: code, name and party boxes, prefix style.
QueryKind partyGoods(const char *window, const char *caption, const char *printTitle, const char *from,
                     const char *dateColumn, const char *partyColumn, const char *partyLabel)
{
    // All three boxes match by prefix. The third searches the party column the caller names, such
    // as khcode or ghscode. The date column differs by caller (kdrq for documents, xsrq for till
    // sales), so it is passed in. Each caller sets its own columns afterwards.
    QueryKind q = base(window, caption, printTitle, from);
    q.filters = {box("Edit1", "商品编码：", Match::Prefix, {QStringLiteral("spcode")}),
                 box("Edit2", "商品名称：", Match::Prefix, {QStringLiteral("spname")}),
                 box("Edit3", partyLabel, Match::Prefix, {QLatin1String(partyColumn)})};
    q.period = QueryKind::Period::WorkingRange;
    q.periodColumn = QLatin1String(dateColumn);
    return q;
}

// Open orders, all or those due by the working date, with the current
// order's lines on a second page. Listed as soon as the window opens.
QueryKind openOrders(const char *window, const char *caption, const char *from, const char *lines,
                     const char *party, const char *partyCaption, const char *partyName, const char *partyNameCaption,
                     const char *fulfilledCaption)
{
    // No query step and no printing. runsOnOpen makes the list fill as soon as the window opens.
    // The first alternate adds the condition "jhrq <= ?", where the placeholder takes the working
    // date as the comment above says. The second has a null condition and so lists every open
    // order.
    QueryKind q = base(window, caption, caption, from);
    q.keyColumns = {QStringLiteral("code")};
    q.order = {{QStringLiteral("kdrq")}, {QStringLiteral("code")}};
    q.hasQuery = false;
    q.printable = false;
    q.runsOnOpen = true;
    q.alternates = {{QStringLiteral("BitBtn1"), QStringLiteral("已到期"), QStringLiteral("jhrq <= ?"), {}, true},
                    {QStringLiteral("BitBtn2"), QStringLiteral("全部"), QString(), {}, false}};
    q.columns = {text("code", "单号"), date("kdrq", "开单日期"), text(party, partyCaption),
                 text(partyName, partyNameCaption), date("jhrq", "交货日期"), text("jhdz", "交货地址"),
                 number("zje", "总金额"), text("ywy", "业务员"), text("kdr", "开单人"), text("bz", "备注")};
    // The second page reads the order lines from the lines table. Its rows are linked to the
    // current header row through "code" and keyed by their own "id".
    q.detail.from = QLatin1String(lines);
    q.detail.link = QStringLiteral("code");
    q.detail.keyColumns = {QStringLiteral("id")};
    q.detail.columns = {text("spcode", "货品编码"), text("spname", "货品名称"), number("sl", "订单量", true),
                        number("dj", "单价"), number("sui", "税率"), number("je", "金额", true),
                        number("shsl", fulfilledCaption)};
    // The order's figures at the places its tables keep.
    takeNumericScales(q.columns, {documentHeaderOf(QLatin1String(lines))});
    takeNumericScales(q.detail.columns, {QLatin1String(lines)});
    return q;
}

// Figures of a category and every category below it, chosen in the tree.
QueryKind categoryReport(const char *window, const char *caption, const char *printTitle, const char *from,
                         const char *periodColumn)
{
    // categoryColumn "lb" ties rows to the category chosen in the tree. A date column is bound
    // only when periodColumn is non-null. categoryStock passes nullptr, so stock has no period and
    // q.period keeps its default.
    QueryKind q = base(window, caption, printTitle, from);
    q.categoryColumn = QStringLiteral("lb");
    if (periodColumn != nullptr) {
        q.period = QueryKind::Period::WorkingRange;
        q.periodColumn = QLatin1String(periodColumn);
    }
    return q;
}

// A category query over single lines: grouped by the window itself, so the
// category subtree and the boxes pick the lines before they are summed (the
// same rows as the grouped view). The period is always bound, so the date of a
// row is never NULL and, with the category, tells the rows apart.
void lineGroups(QueryKind &q, const char *select, std::initializer_list<const char *> groupBy)
{
    // The select replaces any earlier one. groupBy is cleared before appending, so a second call
    // would not add to the first list. The key is the first two grouping columns.
    // QStringList::value returns an empty QString for a missing index, so a one-column list would
    // give an empty second key.
    q.select = QLatin1String(select);
    q.groupBy.clear();
    for (const char *g : groupBy)
        q.groupBy << QLatin1String(g);
    // For {"kdrq", "lb"} the key becomes (kdrq, lb). Callers needing more, such as
    // customerCategorySales, must assign keyColumns after this call, or this line overwrites it.
    q.keyColumns = {q.groupBy.value(0), q.groupBy.value(1)};
}

// Goods sold by the tills over a period, a row per goods and price: the
// goods boxes as typed, the code box on code or barcode.
QueryKind tillGoods(const char *window, const char *caption, const char *printTitle)
{
    // Grouped here from the single lines: a line-level join and one grouping
    // cost less than summing per day first and grouping those rows again.
    QueryKind q = base(window, caption, printTitle, "SPXSMX_V");
    // Reads single till lines from SPXSMX_V. The name box tests "name" and not "spname" as the
    // other reports do. Results sort by goods code, and each caller adds the select, groupBy and
    // columns that do the grouping.
    q.filters = {box("Edit2", "商品编码：", Match::AsTyped, codeOrBarcode),
                 box("Edit1", "商品名称：", Match::AsTyped, {QStringLiteral("name")})};
    q.period = QueryKind::Period::WorkingRange;
    q.periodColumn = QStringLiteral("xsrq");
    q.order = {{QStringLiteral("spcode")}};
    // A row per goods and price; the rest of the grouping columns are the
    // goods' own.
    // A till line may come without a price.
    q.keyColumns = {QStringLiteral("spcode"), QStringLiteral("dj")};
    // Lets the key (spcode, dj) hold a NULL price, since a till line may have none.
    q.keyMayBeNull = true;
    return q;
}

} // namespace

const QueryKind &tillSales()
{
    // Built once. A sale's header row is keyed by xsid and sorted by sale date and then number.
    // The detail page reads spxs_s_v rows linked through xsid, and leavesWithoutCurrent applies
    // when no header row is current. Only the sale-number box adds nothing when empty.
    static const QueryKind k = [] {
        QueryKind q = base("xsdcx", "销售单查询", "", "spxs_m");
        q.keyColumns = {QStringLiteral("xsid")};
        q.order = {{QStringLiteral("xsrq")}, {QStringLiteral("xsid")}};
        q.filters = {box("Edit1", "终端号：", Match::AsTyped, {QStringLiteral("posid")}),
                     box("Edit2", "收款员编码：", Match::AsTyped, {QStringLiteral("skyid")}),
                     box("Edit3", "销售单号：", Match::AsTyped, {QStringLiteral("xsid")}, true)};
        q.period = QueryKind::Period::WorkingRange;
        q.periodColumn = QStringLiteral("xsrq");
        q.printable = false;
        q.columns = {text("mdid", "门店ID"), text("posid", "终端号"), date("xsrq", "销售日期"),
                     text("skyid", "收款员"), number("xsje", "总金额", true), number("zkje", "折扣金额", true),
                     text("xsid", "销售单号")};
        q.detail.from = QStringLiteral("spxs_s_v");
        q.detail.link = QStringLiteral("xsid");
        q.detail.columns = {text("spcode", "商品编码"), text("name", "商品名称"), number("dj", "单价"),
                            number("sl", "数量"), number("je", "金额", true), number("zkje", "折扣金额", true),
                            text("lb", "类别"), text("jldw", "单位"), text("barcode", "条形码")};
        q.detail.leavesWithoutCurrent = true;
        return q;
    }();
    return k;
}

const QueryKind &memberPurchases()
{
    static const QueryKind k = [] {
        QueryKind q = base("hyxfcx", "会员消费查询", "会员销费情况表", "hyxf_v");
        // A card number or a name that begins with the text; empty: every member.
        q.filters = {box("Edit1", "会员：", Match::Prefix, {QStringLiteral("hyid"), QStringLiteral("hyname")}, true)};
        q.period = QueryKind::Period::WorkingRange;
        q.periodColumn = QStringLiteral("xsrq");
        q.periodLabel = QStringLiteral("日期：");
        q.columns = {text("hyid", "会员卡号"), text("hyname", "会员名称"), text("xsid", "销售单号"),
                     date("xsrq", "销售日期"), text("code", "商品编码"), text("barcode", "条码"),
                     text("name", "商品名称"), number("dj", "售价"), number("sl", "数量", true),
                     number("je", "金额", true), number("zk", "折扣", true), number("zkje", "折扣金额", true)};
        q.groupPanel = true;
        return q;
    }();
    return k;
}

const QueryKind &tillGoodsSales()
{
    static const QueryKind k = [] {
        // The grouping is added here onto tillGoods. The select renames SUM(je) to xsje, and the
        // column list below refers to that alias, not to je.
        QueryKind q = tillGoods("spxshz", "商品时段销售查询", "商品时段销售查询");
        q.select = QStringLiteral("spcode, name, lb, jldw, barcode, dj, SUM(sl) AS sl, SUM(je) AS xsje, "
                                  "SUM(zkje) AS zkje, mainghs, ghscode");
        // The key first: a sorted grouping compares the goods' own columns
        // only within a goods and price, and is already in the window's order.
        q.groupBy = {QStringLiteral("spcode"), QStringLiteral("dj"), QStringLiteral("name"), QStringLiteral("lb"),
                     QStringLiteral("jldw"), QStringLiteral("barcode"), QStringLiteral("mainghs"),
                     QStringLiteral("ghscode")};
        // Column fields must match the select's output names, and ghscode and mainghs share one
        // caption. Only the summed figures are totalled.
        q.columns = {text("spcode", "商品编码"), text("name", "商品名称"), number("dj", "单价"),
                     number("sl", "数量", true), number("xsje", "销售金额", true), number("zkje", "折扣金额", true),
                     text("lb", "类别"), text("jldw", "单位"), text("barcode", "条形码"), text("ghscode", "主供货商"),
                     text("mainghs", "主供货商")};
        return q;
    }();
    return k;
}

const QueryKind &tillMargins()
{
    static const QueryKind k = [] {
        QueryKind q = tillGoods("spxsml", "商品销售毛利", "商品销售毛利");
        // At the goods' purchase price now and the selling price; discounts do not enter.
        q.select = QStringLiteral("spcode, name, jldw, lb, barcode, jhj, dj, SUM(sl) AS sl, dj * SUM(sl) AS xsje, "
                                  "jhj * SUM(sl) AS jjje, dj * SUM(sl) - jhj * SUM(sl) AS ml, ghscode, mainghs");
        q.groupBy = {QStringLiteral("spcode"), QStringLiteral("dj"), QStringLiteral("name"), QStringLiteral("lb"),
                     QStringLiteral("jldw"), QStringLiteral("barcode"), QStringLiteral("jhj"), QStringLiteral("mainghs"),
                     QStringLiteral("ghscode")};
        q.columns = {text("spcode", "商品编码"), text("name", "商品名称"), number("sl", "销售数量", true),
                     number("dj", "零售价"), number("xsje", "销售金额", true), number("jhj", "进货价"),
                     number("jjje", "进价金额", true), number("ml", "毛利", true), text("barcode", "条码"),
                     text("jldw", "单位"), text("lb", "类别"), text("ghscode", "主供货商"), text("mainghs", "主供货商")};
        q.groupPanel = true;
        return q;
    }();
    return k;
}

const QueryKind &promotionSales()
{
    static const QueryKind k = [] {
        QueryKind q = base("cxspxscx", "促销商品销售查询", "促销商品销售表", "cxspxscx_v");
        // Every box matches by prefix. The code box uses codeOrBarcode and the name box the "name"
        // field. Only the supplier box is set to add nothing when empty.
        q.filters = {box("Edit1", "商品编码：", Match::Prefix, codeOrBarcode),
                     box("Edit2", "商品名称：", Match::Prefix, {QStringLiteral("name")}),
                     // Empty: also the goods without a main supplier.
                     box("Edit3", "主供货商：", Match::Prefix, {QStringLiteral("mainghs")}, true)};
        q.period = QueryKind::Period::WorkingRange;
        q.periodColumn = QStringLiteral("xsrq");
        q.columns = {date("xsrq", "销售日期"), text("spcode", "商品编码"), text("name", "商品名称"),
                     text("barcode", "条形码"), text("mainghs", "主供货商"), number("sl", "数量", true),
                     number("cxj", "促销价"), number("cxje", "促销金额", true), number("yj", "原价"),
                     number("yjje", "原价金额", true)};
        return q;
    }();
    return k;
}

const QueryKind &countSheet()
{
    static const QueryKind k = [] {
        // The stocktake shape with a store-then-goods order and runsOnOpen, so the sheet lists as
        // soon as the window opens.
        QueryKind q = stocktakeReport("pdbb", "盘点报表", "盘点报表", "pdzcb_v");
        q.order = {{QStringLiteral("ckcode")}, {QStringLiteral("spcode")}};
        q.runsOnOpen = true;
        // The counted quantity stays empty: the sheet is filled in by hand.
        q.columns = {text("ckcode", "仓库"), text("ckname", "仓库"), text("spcode", "商品编码"),
                     text("spname", "商品名称"), quantity("zcsl", "账存数量"), text("spsl", "实盘数量")};
        // Replaces base()'s 1200 × 560 with a smaller window.
        q.size = QSize(634, 403);
        return q;
    }();
    return k;
}

const QueryKind &stocktakeGainLoss()
{
    static const QueryKind k = [] {
        QueryKind q = stocktakeReport("pdykcx", "盘点盈亏查询", "盘点盈亏表", "PDYKCX_V");
        // Sorted by goods and then store, while the key inherited from stocktakeReport stays store
        // and then goods.
        q.order = {{QStringLiteral("spcode")}, {QStringLiteral("ckcode")}};
        q.columns = {text("ckcode", "仓库"), text("ckname", "仓库"), text("spcode", "商品编码"),
                     text("spname", "商品名称"), text("jldw", "单位"), number("jhj", "成本价"),
                     quantity("zcsl", "账存数量", true), number("zcje", "账存金额", true),
                     quantity("spsl", "实盘数量", true), number("spje", "实盘金额", true),
                     quantity("yksl", "盈亏数量", true), number("ykje", "盈亏金额", true),
                     text("barcode", "条形码"), number("bzgg", "包装"), text("lb", "类别")};
        // Runs after the columns are set, so the goods figures (price, pack size) take the scales
        // from SPDA as goodsTables says. The quantity() columns are in the same list.
        takeNumericScales(q.columns, goodsTables);
        q.size = QSize(633, 433);
        return q;
    }();
    return k;
}

// Till sales grouped by a column (time slot or day): amount, discount,
// number of sales and the average sale, whose footer averages the rows.
QueryKind tillSlots(const char *window, const char *printTitle, const char *slot, const char *slotCaption,
                    QueryKind::Period period)
{
    // Example: "sdxscx_day" with slot "xssd" and WorkingDate gives a select of "xssd, SUM(xsje) AS
    // xsje, SUM(zkje) AS zkje, COUNT(*) AS kdl, AVG(xsje) AS kdj". It is grouped and sorted by
    // xssd, and its first column is text. "sdxscx_days" uses xsrq over the working range, so its
    // first column is a date.
    QueryKind q = base(window, "时段销售查询", printTitle, "spxs_m");
    q.period = period;
    q.periodColumn = QStringLiteral("xsrq");
    q.select = QLatin1String(slot)
               + QLatin1String(", SUM(xsje) AS xsje, SUM(zkje) AS zkje, COUNT(*) AS kdl, AVG(xsje) AS kdj");
    q.groupBy = {QLatin1String(slot)};
    q.order = {{QLatin1String(slot)}};
    // The average sale gets footerAverage, so its footer averages the rows instead of totalling
    // them.
    QueryKind::Column average = number("kdj", "客单价");
    average.footerAverage = true;
    q.columns = {{QLatin1String(slot), QString::fromUtf8(slotCaption),
                  period == QueryKind::Period::WorkingDate ? Kind::Text : Kind::Date},
                 number("xsje", "销售金额", true), number("zkje", "折扣金额", true), number("kdl", "客单量", true),
                 average};
    // Index 3 is "kdl", the COUNT(*) of sales, shown without decimals. This depends on the column
    // order above, so reordering the list moves the zero scale to another column.
    q.columns[3].scale = 0;
    return q;
}

const QueryPagesKind &slotSales()
{
    // day and days are declared before k, so they are built first. k keeps their addresses in its
    // pages, and these stay valid because both are statics that live until exit.
    static const QueryKind day = tillSlots("sdxscx_day", "日时段销售明细表", "xssd", "销售时段",
                                           QueryKind::Period::WorkingDate);
    static const QueryKind days = tillSlots("sdxscx_days", "日时段销售汇总表", "xsrq", "销售日期",
                                            QueryKind::Period::WorkingRange);
    static const QueryPagesKind k = [] {
        QueryPagesKind p;
        p.window = QStringLiteral("sdxscx");
        p.caption = QStringLiteral("时段销售查询");
        p.pages = {{QStringLiteral("日明细"), &day}, {QStringLiteral("日汇总"), &days}};
        return p;
    }();
    return k;
}

const QueryKind &categoryPurchases()
{
    static const QueryKind k = [] {
        // The rows of LBJHCX_V, grouped here from its lines (see lineGroups).
        QueryKind q = categoryReport("lbjhcx", "类别进货查询", "类别进货表", "lbjhmx_v", "kdrq");
        // A date and a category per row, with sums rounded to 2 places. lineGroups makes (kdrq,
        // lb) the key.
        lineGroups(q, "kdrq, lb, ROUND(SUM(sl), 2) AS sl, ROUND(SUM(je), 2) AS je", {"kdrq", "lb"});
        q.columns = {date("kdrq", "日期"), text("lb", "类别"), number("sl", "数量", true), number("je", "金额", true)};
        return q;
    }();
    return k;
}

const QueryKind &categorySales()
{
    static const QueryKind k = [] {
        // The rows of LBXSHZ_V, grouped here from its till lines.
        QueryKind q = categoryReport("lbxscx", "类别销售查询", "类别销售表", "lbxsmx_v", "xsrq");
        // Same shape as categoryPurchases, but on xsrq with 4-place rounding and the discount
        // summed as well.
        lineGroups(q, "xsrq, lb, ROUND(SUM(sl), 4) AS sl, ROUND(SUM(je), 4) AS je, ROUND(SUM(zkje), 4) AS zkje",
                   {"xsrq", "lb"});
        q.columns = {date("xsrq", "销售日期"), text("lb", "类别"), number("sl", "数量", true),
                     number("je", "金额", true), number("zkje", "折扣金额", true)};
        return q;
    }();
    return k;
}

const QueryKind &categoryStock()
{
    static const QueryKind k = [] {
        // Summed here from the stock rows rather than from LBKCHZ_V, so the
        // category and store conditions pick the rows before they are summed.
        QueryKind q = categoryReport("lbkccx", "类别库存查询", "类别库存表", "lbkcmx_v", nullptr);
        // Sums stock per store code, store name and category. All three plain columns are grouped,
        // and the key is (code, lb).
        q.select = QStringLiteral("code, name, lb, ROUND(SUM(kcsl), 4) AS kcsl");
        q.groupBy = {QStringLiteral("code"), QStringLiteral("name"), QStringLiteral("lb")};
        q.keyColumns = {QStringLiteral("code"), QStringLiteral("lb")};
        q.order = {{QStringLiteral("code")}, {QStringLiteral("lb")}};
        // Store code by prefix, adding nothing when empty. The store-name box uses the default.
        q.filters = {box("Edit1", "仓库：", Match::Prefix, {QStringLiteral("code")}, true),
                     box("Edit2", "仓库名称：", Match::Prefix, {QStringLiteral("name")})};
        q.columns = {text("code", "仓库编码"), text("name", "仓库名称"), text("lb", "类别"),
                     number("kcsl", "库存数量", true)};
        return q;
    }();
    return k;
}

const QueryKind &customerCategorySales()
{
    static const QueryKind k = [] {
        // The rows of khlbxs_V, grouped here from its lines (the customer's
        // name follows from the code).
        QueryKind q = categoryReport("khlbxscx", "客户类别销售查询", "类别销售表", "khlbxsmx_v", "kdrq");
        // The customer's code and name are plain columns in the select, so both join the grouping.
        lineGroups(q, "kdrq, lb, ROUND(SUM(sl), 2) AS sl, ROUND(SUM(je), 2) AS je, khcode, khanme",
                   {"kdrq", "lb", "khcode", "khanme"});
        // Assigned after lineGroups, which would otherwise leave only (kdrq, lb). One date and
        // category can occur for several customers, so khcode is added to tell those rows apart.
        q.keyColumns = {QStringLiteral("kdrq"), QStringLiteral("lb"), QStringLiteral("khcode")};
        q.filters = {box("Edit1", "客户编码：", Match::Prefix, {QStringLiteral("khcode")})};
        q.columns = {date("kdrq", "销售日期"), text("lb", "类别"), number("sl", "数量", true),
                     number("je", "金额", true), text("khcode", "客户编码"), text("khanme", "客户名称")};
        return q;
    }();
    return k;
}

const QueryKind &salesOrdersOpen()
{
    // Built straight from openOrders without a lambda. The lines table XSDD002 supplies the detail
    // page and, through documentHeaderOf, the header scales.
    static const QueryKind k = openOrders("xsddzxqk", "销售订单执行情况", "XSDDZZQK_V", "XSDD002", "kh", "客户",
                                          "khname", "客户名称", "发货数量");
    return k;
}

const QueryKind &purchaseOrdersOpen()
{
    static const QueryKind k = openOrders("cgddzxqk", "采购订单执行情况", "CGDDZZQK_V", "CGDD002", "ghs", "供货商",
                                          "ghsname", "供货商", "收货数量");
    return k;
}

const QueryKind &currentStock()
{
    static const QueryKind k = [] {
        QueryKind q = stockReport("kcda", "货品库存数量表", "SPKCDA_V");
        // Set before the columns. The scales come from goodsTables, and then the stock count
        // "kcsl" gets its group summary, in that order after the columns.
        q.sumsFrom = QStringLiteral("SPKCDA_V_SUMS");
        q.columns = {text("ckname", "仓库名称"), text("spcode", "编码"), text("spname", "名称"), text("lb", "类别"),
                     text("jldw", "计量单位"), number("bzgg", "包装规格"), text("barcode", "条形码"),
                     number("kcsl", "库存数", true), number("kcsx", "库存上限"), number("kcxx", "库存下限")};
        takeNumericScales(q.columns, goodsTables);
        summarise(q, "kcsl", "(合计=0.00)");
        return q;
    }();
    return k;
}

const QueryKind &stockValue()
{
    static const QueryKind k = [] {
        // Same stock shape as currentStock. Its kcsl column is not summed, but summarise still
        // adds the summary format to it.
        QueryKind q = stockReport("kcjeb", "货品库存金额表", "KCJE_V");
        q.sumsFrom = QStringLiteral("KCJE_V_SUMS");
        q.columns = {text("spcode", "货品编码"), text("ckname", "仓库"), text("spname", "名称"), text("lb", "类别"),
                     text("jldw", "计量单位"), number("bzgg", "包装规格"), text("barcode", "条形码"),
                     number("kcsl", "库存数"), number("jhj", "含税进价"), number("hsjjje", "含税进价金额"),
                     number("wsjj", "无税进价"), number("wsjjje", "无税进价金额"), number("lsj", "零售价"),
                     number("lsje", "零售价金额")};
        takeNumericScales(q.columns, goodsTables);
        summarise(q, "kcsl", "(合计=0.00)");
        return q;
    }();
    return k;
}

const QueryKind &stockWarning()
{
    static const QueryKind k = [] {
        QueryKind q = stockReport("spkcyjb", "货品库存预警表", "KCYJ_V");
        q.sumsFrom = QStringLiteral("KCYJ_V_SUMS");
        q.columns = {text("ckname", "仓库名称"), text("spcode", "商品编码"), text("spname", "商品名称"),
                     text("lb", "类别"), text("jldw", "计量单位"), number("bzgg", "包装规格"),
                     text("barcode", "条形码"), number("kcsl", "库存数量"), number("kcsx", "库存上限"),
                     number("kcxx", "库存下限"), text("mainghs", "主供货商"), text("ghsname", "主供货商"),
                     text("bz", "备注")};
        takeNumericScales(q.columns, goodsTables);
        // One extra button with the condition "kcsl < 0". Its entry carries a list pairing Edit1
        // with prefix matching, while the base stock boxes compare as typed.
        q.alternates = {{QStringLiteral("BitBtn6"), QStringLiteral("负库存"), QStringLiteral("kcsl < 0"),
                         {{QStringLiteral("Edit1"), Match::Prefix}}}};
        // expandsAfterQuery is set only here among the stock reports.
        q.expandsAfterQuery = true;
        return q;
    }();
    return k;
}

const QueryKind &supplierStock()
{
    static const QueryKind k = [] {
        // Built from base() and not stockReport, so its key, order and prefix boxes differ.
        // Results sort by goods code alone.
        QueryKind q = base("ghskccx", "供货商库存查询", "供货商库存查询", "GHSKCCX_V");
        q.sumsFrom = QStringLiteral("GHSKCCX_V_SUMS");
        // A stock row per store and goods, read in blocks by that key in goods
        // order (the goods' index gives it; a supplier first needs a sort).
        q.keyColumns = {QStringLiteral("spcode"), QStringLiteral("ckcode")};
        q.order = {{QStringLiteral("spcode")}};
        q.filters = {box("Edit1", "商品编码：", Match::Prefix, codeOrBarcode, true),
                     box("Edit2", "商品名称：", Match::Prefix, {QStringLiteral("spname")}),
                     // Empty: goods of every supplier, also those without a main supplier.
                     box("Edit3", "主供货商：", Match::Prefix, {QStringLiteral("ghscode")}, true)};
        q.columns = {text("ghscode", "供货商"), text("ghsname", "供货商"), text("spcode", "商品编码"),
                     text("spname", "商品名称"), text("barcode", "条形码"), number("kcsl", "库存数量", true),
                     number("jhj", "含税价", true), number("hsje", "含税金额", true), number("wsjj", "无税进价", true),
                     number("wsje", "无税金额", true)};
        return q;
    }();
    return k;
}

const QueryKind &receivables()
{
    // Receivables over xsysk_v, with party kh and khname. The payables below are the same shape
    // over cgyfk_v with ghs and ghsname.
    static const QueryKind k =
        openDocuments("yskhz", "应收款汇总", "应收款报表", "xsysk_v", "销售单号", "kh", "khname", "客户");
    return k;
}

const QueryKind &payables()
{
    static const QueryKind k =
        openDocuments("yfkhz", "应付款汇总", "应付款报表", "cgyfk_v", "进货单号", "ghs", "ghsname", "供货商");
    return k;
}

const QueryKind &salesSummary()
{
    // Party "kh" makes the name column "khname". For purchases "ghs" gives "ghsname". The last
    // argument captions the store column.
    static const QueryKind k = postedDocuments("xschhz", "货品销售汇总表", "xschhz_v", "销售单号", "kh", "客户编码：",
                                               "客户编码", "客户名称", "销售金额", "仓库");
    return k;
}

const QueryKind &purchaseSummary()
{
    static const QueryKind k = postedDocuments("cgshhz", "货品采购汇总表", "cgshhz_v", "进货单号", "ghs", "供货商编码：",
                                               "供货商编码", "供货商名称", "进货金额", "仓库编码");
    return k;
}

const QueryKind &salesDetails()
{
    // The two line-detail reports differ only in window, caption, view and the date column's
    // caption.
    static const QueryKind k = lineDetails("xschmx", "货品销售明细表", "xschmx_v", "销售日期");
    return k;
}

const QueryKind &purchaseDetails()
{
    static const QueryKind k = lineDetails("cgshmx", "货品采购明细表", "cgshmx_v", "开单日期");
    return k;
}

const QueryKind &customerSales()
{
    static const QueryKind k = [] {
        // Goods per customer, dated by kdrq, with the third box on khcode. The caller supplies the
        // columns.
        QueryKind q = partyGoods("khxshz", "按客户查销售", "客户销售汇总表", "khxshz_v", "kdrq", "khcode", "客户编码：");
        q.columns = {date("kdrq", "日期"), text("spcode", "商品编码"), text("spname", "商品名称"),
                     number("sl", "数量", true), number("dj", "单价"), number("sui", "税率"),
                     number("je", "金额", true), text("khcode", "客户编码"), text("khname", "客户名称")};
        return q;
    }();
    return k;
}

const QueryKind &supplierPurchases()
{
    static const QueryKind k = [] {
        QueryKind q = partyGoods("ghsghcx", "供货商供货查询", "供货商供货汇总表", "ghsghcx_v", "kdrq", "ghscode",
                                 "主供货商：");
        q.columns = {date("kdrq", "日期"), text("ghscode", "供货商"), text("ghaname", "供货商"),
                     text("spcode", "商品编码"), text("spname", "商品名称"), number("dj", "单价"),
                     number("sl", "数量", true), number("sui", "税率"), number("je", "金额", true)};
        return q;
    }();
    return k;
}

const QueryKind &supplierSales()
{
    static const QueryKind k = [] {
        // Unlike supplierPurchases, this is dated by the till sale date xsrq and adds the summed
        // discount.
        QueryKind q = partyGoods("ghsxscx", "供货商销售查询", "供货商销售汇总表", "ghsxscx_v", "xsrq", "ghscode",
                                 "主供货商：");
        q.columns = {date("xsrq", "日期"), text("ghscode", "供货商"), text("ghsname", "供货商"),
                     text("spcode", "商品编码"), text("spname", "商品名称"), number("dj", "单价"),
                     number("sl", "数量", true), number("je", "金额", true), number("zkje", "折扣金额", true)};
        return q;
    }();
    return k;
}

QList<const QueryKind *> all()
{
    // Each call here runs the matching accessor, so the first call to all() builds every listed
    // kind. The list holds QueryKind pointers only. slotSales returns a QueryPagesKind and is not
    // among them.
    return {&settlementQuery(), &currentStock(),    &stockValue(),    &stockWarning(),   &supplierStock(),
            &receivables(),     &payables(),        &salesSummary(),  &purchaseSummary(), &salesDetails(),
            &purchaseDetails(), &customerSales(),   &supplierPurchases(), &supplierSales(),
            &salesOrdersOpen(), &purchaseOrdersOpen(), &categoryPurchases(), &categorySales(),
            &categoryStock(),   &customerCategorySales(), &tillSales(), &memberPurchases(),
            &tillGoodsSales(),  &tillMargins(),       &promotionSales(), &countSheet(),
            &stocktakeGainLoss()};
}

const QueryKind &settlementQuery()
{
    static const QueryKind k = [] {
        // Built without base(), so window, caption, print title, source and size are all set here.
        // The filter uses the aggregate form, whose match is Suffix, as the comment above says.
        QueryKind q;
        q.window = QStringLiteral("syyjkcx");
        q.caption = QStringLiteral("收银员结款查询");
        q.printTitle = QStringLiteral("收银员结款表");
        // The cashier text matches codes that end with it.
        q.from = QStringLiteral("syyjkcx_v");
        q.keyColumns = {QStringLiteral("jkrq"), QStringLiteral("syy"), QStringLiteral("fkfs")};
        q.filters = {{QStringLiteral("Edit1"), QStringLiteral("收银员编码："), QueryKind::Match::Suffix, 6,
                      {QStringLiteral("syy")}}};
        // Bound to a single day on jkrq rather than the working range. The key (jkrq, syy, fkfs)
        // separates payment methods per cashier and day.
        q.period = QueryKind::Period::Today;
        q.periodColumn = QStringLiteral("jkrq");
        q.columns = {
            {QStringLiteral("jkrq"), QStringLiteral("结款日期"), Kind::Date},
            {QStringLiteral("syy"), QStringLiteral("收银员编码")},
            {QStringLiteral("skyname"), QStringLiteral("收银员名称")},
            {QStringLiteral("fkfs"), QStringLiteral("付款方式")},
            {QStringLiteral("ysje"), QStringLiteral("应收金额"), Kind::Number, 2, true},
            {QStringLiteral("ssje"), QStringLiteral("实收金额"), Kind::Number, 2, true},
            {QStringLiteral("ce"), QStringLiteral("差额"), Kind::Number, 2, true},
        };
        q.size = QSize(720, 420);
        return q;
    }();
    return k;
}

} // namespace tevaro::ReportKinds
