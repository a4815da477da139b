/*
 * Checks the database views against a small fixed business dataset. initTestCase opens one
 * TestAccountSet and runs every fixture statement in order, and cleanupTestCase releases it. Each
 * test function reads that shared data through m_set. columns compares each view's column names
 * with the kViews table. figures runs a SELECT and compares its rows, turned into text by render,
 * with literal expected strings. sumsViewsKeepTheRows adds edge-case stock and goods rows, checks
 * that each stock view and its *_SUMS twin return the same rows, and then removes those rows again
 * so later data rows see only the fixture.
 */
#include "Decimal.h"
#include "SqlDate.h"
#include "TestEnv.h"

#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <memory>

using namespace tevaro;
using tevaro::test::TestAccountSet;

namespace {

// One small business: a few masters, documents in every state the views tell
// apart, stock rows, till sales and a stocktake. Figures are chosen so that a
// sum or product computed in binary floating point and not rounded shows up
// (0.1 + 0.2, 1.5 x 0.1), and a product that lies half-way at two places
// (1.5 x 0.01) keeps its exact value.
const QStringList &fixture()
{
    // The list is built once, on the first call, and the same instance is returned after that. The
    // statements run top to bottom, so each UPDATE finds the rows that the INSERTs above it made.
    // The expected figures below depend on this exact content: adding, removing or reordering a
    // row changes sums in several data rows of figures.
    static const QStringList rows = {
        // Masters. Categories sort by their first letter whatever the collation.
        "INSERT INTO QYDA (code, name) VALUES ('QY', '公司')",
        "INSERT INTO DQDA (dqid, dqname) VALUES (1, '华东')",
        "INSERT INTO LBDA (lbid, lbname) VALUES (1, 'A饮料')",
        "INSERT INTO LBDA (lbid, lbname) VALUES (2, 'B零食')",
        "INSERT INTO BMDA (bmname) VALUES ('销售部')",
        "INSERT INTO CKDA (code, name) VALUES ('01', '主仓')",
        "INSERT INTO CKDA (code, name) VALUES ('02', '二仓')",
        "INSERT INTO KHDA (code, name, dq) VALUES ('K01', '客户甲', '华东')",
        "INSERT INTO KHDA (code, name, dq) VALUES ('K02', '客户乙', '华东')",
        "INSERT INTO GHSDA (code, name, dq) VALUES ('G01', '供应商甲', '华东')",
        "INSERT INTO GHSDA (code, name, dq) VALUES ('G02', '供应商乙', '华东')",
        "INSERT INTO RYDA (code, name, bm) VALUES ('01', '张三', '销售部')",
        "INSERT INTO CZYDA (czyid, czyname) VALUES ('001', '操作员')",
        "INSERT INTO SPDA (code, name, lb, jldw, barcode, mainghs, jhj, wsjj, lsj) "
        "VALUES ('A1', '可乐', 'A饮料', '瓶', '6901', 'G01', 2.50, 2.14, 3.00)",
        "INSERT INTO SPDA (code, name, lb, jldw, barcode, jhj, wsjj, lsj) "
        "VALUES ('B2', '雪碧', 'A饮料', '瓶', '6902', 0.01, 0.01, 0.10)",
        "INSERT INTO SPDA (code, name, lb, mainghs, jhj, wsjj, lsj, sybz) "
        "VALUES ('C3', '薯片', 'B零食', 'G02', 4.00, 3.42, 6.00, 0)",
        "INSERT INTO SPDA (code, name, lb, zhsp) VALUES ('K9', '礼盒', 'B零食', 1)",
        "INSERT INTO SPDA (code, name, lb, lsj) VALUES ('1001', '口香糖', 'B零食', 1.50)",
        "INSERT INTO ZHSPDA (code, spcode, sl) VALUES ('K9', 'A1', 2)",
        "INSERT INTO ZHSPDA (code, spcode, sl) VALUES ('K9', 'B2', 3)",
        "INSERT INTO ZHSPDA (code, spcode, sl) VALUES ('K9', 'ZZ', 1)",

        // Purchase orders: open, stopped, completed, without supplier.
        "INSERT INTO CGDD001 (code, ghs, ywy) VALUES ('D1', 'G01', '张三')",
        "INSERT INTO CGDD001 (code, ghs, zzzx) VALUES ('D2', 'G01', 1)",
        "INSERT INTO CGDD001 (code, ghs, zt) VALUES ('D3', 'G01', '执行完毕')",
        "INSERT INTO CGDD001 (code) VALUES ('D4')",
        "INSERT INTO XSDD001 (code, kh) VALUES ('E1', 'K01')",
        "INSERT INTO XSDD001 (code, kh, zzzx) VALUES ('E2', 'K02', 1)",

        // Receipts. R4 has no salesman, R5 stays unposted, R3 is settled by
        // 0.70 + 0.10 added in floating point, R6 is overpaid.
        "INSERT INTO CGSH001 (code, kdrq, kdr, fplx, ghs, ck, ywy) "
        "VALUES ('R1', '2024-03-01 00:00:00.000', '001', '收据', 'G01', '01', '01')",
        "INSERT INTO CGSH001 (code, kdrq, ghs, ck, ywy) VALUES ('R2', '2024-03-01 00:00:00.000', 'G01', '01', '01')",
        "INSERT INTO CGSH001 (code, kdrq, ghs, ck, ywy) VALUES ('R3', '2024-03-02 00:00:00.000', 'G01', '01', '01')",
        "INSERT INTO CGSH001 (code, kdrq, ghs, ck) VALUES ('R4', '2024-03-02 00:00:00.000', 'G01', '01')",
        "INSERT INTO CGSH001 (code, kdrq, ghs, ck, ywy) VALUES ('R5', '2024-03-01 00:00:00.000', 'G01', '01', '01')",
        "INSERT INTO CGSH001 (code, kdrq, ghs, ck, ywy) VALUES ('R6', '2024-03-03 00:00:00.000', 'G01', '01', '01')",
        "INSERT INTO CGSH002 (code, spcode, spname, jldw, bzgg, js, ss, sl, dj, sui, je) "
        "VALUES ('R1', 'A1', '可乐', '瓶', 12, 0, 1.10, 1.10, 2.50, 0, 2.75)",
        "INSERT INTO CGSH002 (code, spcode, spname, jldw, bzgg, js, ss, sl, dj, sui, je) "
        "VALUES ('R1', 'A1', '可乐', '瓶', 12, 0, 2.20, 2.20, 2.50, 0, 5.50)",
        "INSERT INTO CGSH002 (code, spcode, spname, jldw, bzgg, js, ss, sl, dj, sui, je) "
        "VALUES ('R1', 'B2', '雪碧', '瓶', 12, 0, 1, 1, 0.10, 0, 0.10)",
        "INSERT INTO CGSH002 (code, spcode, spname, jldw, bzgg, js, ss, sl, dj, sui, je) "
        "VALUES ('R2', 'A1', '可乐', '瓶', 12, 0, 0.70, 0.70, 2.50, 0, 1.75)",
        "INSERT INTO CGSH002 (code, spcode, spname, jldw, bzgg, js, ss, sl, dj, sui, je) "
        "VALUES ('R3', 'B2', '雪碧', '瓶', 12, 0, 8, 8, 0.10, 0, 0.80)",
        "INSERT INTO CGSH002 (code, spcode, spname, jldw, bzgg, js, ss, sl, dj, sui, je) "
        "VALUES ('R4', 'A1', '可乐', '瓶', 12, 0, 1, 1, 2.50, 0, 2.50)",
        "INSERT INTO CGSH002 (code, spcode, spname, jldw, bzgg, js, ss, sl, dj, sui, je) "
        "VALUES ('R5', 'A1', '可乐', '瓶', 12, 0, 1.10, 1.10, 2.50, 0, 2.75)",
        "INSERT INTO CGSH002 (code, spcode, spname, jldw, bzgg, js, ss, sl, dj, sui, je) "
        "VALUES ('R6', 'B2', '雪碧', '瓶', 12, 0, 10, 10, 0.10, 0, 1.00)",
        "UPDATE CGSH001 SET zje = 8.35, yfje = 0.10, zt = '审核入账' WHERE code = 'R1'",
        "UPDATE CGSH001 SET zje = 1.75, yfje = 1.75, zt = '审核入账' WHERE code = 'R2'",
        "UPDATE CGSH001 SET zje = 0.80, yfje = 0.7 + 0.1, zt = '审核入账' WHERE code = 'R3'",
        "UPDATE CGSH001 SET zje = 2.50, zt = '审核入账' WHERE code = 'R4'",
        "UPDATE CGSH001 SET zje = 2.75 WHERE code = 'R5'",
        "UPDATE CGSH001 SET zje = 1.00, yfje = 1.20, zt = '审核入账' WHERE code = 'R6'",
        "INSERT INTO CGTH001 (code, ghs, ck) VALUES ('P1', 'G01', '01')",

        // Shipments. S3 stays unposted, S4 has no warehouse, S2 is paid.
        "INSERT INTO XSCH001 (code, kdrq, KH, ck, ywy) VALUES ('S1', '2024-03-01 00:00:00.000', 'K01', '01', '01')",
        "INSERT INTO XSCH001 (code, kdrq, KH, ck, ywy) VALUES ('S2', '2024-03-01 00:00:00.000', 'K01', '01', '01')",
        "INSERT INTO XSCH001 (code, kdrq, KH, ck, ywy) VALUES ('S3', '2024-03-01 00:00:00.000', 'K02', '01', '01')",
        "INSERT INTO XSCH001 (code, kdrq, KH, ywy) VALUES ('S4', '2024-03-02 00:00:00.000', 'K01', '01')",
        "INSERT INTO XSCH002 (code, spcode, spname, jldw, bzgg, js, ss, sl, dj, sui, je) "
        "VALUES ('S1', 'A1', '可乐', '瓶', 12, 0, 1, 1, 3.00, 0, 3.00)",
        "INSERT INTO XSCH002 (code, spcode, spname, jldw, bzgg, js, ss, sl, dj, sui, je) "
        "VALUES ('S1', 'C3', '薯片', '袋', 12, 0, 0.50, 0.50, 6.00, 0, 3.00)",
        "INSERT INTO XSCH002 (code, spcode, spname, jldw, bzgg, js, ss, sl, dj, sui, je) "
        "VALUES ('S2', 'A1', '可乐', '瓶', 12, 0, 2, 2, 3.00, 0, 6.00)",
        "INSERT INTO XSCH002 (code, spcode, spname, jldw, bzgg, js, ss, sl, dj, sui, je) "
        "VALUES ('S3', 'A1', '可乐', '瓶', 12, 0, 1, 1, 3.00, 0, 3.00)",
        "INSERT INTO XSCH002 (code, spcode, spname, jldw, bzgg, js, ss, sl, dj, sui, je) "
        "VALUES ('S4', 'B2', '雪碧', '瓶', 12, 0, 15, 15, 0.10, 0, 1.50)",
        "UPDATE XSCH001 SET zje = 6.00, zt = '审核入账' WHERE code = 'S1'",
        "UPDATE XSCH001 SET zje = 6.00, yfje = 6.00, zt = '审核入账' WHERE code = 'S2'",
        "UPDATE XSCH001 SET zje = 3.00 WHERE code = 'S3'",
        "UPDATE XSCH001 SET zje = 1.50, zt = '审核入账' WHERE code = 'S4'",

        // Payments (F2 has no salesman) and stock documents (T2, L2 and I2 lack
        // a salesman or name a warehouse that does not exist).
        "INSERT INTO CGFK001 (code, ghs, ywy, kdr, fkje) VALUES ('F1', 'G01', '01', '001', 5)",
        "INSERT INTO CGFK001 (code, ghs, kdr, fkje) VALUES ('F2', 'G01', '001', 5)",
        "INSERT INTO XSSK001 (code, kh, ywy, kdr, fkje) VALUES ('C1', 'K01', '01', '001', 5)",
        "INSERT INTO CKDD001 (code, dcck, drck, ywy) VALUES ('T1', '01', '02', '01')",
        "INSERT INTO CKDD001 (code, dcck, drck, ywy) VALUES ('T2', '01', '09', '01')",
        "INSERT INTO CKLL001 (code, ck, ywy) VALUES ('L1', '01', '01')",
        "INSERT INTO CKLL001 (code, ck) VALUES ('L2', '01')",
        "INSERT INTO CKTL001 (code, ck, ywy) VALUES ('B1', '02', '01')",
        "INSERT INTO SPRK001 (code, ck, ywy) VALUES ('I1', '01', '01')",
        "INSERT INTO SPRK001 (code, ck, ywy) VALUES ('I2', '09', '01')",
        "INSERT INTO SPZZ001 (code, ck, ywy) VALUES ('Z1', '01', '01')",
        "INSERT INTO SPCX001 (code, ck, ywy) VALUES ('X1', '02', '01')",
        "INSERT INTO SYD001 (code, ck, ywy, lx) VALUES ('Y1', '01', '01', '报损')",

        // Stock counts: C3 is not approved; count documents have no salesman.
        "INSERT INTO SPSJ001 (code, ck, zt) VALUES ('C1', '01', '审核入账')",
        "INSERT INTO SPSJ001 (code, ck, zt) VALUES ('C2', '01', '审核入账')",
        "INSERT INTO SPSJ001 (code, ck) VALUES ('C3', '01')",
        "INSERT INTO SPSJ001 (code, ck, zt) VALUES ('C4', '02', '审核入账')",
        "INSERT INTO SPSJ002 (code, spcode, sl) VALUES ('C1', 'A1', 1.25)",
        "INSERT INTO SPSJ002 (code, spcode, sl) VALUES ('C1', 'A1', 0.50)",
        "INSERT INTO SPSJ002 (code, spcode, sl) VALUES ('C2', 'A1', 2)",
        "INSERT INTO SPSJ002 (code, spcode, sl) VALUES ('C3', 'A1', 100)",
        "INSERT INTO SPSJ002 (code, spcode, sl) VALUES ('C4', 'B2', 0.1)",
        "INSERT INTO SPSJ002 (code, spcode, sl) VALUES ('C4', 'B2', 0.2)",
        "INSERT INTO PDZCB (ckcode, spcode, sl) VALUES ('01', 'A1', 1.5)",
        "INSERT INTO PDZCB (ckcode, spcode, sl) VALUES ('02', 'B2', 0)",
        "INSERT INTO PDZCB (ckcode, spcode, sl) VALUES ('09', 'A1', 1)",
        "INSERT INTO pdykb (ckcode, spcode, zcsl, spsl, yksl) VALUES ('01', 'A1', 1.5, 3.75, 2.25)",
        "INSERT INTO pdykb (ckcode, spcode, zcsl, spsl, yksl) VALUES ('02', 'B2', 0, 0.3, 0.3)",

        // Till sales. No till warehouse is set, so they move no stock.
        "INSERT INTO skyda (skyid, skyname) VALUES ('S1', '收银一')",
        "INSERT INTO skyda (skyid, skyname) VALUES ('S2', '收银二')",
        "INSERT INTO syfkfs (code, name) VALUES ('01', '现金')",
        "INSERT INTO syfkfs (code, name) VALUES ('02', '支票')",
        "INSERT INTO HYDA (code, name) VALUES ('H001', '会员甲')",
        "INSERT INTO spxs_m (mdid, posid, xsid, xsrq, skyid, xsje, zkje, xssd) "
        "VALUES ('QY', '001', 'X1', '2024-03-01 00:00:00.000', 'S1', 3.00, 0.01, '09')",
        "INSERT INTO spxs_m (mdid, posid, xsid, xsrq, skyid, xsje, zkje, xssd) "
        "VALUES ('QY', '001', 'X2', '2024-03-01 00:00:00.000', 'S1', 3.38, 0, '10')",
        "INSERT INTO spxs_m (mdid, posid, xsid, xsrq, skyid, xsje, zkje, xssd) "
        "VALUES ('QY', '002', 'X3', '2024-03-02 00:00:00.000', 'S2', 9.00, 0, '10')",
        "INSERT INTO spxs_s (xsid, spcode, dj, sl, je, zk, zkje, xsrq, sfcx) "
        "VALUES ('X1', 'A1', 3.00, 0.345, 1.035, 0, 0, '2024-03-01 00:00:00.000', '否')",
        "INSERT INTO spxs_s (xsid, spcode, dj, sl, je, zk, zkje, xsrq, sfcx) "
        "VALUES ('X1', 'A1', 3.00, 0.655, 1.965, 0, 0.01, '2024-03-01 00:00:00.000', '否')",
        "INSERT INTO spxs_s (xsid, spcode, dj, sl, je, zk, zkje, xsrq, sfcx) "
        "VALUES ('X2', 'A1', 2.80, 1.1, 3.08, 0, 0, '2024-03-01 00:00:00.000', '是')",
        "INSERT INTO spxs_s (xsid, spcode, dj, sl, je, zk, zkje, xsrq, sfcx) "
        "VALUES ('X2', 'B2', 0.10, 3, 0.30, 0, 0, '2024-03-01 00:00:00.000', '否')",
        "INSERT INTO spxs_s (xsid, spcode, dj, sl, je, zk, zkje, xsrq, sfcx) "
        "VALUES ('X3', 'C3', 6.00, 1, 6.00, 0, 0, '2024-03-02 00:00:00.000', '否')",
        "INSERT INTO spxs_s (xsid, spcode, dj, sl, je, zk, zkje, xsrq, sfcx) "
        "VALUES ('X3', '1001', 1.20, 2, 2.40, 0, 0, '2024-03-02 00:00:00.000', '是')",
        "INSERT INTO spxs_s (xsid, spcode, dj, sl, je, zk, zkje, xsrq, sfcx) "
        "VALUES ('X3', '1001', 1.20, 0.5, 0.60, 0, 0, '2024-03-02 00:00:00.000', '是')",
        "INSERT INTO HYXF (hyid, xsid) VALUES ('H001', 'X2')",
        "INSERT INTO syfk (mdid, posid, xsrq, xsid, fkfsid, fkje) VALUES ('QY', '001', '2024-03-01 00:00:00.000', 'X1', '01', 145)",
        "INSERT INTO syfk (mdid, posid, xsrq, xsid, fkfsid, fkje) VALUES ('QY', '001', '2024-03-01 00:00:00.000', 'X2', '01', 1020)",
        "INSERT INTO syfk (mdid, posid, xsrq, xsid, fkfsid, fkje) VALUES ('QY', '001', '2024-03-01 00:00:00.000', 'X2', '02', 95)",
        "INSERT INTO syfk (mdid, posid, xsrq, xsid, fkfsid, fkje) VALUES ('QY', '002', '2024-03-02 00:00:00.000', 'X3', '01', 7.70)",
        "INSERT INTO syjkb (jkrq, syy, fkfs, ysje, ssje) VALUES ('2024-03-05 00:00:00.000', 'S1', '现金', 1165, 1160)",
        "INSERT INTO syjkb (jkrq, syy, fkfs, ysje, ssje) VALUES ('2024-03-06 00:00:00.000', 'S1', '现金', 0.1, 0)",
        "INSERT INTO syjkb (jkrq, syy, fkfs, ysje, ssje) VALUES ('2024-03-06 00:00:00.000', 'S1', '现金', 0.2, 0)",
        "INSERT INTO syjkb (jkrq, syy, fkfs, ysje, ssje) VALUES ('2024-03-05 00:00:00.000', 'S9', '现金', 1, 1)",
        "INSERT INTO xscx_t (spcode, cxj, rq_s, rq_e) VALUES ('B2', 0.08, '2024-03-01 00:00:00.000', '2024-03-31 00:00:00.000')",
        "INSERT INTO xscx_t (spcode, cxj, rq_s, rq_e) VALUES ('A1', 2.50, '2024-03-01 00:00:00.000', '2024-03-31 00:00:00.000')",
        "INSERT INTO xscx_t (spcode, cxj, rq_s, rq_e) VALUES ('ZZ', 1.00, '2024-03-01 00:00:00.000', '2024-03-31 00:00:00.000')",
        "INSERT INTO rcx_m (rq_s, rq_e, bz) VALUES ('2024-03-01 00:00:00.000', '2024-03-31 00:00:00.000', 'p1')",
        "INSERT INTO rcx_s (code, spcode, spname, dw, y_lsj, x_lsj) "
        "SELECT code, 1001, '口香糖', '条', 1.50, 1.20 FROM rcx_m WHERE bz = 'p1'",

        // Stock last, so no posting above moves it. Whether the database made
        // the zero rows for new goods or not, every pair gets one.
        "INSERT INTO SPKCDA (ckcode, spcode, kcsl, kkdl) SELECT c.code, p.code, 0, 0 FROM CKDA c CROSS JOIN SPDA p "
        "WHERE NOT EXISTS (SELECT 1 FROM SPKCDA k WHERE k.ckcode = c.code AND k.spcode = p.code)",
        "UPDATE SPKCDA SET kcsl = 0",
        "UPDATE SPKCDA SET kcsl = 1.5 WHERE ckcode = '01' AND spcode = 'A1'",
        "UPDATE SPKCDA SET kcsl = 10 WHERE ckcode = '02' AND spcode = 'A1'",
        "UPDATE SPKCDA SET kcsl = 1.5 WHERE ckcode = '01' AND spcode = 'B2'",
        "DELETE FROM SPKCDA WHERE ckcode = '02' AND spcode = 'B2'",
        "UPDATE SPKCDA SET kcsl = -2.2 WHERE ckcode = '01' AND spcode = 'C3'",
        "UPDATE SPKCDA SET kcsl = 0.1 WHERE ckcode = '02' AND spcode = 'C3'",
        "UPDATE SPKCDA SET kcsl = 0.2 WHERE ckcode = '02' AND spcode = 'K9'",
    };
    // A reference to the static list is returned, so no copy is made, and it stays valid for the
    // whole run.
    return rows;
}

// A value as text that is the same on both engines when the figures are:
// numbers without trailing zeros, and a double exactly as stored (the shortest
// text that reads back as the same double), so a binary residue such as
// 0.30000000000000004 is visible; dates as their day when at midnight.
QString render(const QSqlField &field, const QVariant &v)
{
    // NULL is checked first, so a missing value prints as the word NULL. An empty string still
    // prints as nothing, which lets the pdzcb_v data row expect "1.5|" and tell an empty count
    // column apart from a NULL one.
    if (v.isNull())
        return QStringLiteral("NULL");
    // Doubles and floats are printed with the shortest round-trip digits. For example, 25.0 gives
    // "25" and 0.015 gives "0.015", while a sum like 0.1 + 0.2 taken in binary gives
    // "0.30000000000000004" and so fails the comparison.
    const int type = v.metaType().id();
    if (type == QMetaType::Double || type == QMetaType::Float)
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    // Date and datetime values go through SqlDate::read and are formatted with a day-only pattern,
    // so the time part never appears in the output.
    if (type == QMetaType::QDateTime || type == QMetaType::QDate)
        return SqlDate::read(v).toString(QStringLiteral("yyyy-MM-dd"));
    // This handles a field declared as Double whose value arrives as some other type, such as
    // text. If Decimal::parse accepts the text, the normalized decimal is printed. If it does not,
    // the code falls through to the plain-text rules below.
    if (field.metaType().id() == QMetaType::Double) { // exact numeric read as text
        if (const auto d = Decimal::parse(v.toString()))
            return d->normalized().toString();
    }
    // Engines that return a timestamp as text are cut back to the date only when the time is
    // exactly midnight. For example, "2024-03-01 00:00:00.000" becomes "2024-03-01", and any other
    // time is kept in full. The regular expression is static, so it is compiled once.
    const QString s = v.toString();
    static const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} 00:00:00(\\.000)?$"));
    if (stamp.match(s).hasMatch())
        return s.left(10);
    return s;
}

