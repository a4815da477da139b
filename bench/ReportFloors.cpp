/*
 * Maps a query window's name to one hand-written SQL statement with its bound parameters, the
 * baseline the window's own queries are measured against. reportFloor fills a hash from window
 * name to a lambda, looks the name up and runs only the matching lambda, so one statement string
 * is built per call. Helpers in the anonymous namespace fill shared query shapes with table and
 * column names through QString::arg or replace. Parameters are positional: the two period bounds
 * come first, then the category id wherever a query appends kSubtree.
 */
#include "ReportFloors.h"

#include <QHash>
#include <functional>

namespace tevaro::bench {

namespace {

// The category and every category below it (a loop of parents ends).
const QString kSubtree = QStringLiteral(
    "p.lb IN (WITH RECURSIVE sub(id, name) AS (SELECT lbid, lbname FROM LBDA WHERE lbid = ? "
    "UNION SELECT c.lbid, c.lbname FROM LBDA c JOIN sub s ON c.sjlbid = s.id) SELECT name FROM sub)");

// Stock rows of goods in use with their warehouse.
const QString kStock = QStringLiteral("FROM SPKCDA k JOIN SPDA p ON p.code = k.spcode JOIN CKDA c ON c.code = k.ckcode "
                                      "WHERE p.sybz = 1 AND p.name IS NOT NULL ");

// Lines of every document summed per day, goods and price.
QString documentLines(const QString &prefix)
{
    // replace substitutes every {P}, so prefix "XSCH" reads lines from XSCH002 and headers from
    // XSCH001. ORDER BY positions 6, 7 and 8 are the summed js, ss and sl of the select list, so
    // ties on the earlier columns are broken by the sums rather than by raw line values. Both ?
    // take the period bounds, and both ends are inclusive.
    return QStringLiteral(
               "SELECT h.kdrq, l.spcode, l.spname, l.jldw, l.bzgg, ROUND(SUM(l.js), 2) AS js, ROUND(SUM(l.ss), 2) AS ss, "
               "ROUND(SUM(l.sl), 2) AS sl, l.dj, l.sui, ROUND(SUM(l.je), 2) AS je, p.lb, p.barcode, p.mainghs, p.bz "
               "FROM {P}002 l JOIN {P}001 h ON h.code = l.code JOIN SPDA p ON p.code = l.spcode "
               "WHERE h.kdrq >= ? AND h.kdrq <= ? AND l.spname IS NOT NULL "
               "GROUP BY h.kdrq, l.spcode, l.spname, l.jldw, l.bzgg, l.dj, l.sui, p.code "
               "ORDER BY h.kdrq, l.spcode, l.spname, l.jldw, l.bzgg, 6, 7, 8, l.dj, l.sui")
        .replace(QLatin1String("{P}"), prefix);
}

// Posted lines summed per day, party, goods and price.
QString partyLines(const QString &head, const QString &lines, const QString &partyTable, const QString &party,
                   const QString &alias, const QString &nameAlias)
{
    // %4 is the header's party column: it is selected under alias %5, joined to the party table
    // and grouped on. ORDER BY 2, 3 and 6 are the party code, the party name and the summed sl.
    // Only headers whose zt equals the literal in the WHERE clause are counted.
    return QStringLiteral("SELECT h.kdrq, h.%4 AS %5, pt.name AS %6, l.spcode, l.spname, ROUND(SUM(l.sl), 2) AS sl, "
                          "l.dj, l.sui, ROUND(SUM(l.je), 2) AS je "
                          "FROM %1 h JOIN %2 l ON l.code = h.code JOIN %3 pt ON pt.code = h.%4 "
                          "WHERE h.zt = '审核入账' AND h.kdrq >= ? AND h.kdrq <= ? "
                          "GROUP BY h.kdrq, h.%4, pt.name, l.spcode, l.spname, l.dj, l.sui "
                          "ORDER BY h.kdrq, 2, 3, l.spcode, l.spname, 6, l.dj, l.sui")
        .arg(head, lines, partyTable, party, alias, nameAlias);
}

// Till lines summed per goods and price, with the goods' own columns.
QString tillGoods(const QString &sums, const QString &extraGroup)
{
    // sums is pasted into the select list and extraGroup directly after p.barcode in GROUP BY, so
    // extraGroup must be empty or start with a comma. Any non-aggregated column in sums must be
    // listed there too. The inner join to LBDA on the category name drops goods whose lb names no
    // category. The LEFT JOIN to GHSDA keeps goods without a main supplier, with null mainghs and
    // ghscode.
    return QStringLiteral("SELECT s.spcode, p.name, p.lb, p.jldw, p.barcode, s.dj, %1, g.name AS mainghs, "
                          "g.code AS ghscode FROM spxs_s s JOIN SPDA p ON p.code = s.spcode "
                          "JOIN LBDA b ON b.lbname = p.lb LEFT JOIN GHSDA g ON g.code = p.mainghs "
                          "WHERE s.xsrq >= ? AND s.xsrq <= ? AND p.name IS NOT NULL "
                          "GROUP BY s.spcode, s.dj, p.name, p.lb, p.jldw, p.barcode%2, g.name, g.code "
                          "ORDER BY s.spcode, s.dj")
        .arg(sums, extraGroup);
}

// Keeps only documents still carrying a balance: zje minus yfje, rounded to two places, must be
// above zero. A balance of 0.004 rounds to 0 and is left out.
QString openDocuments(const QString &head, const QString &partyTable, const QString &party)
{
    // The party aliases use party.toLower(), so "KH" gives columns kh and khname while the join
    // still reads h.KH. The inner join to RYDA drops documents whose ywy has no RYDA row.
    return QStringLiteral("SELECT h.code, h.kdrq, h.%3 AS %4, pt.name AS %4name, h.zje, h.yfje, "
                          "ROUND(h.zje - h.yfje, 2) AS ce, h.kdr, h.fplx, h.ck, h.ywy, r.name AS ywyname, h.bz "
                          "FROM %1 h JOIN RYDA r ON r.code = h.ywy JOIN %2 pt ON pt.code = h.%3 "
                          "WHERE h.zt = '审核入账' AND ROUND(h.zje - h.yfje, 2) > 0 AND h.kdrq >= ? AND h.kdrq <= ? "
                          "ORDER BY h.kdrq, h.code")
        .arg(head, partyTable, party, party.toLower());
}

// Same shape as openDocuments without the balance filter and with the warehouse name added. The
// inner joins to the party table, RYDA and CKDA each drop documents that lack a match.
QString postedDocuments(const QString &head, const QString &partyTable, const QString &party)
{
    // With party "ghs" the placeholder %4name expands to the alias ghsname.
    return QStringLiteral("SELECT h.code, h.kdrq, h.%3 AS %4, pt.name AS %4name, h.zje, h.kdr, h.fplx, h.ck, "
                          "c.name AS ckname, h.ywy, r.name AS ywyname, h.bz "
                          "FROM %1 h JOIN %2 pt ON pt.code = h.%3 JOIN RYDA r ON r.code = h.ywy "
                          "JOIN CKDA c ON c.code = h.ck "
                          "WHERE h.zt = '审核入账' AND h.kdrq >= ? AND h.kdrq <= ? ORDER BY h.kdrq, h.code")
        .arg(head, partyTable, party, party.toLower());
}

// Takes no period: orders are filtered only by zzzx = 0 and the zt literal, so their floors carry
// no parameters.
QString openOrders(const QString &head, const QString &partyTable, const QString &party)
{
    // Unlike the other two document helpers, the aliases use party exactly as passed. Callers pass
    // "kh" and "ghs" already in lower case.
    return QStringLiteral("SELECT h.code, h.kdrq, h.%3 AS %3, pt.name AS %3name, h.jhrq, h.jhdz, h.zje, h.ywy, h.kdr, "
                          "h.bz FROM %1 h JOIN %2 pt ON pt.code = h.%3 WHERE h.zzzx = 0 AND h.zt = '正在执行' "
                          "ORDER BY h.kdrq, h.code")
        .arg(head, partyTable, party);
}

// Till sales grouped by a column of their header.
QString tillSlots(const QString &slot)
{
    // slot is pasted into SELECT, GROUP BY and ORDER BY, so it must name a column of spxs_m. kdl
    // counts the header rows in each group and kdj is their mean xsje. Three rows with xsje 10, 20
    // and 30 give kdl 3 and kdj 20.
    return QStringLiteral("SELECT %1, SUM(xsje) AS xsje, SUM(zkje) AS zkje, COUNT(*) AS kdl, AVG(xsje) AS kdj "
                          "FROM spxs_m WHERE xsrq >= ? AND xsrq <= ? GROUP BY %1 ORDER BY %1")
        .arg(slot);
}

} // namespace

// Returns nullopt for a window name that is not in the table. The lookup is an exact,
// case-sensitive QString match. from, to and category are bound as given, with no check of their
// type or of null.
std::optional<ReportFloor> reportFloor(const QString &window, const QVariant &from, const QVariant &to,
                                       const QVariant &category)
{
    // from and to, in that order, fill the first two placeholders of every period query. Category
    // queries append category after them, while lbkccx binds category alone.
    const QVariantList period = {from, to};
    // The table is rebuilt on each call. The lambdas capture the locals and parameters by
    // reference, which holds because the chosen lambda runs before reportFloor returns.
    const QHash<QString, std::function<ReportFloor()>> floors = {
        // Stock: every stock row of goods in use, in store and goods order.
        {QStringLiteral("kcda"),
         [&] {
             // The select text ends with a space and kStock begins with FROM and ends with a
             // space, so the pieces join into valid SQL. This floor has no date placeholder, so it
             // carries no parameters.
             return ReportFloor{QStringLiteral("SELECT c.name AS ckname, p.code AS spcode, p.name AS spname, p.lb, "
                                               "p.jldw, p.bzgg, p.barcode, k.kcsl, p.kcsx, p.kcxx, c.code AS ckcode ")
                                    + kStock + QStringLiteral("ORDER BY c.code, p.code"),
                                {}};
         }},
        {QStringLiteral("kcjeb"),
         [&] {
             // Each value column is kcsl times a price, rounded to four places. For example, kcsl
             // 2.5 at jhj 3.2 gives hsjjje 8.
             return ReportFloor{QStringLiteral("SELECT p.code AS spcode, c.name AS ckname, p.name AS spname, p.lb, "
                                               "p.jldw, p.bzgg, p.barcode, k.kcsl, p.jhj, ROUND(k.kcsl * p.jhj, 4) AS hsjjje, "
                                               "p.wsjj, ROUND(k.kcsl * p.wsjj, 4) AS wsjjje, p.lsj, "
                                               "ROUND(k.kcsl * p.lsj, 4) AS lsje, c.code AS ckcode ")
                                    + kStock + QStringLiteral("ORDER BY c.code, p.code"),
                                {}};
         }},
        {QStringLiteral("spkcyjb"),
         [&] {
             // Repeats kStock's joins inline and adds an inner join to GHSDA, so goods whose
             // mainghs has no GHSDA row are left out.
             return ReportFloor{QStringLiteral("SELECT c.name AS ckname, p.code AS spcode, p.name AS spname, p.lb, "
                                               "p.jldw, p.bzgg, p.barcode, k.kcsl, p.kcsx, p.kcxx, p.mainghs, "
                                               "g.name AS ghsname, p.bz, c.code AS ckcode "
                                               "FROM SPKCDA k JOIN SPDA p ON p.code = k.spcode "
                                               "JOIN CKDA c ON c.code = k.ckcode JOIN GHSDA g ON g.code = p.mainghs "
                                               "WHERE p.sybz = 1 AND p.name IS NOT NULL ORDER BY c.code, p.code"),
                                {}};
         }},
        {QStringLiteral("ghskccx"),
         [&] {
             // There is no sybz filter and no warehouse join, so goods not in use also appear.
             // Each stock row gives one result row, ordered by goods code, then warehouse code.
             return ReportFloor{QStringLiteral("SELECT g.code AS ghscode, g.name AS ghsname, p.code AS spcode, "
                                               "p.name AS spname, p.barcode, k.kcsl, p.jhj, ROUND(k.kcsl * p.jhj, 4) AS hsje, "
                                               "p.wsjj, ROUND(k.kcsl * p.wsjj, 4) AS wsje, k.ckcode "
                                               "FROM SPKCDA k JOIN SPDA p ON p.code = k.spcode "
                                               "JOIN GHSDA g ON g.code = p.mainghs "
                                               "WHERE p.name IS NOT NULL ORDER BY p.code, k.ckcode"),
                                {}};
         }},
        {QStringLiteral("yskhz"),
         [&] { return ReportFloor{openDocuments(QStringLiteral("XSCH001"), QStringLiteral("KHDA"), QStringLiteral("KH")), period}; }},
        {QStringLiteral("yfkhz"),
         [&] { return ReportFloor{openDocuments(QStringLiteral("CGSH001"), QStringLiteral("GHSDA"), QStringLiteral("ghs")), period}; }},
        {QStringLiteral("xschhz"),
         [&] { return ReportFloor{postedDocuments(QStringLiteral("XSCH001"), QStringLiteral("KHDA"), QStringLiteral("KH")), period}; }},
        {QStringLiteral("cgshhz"),
         [&] { return ReportFloor{postedDocuments(QStringLiteral("CGSH001"), QStringLiteral("GHSDA"), QStringLiteral("ghs")), period}; }},
        {QStringLiteral("xsddzxqk"),
         [&] { return ReportFloor{openOrders(QStringLiteral("XSDD001"), QStringLiteral("KHDA"), QStringLiteral("kh")), {}}; }},
        {QStringLiteral("cgddzxqk"),
         [&] { return ReportFloor{openOrders(QStringLiteral("CGDD001"), QStringLiteral("GHSDA"), QStringLiteral("ghs")), {}}; }},
        {QStringLiteral("xsdcx"),
         [&] {
             // Header rows with a null posid or skyid are left out. The rest are ordered by date,
             // then xsid.
             return ReportFloor{QStringLiteral("SELECT mdid, posid, xsrq, skyid, xsje, zkje, xsid FROM spxs_m "
                                               "WHERE xsrq >= ? AND xsrq <= ? AND posid IS NOT NULL AND skyid IS NOT NULL "
                                               "ORDER BY xsrq, xsid"),
                                period};
         }},
        // Grouped and keyless results, computed whole before the first screen.
        {QStringLiteral("xschmx"), [&] { return ReportFloor{documentLines(QStringLiteral("XSCH")), period, true}; }},
        {QStringLiteral("cgshmx"), [&] { return ReportFloor{documentLines(QStringLiteral("CGSH")), period, true}; }},
        {QStringLiteral("khxshz"),
         [&] {
             // Customer side: the XSCH tables with party column KH, exposed as khcode and khname.
             return ReportFloor{partyLines(QStringLiteral("XSCH001"), QStringLiteral("XSCH002"), QStringLiteral("KHDA"),
                                           QStringLiteral("KH"), QStringLiteral("khcode"), QStringLiteral("khname")),
                                period, true};
         }},
        {QStringLiteral("ghsghcx"),
         [&] {
             // Supplier side: the CGSH tables with party column ghs and the aliases passed here.
             return ReportFloor{partyLines(QStringLiteral("CGSH001"), QStringLiteral("CGSH002"), QStringLiteral("GHSDA"),
                                           QStringLiteral("ghs"), QStringLiteral("ghscode"), QStringLiteral("ghaname")),
                                period, true};
         }},
        {QStringLiteral("ghsxscx"),
         [&] {
             // Till lines are summed per day, supplier, goods and price, to four places. The inner
             // join to GHSDA drops goods without a matching main supplier.
             return ReportFloor{QStringLiteral("SELECT s.xsrq, g.code AS ghscode, g.name AS ghsname, p.code AS spcode, "
                                               "p.name AS spname, s.dj, ROUND(SUM(s.sl), 4) AS sl, ROUND(SUM(s.je), 4) AS je, "
                                               "ROUND(SUM(s.zkje), 4) AS zkje FROM spxs_s s JOIN SPDA p ON p.code = s.spcode "
                                               "JOIN GHSDA g ON g.code = p.mainghs WHERE s.xsrq >= ? AND s.xsrq <= ? "
                                               "GROUP BY s.xsrq, g.code, g.name, p.code, p.name, s.dj "
                                               "ORDER BY s.xsrq, g.code, g.name, p.code, p.name, s.dj"),
                                period, true};
         }},
        {QStringLiteral("cxspxscx"),
         [&] {
             // Only lines whose sfcx equals the literal are counted. yjje sums sl times lsj, so 2
             // and 3 units at lsj 5 give 25, shown beside cxje, the summed je at price dj.
             return ReportFloor{QStringLiteral("SELECT s.xsrq, s.spcode, p.name, p.barcode, p.mainghs, ROUND(SUM(s.sl), 4) AS sl, "
                                               "s.dj AS cxj, ROUND(SUM(s.je), 4) AS cxje, p.lsj AS yj, "
                                               "ROUND(SUM(s.sl * p.lsj), 6) AS yjje FROM spxs_s s JOIN SPDA p ON p.code = s.spcode "
                                               "WHERE s.sfcx = '是' AND s.xsrq >= ? AND s.xsrq <= ? AND p.name IS NOT NULL "
                                               "GROUP BY s.xsrq, s.spcode, p.name, p.barcode, p.mainghs, s.dj, p.lsj "
                                               "ORDER BY s.xsrq, s.spcode, p.name, p.barcode, p.mainghs"),
                                period, true};
         }},
        {QStringLiteral("hyxfcx"),
         [&] {
             // Lines are not summed: each spxs_s line of a sale that has an HYXF row is listed.
             // The inner joins drop sales whose member or goods row is missing.
             return ReportFloor{QStringLiteral("SELECT h.code AS hyid, h.name AS hyname, s.xsid, m.xsrq, p.code, p.barcode, "
                                               "p.name, s.dj, s.sl, s.je, s.zk, s.zkje FROM spxs_m m "
                                               "JOIN spxs_s s ON s.xsid = m.xsid JOIN HYXF x ON x.xsid = m.xsid "
                                               "JOIN HYDA h ON h.code = x.hyid JOIN SPDA p ON p.code = s.spcode "
                                               "WHERE m.xsrq >= ? AND m.xsrq <= ? "
                                               "ORDER BY h.code, h.name, s.xsid, m.xsrq, p.code, p.barcode, p.name"),
                                period, true};
         }},
        {QStringLiteral("spxshz"),
         [&] {
             // All three extra columns are aggregates, so GROUP BY needs nothing more.
             return ReportFloor{tillGoods(QStringLiteral("SUM(s.sl) AS sl, SUM(s.je) AS xsje, SUM(s.zkje) AS zkje"), QString()),
                                period, true};
         }},
        {QStringLiteral("spxsml"),
         [&] {
             // xsje is dj times the summed sl, jjje is jhj times it, and ml is their difference.
             // For example, dj 5, jhj 3 and 4 units give 20, 12 and 8. p.jhj is not aggregated, so
             // it joins GROUP BY through extraGroup.
             return ReportFloor{tillGoods(QStringLiteral("p.jhj, SUM(s.sl) AS sl, s.dj * SUM(s.sl) AS xsje, "
                                                         "p.jhj * SUM(s.sl) AS jjje, s.dj * SUM(s.sl) - p.jhj * SUM(s.sl) AS ml"),
                                          QStringLiteral(", p.jhj")),
                                period, true};
         }},
        {QStringLiteral("lbjhcx"),
         [&] {
             // The text ends with "AND ", so kSubtree supplies the last WHERE condition. Its ?
             // takes the category id after the two period bounds, matching period + category.
             return ReportFloor{QStringLiteral("SELECT h.kdrq, p.lb, ROUND(SUM(l.sl), 2) AS sl, ROUND(SUM(l.je), 2) AS je "
                                               "FROM CGSH001 h JOIN CGSH002 l ON l.code = h.code JOIN SPDA p ON p.code = l.spcode "
                                               "WHERE h.kdrq >= ? AND h.kdrq <= ? AND ")
                                    + kSubtree + QStringLiteral(" GROUP BY h.kdrq, p.lb ORDER BY h.kdrq, p.lb"),
                                period + QVariantList{category}, true};
         }},
        {QStringLiteral("lbxscx"),
         [&] {
             // Same pattern on till lines: the period bounds first, then the category for
             // kSubtree's ?.
             return ReportFloor{QStringLiteral("SELECT s.xsrq, p.lb, ROUND(SUM(s.sl), 4) AS sl, ROUND(SUM(s.je), 4) AS je, "
                                               "ROUND(SUM(s.zkje), 4) AS zkje FROM spxs_s s JOIN SPDA p ON p.code = s.spcode "
                                               "WHERE s.xsrq >= ? AND s.xsrq <= ? AND ")
                                    + kSubtree + QStringLiteral(" GROUP BY s.xsrq, p.lb ORDER BY s.xsrq, p.lb"),
                                period + QVariantList{category}, true};
         }},
        {QStringLiteral("khlbxscx"),
         [&] {
             // Adds the customer to the grouping, so each day and category gives one row per
             // customer.
             return ReportFloor{QStringLiteral("SELECT h.kdrq, p.lb, ROUND(SUM(l.sl), 2) AS sl, ROUND(SUM(l.je), 2) AS je, "
                                               "h.KH AS khcode, k.name AS khanme FROM XSCH001 h "
                                               "JOIN XSCH002 l ON l.code = h.code JOIN SPDA p ON p.code = l.spcode "
                                               "JOIN KHDA k ON k.code = h.KH WHERE h.kdrq >= ? AND h.kdrq <= ? AND ")
                                    + kSubtree
                                    + QStringLiteral(" GROUP BY h.kdrq, p.lb, h.KH, k.name ORDER BY h.kdrq, p.lb, h.KH"),
                                period + QVariantList{category}, true};
         }},
        {QStringLiteral("lbkccx"),
         [&] {
             // Stock has no period, so kSubtree's ? is the only placeholder and category the only
             // parameter.
             return ReportFloor{QStringLiteral("SELECT c.code, c.name, p.lb, ROUND(SUM(k.kcsl), 4) AS kcsl "
                                               "FROM SPKCDA k JOIN SPDA p ON p.code = k.spcode JOIN CKDA c ON c.code = k.ckcode "
                                               "WHERE ")
                                    + kSubtree + QStringLiteral(" GROUP BY c.code, c.name, p.lb ORDER BY c.code, p.lb"),
                                {category}, true};
         }},
        {QStringLiteral("sdxscx/sdxscx_day"), [&] { return ReportFloor{tillSlots(QStringLiteral("xssd")), period, true}; }},
        {QStringLiteral("sdxscx/sdxscx_days"), [&] { return ReportFloor{tillSlots(QStringLiteral("xsrq")), period, true}; }},
    };
    // A name missing from the table yields constEnd.
    const auto found = floors.constFind(window);
    if (found == floors.constEnd())
        return std::nullopt;
    // Only the matched lambda runs, building the one statement this window needs.
    return (*found)();
}

} // namespace tevaro::bench
