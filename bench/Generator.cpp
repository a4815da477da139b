/*
 * Fills a new account set with synthetic business data through set-based INSERT … SELECT
 * statements, deriving each value arithmetically from a series number. run() executes fixed steps
 * in order: master data, orders, receipts and shipments, returns and stock documents, header
 * totals (bulk only), payments, till sales, and finally posting. Each step runs in one transaction
 * and is timed for the progress callback. In bulk mode the line triggers are suspended and posting
 * is done afterwards by large UPDATEs; otherwise the triggers stay on and each document is
 * approved with its own UPDATE. Statistics are gathered last.
 */
#include "Generator.h"

#include "Connections.h"
#include "Dialect.h"
#include "TriggerSwitch.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

namespace tevaro::bench {

namespace {

// This is the state that bulk-loaded documents get, and the text that postSetBased() treats as
// posted.
const QString kApproved = QStringLiteral("审核入账");
// Documents the slow mode approves later, one by one.
const QString kToApprove = QStringLiteral("待审");

// Line tables whose row triggers keep header totals, and the till line table
// whose trigger moves stock: suspended during a bulk load.
const QStringList kBulkSuspended = {
    QStringLiteral("CGDD002"), QStringLiteral("XSDD002"), QStringLiteral("CGSH002"), QStringLiteral("CGTH002"),
    QStringLiteral("XSCH002"), QStringLiteral("XSTH002"), QStringLiteral("spxs_s"),
};

} // namespace

// m_approved is the state most documents are written with: already posted for a bulk load, or
// awaiting approveOneByOne() otherwise.
Generator::Generator(QSqlDatabase db, const GeneratorSizes &sizes, Mode mode)
    : m_db(std::move(db)), m_sizes(sizes), m_mode(mode), m_sql(Dialect::of(m_db).backend()),
      m_approved(mode == Mode::Bulk ? kApproved : kToApprove)
{
}

// ------------------------------------------------------------------ formulas

QString Generator::code(const QString &i) const
{
    // Builds a document code from the row number: day i mod Days as yyyyMMdd, then the sequence
    // within that day, i / Days + 1, padded to three digits. With Days = 365, i = 400 gives day 35
    // followed by "002". payments() reads this sequence back with substr(code, 9).
    return m_sql.ymd(QStringLiteral("(%1) % %2").arg(i).arg(GeneratorSizes::Days)) + QStringLiteral(" || ")
           + m_sql.pad(QStringLiteral("(%1) / %2 + 1").arg(i).arg(GeneratorSizes::Days), 3);
}

// Uses the same day as code(), so each document's date agrees with its code.
QString Generator::kdrq(const QString &i) const
{
    return m_sql.day(QStringLiteral("(%1) % %2").arg(i).arg(GeneratorSizes::Days));
}

QString Generator::state(const QString &i) const
{
    // Every tenth row (i mod 10 = 9) is left unapproved and the rest get m_approved: i = 19 stays
    // unapproved, while i = 20 is approved.
    return QStringLiteral("CASE WHEN (%1) % 10 = 9 THEN '未审核' ELSE '%2' END").arg(i, m_approved);
}

QString Generator::goodsCode(const QString &g) const
{
    // Builds 'SP' plus a six-digit goods number: g = 42 gives SP000042. The last two characters
    // are the number's last two digits, which the promotion filter substr(code, 7) = '03' in
    // masters() relies on.
    return QStringLiteral("'SP' || ") + m_sql.pad(g, 6);
}

QString Generator::goodsName(const QString &g) const
{
    return QStringLiteral("'商品' || ") + m_sql.pad(g, 6);
}

QString Generator::warehouse(const QString &x) const
{
    // Warehouse codes run from C01 upward as 1 + x mod warehouses: with 4 warehouses, x = 5 gives
    // C02. These match the CKDA rows that masters() inserts with 1 + s.n.
    return QStringLiteral("'C' || ") + m_sql.pad(QStringLiteral("1 + (%1) % %2").arg(x).arg(m_sizes.warehouses), 2);
}

QString Generator::supplier(const QString &x) const
{
    // The number wraps at the supplier count, so every reference hits a GHSDA row that masters()
    // inserted; customer() wraps at the customer count in the same way.
    return QStringLiteral("'G' || ") + m_sql.pad(QStringLiteral("(%1) % %2").arg(x).arg(m_sizes.suppliers), 4);
}

QString Generator::customer(const QString &x) const
{
    return QStringLiteral("'K' || ") + m_sql.pad(QStringLiteral("(%1) % %2").arg(x).arg(m_sizes.customers), 4);
}

QString Generator::staffCode(const QString &x) const
{
    // Staff numbers wrap at 20, matching the 20 RYDA rows in masters().
    return QStringLiteral("'Y' || ") + m_sql.pad(QStringLiteral("(%1) % 20").arg(x), 2);
}

QString Generator::staffName(const QString &x) const
{
    return QStringLiteral("'业务员' || ") + m_sql.pad(QStringLiteral("(%1) % 20").arg(x), 2);
}

QString Generator::costPrice(const QString &g)
{
    // The cost price runs from 1.00 to 90.99: g = 10 gives 370 mod 9000 = 370, so 1 + 3.70 = 4.70.
    // retailPrice() multiplies by 1.3, giving 6.11.
    return QStringLiteral("ROUND(1 + ((%1) * 37 % 9000) / 100.0, 2)").arg(g);
}

QString Generator::retailPrice(const QString &g)
{
    return QStringLiteral("ROUND(%1 * 1.3, 2)").arg(costPrice(g));
}

QString Generator::taxRate(const QString &g)
{
    // The tax rate is 13 for every fourth goods (g mod 4 = 0) and 0 otherwise.
    return QStringLiteral("CASE WHEN (%1) % 4 = 0 THEN 13 ELSE 0 END").arg(g);
}

QString Generator::packSize(const QString &g)
{
    // The pack size runs from 1 to 12. Callers split a quantity into whole packs and a remainder:
    // q = 17 with pack 5 gives 3 packs and 2 left.
    return QStringLiteral("(1 + (%1) % 12)").arg(g);
}

// inner must be a SELECT yielding i (document), g (goods) and q (quantity), and also dd for tables
// other than orders. Its {series} becomes documents × LinesPerDocument numbers. Order tables
// (…DD002) get shsl 0 and no ddcode. The amount includes tax: 3 units at 4.70 with 13% gives
// 15.93.
QString Generator::tradeLines(const QString &table, qint64 documents, const QString &inner, bool retail) const
{
    const QString price = retail ? retailPrice(QStringLiteral("x.g")) : costPrice(QStringLiteral("x.g"));
    const QString tax = taxRate(QStringLiteral("x.g"));
    const QString pack = packSize(QStringLiteral("x.g"));
    const QString ddcode = table.endsWith(QLatin1String("DD002"))
                               ? QString()
                               : QStringLiteral(", ddcode");
    const QString ddvalue = ddcode.isEmpty() ? QString() : QStringLiteral(", x.dd");
    const QString shsl = table.endsWith(QLatin1String("DD002")) ? QStringLiteral(", shsl") : QString();
    const QString shslValue = shsl.isEmpty() ? QString() : QStringLiteral(", 0");
    // The first arg() call fills %1–%9, and the second fills the lowest markers left, %10–%12,
    // with the order-only columns and the inner SELECT.
    return QStringLiteral("INSERT INTO %1 (code, spcode, spname, jldw, bzgg, js, ss, sl, dj, sui, je%2%3) "
                          "SELECT %4, %5, %6, '个', %7, x.q / %7, x.q % %7, x.q, %8, %9, "
                          "ROUND(x.q * %8 * (100 + %9) / 100.0, 2)%10%11 FROM (%12) x")
        .arg(table, ddcode, shsl, code(QStringLiteral("x.i")), goodsCode(QStringLiteral("x.g")),
             goodsName(QStringLiteral("x.g")), pack, price, tax)
        .arg(ddvalue, shslValue,
             QString(inner).replace(QLatin1String("{series}"),
                                    m_sql.series(documents * GeneratorSizes::LinesPerDocument)));
}

// Builds ten lines per transfer or stock-in document, with no tax and the amount valued at the
// cost price.
QString Generator::stockLines(const QString &table, qint64 documents, int salt, const QString &quantity) const
{
    // Line j of document i gets goods (i·7919 + j·10007 + salt) mod goods, so each table's salt
    // shifts which goods it touches.
    const QString g = QStringLiteral("(y.i * 7919 + y.j * 10007 + %1) % %2").arg(salt).arg(m_sizes.goods);
    const QString inner = QStringLiteral("SELECT y.i AS i, %1 AS g, %2 AS q FROM "
                                         "(SELECT n / 10 AS i, n % 10 AS j FROM %3) y")
                              .arg(g, quantity, m_sql.series(documents * GeneratorSizes::LinesPerDocument));
    const QString pack = packSize(QStringLiteral("x.g"));
    const QString cost = costPrice(QStringLiteral("x.g"));
    return QStringLiteral("INSERT INTO %1 (code, spcode, spname, jldw, bzgg, js, ss, sl, jhj, je) "
                          "SELECT %2, %3, %4, '个', %5, x.q / %5, x.q % %5, x.q, %6, ROUND(x.q * %6, 2) "
                          "FROM (%7) x")
        .arg(table, code(QStringLiteral("x.i")), goodsCode(QStringLiteral("x.g")), goodsName(QStringLiteral("x.g")),
             pack, cost, inner);
}

// ------------------------------------------------------------------ plumbing

bool Generator::exec(const QString &sql)
{
    QSqlQuery q(m_db);
    if (!q.exec(sql)) {
        // The first 600 characters of the failing statement are kept with the error; run() hands
        // this text back to its caller.
        m_error = q.lastError().text() + QStringLiteral("\n  in: ") + sql.left(600);
        return false;
    }
    return true;
}

bool Generator::inTransaction(const QStringList &statements)
{
    // All statements commit together. On the first failing statement it returns before commit,
    // with the statement's error in m_error.
    Transaction tx(m_db);
    if (!tx.begun()) {
        m_error = tx.error();
        return false;
    }
    for (const QString &s : statements)
        if (!exec(s))
            return false;
    if (!tx.commit()) {
        m_error = tx.error();
        return false;
    }
    return true;
}

bool Generator::step(const QString &name, const std::function<bool()> &work)
{
    QElapsedTimer t;
    t.start();
    // Progress is reported only for work that succeeded, with its elapsed milliseconds; a failure
    // returns at once with m_error already set.
    if (!work())
        return false;
    if (m_progress)
        m_progress(name, t.elapsed());
    return true;
}

bool Generator::run(QString *error, const Progress &progress)
{
    m_progress = progress;
    if (!m_sizes.valid()) {
        *error = QStringLiteral("sizes out of range for the generator");
        return false;
    }
    // A negative cache_size is in KiB, so this asks for a 256 MiB page cache on this connection;
    // its result is not checked, so it cannot stop the run.
    if (m_sql.backend() == Backend::Sqlite)
        exec(QStringLiteral("PRAGMA cache_size = -262144"));

    TriggerSwitch triggers(m_db);
    // In bulk mode the listed line triggers stay off through every step; resume is called only
    // after all steps have succeeded.
    if (m_mode == Mode::Bulk && !triggers.suspend(kBulkSuspended, &m_error)) {
        *error = m_error;
        return false;
    }
    // The steps run in this order, and && stops at the first failure. Header totals are computed
    // only in bulk mode, because otherwise the line triggers keep them. Posting is either
    // set-based or done one document at a time.
    const bool ok = step(QStringLiteral("master data and stock rows"), [this] { return masters(); })
                    && step(QStringLiteral("orders"), [this] { return orders(); })
                    && step(QStringLiteral("receipts and shipments"), [this] { return receiptsAndShipments(); })
                    && step(QStringLiteral("returns, transfers, stock-in"), [this] { return returnsAndStockDocuments(); })
                    && (m_mode != Mode::Bulk || step(QStringLiteral("header totals"), [this] { return headerTotals(); }))
                    && step(QStringLiteral("payments and collections"), [this] { return payments(); })
                    && step(QStringLiteral("till sales"), [this] { return tillSales(); })
                    && (m_mode == Mode::Bulk
                            ? step(QStringLiteral("posting (set-based)"), [this] { return postSetBased(); })
                            : step(QStringLiteral("posting (one approval per document)"), [this] { return approveOneByOne(); }));
    if (!ok) {
        *error = m_error;
        return false;
    }
    if (!triggers.resume(&m_error)) {
        *error = m_error;
        return false;
    }
    // Statistics are gathered after the triggers are back on, over the fully loaded and posted
    // tables.
    if (!step(QStringLiteral("statistics"), [this] { return analyze(); })) {
        *error = m_error;
        return false;
    }
    return true;
}

// ------------------------------------------------------------------ steps

bool Generator::masters()
{
    const GeneratorSizes &z = m_sizes;
    const QString n = QStringLiteral("s.n");
    QStringList s;
    s << QStringLiteral("INSERT INTO QYDA (code, name) VALUES ('MD01', '基准门店')")
      << QStringLiteral("INSERT INTO DQDA (dqid, dqname) VALUES (1, '华东')")
      << QStringLiteral("INSERT INTO BMDA (bmname) VALUES ('业务部')")
      << QStringLiteral("INSERT INTO CZYDA (czyid, czyname) VALUES ('B01', '基准')")
      << QStringLiteral("INSERT INTO LBDA (lbid, lbname) SELECT s.n, '类别' || %1 FROM %2")
             .arg(m_sql.pad(n, 2), m_sql.series(50))
      << QStringLiteral("INSERT INTO GHSDA (code, name, dq, qc, ye) SELECT %1, '供货商' || %2, '华东', 0, 0 FROM %3")
             .arg(supplier(n), m_sql.pad(n, 4), m_sql.series(z.suppliers))
      << QStringLiteral("INSERT INTO KHDA (code, name, dq, qc, ye) SELECT %1, '客户' || %2, '华东', 0, 0 FROM %3")
             .arg(customer(n), m_sql.pad(n, 4), m_sql.series(z.customers))
      << QStringLiteral("INSERT INTO RYDA (code, name, bm) SELECT %1, %2, '业务部' FROM %3")
             .arg(staffCode(n), staffName(n), m_sql.series(20))
      << QStringLiteral("INSERT INTO HYDA (code, name) SELECT 'H' || %1, '会员' || %1 FROM %2")
             .arg(m_sql.pad(n, 5), m_sql.series(z.members))
      << QStringLiteral("INSERT INTO skyda (skyid, skyname, skypass) SELECT 'S' || %1, '收银员' || %1, NULL FROM %2")
             .arg(m_sql.pad(n, 2), m_sql.series(10))
      << QStringLiteral("INSERT INTO syfkfs (code, name, yn_ce) VALUES ('01', '现金', '是')")
      << QStringLiteral("INSERT INTO syfkfs (code, name, yn_ce) VALUES ('02', '银行卡', '否')")
      << QStringLiteral("INSERT INTO syfkfs (code, name, yn_ce) VALUES ('03', '支付宝', '否')")
      << QStringLiteral("INSERT INTO POSCK (code) VALUES ('C01')")
      << QStringLiteral("INSERT INTO posprntx (text) VALUES ('谢谢惠顾')");
    // The first transaction holds fixed rows and the lists that goods and documents refer to. The
    // 50 categories are named with a two-digit suffix, which matches the lb value goods get from
    // s.n mod 50.
    if (!inTransaction(s))
        return false;
    s.clear();

    // Goods first, while there is no warehouse: the goods trigger then has
    // nothing to do (a bulk load skips it), and each warehouse's trigger makes
    // its stock rows in one statement.
    const QString g = n;
    QStringList goods;
    // In the goods rows, one in twenty (s.n mod 20 = 19) has no main supplier, one in a hundred
    // (mod 100 = 99) gets sybz 0, and each barcode is '69' plus eleven digits.
    goods << QStringLiteral("INSERT INTO SPDA (code, name, lb, jldw, bzgg, barcode, mainghs, jhj, suilu, wsjj, lsj, hyj, "
                        "pfj, jqj, cxj, cxbz, sybz, zhsp, czsp, kcsx, kcxx) "
                        "SELECT %1, %2, '类别' || %3, '个', %4, '69' || %5, "
                        "CASE WHEN %6 % 20 = 19 THEN NULL ELSE %7 END, %8, %9, %8, %10, %10, %8, %8, "
                        "ROUND(%10 * 0.8, 2), 0, CASE WHEN %6 % 100 = 99 THEN 0 ELSE 1 END, 0, 0, 100, 5 FROM %11")
             .arg(goodsCode(g), goodsName(g), m_sql.pad(QStringLiteral("s.n % 50"), 2), packSize(g),
                  m_sql.pad(g, 11), g, supplier(QStringLiteral("s.n * 7")), costPrice(g), taxRate(g))
             .arg(retailPrice(g), m_sql.series(z.goods));
    {
        // Only in bulk mode is the SPDA trigger suspended, and only for this insert. It resumes
        // before the warehouses are inserted, so later goods changes go through it again.
        TriggerSwitch goodsTrigger(m_db);
        if (m_mode == Mode::Bulk && !goodsTrigger.suspend({QStringLiteral("SPDA")}, &m_error))
            return false;
        if (!inTransaction(goods) || !goodsTrigger.resume(&m_error))
            return false;
    }
    // Warehouses come after goods, so their trigger creates the SPKCDA stock rows. The set-based
    // posting only updates existing stock rows and never inserts them.
    s << QStringLiteral("INSERT INTO CKDA (code, name) SELECT %1, '仓库' || %2 FROM %3")
             .arg(warehouse(n), m_sql.pad(QStringLiteral("1 + s.n"), 2), m_sql.series(z.warehouses));
    // One promotion in a hundred goods, all year during shop hours.
    s << QStringLiteral("INSERT INTO xscx_t (spcode, cxj, rq_s, rq_e, time_s, time_e) "
                        "SELECT code, cxj, %1, %2, %3, %4 FROM SPDA WHERE substr(code, 7) = '03'")
             .arg(m_sql.day(QStringLiteral("0")), m_sql.day(QStringLiteral("365")),
                  QStringLiteral("'1900-01-01 08:00:00.000'"), QStringLiteral("'1900-01-01 22:00:00.000'"));
    return inTransaction(s);
}

bool Generator::orders()
{
    // Order headers start with total 0; headerTotals() fills it in bulk mode, and the line
    // triggers fill it otherwise.
    const qint64 nOrders = m_sizes.orders();
    const QString i = QStringLiteral("s.n");
    QStringList s;
    s << QStringLiteral("INSERT INTO CGDD001 (code, kdrq, kdr, ghs, jhrq, zje, ywy, zt, zzzx) "
                        "SELECT %1, %2, 'B01', %3, %2, 0, %4, '正在执行', 0 FROM %5")
             .arg(code(i), kdrq(i), supplier(QStringLiteral("s.n * 13")), staffName(i), m_sql.series(nOrders));
    s << QStringLiteral("INSERT INTO XSDD001 (code, kdrq, kdr, kh, jhrq, zje, ywy, zt, zzzx) "
                        "SELECT %1, %2, 'B01', %3, %2, 0, %4, '正在执行', 0 FROM %5")
             .arg(code(i), kdrq(i), customer(QStringLiteral("s.n * 13")), staffName(i), m_sql.series(nOrders));
    // Order line j of order i: goods (i·7919 + j·10007 [+5]) mod goods, 1 to 20 units.
    const QString inner = QStringLiteral("SELECT y.i AS i, (y.i * 7919 + y.j * 10007 + %1) % %2 AS g, "
                                         "1 + (y.i + y.j) % 20 AS q FROM (SELECT n / 10 AS i, n % 10 AS j FROM {series}) y");
    // Salts 0 and 5 make purchase and sales orders list different goods. Each order has ten lines,
    // since n / 10 is the order and n mod 10 the line, with 1 to 20 units each.
    s << tradeLines(QStringLiteral("CGDD002"), nOrders, inner.arg(0).arg(m_sizes.goods), false);
    s << tradeLines(QStringLiteral("XSDD002"), nOrders, inner.arg(5).arg(m_sizes.goods), true);
    return inTransaction(s);
}

bool Generator::receiptsAndShipments()
{
    const qint64 nOrders = m_sizes.orders();
    const qint64 nDocs = m_sizes.receipts();
    const QString i = QStringLiteral("s.n");
    // Every third receipt (shipment) fills the order i/3 with the order's own
    // goods: exactly, short on its first line (odd orders), or over on its
    // first line (every seventh order, which a purchase order caps).
    const QString linked = QStringLiteral("(%1 % 3 = 0 AND %1 / 3 < %2)").arg(i).arg(nOrders);
    // Receipt i is linked when i mod 3 = 0 and order i / 3 exists: i = 6 links to order 2, i = 7
    // is unlinked, and i = 3·nOrders lies beyond the orders. A linked header takes the supplier of
    // (i / 3)·13, which is the partner its order got from supplier(o·13).
    QStringList s;
    s << QStringLiteral("INSERT INTO CGSH001 (code, kdrq, kdr, fplx, ghs, ck, zje, yfje, ywy, zt) "
                        "SELECT %1, %2, 'B01', '增值税发票', CASE WHEN %3 THEN %4 ELSE %5 END, %6, 0, 0, %7, %8 FROM %9")
             .arg(code(i), kdrq(i), linked, supplier(QStringLiteral("(s.n / 3) * 13")), supplier(QStringLiteral("s.n * 17")),
                  warehouse(i), staffCode(i), state(i), m_sql.series(nDocs));
    s << QStringLiteral("INSERT INTO XSCH001 (code, kdrq, kdr, fplx, KH, ck, zje, yfje, ywy, zt) "
                        "SELECT %1, %2, 'B01', '普通发票', CASE WHEN %3 THEN %4 ELSE %5 END, %6, 0, 0, %7, %8 FROM %9")
             .arg(code(i), kdrq(i), linked, customer(QStringLiteral("(s.n / 3) * 13")), customer(QStringLiteral("s.n * 17")),
                  warehouse(i), staffCode(i), state(i), m_sql.series(nDocs));

    auto inner = [&](int orderSalt, int ownSalt) {
        return QStringLiteral("SELECT y.i AS i, "
                              "CASE WHEN y.l = 1 THEN (y.o * 7919 + y.j * 10007 + %1) %% %3 "
                              "     ELSE (y.i * 7919 + y.j * 10007 + %2) %% %3 END AS g, "
                              "CASE WHEN y.l = 0 THEN 1 + (y.i * 3 + y.j) %% 12 "
                              "     WHEN y.j = 0 AND y.o %% 7 = 0 THEN 3 + (y.o + y.j) %% 20 "
                              "     WHEN y.j = 0 AND y.o %% 2 = 1 THEN (y.o + y.j) %% 20 "
                              "     ELSE 1 + (y.o + y.j) %% 20 END AS q, "
                              "CASE WHEN y.l = 1 THEN %4 END AS dd "
                              "FROM (SELECT n / 10 AS i, n %% 10 AS j, n / 30 AS o, "
                              "      CASE WHEN (n / 10) %% 3 = 0 AND n / 30 < %5 THEN 1 ELSE 0 END AS l FROM {series}) y")
            .replace(QLatin1String("%%"), QLatin1String("%"))
            .arg(QString::number(orderSalt), QString::number(ownSalt), QString::number(m_sizes.goods),
                 code(QStringLiteral("y.o")), QString::number(nOrders));
    };
    // Unlinked lines use their own salts, 13 and 29, so they do not repeat the order pattern.
    s << tradeLines(QStringLiteral("CGSH002"), nDocs, inner(0, 13), false);
    s << tradeLines(QStringLiteral("XSCH002"), nDocs, inner(5, 29), true);
    return inTransaction(s);
}

bool Generator::returnsAndStockDocuments()
{
    const QString i = QStringLiteral("s.n");
    const qint64 nReturns = m_sizes.returns();
    QStringList s;
    s << QStringLiteral("INSERT INTO CGTH001 (code, kdrq, kdr, fplx, ghs, ck, zje, yfje, ywy, zt) "
                        "SELECT %1, %2, 'B01', '增值税发票', %3, %4, 0, 0, %5, %6 FROM %7")
             .arg(code(i), kdrq(i), supplier(QStringLiteral("s.n * 19")), warehouse(QStringLiteral("s.n + 1")),
                  staffCode(i), state(i), m_sql.series(nReturns));
    s << QStringLiteral("INSERT INTO XSTH001 (code, kdrq, kdr, fplx, KH, ck, zje, yfje, ywy, zt) "
                        "SELECT %1, %2, 'B01', '普通发票', %3, %4, 0, 0, %5, %6 FROM %7")
             .arg(code(i), kdrq(i), customer(QStringLiteral("s.n * 19")), warehouse(QStringLiteral("s.n + 1")),
                  staffCode(i), state(i), m_sql.series(nReturns));
    // Returns carry 1 to 3 units per line and no order link (dd is NULL); salts 31 and 41 keep
    // their goods apart from other tables.
    const QString inner = QStringLiteral("SELECT y.i AS i, (y.i * 7919 + y.j * 10007 + %1) % %2 AS g, "
                                         "1 + (y.i + y.j) % 3 AS q, NULL AS dd "
                                         "FROM (SELECT n / 10 AS i, n % 10 AS j FROM {series}) y");
    s << tradeLines(QStringLiteral("CGTH002"), nReturns, inner.arg(31).arg(m_sizes.goods), false);
    s << tradeLines(QStringLiteral("XSTH002"), nReturns, inner.arg(41).arg(m_sizes.goods), true);

    // A transfer moves stock from warehouse(i) to warehouse(i + 1). These differ whenever there
    // are at least two warehouses; with one warehouse, both are C01.
    s << QStringLiteral("INSERT INTO CKDD001 (code, kdrq, dkr, dcck, drck, ywy, zt) SELECT %1, %2, 'B01', %3, %4, %5, %6 FROM %7")
             .arg(code(i), kdrq(i), warehouse(i), warehouse(QStringLiteral("s.n + 1")), staffCode(i), state(i),
                  m_sql.series(m_sizes.transfers()));
    // Transfers move 1 to 5 units per line, while stock-ins add 10 to 59 per line.
    s << stockLines(QStringLiteral("CKDD002"), m_sizes.transfers(), 53, QStringLiteral("1 + (y.i + y.j) % 5"));
    s << QStringLiteral("INSERT INTO SPRK001 (code, kdrq, dkr, ck, ywy, zt) SELECT %1, %2, 'B01', %3, %4, %5 FROM %6")
             .arg(code(i), kdrq(i), warehouse(i), staffCode(i), state(i), m_sql.series(m_sizes.stockIns()));
    s << stockLines(QStringLiteral("SPRK002"), m_sizes.stockIns(), 67, QStringLiteral("10 + (y.i + y.j) % 50"));
    return inTransaction(s);
}

bool Generator::headerTotals()
{
    QStringList s;
    // scale is the number of decimals kept in the header total: XSDD keeps 3 and the rest keep 2.
    const QList<QPair<QString, int>> tables = {{QStringLiteral("CGDD"), 2}, {QStringLiteral("XSDD"), 3},
                                               {QStringLiteral("CGSH"), 2}, {QStringLiteral("CGTH"), 2},
                                               {QStringLiteral("XSCH"), 2}, {QStringLiteral("XSTH"), 2}};
    // Each header's zje becomes the rounded sum of its lines' je; a header with no lines gets 0
    // through COALESCE.
    for (const auto &[t, scale] : tables)
        s << QStringLiteral("UPDATE {H} SET zje = COALESCE((SELECT ROUND(SUM(l.je), {S}) FROM {L} l "
                            "WHERE l.code = {H}.code), 0)")
                 .replace(QLatin1String("{H}"), t + QLatin1String("001"))
                 .replace(QLatin1String("{L}"), t + QLatin1String("002"))
                 .replace(QLatin1String("{S}"), QString::number(scale));
    return inTransaction(s);
}

bool Generator::payments()
{
    // One payment per settled document, numbered like the document it
    // settles: every third posted receipt (shipment), in full or by half.
    const QString pick = QStringLiteral("h.zt <> '未审核' AND CAST(substr(h.code, 9) AS INTEGER) % 3 = 1");
    // substr(h.code, 9) is the three-digit sequence from code(). Sequence mod 3 = 1 picks a third
    // of the documents that are not unapproved; an even sequence pays the full total and an odd
    // one pays half. Sequence 4 is paid in full, sequence 7 by half.
    const QString amount =
        QStringLiteral("CASE WHEN CAST(substr(h.code, 9) AS INTEGER) % 2 = 0 THEN h.zje ELSE ROUND(h.zje / 2, 2) END");
    QStringList s;
    // Each payment takes the code of the document it settles, so each payment line below finds its
    // document by p.code = h.code.
    s << QStringLiteral("INSERT INTO CGFK001 (code, ghs, fkfs, fkje, ywy, kdrq, kdr, yfk, zt) "
                        "SELECT h.code, h.ghs, '现金', %1, h.ywy, h.kdrq, 'B01', 0, '%2' FROM CGSH001 h WHERE %3")
             .arg(amount, m_approved, pick);
    // There is one line per payment: djje is the document total and fkje the amount paid. yfje is
    // left NULL for the posting to fill in.
    s << QStringLiteral("INSERT INTO CGFK002 (code, cgdh, djje, yfje, fkje) "
                        "SELECT p.code, p.code, h.zje, NULL, p.fkje FROM CGFK001 p JOIN CGSH001 h ON h.code = p.code");
    s << QStringLiteral("INSERT INTO XSSK001 (code, kh, fkfs, fkje, ywy, kdrq, kdr, ysk, zt) "
                        "SELECT h.code, h.KH, '现金', %1, h.ywy, h.kdrq, 'B01', 0, '%2' FROM XSCH001 h WHERE %3")
             .arg(amount, m_approved, pick);
    s << QStringLiteral("INSERT INTO XSSK002 (code, cgdh, djje, yfje, fkje) "
                        "SELECT p.code, p.code, h.zje, NULL, p.fkje FROM XSSK001 p JOIN XSCH001 h ON h.code = p.code");
    return inTransaction(s);
}

bool Generator::tillSales()
{
    const int D = GeneratorSizes::Days;
    const QString g = QStringLiteral("x.g");
    // Builds a sale number from the yyMMdd of day k mod D and the sequence k / D + 1 padded to
    // four digits, giving ten characters in all; substr(xsid, 7) reads this sequence back below.
    const QString saleNumber = [&](const QString &k) {
        return m_sql.yymmdd(QStringLiteral("(%1) % %2").arg(k).arg(D)) + QStringLiteral(" || ")
               + m_sql.pad(QStringLiteral("(%1) / %2 + 1").arg(k).arg(D), 4);
    }(QStringLiteral("x.k"));
    // Sale k has five lines; one goods in ten is weighed (0.25 to 2.24), one
    // in a hundred on promotion, every twentieth sale has 10% off.
    const QString price = QStringLiteral("CASE WHEN x.g % 100 = 3 THEN ROUND(%1 * 0.8, 2) ELSE %1 END").arg(retailPrice(g));
    // The price is reduced to 80% for goods with g mod 100 = 3, the same goods that masters() gave
    // promotion rows.
    const QString gross = QStringLiteral("ROUND(x.q * %1, 2)").arg(price);
    // The stored amount is the gross less this discount: a gross of 20.00 with zk 10 gives zkje
    // 2.00 and je 18.00.
    const QString discount = QStringLiteral("ROUND(%1 * x.zk / 100.0, 2)").arg(gross);
    // n / 5 is the sale and n mod 5 its line, so tillLines counts lines and there are tillLines /
    // 5 sales. Goods with g mod 10 = 7 are weighed and sold in quantities of 0.25 to 2.24, others
    // in whole units of 1 to 3. Every twentieth sale has a 10% discount.
    const QString inner = QStringLiteral("SELECT y.k AS k, (y.k * 7919 + y.j * 10007 + 71) % %1 AS g, "
                                         "CASE WHEN ((y.k * 7919 + y.j * 10007 + 71) % %1) % 10 = 7 "
                                         "     THEN (25 + (y.k + y.j) % 200) / 100.0 ELSE 1 + (y.k + y.j) % 3 END AS q, "
                                         "CASE WHEN y.k % 20 = 0 THEN 10 ELSE 0 END AS zk "
                                         "FROM (SELECT n / 5 AS k, n % 5 AS j FROM %2) y")
                              .arg(m_sizes.goods)
                              .arg(m_sql.series(m_sizes.tillLines));
    QStringList s;
    s << QStringLiteral("INSERT INTO spxs_s (xsid, spcode, dj, sl, je, zk, zkje, xsrq, sfcx) "
                        "SELECT %1, %2, %3, x.q, %4 - %5, x.zk, %5, %6, "
                        "CASE WHEN x.g % 100 = 3 THEN '是' ELSE '否' END FROM (%7) x")
             .arg(saleNumber, goodsCode(g), price, gross, discount, m_sql.day(QStringLiteral("x.k % %1").arg(D)), inner);
    // The sale headers from their lines; till, cashier and hour follow the
    // day's sequence number (the last four digits of the sale number).
    const QString seq = QStringLiteral("CAST(substr(l.xsid, 7) AS INTEGER)");
    // Each sale header is built from its lines. The till runs 001–005 from seq mod 5, the cashier
    // S00–S09 matches the ten skyda rows, and the hour runs 08–21 from 8 + seq mod 14.
    s << QStringLiteral("INSERT INTO spxs_m (mdid, posid, xsid, xsrq, skyid, xsje, zkje, xssd) "
                        "SELECT 'MD01', %1, l.xsid, MIN(l.xsrq), 'S' || %2, ROUND(SUM(l.je), 4), ROUND(SUM(l.zkje), 4), %3 "
                        "FROM spxs_s l GROUP BY l.xsid")
             .arg(m_sql.pad(QStringLiteral("1 + %1 % 5").arg(seq), 3), m_sql.pad(QStringLiteral("%1 % 10").arg(seq), 2),
                  m_sql.pad(QStringLiteral("8 + %1 % 14").arg(seq), 2));
    // Card for one sale in three, cash otherwise; sales older than the last
    // week are settled.
    s << QStringLiteral("INSERT INTO syfk (mdid, posid, xsrq, xsid, fkfsid, fkje, zt) "
                        "SELECT mdid, posid, xsrq, xsid, "
                        "CASE WHEN CAST(substr(xsid, 7) AS INTEGER) % 3 = 0 THEN '02' ELSE '01' END, xsje, "
                        "CASE WHEN xsrq < %1 THEN '已结款' ELSE '未结款' END FROM spxs_m")
             .arg(m_sql.day(QString::number(D - 7)));
    // Every fifth sale gets a member. The number after the sale number's first two digits is taken
    // mod members and padded to five digits, matching the 'H' codes in HYDA.
    s << QStringLiteral("INSERT INTO HYXF (hyid, xsid) SELECT 'H' || %1, xsid FROM spxs_m "
                        "WHERE CAST(substr(xsid, 7) AS INTEGER) % 5 = 0")
             .arg(m_sql.pad(QStringLiteral("CAST(substr(xsid, 3) AS INTEGER) % %1").arg(m_sizes.members), 5));
    // The sale headers are built from spxs_s within this same transaction, so they must follow the
    // line insert, and the payments and members must follow the headers.
    return inTransaction(s);
}

bool Generator::postSetBased()
{
    // Freshly loaded tables have no statistics yet; the statements below
    // join large tables and need them to be planned sensibly.
    if (!analyze())
        return false;
    const QString posted = QStringLiteral("h.zt = '审核入账'");
    // Statements run in order within one transaction: order fulfilment, stock, partner balances,
    // then settled amounts. The stock update signs the quantities: plus for receipts, sales
    // returns, stock-ins and transfers in; minus for purchase returns, shipments, transfers out
    // and every till line. Till lines are charged to MIN(code) of POSCK, which is C01, the first
    // warehouse.
    QStringList s;
    // Order fulfilment: of an order's lines for the goods, the highest id
    // takes the received quantity; a purchase order line is capped at its
    // ordered quantity, a sales order line is not.
    for (const auto &[order, source, cap] :
         {std::tuple{QStringLiteral("CGDD"), QStringLiteral("CGSH"), true},
          std::tuple{QStringLiteral("XSDD"), QStringLiteral("XSCH"), false}}) {
        const QString added = QStringLiteral("ROUND(COALESCE(shsl, 0) + t.q, 3)");
        // Adds the received quantity to shsl. A purchase order line is capped at its ordered
        // quantity: 5 ordered and 7 received gives 5. A sales order line keeps 7.
        const QString value = cap ? QStringLiteral("CASE WHEN %1 > sl THEN sl ELSE %1 END").arg(added) : added;
        auto names = [&](QString sql) {
            return sql.replace(QLatin1String("{OH}"), order + QLatin1String("001"))
                .replace(QLatin1String("{OL}"), order + QLatin1String("002"))
                .replace(QLatin1String("{SH}"), source + QLatin1String("001"))
                .replace(QLatin1String("{SL}"), source + QLatin1String("002"))
                .replace(QLatin1String("{POSTED}"), posted);
        };
        // Posted linked lines are summed per order and goods. Only the order line with the highest
        // id for those goods receives the sum, so an order that lists the same goods twice has one
        // line updated.
        s << names(QStringLiteral("UPDATE {OL} SET shsl = {VALUE} FROM ("
                                  "SELECT r.ddcode AS ddcode, "
                                  "(SELECT MAX(x.id) FROM {OL} x WHERE x.code = r.ddcode AND x.spcode = r.spcode) "
                                  "AS target, r.q AS q FROM (SELECT l.ddcode AS ddcode, l.spcode AS spcode, SUM(l.sl) AS q "
                                  "FROM {SL} l JOIN {SH} h ON h.code = l.code WHERE {POSTED} AND l.ddcode IS NOT NULL "
                                  "GROUP BY l.ddcode, l.spcode) r) t WHERE {OL}.code = t.ddcode AND {OL}.id = t.target")
                       .replace(QLatin1String("{VALUE}"), value));
        // A purchase line is unfinished while sl > shsl. A sales line is unfinished while the two
        // differ in either direction, so an over-delivered sales order line keeps its order open.
        const QString unfinished = cap ? QStringLiteral("d.sl > d.shsl") : QStringLiteral("d.sl <> d.shsl");
        // Orders reached by some posted linked line, with no unfinished line left, are marked
        // finished.
        s << names(QStringLiteral("UPDATE {OH} SET zt = '执行完毕' WHERE zt <> '执行完毕' AND code IN ("
                                  "SELECT l.ddcode FROM {SL} l JOIN {SH} h ON h.code = l.code "
                                  "WHERE {POSTED} AND l.ddcode IS NOT NULL) "
                                  "AND NOT EXISTS (SELECT 1 FROM {OL} d WHERE d.code = {OH}.code AND {UNFINISHED})")
                       .replace(QLatin1String("{UNFINISHED}"), unfinished));
    }
    // Stock (four places, as the till quantities): every posted movement and every till line, summed per stock row.
    s << QStringLiteral(
             "UPDATE SPKCDA SET kcsl = ROUND(COALESCE(kcsl, 0) + m.q, 4) FROM ("
             "SELECT u.ck AS ck, u.spcode AS spcode, SUM(u.q) AS q FROM ("
             "SELECT h.ck AS ck, l.spcode AS spcode, l.sl AS q FROM CGSH002 l JOIN CGSH001 h ON h.code = l.code WHERE %1 "
             "UNION ALL SELECT h.ck, l.spcode, -l.sl FROM CGTH002 l JOIN CGTH001 h ON h.code = l.code WHERE %1 "
             "UNION ALL SELECT h.ck, l.spcode, -l.sl FROM XSCH002 l JOIN XSCH001 h ON h.code = l.code WHERE %1 "
             "UNION ALL SELECT h.ck, l.spcode, l.sl FROM XSTH002 l JOIN XSTH001 h ON h.code = l.code WHERE %1 "
             "UNION ALL SELECT h.drck, l.spcode, l.sl FROM CKDD002 l JOIN CKDD001 h ON h.code = l.code WHERE %1 "
             "UNION ALL SELECT h.dcck, l.spcode, -l.sl FROM CKDD002 l JOIN CKDD001 h ON h.code = l.code WHERE %1 "
             "UNION ALL SELECT h.ck, l.spcode, l.sl FROM SPRK002 l JOIN SPRK001 h ON h.code = l.code WHERE %1 "
             "UNION ALL SELECT (SELECT MIN(code) FROM POSCK), l.spcode, -l.sl FROM spxs_s l"
             ") u GROUP BY u.ck, u.spcode) m WHERE SPKCDA.ckcode = m.ck AND SPKCDA.spcode = m.spcode")
             .arg(posted);
    // Partner balances: posted receipts (shipments) raise them, returns and
    // payments lower them.
    s << QStringLiteral("UPDATE GHSDA SET ye = ROUND(COALESCE(ye, 0) + m.q, 4) FROM ("
                        "SELECT u.p AS p, SUM(u.q) AS q FROM ("
                        "SELECT h.ghs AS p, h.zje AS q FROM CGSH001 h WHERE %1 "
                        "UNION ALL SELECT h.ghs, -h.zje FROM CGTH001 h WHERE %1 "
                        "UNION ALL SELECT h.ghs, -h.fkje FROM CGFK001 h WHERE %1) u GROUP BY u.p) m "
                        "WHERE GHSDA.code = m.p")
             .arg(posted);
    // Customer balances mirror the supplier update just before: posted shipments raise them, while
    // returns and posted collections lower them.
    s << QStringLiteral("UPDATE KHDA SET ye = ROUND(COALESCE(ye, 0) + m.q, 4) FROM ("
                        "SELECT u.p AS p, SUM(u.q) AS q FROM ("
                        "SELECT h.KH AS p, h.zje AS q FROM XSCH001 h WHERE %1 "
                        "UNION ALL SELECT h.KH, -h.zje FROM XSTH001 h WHERE %1 "
                        "UNION ALL SELECT h.kh, -h.fkje FROM XSSK001 h WHERE %1) u GROUP BY u.p) m "
                        "WHERE KHDA.code = m.p")
             .arg(posted);
    // Settled amounts; each document has at most one payment line, so the
    // line's "settled before" is the document's paid amount less its own.
    for (const auto &[pay, doc] : {std::pair{QStringLiteral("CGFK"), QStringLiteral("CGSH")},
                                   std::pair{QStringLiteral("XSSK"), QStringLiteral("XSCH")}}) {
        auto names = [&](QString sql) {
            return sql.replace(QLatin1String("{PH}"), pay + QLatin1String("001"))
                .replace(QLatin1String("{PL}"), pay + QLatin1String("002"))
                .replace(QLatin1String("{DH}"), doc + QLatin1String("001"))
                .replace(QLatin1String("{POSTED}"), posted);
        };
        // A document's yfje grows by the posted payment lines that point to it through cgdh.
        s << names(QStringLiteral("UPDATE {DH} SET yfje = ROUND(COALESCE(yfje, 0) + m.q, 2) FROM ("
                                  "SELECT l.cgdh AS cgdh, SUM(l.fkje) AS q FROM {PL} l JOIN {PH} h ON h.code = l.code "
                                  "WHERE {POSTED} GROUP BY l.cgdh) m WHERE {DH}.code = m.cgdh"));
        // A payment line's "settled before" is the document's paid amount less its own: a document
        // paid 50 through this single line of 50 gives 0. This needs the document update above to
        // run first.
        s << names(QStringLiteral("UPDATE {PL} SET yfje = ROUND((SELECT d.yfje FROM {DH} d WHERE d.code = {PL}.cgdh) "
                                  "- fkje, 2) WHERE EXISTS (SELECT 1 FROM {DH} d WHERE d.code = {PL}.cgdh) "
                                  "AND code IN (SELECT h.code FROM {PH} h WHERE {POSTED})"));
    }
    return inTransaction(s);
}

bool Generator::approveOneByOne()
{
    // One transaction spans every approval. Each document then fires its triggers through its own
    // UPDATE, rather than through set-based statements.
    Transaction tx(m_db);
    if (!tx.begun()) {
        m_error = tx.error();
        return false;
    }
    // Tables are approved in this fixed order: receipts, returns, shipments, returns, transfers,
    // stock-ins, then payments.
    for (const QString &t : {QStringLiteral("CGSH001"), QStringLiteral("CGTH001"), QStringLiteral("XSCH001"),
                             QStringLiteral("XSTH001"), QStringLiteral("CKDD001"), QStringLiteral("SPRK001"),
                             QStringLiteral("CGFK001"), QStringLiteral("XSSK001")}) {
        QSqlQuery codes(m_db);
        // Only documents written as kToApprove are listed, so the unapproved tenth that state()
        // leaves stays as it is. All codes are read before any update runs.
        codes.prepare(QStringLiteral("SELECT code FROM %1 WHERE zt = ? ORDER BY code").arg(t));
        codes.addBindValue(kToApprove);
        if (!codes.exec()) {
            m_error = codes.lastError().text();
            return false;
        }
        QStringList list;
        while (codes.next())
            list << codes.value(0).toString();
        QSqlQuery approve(m_db);
        // The zt <> ? condition makes the UPDATE change nothing for a document that is already
        // approved.
        approve.prepare(QStringLiteral("UPDATE %1 SET zt = ? WHERE code = ? AND zt <> ?").arg(t));
        for (const QString &c : list) {
            approve.addBindValue(kApproved);
            approve.addBindValue(c);
            approve.addBindValue(kApproved);
            if (!approve.exec()) {
                m_error = approve.lastError().text();
                return false;
            }
        }
    }
    if (!tx.commit()) {
        m_error = tx.error();
        return false;
    }
    return true;
}

bool Generator::analyze()
{
    // Both paths gather planner statistics. postSetBased() calls this before its joins, and run()
    // calls it again at the end.
    if (m_sql.backend() == Backend::Postgres)
        // The account set's own tables (the shared catalogs are not ours to vacuum).
        return exec(QStringLiteral("VACUUM ANALYZE ") + Dialect::of(m_db).tableNames(m_db).join(QStringLiteral(", ")));
    // On SQLite, the whole database is analyzed, then a TRUNCATE checkpoint writes the write-ahead
    // log back and empties its file.
    return exec(QStringLiteral("ANALYZE")) && exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

} // namespace tevaro::bench