// The documented views and their columns, in output order.
struct ViewColumns
{
    // The view name is used as the table in SELECT * and also as the data-row name in
    // columns_data.
    const char *view;
    // The column names are separated by commas with no spaces, because columns_data splits this
    // text on ',' only. The order of the list is the order that columns() expects from the query
    // record.
    const char *columns;
};

// Each entry becomes one data row of columns(). The comparison is an exact, case-sensitive match
// of the whole list, so any column added, renamed or moved in a view must be changed here too.
const ViewColumns kViews[] = {
    {"CGDDCX_V", "code,kdrq,kdr,ghs,ghsname,jhrq,jhdz,zje,ywy,bz,zt,zzzx"},
    {"XSDDCX_V", "code,kdrq,kdr,kh,khname,jhrq,jhdz,zje,ywy,bz,zt,zzzx"},
    {"CGSHCX_V", "code,kdrq,kdr,fplx,ghs,ghsname,ck,ckname,zje,yfje,ywy,ywyname,zt,bz"},
    {"CGTHCX_V", "code,kdrq,kdr,fplx,ghs,ghsname,ck,ckname,zje,yfje,ywy,ywyname,zt,bz"},
    {"XSCHCX_V", "code,kdrq,kdr,fplx,kh,khname,ck,ckname,zje,yfje,ywy,ywyname,zt,bz"},
    {"XSTHCX_V", "code,kdrq,kdr,fplx,kh,khname,ck,ckname,zje,yfje,ywy,ywyname,zt,bz"},
    {"CGFKCX_V", "code,ghscode,ghsname,fkfs,fkje,rycode,ryname,kdrq,czyid,czyname,yfk,bz,zt"},
    {"XSSKCX_V", "code,khcode,khname,fkfs,fkje,rycode,ryname,kdrq,czyid,czyname,ysk,bz,zt"},
    {"CKDDCX_V", "code,kdrq,dkr,name,dcck,dcckname,drck,drckname,ywy,bz,zt"},
    {"CKLLCX_V", "code,kdrq,ck,ckname,dkr,ywy,ywyname,bz,expr2,zt"},
    {"CKTLCX_V", "code,kdrq,dkr,ck,ckname,ywy,ywyname,bz,zt"},
    {"SPRKCX_V", "code,kdrq,dkr,ck,ckname,ywy,ywyname,bz,zt"},
    {"SPZZCX_V", "code,kdrq,ck,ckname,dkr,ywy,ywyname,bz,expr2,zt"},
    {"SPCXCX_V", "code,kdrq,ck,ckname,dkr,ywy,ywyname,bz,expr2,zt"},
    {"SYDCX_V", "code,kdrq,dkr,ck,ckname,ywy,ywyname,lx,bz,zt"},
    {"SPSJCX_V", "code,kdrq,dkr,ck,ckname,ywy,ywyname,bz,zt"},
    {"CGDDZZQK_V", "code,kdrq,kdr,ghs,ghsname,jhrq,jhdz,zje,ywy,bz"},
    {"XSDDZZQK_V", "code,kdrq,kdr,kh,khname,jhrq,jhdz,zje,ywy,bz"},
    {"CGSHHZ_V", "code,kdrq,kdr,fplx,ghs,ghsname,ck,ckname,zje,ywy,ywyname,bz"},
    {"XSCHHZ_V", "code,kdrq,kdr,fplx,kh,khname,ck,ckname,zje,ywy,ywyname,bz"},
    {"GHSGHCX_V", "kdrq,ghscode,ghaname,spcode,spname,sl,dj,sui,je"},
    {"KHXSHZ_V", "kdrq,khcode,khname,spcode,spname,sl,dj,sui,je"},
    {"CGYFK_V", "code,kdrq,kdr,fplx,ghs,ghsname,ck,zje,yfje,ce,ywy,ywyname,bz"},
    {"XSYSK_V", "code,kdrq,kdr,fplx,kh,khname,ck,zje,yfje,ce,ywy,ywyname,bz"},
    {"CGSHMX_V", "kdrq,spcode,spname,jldw,bzgg,js,ss,sl,dj,sui,je,lb,barcode,mainghs,bz"},
    {"XSCHMX_V", "kdrq,spcode,spname,jldw,bzgg,js,ss,sl,dj,sui,je,lb,barcode,mainghs,bz"},
    {"LBJHCX_V", "kdrq,lb,sl,je"},
    {"khlbxs_V", "kdrq,lb,sl,je,khcode,khanme"},
    {"LBJHMX_V", "kdrq,lb,sl,je"},
    {"khlbxsmx_V", "kdrq,lb,sl,je,khcode,khanme"},
    {"SPKCDA_V", "ckcode,ckname,spcode,spname,lb,jldw,bzgg,barcode,kcsl,kcsx,kcxx,kkdl,jqj,zhsp,jhj,mainghs,"
                 "suilu,wsjj,lsj,hyj,pfj,cxj,cxbz,sybz,czsp,czspbm,bz"},
    {"KCJE_V", "ckcode,ckname,spcode,spname,lb,jldw,bzgg,barcode,kcsl,jhj,hsjjje,wsjj,wsjjje,lsj,lsje"},
    {"KCYJ_V", "ckcode,ckname,spcode,spname,lb,jldw,bzgg,barcode,kcsl,kcsx,kcxx,mainghs,ghsname,bz"},
    {"LBKCHZ_V", "code,name,lb,kcsl"},
    {"LBKCMX_V", "code,name,lb,kcsl"},
    {"GHSKCCX_V", "ghscode,ghsname,spcode,spname,barcode,kcsl,jhj,hsje,wsjj,wsje,ckcode"},
    {"CKSP_V", "ckcode,ckname,spcode,spname"},
    {"SPKC_V", "ckcode,ckname,spcode,spname,kcsl"},
    {"sprxshz_v", "spcode,name,lb,jldw,barcode,dj,sl,xsje,zkje,xsrq,lbid,jhj,bz,bzgg,suilu,wsjj,lsj,hyj,mainghs,ghscode"},
    {"SPXSMX_V", "spcode,name,lb,jldw,barcode,dj,sl,je,zkje,xsrq,jhj,mainghs,ghscode"},
    {"spxs_s_v", "xsid,spcode,name,lb,jldw,barcode,dj,sl,je,zkje,xsrq,lbid"},
    {"LBXSHZ_V", "xsrq,lb,sl,je,zkje"},
    {"LBXSMX_V", "xsrq,lb,sl,je,zkje"},
    {"GHSXSCX_V", "xsrq,ghscode,ghsname,spcode,spname,dj,sl,je,zkje"},
    {"CXSPXSCX_V", "xsrq,spcode,name,barcode,mainghs,sl,cxj,cxje,yj,yjje"},
    {"hyxf_v", "hyid,hyname,xsid,xsrq,code,barcode,name,dj,sl,je,zk,zkje"},
    {"syjk_v", "name,fkje,zt,skyid,code"},
    {"syyjkcx_v", "jkrq,syy,skyname,fkfs,ysje,ssje,ce"},
    {"xscx_v", "spcode,name,jldw,barcode,cxj,rq_s,rq_e,lsj,id,time_s,time_e"},
    {"sprcxcx", "code,rq_s,rq_e,spcode,spname,dw,sl,y_lsj,yjje,dj,je,ce,xsrq"},
    {"sprcxcx_v", "code,rq_s,rq_e,spcode,spname,dw,sl,y_lsj,yjje,dj,je,ce,xsrq"},
    {"PDGX_V", "ckcode,spcode,kcsl"},
    {"pdzcb_v", "ckcode,ckname,spcode,spname,zcsl,spsl"},
    {"PDYKCX_V", "ckcode,ckname,spcode,spname,jldw,lb,bzgg,barcode,zcsl,zcje,spsl,spje,yksl,ykje,jhj"},
    {"ZHSPDA_V", "code,spcode,name,sl,id"},
};

} // namespace

