/*
 * Builds the benchmark's report cases: for each report window, the SQL it sends to a view beside
 * an equivalent SELECT written on the base tables, with one parameter list shared by both. Shared
 * select lists and FROM clauses are constants, and three helpers generate the receivable/payable,
 * posted-document and line-summary SELECTs from a head table name and a partner table.
 * reportQueries fills the parameters from a QueryProbe: "%" for boxes left empty, the probed goods
 * code, the supplier code with "%" appended, and the probed period bounds. Each case's parameter
 * order must match the ? placeholders in both of its texts.
 */
#include "QueryCase.h"

namespace tevaro::bench {

namespace {

// The stock views' select lists, spelled out on the tables.
const QString kStockColumns = QStringLiteral(
    "c.code AS ckcode, c.name AS ckname, p.code AS spcode, p.name AS spname, p.lb, p.jldw, p.bzgg, p.barcode, "
    "k.kcsl, p.kcsx, p.kcxx, k.kkdl, p.jqj, p.zhsp, p.jhj, p.mainghs, p.suilu, p.wsjj, p.lsj, p.hyj, p.pfj, p.cxj, "
    "p.cxbz, p.sybz, p.czsp, p.czspbm, p.bz");
// Every plain stock query adds its own filters after this text with AND, so the text must end in a
// complete condition.
const QString kStockFrom = QStringLiteral(
    "FROM SPDA p JOIN SPKCDA k ON k.spcode = p.code JOIN CKDA c ON c.code = k.ckcode WHERE p.sybz = 1");
// The three amounts are kcsl multiplied by jhj, wsjj and lsj, each rounded to four places.
const QString kAmountColumns = QStringLiteral(
    "c.code AS ckcode, c.name AS ckname, p.code AS spcode, p.name AS spname, p.lb, p.jldw, p.bzgg, p.barcode, "
    "k.kcsl, p.jhj, ROUND(k.kcsl * p.jhj, 4) AS hsjjje, p.wsjj, ROUND(k.kcsl * p.wsjj, 4) AS wsjjje, p.lsj, "
    "ROUND(k.kcsl * p.lsj, 4) AS lsje");
const QString kWarningColumns = QStringLiteral(
    "c.code AS ckcode, c.name AS ckname, p.code AS spcode, p.name AS spname, p.lb, p.jldw, p.bzgg, p.barcode, "
    "k.kcsl, p.kcsx, p.kcxx, p.mainghs, g.name AS ghsname, p.bz");
// The inner join on GHSDA through mainghs leaves out goods whose mainghs matches no supplier code.
const QString kWarningFrom = QStringLiteral(
    "FROM SPDA p JOIN SPKCDA k ON k.spcode = p.code JOIN CKDA c ON c.code = k.ckcode "
    "JOIN GHSDA g ON g.code = p.mainghs WHERE p.sybz = 1");

// Open posted documents (receivables and payables).
QString openDocuments(const QString &head, const QString &partnerTable, const QString &partnerColumn)
{
    // %1 is the head table, %2 the partner table, %3 the partner column as written in the head and
    // %4 its lower-case form used in the aliases; head XSCH001 with KHDA and KH gives h.KH AS kh
    // and pt.name AS khname. Only rows whose rounded zje - yfje is above zero are kept; the three
    // ? are the code pattern, period start and period end.
    return QStringLiteral("SELECT h.code, h.kdrq, h.kdr, h.fplx, h.%3 AS %4, pt.name AS %4name, h.ck, h.zje, h.yfje, "
                          "ROUND(h.zje - h.yfje, 2) AS ce, h.ywy, r.name AS ywyname, h.bz "
                          "FROM %1 h JOIN RYDA r ON r.code = h.ywy JOIN %2 pt ON pt.code = h.%3 "
                          "WHERE h.zt = '审核入账' AND ROUND(h.zje - h.yfje, 2) > 0 "
                          "AND h.code LIKE ? AND h.kdrq >= ? AND h.kdrq <= ?")
        .arg(head, partnerTable, partnerColumn, partnerColumn.toLower());
}

// Posted documents with partner, salesman and warehouse names.
QString postedDocuments(const QString &head, const QString &partnerTable, const QString &partnerColumn)
{
    // Same placeholders as openDocuments; four ? follow: code pattern, period start, period end
    // and partner code pattern. Inner joins on the partner table, RYDA and CKDA leave out
    // documents whose partner, ywy or ck has no matching record.
    return QStringLiteral("SELECT h.code, h.kdrq, h.kdr, h.fplx, h.%3 AS %4, pt.name AS %4name, h.ck, c.name AS ckname, "
                          "h.zje, h.ywy, r.name AS ywyname, h.bz "
                          "FROM %1 h JOIN %2 pt ON pt.code = h.%3 JOIN RYDA r ON r.code = h.ywy "
                          "JOIN CKDA c ON c.code = h.ck "
                          "WHERE h.zt = '审核入账' AND h.code LIKE ? AND h.kdrq >= ? AND h.kdrq <= ? AND h.%3 LIKE ?")
        .arg(head, partnerTable, partnerColumn, partnerColumn.toLower());
}

// Lines of every document, whatever its state, summed per day and goods.
QString documentLines(const QString &prefix)
{
    // {L} and {H} are replaced with replace rather than arg; prefix XSCH gives line table XSCH002
    // and head table XSCH001. Rows group per day, goods, dj and sui, so one goods on one day at
    // two prices gives two rows; no zt condition is applied.
    return QStringLiteral(
               "SELECT h.kdrq, l.spcode, l.spname, l.jldw, l.bzgg, ROUND(SUM(l.js), 2) AS js, ROUND(SUM(l.ss), 2) AS ss, "
               "ROUND(SUM(l.sl), 2) AS sl, l.dj, l.sui, ROUND(SUM(l.je), 2) AS je, p.lb, p.barcode, p.mainghs, p.bz "
               "FROM {L} l JOIN {H} h ON h.code = l.code JOIN SPDA p ON p.code = l.spcode "
               "WHERE l.spname LIKE ? AND h.kdrq >= ? AND h.kdrq <= ? AND (l.spcode LIKE ? OR p.barcode LIKE ?) "
               "GROUP BY h.kdrq, l.spcode, l.spname, l.jldw, l.bzgg, l.dj, l.sui, p.lb, p.barcode, p.mainghs, p.bz "
               "ORDER BY h.kdrq, l.spcode")
        .replace(QLatin1String("{L}"), prefix + QLatin1String("002"))
        .replace(QLatin1String("{H}"), prefix + QLatin1String("001"));
}

} // namespace

// Each case binds the same list to viewSql and plainSql, so the count and order of ? must agree in
// both texts; only the first and the last case set goal2ms.
QList<QueryCase> reportQueries(const QueryProbe &z)
{
    // "%" matches any non-null value under LIKE; a row whose filtered column is NULL does not
    // match it.
    const QVariant any = QStringLiteral("%");
    // The probed code carries no wildcard, so LIKE with it acts as equality unless the code itself
    // contains % or _.
    const QVariant code = z.goodsCode;
    QList<QueryCase> out;

    // Stock reports: no period; typical is one goods code typed.
    out << QueryCase{QStringLiteral("kcda     SPKCDA_V   goods code typed"),
                     QStringLiteral("select * from SPKCDA_V where spname like ? and (spcode like ? or barcode like ?) "
                                    "and ckcode like ?"),
                     QStringLiteral("SELECT %1 %2 AND p.name LIKE ? AND (p.code LIKE ? OR p.barcode LIKE ?) "
                                    "AND c.code LIKE ?")
                         .arg(kStockColumns, kStockFrom),
                     {any, code, code, any}, true};
    // The plain form shares kStockFrom with the stock report and differs only in its select list
    // with the computed amounts.
    out << QueryCase{QStringLiteral("kcjeb    KCJE_V     goods code typed"),
                     QStringLiteral("select * from KCJE_V where spname like ? and (spcode like ? or barcode like ?) "
                                    "and ckcode like ?"),
                     QStringLiteral("SELECT %1 %2 AND p.name LIKE ? AND (p.code LIKE ? OR p.barcode LIKE ?) "
                                    "AND c.code LIKE ?")
                         .arg(kAmountColumns, kStockFrom),
                     {any, code, code, any}};
    // The plain form uses kWarningFrom, which brings in the supplier name through the join on
    // mainghs.
    out << QueryCase{QStringLiteral("spkcyjb  KCYJ_V     goods code typed"),
                     QStringLiteral("select * from KCYJ_V where spname like ? and (spcode like ? or barcode like ?) "
                                    "and ckcode like ?"),
                     QStringLiteral("SELECT %1 %2 AND p.name LIKE ? AND (p.code LIKE ? OR p.barcode LIKE ?) "
                                    "AND c.code LIKE ?")
                         .arg(kWarningColumns, kWarningFrom),
                     {any, code, code, any}};
    // Only the name pattern and the kcsl < 0 condition filter here, so a single parameter is
    // bound.
    out << QueryCase{QStringLiteral("spkcyjb  KCYJ_V     negative stock"),
                     QStringLiteral("select * from KCYJ_V where spname like ? and kcsl<0"),
                     QStringLiteral("SELECT %1 %2 AND p.name LIKE ? AND k.kcsl < 0").arg(kWarningColumns, kWarningFrom),
                     {any}};
    // This plain query starts from GHSDA and joins SPDA by mainghs with no sybz condition; the
    // supplier parameter is the probed code followed by "%", matching every code that starts with
    // it.
    out << QueryCase{QStringLiteral("ghskccx  GHSKCCX_V  supplier prefix"),
                     QStringLiteral("select * from ghskccx_v where (spcode like ? or barcode like ?) and "
                                    "spname like ? and ghscode like ?"),
                     QStringLiteral("SELECT g.code AS ghscode, g.name AS ghsname, p.code AS spcode, p.name AS spname, "
                                    "p.barcode, k.kcsl, p.jhj, ROUND(k.kcsl * p.jhj, 4) AS hsje, p.wsjj, "
                                    "ROUND(k.kcsl * p.wsjj, 4) AS wsje, k.ckcode FROM GHSDA g JOIN SPDA p ON p.mainghs = g.code "
                                    "JOIN SPKCDA k ON k.spcode = p.code "
                                    "WHERE (p.code LIKE ? OR p.barcode LIKE ?) AND p.name LIKE ? AND g.code LIKE ?"),
                     {any, any, any, z.supplierPrefix + QLatin1Char('%')}};

    // Period reports over 30 days, boxes left empty.
    out << QueryCase{QStringLiteral("yskhz    XSYSK_V    30 days"),
                     QStringLiteral("select * from xsysk_v where code like ? and kdrq>=? and kdrq<=?"),
                     openDocuments(QStringLiteral("XSCH001"), QStringLiteral("KHDA"), QStringLiteral("KH")),
                     {any, z.from, z.to}};
    // Payables read CGSH001 with GHSDA and partner column ghs, so their aliases come out as ghs
    // and ghsname.
    out << QueryCase{QStringLiteral("yfkhz    CGYFK_V    30 days"),
                     QStringLiteral("select * from cgyfk_v where code like ? and kdrq>=? and kdrq<=?"),
                     openDocuments(QStringLiteral("CGSH001"), QStringLiteral("GHSDA"), QStringLiteral("ghs")),
                     {any, z.from, z.to}};
    // Parameters follow the ? order of both texts: code, from, to, then the partner pattern.
    out << QueryCase{QStringLiteral("xschhz   XSCHHZ_V   30 days"),
                     QStringLiteral("select * from xschhz_v where code like ? and kdrq>=? and kdrq<=? and kh like ?"),
                     postedDocuments(QStringLiteral("XSCH001"), QStringLiteral("KHDA"), QStringLiteral("KH")),
                     {any, z.from, z.to, any}};
    out << QueryCase{QStringLiteral("cgshhz   CGSHHZ_V   30 days"),
                     QStringLiteral("select * from cgshhz_v where code like ? and kdrq>=? and kdrq<=? and ghs like ?"),
                     postedDocuments(QStringLiteral("CGSH001"), QStringLiteral("GHSDA"), QStringLiteral("ghs")),
                     {any, z.from, z.to, any}};
    // Five parameters: the name pattern, from, to, then the same "%" for spcode and for barcode.
    out << QueryCase{QStringLiteral("xschmx   XSCHMX_V   30 days"),
                     QStringLiteral("select * from xschmx_v where spname like ? and kdrq>=? and kdrq<=? "
                                    "and (spcode like ? or barcode like ?)"),
                     documentLines(QStringLiteral("XSCH")), {any, z.from, z.to, any, any}};
    out << QueryCase{QStringLiteral("cgshmx   CGSHMX_V   30 days"),
                     QStringLiteral("select * from cgshmx_v where spname like ? and kdrq>=? and kdrq<=? "
                                    "and (spcode like ? or barcode like ?)"),
                     documentLines(QStringLiteral("CGSH")), {any, z.from, z.to, any, any}};
    // The dates come first here because in both texts the kdrq range precedes the code and name
    // filters; only rows with the zt value given are summed.
    out << QueryCase{QStringLiteral("khxshz   KHXSHZ_V   30 days"),
                     QStringLiteral("select * from khxshz_v where kdrq>=? and kdrq<=? and spcode like ? and "
                                    "spname like ? and khcode like ?"),
                     QStringLiteral("SELECT h.kdrq, h.KH AS khcode, k.name AS khname, l.spcode, l.spname, "
                                    "ROUND(SUM(l.sl), 2) AS sl, l.dj, l.sui, ROUND(SUM(l.je), 2) AS je "
                                    "FROM KHDA k JOIN XSCH001 h ON h.KH = k.code JOIN XSCH002 l ON l.code = h.code "
                                    "WHERE h.zt = '审核入账' AND h.kdrq >= ? AND h.kdrq <= ? AND l.spcode LIKE ? "
                                    "AND l.spname LIKE ? AND h.KH LIKE ? "
                                    "GROUP BY h.kdrq, h.KH, k.name, l.spcode, l.spname, l.dj, l.sui"),
                     {z.from, z.to, any, any, any}};
    // Same shape as the khxshz case on CGSH001, CGSH002 and GHSDA, grouped per day, supplier,
    // goods, dj and sui.
    out << QueryCase{QStringLiteral("ghsghcx  GHSGHCX_V  30 days"),
                     QStringLiteral("select * from ghsghcx_v where kdrq>=? and kdrq<=? and spcode like ? and "
                                    "spname like ? and ghscode like ?"),
                     QStringLiteral("SELECT h.kdrq, h.ghs AS ghscode, g.name AS ghaname, l.spcode, l.spname, "
                                    "ROUND(SUM(l.sl), 2) AS sl, l.dj, l.sui, ROUND(SUM(l.je), 2) AS je "
                                    "FROM GHSDA g JOIN CGSH001 h ON h.ghs = g.code JOIN CGSH002 l ON l.code = h.code "
                                    "WHERE h.zt = '审核入账' AND h.kdrq >= ? AND h.kdrq <= ? AND l.spcode LIKE ? "
                                    "AND l.spname LIKE ? AND h.ghs LIKE ? "
                                    "GROUP BY h.kdrq, h.ghs, g.name, l.spcode, l.spname, l.dj, l.sui"),
                     {z.from, z.to, any, any, any}};
    // Sums spxs_s rows per sale day, supplier, goods and dj, rounded to four places; goods join
    // through mainghs, so each goods counts under its main supplier only.
    out << QueryCase{QStringLiteral("ghsxscx  GHSXSCX_V  30 days"),
                     QStringLiteral("select * from ghsxscx_v where xsrq>=? and xsrq<=? and spcode like ? and "
                                    "spname like ? and ghscode like ?"),
                     QStringLiteral("SELECT s.xsrq, g.code AS ghscode, g.name AS ghsname, p.code AS spcode, "
                                    "p.name AS spname, s.dj, ROUND(SUM(s.sl), 4) AS sl, ROUND(SUM(s.je), 4) AS je, "
                                    "ROUND(SUM(s.zkje), 4) AS zkje FROM GHSDA g JOIN SPDA p ON p.mainghs = g.code "
                                    "JOIN spxs_s s ON s.spcode = p.code "
                                    "WHERE s.xsrq >= ? AND s.xsrq <= ? AND p.code LIKE ? AND p.name LIKE ? "
                                    "AND g.code LIKE ? GROUP BY s.xsrq, g.code, g.name, p.code, p.name, s.dj"),
                     {z.from, z.to, any, any, any}};

    // The stock of one goods record in every warehouse, by its code.
    out << QueryCase{QStringLiteral("stock of one goods by code (SPKCDA_V)"),
                     QStringLiteral("select ckcode, ckname, kcsl from SPKCDA_V where spcode = ?"),
                     QStringLiteral("SELECT c.code, c.name, k.kcsl FROM SPKCDA k JOIN CKDA c ON c.code = k.ckcode "
                                    "JOIN SPDA p ON p.code = k.spcode WHERE p.sybz = 1 AND k.spcode = ?"),
                     {code}, true};
    // The list order sets the order in which QueryBench::run measures and reports the cases.
    return out;
}

} // namespace tevaro::bench