// QtTest runs initTestCase first, then each test slot in the order declared, calling the matching
// *_data slot before each one, and runs cleanupTestCase last.
class TestViews : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void columns_data();
    void columns();
    void figures_data();
    void figures();
    void sumsViewsKeepTheRows_data();
    void sumsViewsKeepTheRows();

private:
    // This holds the one account set, with its database connection and fixture, that every test
    // shares. It is made in initTestCase and released in cleanupTestCase.
    std::unique_ptr<TestAccountSet> m_set;
};

void TestViews::initTestCase()
{
    TEVARO_REQUIRE_BACKEND();
    m_set = std::make_unique<TestAccountSet>();
    // If the account set cannot be opened, its status message becomes the failure text. A failing
    // initTestCase makes QtTest skip every test function.
    QVERIFY2(m_set->ok(), qPrintable(m_set->status().message()));
    // The statements run in fixture order. The first one that fails stops the setup and reports
    // its own SQL text.
    for (const QString &row : fixture())
        QVERIFY2(m_set->exec(row), qPrintable(row));
}

void TestViews::cleanupTestCase()
{
    // Resetting the pointer destroys the account set after the last test has run.
    m_set.reset();
}

void TestViews::columns_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QStringList>("expected");
    for (const ViewColumns &v : kViews)
        QTest::newRow(v.view) << QString::fromLatin1(v.view) << QString::fromLatin1(v.columns).split(QLatin1Char(','));
}

// Every view exists, reads over the fixture, and names its columns exactly as
// listed, in lower case on both engines, so callers read them alike.
void TestViews::columns()
{
    QFETCH(QString, view);
    QFETCH(QStringList, expected);
    QSqlQuery q(m_set->db());
    // SELECT * is used so the record holds every column the view defines, not just a chosen
    // subset.
    QVERIFY2(q.exec(QStringLiteral("SELECT * FROM %1").arg(view)), qPrintable(q.lastError().text()));
    // All rows are read before the error check. An error that only appears while a row is fetched
    // is then reported here, not just errors raised when the statement starts.
    while (q.next()) {
    }
    QVERIFY2(q.lastError().type() == QSqlError::NoError, qPrintable(q.lastError().text()));
    // The record still carries the field names after the loop has moved past the last row, so it
    // works even for a view that returns nothing.
    const QSqlRecord rec = q.record();
    QStringList got;
    for (int i = 0; i < rec.count(); ++i)
        got << rec.fieldName(i);
    // The comparison is between whole lists, so it fails on a missing column, an extra column, or
    // two columns in swapped order.
    QCOMPARE(got, expected);
}

void TestViews::figures_data()
{
    QTest::addColumn<QString>("select");
    // Each expected string is one row, with values rendered by render and joined by '|'. A query
    // without ORDER BY is compared in whatever order the view returns.
    QTest::addColumn<QStringList>("expected"); // rows, values joined by '|'

    // Document lists: left joins keep documents without partner names, inner
    // joins drop them.
    QTest::newRow("purchase orders with supplier names")
        << "SELECT code, ghsname, zt, zzzx FROM CGDDCX_V ORDER BY code"
        << QStringList{"D1|供应商甲|正在执行|0", "D2|供应商甲|正在执行|1", "D3|供应商甲|执行完毕|0", "D4|NULL|正在执行|0"};
    // Of the four orders, D2 is stopped (zzzx = 1) and D3 has status 执行完毕. Only D1 and D4 pass
    // both tests, and D4 does so even without a supplier.
    QTest::newRow("orders a source picker offers, flag compared as quoted text")
        << "SELECT code FROM CGDDCX_V WHERE zt = '正在执行' AND zzzx = '0' ORDER BY code" << QStringList{"D1", "D4"};
    QTest::newRow("sales orders with customer names")
        << "SELECT code, kh, khname, zzzx FROM XSDDCX_V ORDER BY code"
        << QStringList{"E1|K01|客户甲|0", "E2|K02|客户乙|1"};
    // R5 was never given a status in the fixture, yet it is expected with 未审核. R4 is expected with
    // NULL salesman and name instead of being dropped.
    QTest::newRow("receipts, also without salesman or posting")
        << "SELECT code, kdr, fplx, ghs, ghsname, ck, ckname, ywy, ywyname, zt FROM CGSHCX_V ORDER BY code"
        << QStringList{"R1|001|收据|G01|供应商甲|01|主仓|01|张三|审核入账", "R2|NULL|NULL|G01|供应商甲|01|主仓|01|张三|审核入账",
                       "R3|NULL|NULL|G01|供应商甲|01|主仓|01|张三|审核入账", "R4|NULL|NULL|G01|供应商甲|01|主仓|NULL|NULL|审核入账",
                       "R5|NULL|NULL|G01|供应商甲|01|主仓|01|张三|未审核", "R6|NULL|NULL|G01|供应商甲|01|主仓|01|张三|审核入账"};
    QTest::newRow("purchase return without salesman")
        << "SELECT code, ghsname, ckname, ywyname FROM CGTHCX_V" << QStringList{"P1|供应商甲|主仓|NULL"};
    // S4 has no warehouse, so it must still appear with NULL code and name. A change to an inner
    // join would make this row fail.
    QTest::newRow("shipments, also without warehouse")
        << "SELECT code, kh, khname, ck, ckname, ywyname, zje, yfje FROM XSCHCX_V ORDER BY code"
        << QStringList{"S1|K01|客户甲|01|主仓|张三|6|0", "S2|K01|客户甲|01|主仓|张三|6|6", "S3|K02|客户乙|01|主仓|张三|3|0",
                       "S4|K01|客户甲|NULL|NULL|张三|1.5|0"};
    // F2 has no salesman, so only F1 is expected. Here a missing salesman removes the document
    // from the view.
    QTest::newRow("purchase payments need supplier, salesman and author")
        << "SELECT code, ghscode, ghsname, fkje, rycode, ryname, czyid, czyname, zt FROM CGFKCX_V"
        << QStringList{"F1|G01|供应商甲|5|01|张三|001|操作员|未审核"};
    QTest::newRow("sales collections")
        << "SELECT code, khcode, khname, rycode, ryname, czyid FROM XSSKCX_V" << QStringList{"C1|K01|客户甲|01|张三|001"};
    // T2 names warehouse 09, which is not in CKDA, so only T1 is expected.
    QTest::newRow("transfers name both warehouses")
        << "SELECT code, name, dcck, dcckname, drck, drckname, ywy FROM CKDDCX_V"
        << QStringList{"T1|张三|01|主仓|02|二仓|01"};
    // L2 has no salesman, so it is missing, and only L1 is listed.
    QTest::newRow("requisitions need a salesman")
        << "SELECT code, ck, ckname, ywyname, expr2, zt FROM CKLLCX_V" << QStringList{"L1|01|主仓|张三|01|未审核"};
    QTest::newRow("material returns")
        << "SELECT code, ck, ckname, ywyname FROM CKTLCX_V" << QStringList{"B1|02|二仓|张三"};
    // I2 names warehouse 09, which is not in CKDA, so only I1 is expected.
    QTest::newRow("stock-in needs an existing warehouse")
        << "SELECT code, ck, ckname, ywyname FROM SPRKCX_V" << QStringList{"I1|01|主仓|张三"};
    QTest::newRow("kit assembly")
        << "SELECT code, ckname, ywyname, expr2 FROM SPZZCX_V" << QStringList{"Z1|主仓|张三|01"};
    QTest::newRow("kit dismantling")
        << "SELECT code, ckname, ywyname, expr2 FROM SPCXCX_V" << QStringList{"X1|二仓|张三|02"};
    QTest::newRow("losses and overflows")
        << "SELECT code, ckname, ywyname, lx FROM SYDCX_V" << QStringList{"Y1|主仓|张三|报损"};
    // None of the count documents has a salesman, yet all four are expected with ywyname NULL. C3,
    // which was never approved, shows 未审核.
    QTest::newRow("count documents without salesman")
        << "SELECT code, ck, ckname, ywyname, zt FROM SPSJCX_V ORDER BY code"
        << QStringList{"C1|01|主仓|NULL|审核入账", "C2|01|主仓|NULL|审核入账", "C3|01|主仓|NULL|未审核", "C4|02|二仓|NULL|审核入账"};

    // Open orders: not stopped, still running, with a partner.
    QTest::newRow("open purchase orders")
        << "SELECT code, ghs, ghsname, ywy FROM CGDDZZQK_V" << QStringList{"D1|G01|供应商甲|张三"};
    QTest::newRow("open sales orders")
        << "SELECT code, kh, khname FROM XSDDZZQK_V" << QStringList{"E1|K01|客户甲"};

    // Posted documents only.
    QTest::newRow("posted receipts with salesman")
        << "SELECT code, kdrq, ghs, ghsname, ckname, zje, ywyname FROM CGSHHZ_V ORDER BY code"
        << QStringList{"R1|2024-03-01|G01|供应商甲|主仓|8.35|张三", "R2|2024-03-01|G01|供应商甲|主仓|1.75|张三",
                       "R3|2024-03-02|G01|供应商甲|主仓|0.8|张三", "R6|2024-03-03|G01|供应商甲|主仓|1|张三"};
    // S3 is dropped as unposted and S4 for having no warehouse.
    QTest::newRow("posted shipments with warehouse")
        << "SELECT code, kh, khname, ckname, zje FROM XSCHHZ_V ORDER BY code"
        << QStringList{"S1|K01|客户甲|主仓|6", "S2|K01|客户甲|主仓|6"};
    // For A1 on 2024-03-01 the posted lines are R1's 1.10 + 2.20 and R2's 0.70, giving 4, with
    // amounts 2.75 + 5.50 + 1.75 = 10. Unposted R5 is left out. Any binary residue in that
    // quantity sum would show in the rendered text.
    QTest::newRow("supplier deliveries per day, goods and price")
        << "SELECT kdrq, ghscode, ghaname, spcode, spname, sl, dj, sui, je FROM GHSGHCX_V ORDER BY kdrq, spcode"
        << QStringList{"2024-03-01|G01|供应商甲|A1|可乐|4|2.5|0|10", "2024-03-01|G01|供应商甲|B2|雪碧|1|0.1|0|0.1",
                       "2024-03-02|G01|供应商甲|A1|可乐|1|2.5|0|2.5", "2024-03-02|G01|供应商甲|B2|雪碧|8|0.1|0|0.8",
                       "2024-03-03|G01|供应商甲|B2|雪碧|10|0.1|0|1"};
    // For A1 on 2024-03-01, S1 has 1 and S2 has 2, so 3 at 3.00 gives 9. S3 belongs to K02 and is
    // unposted, so it is absent. S4 counts even though it has no warehouse.
    QTest::newRow("customer sales per day, goods and price")
        << "SELECT kdrq, khcode, khname, spcode, sl, dj, je FROM KHXSHZ_V ORDER BY kdrq, spcode"
        << QStringList{"2024-03-01|K01|客户甲|A1|3|3|9", "2024-03-01|K01|客户甲|C3|0.5|6|3",
                       "2024-03-02|K01|客户甲|B2|15|0.1|1.5"};
    // Only R1 is expected: 8.35 − 0.10 = 8.25. R2 is fully paid, R3 was paid 0.7 + 0.1 against
    // 0.80, R4 has no payment, R5 is unposted and R6 is overpaid, so none of them is listed.
    QTest::newRow("payables: partly paid only")
        << "SELECT code, ghs, ghsname, ck, zje, yfje, ce, ywyname FROM CGYFK_V ORDER BY code"
        << QStringList{"R1|G01|供应商甲|01|8.35|0.1|8.25|张三"};
    // S1 was never paid and shows yfje 0, so ce = 6. S4 stays in with a NULL warehouse. S2 is paid
    // in full and S3 is unposted.
    QTest::newRow("receivables: also without warehouse")
        << "SELECT code, kh, khname, ck, zje, yfje, ce FROM XSYSK_V ORDER BY code"
        << QStringList{"S1|K01|客户甲|01|6|0|6", "S4|K01|客户甲|NULL|1.5|0|1.5"};

    // Lines of every document, posted or not; the detail views keep their order.
    QTest::newRow("purchase detail in date and goods order")
        << "SELECT kdrq, spcode, spname, jldw, bzgg, ss, sl, dj, je, lb, barcode, mainghs FROM CGSHMX_V"
        << QStringList{"2024-03-01|A1|可乐|瓶|12|5.1|5.1|2.5|12.75|A饮料|6901|G01",
                       "2024-03-01|B2|雪碧|瓶|12|1|1|0.1|0.1|A饮料|6902|NULL",
                       "2024-03-02|A1|可乐|瓶|12|1|1|2.5|2.5|A饮料|6901|G01",
                       "2024-03-02|B2|雪碧|瓶|12|8|8|0.1|0.8|A饮料|6902|NULL",
                       "2024-03-03|B2|雪碧|瓶|12|10|10|0.1|1|A饮料|6902|NULL"};
    // A1 on 2024-03-01 adds S1, S2 and unposted S3: 1 + 2 + 1 = 4 at 3, giving 12.
    QTest::newRow("sales detail in date and goods order")
        << "SELECT kdrq, spcode, sl, dj, je, lb FROM XSCHMX_V"
        << QStringList{"2024-03-01|A1|4|3|12|A饮料", "2024-03-01|C3|0.5|6|3|B零食", "2024-03-02|B2|15|0.1|1.5|A饮料"};
    // Day 1 category A饮料 is A1 at 5.1 plus B2 at 1, giving 6.1, with amounts 12.75 + 0.10 = 12.85.
    // Day 2 is 1 + 8 = 9, with amounts 2.5 + 0.8 = 3.3.
    QTest::newRow("purchases per day and category")
        << "SELECT kdrq, lb, sl, je FROM LBJHCX_V ORDER BY kdrq, lb"
        << QStringList{"2024-03-01|A饮料|6.1|12.85", "2024-03-02|A饮料|9|3.3", "2024-03-03|A饮料|10|1"};
    // K02's only shipment, S3, is unposted but still counts here as 1 at 3.
    QTest::newRow("customer sales per day and category")
        << "SELECT kdrq, lb, khcode, khanme, sl, je FROM khlbxs_V ORDER BY kdrq, lb, khcode"
        << QStringList{"2024-03-01|A饮料|K01|客户甲|3|9", "2024-03-01|A饮料|K02|客户乙|1|3",
                       "2024-03-01|B零食|K01|客户甲|0.5|3", "2024-03-02|A饮料|K01|客户甲|15|1.5"};

    // Stock.
    QTest::newRow("stock of goods in use")
        << "SELECT ckcode, ckname, spcode, spname, lb, barcode, kcsl, jhj, mainghs FROM SPKCDA_V "
           "WHERE spcode IN ('A1', 'B2', 'C3') ORDER BY ckcode, spcode"
        << QStringList{"01|主仓|A1|可乐|A饮料|6901|1.5|2.5|G01", "01|主仓|B2|雪碧|A饮料|6902|1.5|0.01|NULL",
                       "02|二仓|A1|可乐|A饮料|6901|10|2.5|G01"};
    // The kit pickers compare the flag with a quoted '1', as their SQL is written.
    QTest::newRow("kits in a warehouse")
        << "SELECT spcode, kcsl FROM SPKCDA_V WHERE ckcode = '02' AND zhsp = '1'" << QStringList{"K9|0.2"};
    // For 01/B2, 1.5 × 0.01 = 0.015 is a half-way value at two places and must keep all three
    // decimals. For 01/A1 the amounts are 1.5 × 2.5 = 3.75, 1.5 × 2.14 = 3.21 and 1.5 × 3 = 4.5.
    QTest::newRow("stock values at exact scale")
        << "SELECT ckcode, spcode, kcsl, hsjjje, wsjjje, lsje FROM KCJE_V WHERE spcode IN ('A1', 'B2') ORDER BY ckcode, spcode"
        << QStringList{"01|A1|1.5|3.75|3.21|4.5", "01|B2|1.5|0.015|0.015|0.15", "02|A1|10|25|21.4|30"};
    // B2 has no main supplier and drops out. C3 also drops out, even though it has supplier G02,
    // because its sybz is 0.
    QTest::newRow("stock limits need a main supplier")
        << "SELECT ckcode, spcode, kcsl, mainghs, ghsname FROM KCYJ_V WHERE spcode IN ('A1', 'B2', 'C3') ORDER BY ckcode, spcode"
        << QStringList{"01|A1|1.5|G01|供应商甲", "02|A1|10|G01|供应商甲"};
    // In 01, A饮料 is 1.5 + 1.5 = 3 and B零食 is C3's −2.2. In 02, B零食 is C3's 0.1 plus K9's 0.2,
    // which must print as 0.3, not as a binary residue.
    QTest::newRow("category stock counts goods not in use")
        << "SELECT code, name, lb, kcsl FROM LBKCHZ_V ORDER BY code, lb"
        << QStringList{"01|主仓|A饮料|3", "01|主仓|B零食|-2.2", "02|二仓|A饮料|10", "02|二仓|B零食|0.3"};
    // This sums the detail rows per warehouse and category, rounded to 4 places. The result must
    // match the LBKCHZ_V figures above row for row.
    QTest::newRow("category stock rows sum to the category stock")
        << "SELECT code, name, lb, ROUND(SUM(kcsl), 4) FROM LBKCMX_V GROUP BY code, name, lb ORDER BY code, lb"
        << QStringList{"01|主仓|A饮料|3", "01|主仓|B零食|-2.2", "02|二仓|A饮料|10", "02|二仓|B零食|0.3"};
    // There is one row per stock row with a main supplier, so B2 is absent. C3 is listed even
    // though it is not in use: −2.2 × 4 = −8.8 and −2.2 × 3.42 = −7.524.
    QTest::newRow("supplier stock, one row per stock row")
        << "SELECT ghscode, ghsname, spcode, kcsl, jhj, hsje, wsjj, wsje FROM GHSKCCX_V ORDER BY ghscode, spcode, kcsl"
        << QStringList{"G01|供应商甲|A1|1.5|2.5|3.75|2.14|3.21", "G01|供应商甲|A1|10|2.5|25|2.14|21.4",
                       "G02|供应商乙|C3|-2.2|4|-8.8|3.42|-7.524", "G02|供应商乙|C3|0.1|4|0.4|3.42|0.342"};
    // B2 has no stock row in 02, yet the pair still appears. With no ORDER BY, 01 must come before
    // 02 in the view's own order.
    QTest::newRow("every warehouse and goods pair in warehouse order")
        << "SELECT ckcode, spcode FROM CKSP_V WHERE spcode = 'B2'" << QStringList{"01|B2", "02|B2"};
    // The pair 02/B2 has no stock row, so kcsl comes back NULL rather than 0.
    QTest::newRow("pairs without a stock row")
        << "SELECT ckcode, ckname, spcode, spname, kcsl FROM SPKC_V WHERE spcode = 'B2' ORDER BY ckcode"
        << QStringList{"01|主仓|B2|雪碧|1.5", "02|二仓|B2|雪碧|NULL"};

    // Till sales, settlement and promotions.
    QTest::newRow("till sales per goods, day and price")
        << "SELECT spcode, name, lb, dj, sl, xsje, zkje, xsrq, lbid, jhj, mainghs, ghscode FROM sprxshz_v "
           "WHERE spcode IN ('A1', 'B2') ORDER BY spcode, xsrq, dj"
        << QStringList{"A1|可乐|A饮料|2.8|1.1|3.08|0|2024-03-01|1|2.5|供应商甲|G01",
                       "A1|可乐|A饮料|3|1|3|0.01|2024-03-01|1|2.5|供应商甲|G01",
                       "B2|雪碧|A饮料|0.1|3|0.3|0|2024-03-01|1|0.01|NULL|NULL"};
    // The line-level view grouped by the same keys, with sums rounded to 4 places, must give
    // exactly the rows of sprxshz_v above.
    QTest::newRow("till lines with their goods sum to the goods, day and price rows")
        << "SELECT spcode, name, lb, dj, ROUND(SUM(sl), 4), ROUND(SUM(je), 4), ROUND(SUM(zkje), 4), xsrq, jhj, "
           "mainghs, ghscode FROM SPXSMX_V WHERE spcode IN ('A1', 'B2') "
           "GROUP BY spcode, name, lb, dj, xsrq, jhj, mainghs, ghscode ORDER BY spcode, xsrq, dj"
        << QStringList{"A1|可乐|A饮料|2.8|1.1|3.08|0|2024-03-01|2.5|供应商甲|G01",
                       "A1|可乐|A饮料|3|1|3|0.01|2024-03-01|2.5|供应商甲|G01",
                       "B2|雪碧|A饮料|0.1|3|0.3|0|2024-03-01|0.01|NULL|NULL"};
    // Both lines of X1 are listed separately. Ordering by sl puts 0.345 before 0.655.
    QTest::newRow("till lines of a sale")
        << "SELECT xsid, spcode, name, lb, dj, sl, je, zkje, lbid FROM spxs_s_v WHERE xsid = 'X1' ORDER BY sl"
        << QStringList{"X1|A1|可乐|A饮料|3|0.345|1.035|0|1", "X1|A1|可乐|A饮料|3|0.655|1.965|0.01|1"};
    // Day 1 A饮料 is 1 + 1.1 + 3 = 5.1, with amounts 3 + 3.08 + 0.30 = 6.38. Day 2 B零食 is C3's 1
    // plus 1001's 2 + 0.5, giving 3.5, with amounts 6 + 2.4 + 0.6 = 9.
    QTest::newRow("till sales per category and day")
        << "SELECT xsrq, lb, sl, je, zkje FROM LBXSHZ_V ORDER BY xsrq, lb"
        << QStringList{"2024-03-01|A饮料|5.1|6.38|0.01", "2024-03-02|B零食|3.5|9|0"};
    // B2 and 1001 have no main supplier, so their till lines are missing from the supplier rows.
    QTest::newRow("till sales per supplier")
        << "SELECT xsrq, ghscode, ghsname, spcode, spname, dj, sl, je, zkje FROM GHSXSCX_V ORDER BY xsrq, spcode, dj"
        << QStringList{"2024-03-01|G01|供应商甲|A1|可乐|2.8|1.1|3.08|0", "2024-03-01|G01|供应商甲|A1|可乐|3|1|3|0.01",
                       "2024-03-02|G02|供应商乙|C3|薯片|6|1|6|0"};
    // Only lines with sfcx '是' appear. For A1, 1.1 at 2.8 gives 3.08, against a retail price of 3
    // giving 3.3. For 1001, 2 + 0.5 = 2.5 at 1.2 gives 3, against 1.5 giving 3.75.
    QTest::newRow("sales at promotion price beside the retail price")
        << "SELECT xsrq, spcode, name, barcode, mainghs, sl, cxj, cxje, yj, yjje FROM CXSPXSCX_V ORDER BY xsrq, spcode"
        << QStringList{"2024-03-01|A1|可乐|6901|G01|1.1|2.8|3.08|3|3.3", "2024-03-02|1001|口香糖|NULL|NULL|2.5|1.2|3|1.5|3.75"};
    // H001 is tied only to X2, so both of X2's lines are expected and no others.
    QTest::newRow("member purchases")
        << "SELECT hyid, hyname, xsid, xsrq, code, name, dj, sl, je FROM hyxf_v ORDER BY code"
        << QStringList{"H001|会员甲|X2|2024-03-01|A1|可乐|2.8|1.1|3.08", "H001|会员甲|X2|2024-03-01|B2|雪碧|0.1|3|0.3"};
    // Cashier S1's cash payments are 145 from X1 plus 1020 from X2, giving 1165. The cheque is
    // X2's 95. The status value 未结款 comes from the view, not from the fixture.
    QTest::newRow("a cashier's unsettled payments per method")
        << "SELECT code, name, SUM(fkje) FROM syjk_v WHERE zt = '未结款' AND skyid = 'S1' GROUP BY code, name ORDER BY code"
        << QStringList{"01|现金|1165", "02|支票|95"};
    // On 2024-03-05, 1160 − 1165 = −5. The two 03-06 rows, 0.1 and 0.2, are combined to 0.3 with
    // ce −0.3, printed exactly. Cashier S9 has no skyda row and is not listed.
    QTest::newRow("settlements per day, cashier and method")
        << "SELECT jkrq, syy, skyname, fkfs, ysje, ssje, ce FROM syyjkcx_v ORDER BY jkrq"
        << QStringList{"2024-03-05|S1|收银一|现金|1165|1160|-5", "2024-03-06|S1|收银一|现金|0.3|0|-0.3"};
    // The promotion for ZZ names goods that are not in SPDA and is dropped. With no ORDER BY, B2
    // must come before A1, which is the order they were inserted.
    QTest::newRow("promotions in the order they were added")
        << "SELECT spcode, name, jldw, cxj, lsj, rq_s FROM xscx_v"
        << QStringList{"B2|雪碧|瓶|0.08|0.1|2024-03-01", "A1|可乐|瓶|2.5|3|2024-03-01"};
    // The rcx_s spcode was inserted from the number 1001, while till lines hold '1001', and the
    // two must still match. Here yjje = sl × y_lsj and ce = yjje − je, so 0.5 × 1.5 = 0.75 and
    // 0.75 − 0.6 = 0.15.
    QTest::newRow("till lines at a promotion document's price, codes compared as text")
        << "SELECT code, spcode, spname, dw, sl, y_lsj, yjje, dj, je, ce, xsrq FROM sprcxcx ORDER BY sl"
        << QStringList{"10000|1001|口香糖|条|0.5|1.5|0.75|1.2|0.6|0.15|2024-03-02",
                       "10000|1001|口香糖|条|2|1.5|3|1.2|2.4|0.6|2024-03-02"};
    // The two lines above are summed: 0.5 + 2 = 2.5, 0.75 + 3 = 3.75, 0.6 + 2.4 = 3 and 0.15 + 0.6
    // = 0.75.
    QTest::newRow("promotion document sales summed")
        << "SELECT code, spcode, sl, yjje, dj, je, ce FROM sprcxcx_v" << QStringList{"10000|1001|2.5|3.75|1.2|3|0.75"};

    // Stocktake and kits.
    QTest::newRow("approved counts summed per warehouse and goods")
        << "SELECT ckcode, spcode, kcsl FROM PDGX_V ORDER BY ckcode, spcode" << QStringList{"01|A1|3.75", "02|B2|0.3"};
    // The trailing empty field is spsl, which must come back as an empty string, not NULL.
    QTest::newRow("count sheet with an empty count column")
        << "SELECT ckcode, ckname, spcode, spname, zcsl, spsl FROM pdzcb_v ORDER BY ckcode, spcode"
        << QStringList{"01|主仓|A1|可乐|1.5|", "02|二仓|B2|雪碧|0|"};
    // Every amount is quantity × jhj. For 01/A1 that is 1.5 × 2.5 = 3.75, 3.75 × 2.5 = 9.375 and
    // 2.25 × 2.5 = 5.625. For 02/B2, 0.3 × 0.01 = 0.003.
    QTest::newRow("stocktake gains and losses at cost")
        << "SELECT ckcode, ckname, spcode, zcsl, zcje, spsl, spje, yksl, ykje, jhj FROM PDYKCX_V ORDER BY ckcode, spcode"
        << QStringList{"01|主仓|A1|1.5|3.75|3.75|9.375|2.25|5.625|2.5", "02|二仓|B2|0|0|0.3|0.003|0.3|0.003|0.01"};
    // Component ZZ has no SPDA row and is dropped, leaving the two named components of K9.
    QTest::newRow("kit recipe with component names")
        << "SELECT code, spcode, name, sl FROM ZHSPDA_V ORDER BY id" << QStringList{"K9|A1|可乐|2", "K9|B2|雪碧|3"};
}

void TestViews::figures()
{
    QFETCH(QString, select);
    QFETCH(QStringList, expected);
    // This query uses the shared connection, so it sees the fixture exactly as initTestCase left
    // it.
    QSqlQuery q(m_set->db());
    QVERIFY2(q.exec(select), qPrintable(q.lastError().text()));
    QStringList rows;
    while (q.next()) {
        const QSqlRecord rec = q.record();
        QStringList values;
        for (int i = 0; i < rec.count(); ++i)
            values << render(rec.field(i), q.value(i));
        rows << values.join(QLatin1Char('|'));
    }
    // A failure that happens while fetching rows ends the loop early. This check makes sure it
    // cannot pass as a shorter, equal result.
    QVERIFY2(q.lastError().type() == QSqlError::NoError, qPrintable(q.lastError().text()));
    QCOMPARE(rows, expected);
}

void TestViews::sumsViewsKeepTheRows_data()
{
    QTest::addColumn<QString>("view");
    // An empty condition means the query gets no WHERE clause. The params are bound in order to
    // the '?' placeholders in the condition.
    QTest::addColumn<QString>("condition"); // as a query window or a header filter words it
    QTest::addColumn<QVariantList>("params");
    // Each of the three stock views gets the same eight conditions, named "<view> <label>".
    const QStringList stock = {"SPKCDA_V", "KCJE_V", "KCYJ_V"};
    for (const QString &v : stock) {
        // The helper builds the row name and also streams the view, so each call below only adds
        // the condition and its params.
        const auto row = [&](const char *name) -> QTestData & { return QTest::newRow(qPrintable(v + QLatin1Char(' ') + QLatin1String(name))) << v; };
        row("every row") << QString() << QVariantList();
        row("name typed") << "spname = ?" << QVariantList{QStringLiteral("可乐")};
        // The lower-case "b2" is meant to meet both the upper-case goods code and barcode B2 and
        // the edge stock row stored as 'b2'.
        row("code or barcode, other case") << "(spcode = ? OR barcode = ?)" << QVariantList{QStringLiteral("b2"), QStringLiteral("b2")};
        // In C++ the escape literal '\\' becomes ESCAPE '\' in the SQL. The pattern %1% matches
        // any code or barcode that contains a 1.
        row("code pattern") << "(spcode LIKE ? ESCAPE '\\' OR barcode LIKE ? ESCAPE '\\')"
                            << QVariantList{QStringLiteral("%1%"), QStringLiteral("%1%")};
        row("store") << "ckcode = ?" << QVariantList{QStringLiteral("01")};
        row("empty name box") << "spname IS NOT NULL" << QVariantList();
        row("negative stock") << "kcsl < 0" << QVariantList();
        // The bound value is the double 1.5, compared with the stock rounded to two places, the
        // way a header filter on a number is worded.
        row("header filter on a number") << "ROUND(kcsl, 2) = ?" << QVariantList{1.5};
    }
    QTest::newRow("GHSKCCX_V every row") << "GHSKCCX_V" << QString() << QVariantList();
    QTest::newRow("GHSKCCX_V supplier, other case") << "GHSKCCX_V" << "ghscode = ?" << QVariantList{QStringLiteral("g01")};
    QTest::newRow("GHSKCCX_V supplier pattern") << "GHSKCCX_V" << "ghscode LIKE ? ESCAPE '\\'" << QVariantList{QStringLiteral("G%")};
    QTest::newRow("GHSKCCX_V code or barcode") << "GHSKCCX_V" << "(spcode = ? OR barcode = ?)"
                                               << QVariantList{QStringLiteral("a1"), QStringLiteral("a1")};
    // Both amounts are compared against the integer 0. Each twin must keep the rows whose computed
    // amounts are positive.
    QTest::newRow("GHSKCCX_V sums of amounts") << "GHSKCCX_V" << "hsje > ? AND wsje > ?" << QVariantList{0, 0};
}

// A view's *_SUMS twin, which the query windows count and sum over, holds the
// same rows with the same values in every column it has, under each kind of
// condition; also with the rows the left-out joins could drop: a stock row of
// goods that were deleted, of goods not in use, without a warehouse, naming
// its goods in another case, and goods without a main supplier; and goods
// without stock whose prices are below zero or missing (E5). Every
// condition finds rows in every view (D4, with a main supplier, is below
// zero and has B2 for its barcode), so the two are compared on rows.
void TestViews::sumsViewsKeepTheRows()
{
    QFETCH(QString, view);
    QFETCH(QString, condition);
    QFETCH(QVariantList, params);
    // These edge rows cover the cases a join in the twin could lose: 'ZZ' is not in SPDA, one row
    // has a NULL warehouse, one is 'b2' in lower case, and D4 and E5 are new goods. D4's row with
    // −1.25 only exists if a stock row for 02/D4 is already there.
    const QStringList edges = {"INSERT INTO SPKCDA (ckcode, spcode, kcsl, kkdl) VALUES ('01', 'ZZ', 3, 0)",
                               "INSERT INTO SPKCDA (ckcode, spcode, kcsl, kkdl) VALUES (NULL, 'A1', 4, 0)",
                               "INSERT INTO SPKCDA (ckcode, spcode, kcsl, kkdl) VALUES ('02', 'b2', -0.5, 0)",
                               "INSERT INTO SPDA (code, name, lb, barcode, mainghs, jhj, wsjj, lsj) "
                               "VALUES ('D4', '汽水', 'A饮料', 'B2', 'G01', 1.20, 1.00, 2.00)",
                               "UPDATE SPKCDA SET kcsl = -1.25 WHERE ckcode = '02' AND spcode = 'D4'",
                               "INSERT INTO SPDA (code, name, lb, barcode, mainghs, jhj, wsjj, lsj) "
                               "VALUES ('E5', '空瓶', 'A饮料', NULL, 'G01', -0.5, NULL, 0)"};
    // The guard runs on every exit, including the early return of a failed QVERIFY. Each data row
    // therefore starts from the plain fixture, and the stock rows made for D4 and E5 are removed
    // along with the ones inserted here.
    const auto undo = qScopeGuard([&] {
        m_set->exec("DELETE FROM SPKCDA WHERE spcode IN ('ZZ', 'D4', 'E5') OR ckcode IS NULL OR (ckcode = '02' AND spcode = 'b2')");
        m_set->exec("DELETE FROM SPDA WHERE code IN ('D4', 'E5')");
    });
    // If one edge statement fails, the test stops there and the guard still undoes the rows that
    // were already added.
    for (const QString &e : edges)
        QVERIFY2(m_set->exec(e), qPrintable(e));
    const QString twin = view + QLatin1String("_SUMS");
    QSqlQuery q(m_set->db());
    // The condition 1 = 0 returns no rows but still gives the twin's record. Only the twin's own
    // columns are then read from both sources, so the plain view may have more columns.
    QVERIFY2(q.exec(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(twin)), qPrintable(q.lastError().text()));
    QStringList columns;
    for (int i = 0; i < q.record().count(); ++i)
        columns << q.record().fieldName(i);
    // The same SELECT, with the twin's column list, the condition, the bound params and ORDER BY
    // spcode, ckcode, runs against whichever source is named.
    const auto rows = [&](const QString &from) {
        QSqlQuery r(m_set->db());
        r.prepare(QStringLiteral("SELECT %1 FROM %2%3 ORDER BY spcode, ckcode")
                      .arg(columns.join(QLatin1String(", ")), from,
                           condition.isEmpty() ? QString() : QLatin1String(" WHERE ") + condition));
        for (const QVariant &p : params)
            r.addBindValue(p);
        QStringList out;
        // A failed exec is turned into a single "error: ..." line, so the failure text shows in
        // the comparison instead of breaking off the lambda.
        if (!r.exec())
            return QStringList{QLatin1String("error: ") + r.lastError().text()};
        while (r.next()) {
            QStringList values;
            for (int i = 0; i < columns.size(); ++i)
                values << render(r.record().field(i), r.value(i));
            out << values.join(QLatin1Char('|'));
        }
        return out;
    };
    const QStringList expected = rows(view);
    // value(0) on an empty list gives an empty string. That passes this check and is then caught
    // by the isEmpty check on the next line.
    QVERIFY2(!expected.value(0).startsWith(QLatin1String("error: ")), qPrintable(expected.value(0)));
    // An empty result would let two empty lists compare equal, so each condition must find at
    // least one row in the plain view.
    QVERIFY(!expected.isEmpty());
    // The twin must produce the same rows, in the same order and with the same rendered values, as
    // the view under the same condition.
    QCOMPARE(rows(twin), expected);
}

// This expands to a main function that creates a QCoreApplication, with no GUI, and runs every
// TestViews slot.
QTEST_GUILESS_MAIN(TestViews)
#include "tst_views.moc"
