/*
 * Builds two account sets once per run from AccountSetTemplate statements, the demonstration
 * (tagged 'first') and the configuration ('second'). The tests check them for row counts, operator
 * rights, stock rows, cross-table figures, dates, password hashes and how identities continue.
 * Shared helpers do most of the work: seeds renders a template, count runs a one-value query, dump
 * turns every row into comparable text, and tableRows gives the expected counts that both
 * rowCounts and figuresAgree read. The shared sets are only read, or changed inside a rolled-back
 * transaction; tests that need a fresh account set create and drop it through AccountSetStore or
 * the command-line program.
 */
#include "AccountSetTemplate.h"
#include "Connections.h"
#include "Decimal.h"
#include "PasswordHash.h"
#include "SchemaSource.h"
#include "SqlDate.h"
#include "TestEnv.h"

#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace tevaro;
using tevaro::test::TestAccountSet;

namespace {

using Kind = AccountSetTemplate::Kind;

// The day the fixtures are made "on": the demonstration's dates hang on it.
const QDate kToday(2024, 3, 5);

// Returns the rendered statements. When the template refuses its parameters, it warns with the
// error and returns an empty list, so the refusal shows up in the account set built from it rather
// than here.
QStringList seeds(Kind kind, Backend backend, const SchemaParams &params, const QDate &today = kToday)
{
    QString error;
    const auto s = AccountSetTemplate::statements(kind, backend, params, today, &error);
    if (!s)
        qWarning("template: %s", qPrintable(error));
    return s.value_or(QStringList());
}

// Gives the row-tag names: 'first' for the demonstration and 'second' for any other kind, matching
// the (second, first) order of tableRows.
QString kindName(Kind kind)
{
    return kind == Kind::Demonstration ? QStringLiteral("first") : QStringLiteral("second");
}

// Prepares sql, binds params positionally in order, and returns the first column of the first row.
// A failed exec or a missing row returns -1 after a warning naming the query; no COUNT(*) can give
// -1, so the caller's comparison fails.
qlonglong count(const QSqlDatabase &db, const QString &sql, const QVariantList &params = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant &p : params)
        q.addBindValue(p);
    if (!q.exec() || !q.next()) {
        qWarning("%s\n  in: %s", qPrintable(q.lastError().text()), qPrintable(sql));
        return -1;
    }
    return q.value(0).toLongLong();
}

// Every row of every table as canonical text, sorted per table, so two account
// sets compare whatever the engine stores: decimals at their column's scale,
// dates in the one canonical form. Operator hashes carry a random salt; they
// are replaced by whether they verify the expected password.
QMap<QString, QStringList> dump(const QSqlDatabase &db, const QString &operatorPassword)
{
    QMap<QString, QStringList> out;
    for (const TableDef &t : SchemaSource::accountSet().tables()) {
        QStringList names;
        for (const ColumnDef &c : t.columns)
            names << c.name;
        QSqlQuery q(db);
        // Columns are selected in SchemaSource order so that index i matches t.columns[i]. A table
        // that cannot be read is warned about and left out of the map, which then fails the key
        // comparison in sameRowsOnBothBackends.
        if (!q.exec(QStringLiteral("SELECT %1 FROM %2").arg(names.join(QLatin1String(", ")), t.name))) {
            qWarning("dump %s: %s", qPrintable(t.name), qPrintable(q.lastError().text()));
            continue;
        }
        QStringList rows;
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < t.columns.size(); ++i) {
                const ColumnDef &c = t.columns[i];
                const QVariant v = q.value(i);
                // NULL is handled before the type switch, so no conversion can turn it into 0 or
                // ''.
                if (v.isNull()) {
                    cells << QStringLiteral("<null>");
                    continue;
                }
                if (t.name == QLatin1String("CZYDA") && c.name == QLatin1String("pass")) {
                    cells << (PasswordHash::verify(v.toString(), operatorPassword) ? QStringLiteral("<hash ok>")
                                                                                    : QStringLiteral("<hash bad>"));
                    continue;
                }
                switch (c.type) {
                case ColumnDef::Type::Numeric:
                case ColumnDef::Type::Money:
                    // Each value is printed at its column's writeScale, so 1.5 from one engine and
                    // 1.50 from another give the same text; an unreadable value prints as a
                    // default Decimal.
                    cells << Decimal::fromVariant(v).value_or(Decimal()).toString(c.writeScale());
                    break;
                case ColumnDef::Type::Float:
                    // Float columns have no fixed scale, so the value is normalized instead.
                    cells << Decimal::fromVariant(v).value_or(Decimal()).normalized().toString();
                    break;
                case ColumnDef::Type::DateTime:
                    // The date goes through read and then canonical, giving one text form whatever
                    // type the driver returned.
                    cells << SqlDate::canonical(SqlDate::read(v));
                    break;
                case ColumnDef::Type::Bit:
                case ColumnDef::Type::Int:
                    // toLongLong makes a driver's bool true and an integer 1 both print as 1.
                    cells << QString::number(v.toLongLong());
                    break;
                case ColumnDef::Type::Image:
                    cells << QString::fromLatin1(v.toByteArray().toHex());
                    break;
                case ColumnDef::Type::Varchar:
                    cells << v.toString();
                    break;
                }
            }
            rows << cells.join(QLatin1Char('|'));
        }
        // The SELECT has no ORDER BY, so rows are sorted here and the comparison is of row sets,
        // not of engine order.
        rows.sort();
        out.insert(t.name, rows);
    }
    return out;
}

// The rows each template holds, per table: (second, first). Tables not named
// here are empty in both templates.
QMap<QString, std::pair<int, int>> tableRows()
{
    // pair.first is the configuration count and pair.second the demonstration count. SPKCDA and
    // PDZCB hold 114 rows in the demonstration: 2 warehouses times 57 goods.
    return {
        // configuration rows, in both
        {"CZYDA", {2, 2}}, {"menu", {125, 125}}, {"FKFS", {3, 3}}, {"FPLX", {3, 3}}, {"syfkfs", {2, 2}},
        {"qx001", {1, 1}}, {"HYDA", {1, 1}}, {"syjkb", {3, 3}}, {"REPORT", {14, 14}},
        // the demonstration business
        {"BMDA", {0, 11}}, {"CKDA", {0, 2}}, {"DQDA", {0, 27}}, {"LBDA", {0, 31}}, {"GHSDA", {0, 25}},
        {"KHDA", {0, 13}}, {"RYDA", {0, 54}}, {"SPDA", {0, 57}}, {"ZHSPDA", {0, 7}}, {"SPKCDA", {0, 114}},
        {"PDZCB", {0, 114}}, {"QYDA", {0, 1}}, {"POSCK", {0, 1}}, {"posprntx", {0, 1}}, {"skyda", {0, 2}},
        {"spxs_m", {0, 10}}, {"spxs_s", {0, 19}}, {"syfk", {0, 18}}, {"HYXF", {0, 3}}, {"xscx_t", {0, 2}},
        {"CGDD001", {0, 1}}, {"CGDD002", {0, 2}}, {"CGSH001", {0, 1}}, {"CGSH002", {0, 2}},
        {"XSCH001", {0, 1}}, {"XSCH002", {0, 3}}, {"XSSK001", {0, 5}}, {"XSSK002", {0, 4}},
        {"CGFK001", {0, 4}}, {"CGFK002", {0, 3}}, {"SYD001", {0, 1}},
    };
}

// Stock movements of every posted document and till sale line, as
// (warehouse, goods, quantity): what the stock rows must add up to.
const char *kMovements = R"(
    SELECT h.ck AS ck, l.spcode AS sp, l.sl AS qty FROM CGSH001 h JOIN CGSH002 l ON l.code = h.code WHERE h.zt = '审核入账'
    UNION ALL SELECT h.ck, l.spcode, -l.sl FROM CGTH001 h JOIN CGTH002 l ON l.code = h.code WHERE h.zt = '审核入账'
    UNION ALL SELECT h.ck, l.spcode, -l.sl FROM XSCH001 h JOIN XSCH002 l ON l.code = h.code WHERE h.zt = '审核入账'
    UNION ALL SELECT h.ck, l.spcode, l.sl FROM XSTH001 h JOIN XSTH002 l ON l.code = h.code WHERE h.zt = '审核入账'
    UNION ALL SELECT h.drck, l.spcode, l.sl FROM CKDD001 h JOIN CKDD002 l ON l.code = h.code WHERE h.zt = '审核入账'
    UNION ALL SELECT h.dcck, l.spcode, -l.sl FROM CKDD001 h JOIN CKDD002 l ON l.code = h.code WHERE h.zt = '审核入账'
    UNION ALL SELECT h.ck, l.spcode, -l.sl FROM CKLL001 h JOIN CKLL002 l ON l.code = h.code WHERE h.zt = '审核入账'
    UNION ALL SELECT h.ck, l.spcode, l.sl FROM CKTL001 h JOIN CKTL002 l ON l.code = h.code WHERE h.zt = '审核入账'
    UNION ALL SELECT h.ck, l.spcode, l.sl FROM SPRK001 h JOIN SPRK002 l ON l.code = h.code WHERE h.zt = '审核入账'
    UNION ALL SELECT h.ck, l.spcode, CASE WHEN h.lx = '报溢' THEN l.sl ELSE -l.sl END
              FROM SYD001 h JOIN SYD002 l ON l.code = h.code WHERE h.zt = '审核入账' AND h.lx IN ('报损', '报溢')
    UNION ALL SELECT h.ck, l.spcode, l.sl FROM SPZZ001 h JOIN SPZZ002 l ON l.code = h.code WHERE h.zt = '审核入账'
    UNION ALL SELECT h.ck, z.spcode, -(z.sl * l.sl) FROM SPZZ001 h JOIN SPZZ002 l ON l.code = h.code
              JOIN ZHSPDA z ON z.code = l.spcode WHERE h.zt = '审核入账'
    UNION ALL SELECT h.ck, l.spcode, -l.sl FROM SPCX001 h JOIN SPCX002 l ON l.code = h.code WHERE h.zt = '审核入账'
    UNION ALL SELECT h.ck, z.spcode, z.sl * l.sl FROM SPCX001 h JOIN SPCX002 l ON l.code = h.code
              JOIN ZHSPDA z ON z.code = l.spcode WHERE h.zt = '审核入账'
    UNION ALL SELECT (SELECT MIN(code) FROM POSCK), s.spcode, -s.sl FROM spxs_s s)";

} // namespace

// Qt Test slot table. The two templates are built once in initTestCase and shared by every case;
// db returns m_demo's connection for Kind::Demonstration and m_config's for any other kind.
class TestTemplates : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init() { TEVARO_REQUIRE_BACKEND(); }
    void cleanupTestCase();
    void rowCounts_data();
    void rowCounts();
    void rights_data();
    void rights();
    void oneStockRowPerWarehouseAndGoods_data();
    void oneStockRowPerWarehouseAndGoods();
    void figuresAgree_data();
    void figuresAgree();
    void demonstrationLiesInTheWorkingRange();
    void operatorsLogIn_data();
    void operatorsLogIn();
    void settingsReachTheRows();
    void settingsThatCannotBeStored_data();
    void settingsThatCannotBeStored();
    void identitiesContinue_data();
    void identitiesContinue();
    void sameRowsOnBothBackends();
    void commandLine_data();
    void commandLine();

private:
    QSqlDatabase db(Kind kind) const { return (kind == Kind::Demonstration ? m_demo : m_config)->db(); }

    std::unique_ptr<TestAccountSet> m_demo;
    std::unique_ptr<TestAccountSet> m_config;
};

// Both sets use the test server's schema parameters, with tags TD and TC. A failed build fails
// initTestCase, and Qt Test then runs none of the test functions.
void TestTemplates::initTestCase()
{
    TEVARO_REQUIRE_BACKEND();
    const SchemaParams params = test::serverConfig().schema;
    m_demo = std::make_unique<TestAccountSet>(seeds(Kind::Demonstration, test::backend(), params), QStringLiteral("TD"));
    m_config = std::make_unique<TestAccountSet>(seeds(Kind::Configuration, test::backend(), params), QStringLiteral("TC"));
    QVERIFY2(m_demo->ok(), qPrintable(m_demo->status().message()));
    QVERIFY2(m_config->ok(), qPrintable(m_config->status().message()));
}

// Releases both shared account sets after the last test function.
void TestTemplates::cleanupTestCase()
{
    m_demo.reset();
    m_config.reset();
}

// There is one row per schema table, with counts from tableRows or (0, 0) for tables it leaves
// out. A tableRows name that is not a schema table fails here, so the map cannot name a table that
// does not exist.
void TestTemplates::rowCounts_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("second");
    QTest::addColumn<int>("first");
    const QMap<QString, std::pair<int, int>> counts = tableRows();
    for (const TableDef &t : SchemaSource::accountSet().tables()) {
        const auto c = counts.value(t.name, {0, 0});
        QTest::newRow(qPrintable(t.name)) << t.name << c.first << c.second;
    }
    for (const QString &name : counts.keys())
        QVERIFY2(SchemaSource::accountSet().table(name), qPrintable(name));
}

void TestTemplates::rowCounts()
{
    QFETCH(QString, table);
    QFETCH(int, second);
    QFETCH(int, first);
    // The table name is put into the SQL unquoted; it always comes from SchemaSource.
    QCOMPARE(count(db(Kind::Configuration), QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)), second);
    QCOMPARE(count(db(Kind::Demonstration), QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)), first);
}

void TestTemplates::rights_data()
{
    QTest::addColumn<int>("kind");
    for (Kind k : {Kind::Demonstration, Kind::Configuration})
        QTest::newRow(qPrintable(kindName(k))) << int(k);
}

// rightsOf lists one operator's menu rights, sorted. It adds a '<name …>' entry whenever the
// operator name stored on a rights row differs from the one in CZYDA, so a mismatch turns up as an
// extra right.
void TestTemplates::rights()
{
    QFETCH(int, kind);
    const QSqlDatabase d = db(Kind(kind));
    auto rightsOf = [&](const QString &id) {
        QSqlQuery q(d);
        q.prepare(QStringLiteral("SELECT m.menuname, m.czyname, c.czyname FROM menu m "
                                 "LEFT JOIN CZYDA c ON c.czyid = m.czyid WHERE m.czyid = ?"));
        q.addBindValue(id);
        q.exec();
        QStringList names;
        while (q.next()) {
            names << q.value(0).toString();
            // The name on every rights row is the operator's own.
            if (q.value(1).toString() != q.value(2).toString())
                names << QStringLiteral("<name %1>").arg(q.value(1).toString());
        }
        names.sort();
        return names;
    };
    const QStringList system = rightsOf(QStringLiteral("SYSTEM"));
    const QStringList demoOperator = rightsOf(QStringLiteral("001"));
    // SYSTEM holds 58 distinct rights, and operator 001 holds 67: all 58 plus the nine in
    // expected.
    QCOMPARE(system.size(), 58);
    // Turning the list into a set catches a right that is listed twice for SYSTEM.
    QCOMPARE(QSet<QString>(system.begin(), system.end()).size(), 58);
    QCOMPARE(demoOperator.size(), 67);
    for (const QString &r : system)
        QVERIFY2(demoOperator.contains(r), qPrintable(r));
    QStringList extra;
    for (const QString &r : demoOperator)
        if (!system.contains(r))
            extra << r;
    QStringList expected = {"货品损溢", "按供货商查进货", "按供货商查销售", "按供货商查库存", "按类别查进货",
                            "按类别查销售", "按类别查库存", "按客户查销售", "客户类别销售"};
    expected.sort();
    QCOMPARE(extra, expected);
    // A few rights the windows ask for are there; the cashier password right is nobody's.
    for (const char *r : {"操作员档案", "采购收货", "收银员日结账", "商品促销管理", "促销商品销售查询"})
        QVERIFY2(system.contains(QString::fromUtf8(r)), r);
    QCOMPARE(count(d, QStringLiteral("SELECT COUNT(*) FROM menu WHERE menuname = '修改操作员密码'")), 0);
}

void TestTemplates::oneStockRowPerWarehouseAndGoods_data()
{
    // Reuses the rights rows: one row per template kind.
    rights_data();
}

// The first count finds warehouse and goods pairs with anything but exactly one stock row; the
// second finds stock rows whose warehouse or goods is missing. Both must be 0, so SPKCDA is
// exactly CKDA times SPDA: 2 × 57 = 114 rows in the demonstration and none in the configuration.
void TestTemplates::oneStockRowPerWarehouseAndGoods()
{
    QFETCH(int, kind);
    const QSqlDatabase d = db(Kind(kind));
    QCOMPARE(count(d, QStringLiteral("SELECT COUNT(*) FROM CKDA c CROSS JOIN SPDA s WHERE "
                                     "(SELECT COUNT(*) FROM SPKCDA k WHERE k.ckcode = c.code AND k.spcode = s.code) <> 1")),
             0);
    QCOMPARE(count(d, QStringLiteral("SELECT COUNT(*) FROM SPKCDA k WHERE "
                                     "NOT EXISTS (SELECT 1 FROM CKDA c WHERE c.code = k.ckcode) "
                                     "OR NOT EXISTS (SELECT 1 FROM SPDA s WHERE s.code = k.spcode)")),
             0);
}

// Each query counts rows that break a rule the database keeps (or the
// demonstration promises); every one must find none.
void TestTemplates::figuresAgree_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("subject"); // the table whose rows the rule looks at
    QTest::addColumn<QString>("violations");

    // A rule runs on each template that holds rows of its subject (rowCounts
    // says which do): on empty tables it could find nothing to count.
    const QMap<QString, std::pair<int, int>> rows = tableRows();
    // held.second is the demonstration count and held.first the configuration count, in tableRows'
    // (second, first) order.
    auto rule = [&](const QString &name, const QString &subject, const QString &sql) {
        const auto held = rows.value(subject, {0, 0});
        for (Kind k : {Kind::Demonstration, Kind::Configuration})
            if ((k == Kind::Demonstration ? held.second : held.first) > 0)
                QTest::newRow(qPrintable(kindName(k) + QLatin1String(": ") + name)) << int(k) << subject << sql;
    };
    // Adds a row for the demonstration only, whatever tableRows says about the subject.
    auto demoRule = [&](const QString &name, const QString &subject, const QString &sql) {
        QTest::newRow(qPrintable(kindName(Kind::Demonstration) + QLatin1String(": ") + name))
            << int(Kind::Demonstration) << subject << sql;
    };
    // {D} and {P} stand for a document prefix, {posted} for the posted state.
    auto fill = [](QString text, const QString &d, const QString &p = QString()) {
        return text.replace(QLatin1String("{D}"), d)
            .replace(QLatin1String("{P}"), p)
            .replace(QLatin1String("{posted}"), QStringLiteral("'审核入账'"));
    };

    // For each prefix, the header zje must equal the sum of its lines' je within 0.0005. Each
    // line's sl must be js × bzgg + ss (js + ss when bzgg is not positive), and je must be sl × dj
    // × (1 + sui/100). For example js 2, bzgg 12 and ss 3 give sl 27, and sl 27 at dj 10 with sui
    // 13 gives je 305.1.
    for (const QString doc : {"CGDD", "XSDD", "CGSH", "CGTH", "XSCH", "XSTH"}) {
        rule(fill("{D} header total is the sum of its lines", doc), doc + "001",
             fill("SELECT COUNT(*) FROM {D}001 h WHERE ABS(COALESCE(h.zje, 0) - "
                  "COALESCE((SELECT SUM(l.je) FROM {D}002 l WHERE l.code = h.code), 0)) > 0.0005", doc));
        rule(fill("{D} lines: quantity from packs, amount from quantity, price and tax", doc), doc + "002",
             fill("SELECT COUNT(*) FROM {D}002 WHERE "
                  "ABS(sl - CASE WHEN bzgg > 0 THEN js * bzgg + ss ELSE js + ss END) > 0.0005 "
                  "OR ABS(je - sl * dj * (1 + sui / 100.0)) > 0.005", doc));
    }
    // Only posted documents count, COALESCE turns a missing sum into 0, and a balance may be off
    // by no more than 0.00005.
    rule("supplier balance is receipts less returns and payments", "GHSDA",
         fill("SELECT COUNT(*) FROM GHSDA g WHERE ABS(COALESCE(g.ye, 0) - ("
              "COALESCE((SELECT SUM(zje) FROM CGSH001 WHERE ghs = g.code AND zt = {posted}), 0)"
              " - COALESCE((SELECT SUM(zje) FROM CGTH001 WHERE ghs = g.code AND zt = {posted}), 0)"
              " - COALESCE((SELECT SUM(fkje) FROM CGFK001 WHERE ghs = g.code AND zt = {posted}), 0))) > 0.00005", {}));
    rule("customer balance is shipments less returns and collections", "KHDA",
         fill("SELECT COUNT(*) FROM KHDA k WHERE ABS(COALESCE(k.ye, 0) - ("
              "COALESCE((SELECT SUM(zje) FROM XSCH001 WHERE KH = k.code AND zt = {posted}), 0)"
              " - COALESCE((SELECT SUM(zje) FROM XSTH001 WHERE KH = k.code AND zt = {posted}), 0)"
              " - COALESCE((SELECT SUM(fkje) FROM XSSK001 WHERE kh = k.code AND zt = {posted}), 0))) > 0.00005", {}));
    // Each payment prefix is paired with the document it settles: CGFK lines settle CGSH and XSSK
    // lines settle XSCH, matched through l.cgdh.
    for (const auto &[pay, doc] : {std::pair{QStringLiteral("CGFK"), QStringLiteral("CGSH")},
                                   std::pair{QStringLiteral("XSSK"), QStringLiteral("XSCH")}}) {
        rule(fill("{D} paid amount is what posted {P} lines settled", doc, pay), doc + "001",
             fill("SELECT COUNT(*) FROM {D}001 d WHERE ABS(COALESCE(d.yfje, 0) - COALESCE((SELECT SUM(l.fkje) "
                  "FROM {P}002 l JOIN {P}001 h ON h.code = l.code WHERE h.zt = {posted} AND l.cgdh = d.code), 0)) > 0.005 "
                  "OR d.yfje > d.zje", doc, pay));
        // A line's yfje must equal the sum of earlier posted lines (lower id) against the same
        // document, so ids must follow payment order: lines of 30 and then 20 against one receipt
        // store 0 and then 30.
        rule(fill("{P} lines record what was settled before them", doc, pay), pay + "002",
             fill("SELECT COUNT(*) FROM {P}002 l JOIN {P}001 h ON h.code = l.code WHERE h.zt = {posted} AND "
                  "ABS(COALESCE(l.yfje, 0) - COALESCE((SELECT SUM(e.fkje) FROM {P}002 e JOIN {P}001 eh "
                  "ON eh.code = e.code WHERE eh.zt = {posted} AND e.cgdh = l.cgdh AND e.id < l.id), 0)) > 0.005", doc, pay));
        rule(fill("{P} with lines: the amount is the lines' sum", doc, pay), pay + "001",
             fill("SELECT COUNT(*) FROM {P}001 h WHERE EXISTS (SELECT 1 FROM {P}002 l WHERE l.code = h.code) "
                  "AND ABS(h.fkje - (SELECT SUM(l.fkje) FROM {P}002 l WHERE l.code = h.code)) > 0.005", doc, pay));
        rule(fill("{P}: every payment is posted", doc, pay), pay + "001",
             fill("SELECT COUNT(*) FROM {P}001 WHERE zt <> {posted}", doc, pay));
    }
    // shsl is the posted receipts' quantity capped at the ordered sl: ordered 10 and received 12
    // gives 10, and no receipt gives 0. The sales rule that follows has no cap.
    rule("purchase order lines received: the posted receipts' quantity, capped", "CGDD002",
         fill("SELECT COUNT(*) FROM CGDD002 o WHERE ABS(o.shsl - (SELECT CASE WHEN SUM(r.sl) IS NULL THEN 0 "
              "WHEN SUM(r.sl) > o.sl THEN o.sl ELSE SUM(r.sl) END FROM CGSH002 r JOIN CGSH001 h ON h.code = r.code "
              "WHERE h.zt = {posted} AND r.ddcode = o.code AND r.spcode = o.spcode)) > 0.0005", {}));
    rule("sales order lines shipped: the posted shipments' quantity", "XSDD002",
         fill("SELECT COUNT(*) FROM XSDD002 o WHERE ABS(o.shsl - COALESCE((SELECT SUM(r.sl) FROM XSCH002 r "
              "JOIN XSCH001 h ON h.code = r.code WHERE h.zt = {posted} AND r.ddcode = o.code AND r.spcode = o.spcode), 0)) "
              "> 0.0005", {}));
    // A purchase order must be '执行完毕' exactly when no line has sl above shsl, and it must be in
    // one of the two states. The sales rule compares with <>, so an over-shipped line there keeps
    // its order open.
    rule("a purchase order is closed exactly when no line is short", "CGDD001",
         QStringLiteral("SELECT COUNT(*) FROM CGDD001 h WHERE CASE WHEN h.zt = '执行完毕' THEN 1 ELSE 0 END <> "
                        "CASE WHEN EXISTS (SELECT 1 FROM CGDD002 l WHERE l.code = h.code AND l.sl > l.shsl) THEN 0 ELSE 1 END "
                        "OR h.zt NOT IN ('正在执行', '执行完毕')"));
    rule("a sales order is closed exactly when every line is shipped", "XSDD001",
         QStringLiteral("SELECT COUNT(*) FROM XSDD001 h WHERE CASE WHEN h.zt = '执行完毕' THEN 1 ELSE 0 END <> "
                        "CASE WHEN EXISTS (SELECT 1 FROM XSDD002 l WHERE l.code = h.code AND l.sl <> l.shsl) THEN 0 ELSE 1 END "
                        "OR h.zt NOT IN ('正在执行', '执行完毕')"));
    // Headers with lines must all be posted; only headers without lines may wait.
    for (const QString doc : {"CGSH", "CGTH", "XSCH", "XSTH", "CKDD", "CKLL", "CKTL", "SPRK", "SPZZ", "SPCX", "SYD"})
        rule(fill("{D}: no document with lines waits for approval", doc), doc + "001",
             fill("SELECT COUNT(*) FROM {D}001 h WHERE h.zt <> {posted} AND "
                  "EXISTS (SELECT 1 FROM {D}002 l WHERE l.code = h.code)", doc));
    // kMovements is wrapped as the derived table m; each stock row's kcsl must equal its summed
    // movements within 0.005.
    rule("stock is what posted documents and till sales leave", "SPKCDA",
         QStringLiteral("SELECT COUNT(*) FROM SPKCDA k WHERE ABS(COALESCE(k.kcsl, 0) - COALESCE((SELECT SUM(m.qty) "
                        "FROM (") + QString::fromUtf8(kMovements)
             + QStringLiteral(") m WHERE m.ck = k.ckcode AND m.sp = k.spcode), 0)) > 0.005"));
    rule("every till sale line moved stock", "spxs_s",
         QStringLiteral("SELECT COUNT(*) FROM spxs_s s WHERE NOT EXISTS (SELECT 1 FROM SPKCDA k "
                        "WHERE k.ckcode = (SELECT MIN(code) FROM POSCK) AND k.spcode = s.spcode)"));
    // Each stock row needs a PDZCB row for the same pair whose quantity is within 0.005 of kcsl.
    rule("the stocktake list is the book stock", "SPKCDA",
         QStringLiteral("SELECT COUNT(*) FROM SPKCDA k WHERE NOT EXISTS (SELECT 1 FROM PDZCB p WHERE p.ckcode = k.ckcode "
                        "AND p.spcode = k.spcode AND ABS(p.sl - k.kcsl) < 0.005)"));
    // A till sale's xsje must match both its line amounts and its payments.
    rule("till sale total is the sum of its lines and of its payments", "spxs_m",
         QStringLiteral("SELECT COUNT(*) FROM spxs_m m WHERE "
                        "ABS(m.xsje - COALESCE((SELECT SUM(s.je) FROM spxs_s s WHERE s.xsid = m.xsid), 0)) > 0.00005 "
                        "OR ABS(m.xsje - COALESCE((SELECT SUM(f.fkje) FROM syfk f WHERE f.xsid = m.xsid), 0)) > 0.00005"));
    rule("till sale line amount is price times quantity", "spxs_s",
         QStringLiteral("SELECT COUNT(*) FROM spxs_s WHERE ABS(je - dj * sl) > 0.005"));
    // sfcx '是' must hold exactly when an xscx_t promotion covers the goods on the sale date and
    // its cxj equals the line price.
    rule("till lines at the promotion price are the promoted goods in their days", "spxs_s",
         QStringLiteral("SELECT COUNT(*) FROM spxs_s s WHERE "
                        "CASE WHEN s.sfcx = '是' THEN 1 ELSE 0 END <> CASE WHEN EXISTS (SELECT 1 FROM xscx_t p "
                        "WHERE p.spcode = s.spcode AND s.xsrq BETWEEN p.rq_s AND p.rq_e AND ABS(p.cxj - s.dj) < 0.005) "
                        "THEN 1 ELSE 0 END"));
    rule("a settlement receives what is due", "syjkb",
         QStringLiteral("SELECT COUNT(*) FROM syjkb WHERE ABS(ssje - ysje) > 0.00005"));
    // For each cashier and payment method in syjkb, the summed ysje must equal the payments in
    // syjk_v marked '已结款'.
    demoRule("settled till payments are those the settlements counted", "syjkb",
             QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT syy, fkfs FROM syjkb) j WHERE "
                            "ABS((SELECT SUM(x.ysje) FROM syjkb x WHERE x.syy = j.syy AND x.fkfs = j.fkfs) - "
                            "COALESCE((SELECT SUM(v.fkje) FROM syjk_v v WHERE v.skyid = j.syy AND v.name = j.fkfs "
                            "AND v.zt = '已结款'), 0)) > 0.00005"));
    demoRule("no settled till payment outside a settlement", "syfk",
             QStringLiteral("SELECT COUNT(*) FROM syjk_v v WHERE v.zt = '已结款' AND NOT EXISTS "
                            "(SELECT 1 FROM syjkb j WHERE j.syy = v.skyid AND j.fkfs = v.name)"));
    demoRule("no stock below zero", "SPKCDA", QStringLiteral("SELECT COUNT(*) FROM SPKCDA WHERE kcsl < 0"));
    demoRule("the till warehouse exists", "POSCK",
             QStringLiteral("SELECT COUNT(*) FROM POSCK p WHERE NOT EXISTS (SELECT 1 FROM CKDA c WHERE c.code = p.code)"));
    // Adds two counts: HYXF rows whose member or sale is missing, and ZHSPDA rows whose kit is not
    // a zhsp = 1 goods or whose component is missing.
    demoRule("members and kits named by the demonstration exist", "HYXF",
             QStringLiteral("SELECT (SELECT COUNT(*) FROM HYXF x WHERE NOT EXISTS (SELECT 1 FROM HYDA h WHERE h.code = x.hyid) "
                            "OR NOT EXISTS (SELECT 1 FROM spxs_m m WHERE m.xsid = x.xsid)) + "
                            "(SELECT COUNT(*) FROM ZHSPDA z WHERE NOT EXISTS (SELECT 1 FROM SPDA s WHERE s.code = z.code "
                            "AND s.zhsp = 1) OR NOT EXISTS (SELECT 1 FROM SPDA s WHERE s.code = z.spcode))"));
}

// The subject must hold rows first, so a rule cannot pass on an empty table; then the violations
// must count 0, and -1 means the query itself failed.
void TestTemplates::figuresAgree()
{
    QFETCH(int, kind);
    QFETCH(QString, subject);
    QFETCH(QString, violations);
    QVERIFY2(count(db(Kind(kind)), QStringLiteral("SELECT COUNT(*) FROM %1").arg(subject)) > 0, "nothing to look at");
    QCOMPARE(count(db(Kind(kind)), violations), 0);
}

// The demonstration's documents, sales and settlements are dated within the 30
// days before the day the account set is made, so the windows' default period
// shows them; document numbers carry their own date.
void TestTemplates::demonstrationLiesInTheWorkingRange()
{
    const QSqlDatabase d = db(Kind::Demonstration);
    // The range runs from 30 days before kToday to the end of kToday: 2024-02-04 00:00:00 through
    // 2024-03-05 23:59:59.
    const QVariant from = SqlDate::bind(SqlDate::startOfDay(kToday.addDays(-30)));
    const QVariant to = SqlDate::bind(SqlDate::endOfDay(kToday));
    const QStringList dated = {"CGDD001", "CGSH001", "XSCH001", "CGFK001", "XSSK001", "SYD001"};
    for (const QString &table : dated) {
        QSqlQuery q(d);
        QVERIFY(q.exec(QStringLiteral("SELECT code, kdrq FROM %1").arg(table)));
        int rows = 0;
        while (q.next()) {
            ++rows;
            const QDateTime when = SqlDate::read(q.value(1));
            QVERIFY2(when >= SqlDate::startOfDay(kToday.addDays(-30)) && when <= SqlDate::endOfDay(kToday),
                     qPrintable(table + QLatin1Char(' ') + q.value(0).toString()));
            // Document dates carry no time of day, and the 11-character code must start with that
            // date as yyyyMMdd.
            QCOMPARE(when.time(), QTime(0, 0));
            const QString code = q.value(0).toString();
            QCOMPARE(code.size(), 11);
            QCOMPARE(code.left(8), when.date().toString(QStringLiteral("yyyyMMdd")));
        }
        QVERIFY2(rows > 0, qPrintable(table));
    }
    QCOMPARE(count(d, QStringLiteral("SELECT COUNT(*) FROM spxs_m WHERE xsrq < ? OR xsrq > ?"), {from, to}), 0);
    QCOMPARE(count(d, QStringLiteral("SELECT COUNT(*) FROM syjkb WHERE jkrq < ? OR jkrq > ?"), {from, to}), 0);
    // All 10 till sales fall in the range, as many as spxs_m holds.
    QCOMPARE(count(d, QStringLiteral("SELECT COUNT(*) FROM spxs_m WHERE xsrq >= ? AND xsrq <= ?"), {from, to}), 10);
    // Sale numbers fit the narrowest of their columns.
    QCOMPARE(count(d, QStringLiteral("SELECT COUNT(*) FROM spxs_m WHERE LENGTH(xsid) > 10")), 0);
    // A promotion runs today.
    QCOMPARE(count(d, QStringLiteral("SELECT COUNT(*) FROM xscx_t WHERE rq_s <= ? AND rq_e >= ?"),
                   {SqlDate::bindDate(kToday), SqlDate::bindDate(kToday)}),
             1);
}

void TestTemplates::operatorsLogIn_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("id");
    for (Kind k : {Kind::Demonstration, Kind::Configuration})
        for (const char *id : {"SYSTEM", "001"})
            QTest::newRow(qPrintable(kindName(k) + QLatin1Char(' ') + QLatin1String(id))) << int(k) << QString::fromLatin1(id);
}

// Each stored hash must be Argon2id and verify the empty password, while 'x' and a single blank
// fail, so a blank is not trimmed to empty. Two operators with two distinct hashes show that the
// salts differ even for the same password.
void TestTemplates::operatorsLogIn()
{
    QFETCH(int, kind);
    QFETCH(QString, id);
    QSqlQuery q(db(Kind(kind)));
    q.prepare(QStringLiteral("SELECT pass FROM CZYDA WHERE czyid = ?"));
    q.addBindValue(id);
    QVERIFY(q.exec() && q.next());
    const QString stored = q.value(0).toString();
    QVERIFY(!q.value(0).isNull());
    QVERIFY2(stored.startsWith(QLatin1String("$argon2id$")), "stored as an Argon2id hash");
    QVERIFY(PasswordHash::verify(stored, QString()));
    QVERIFY(!PasswordHash::verify(stored, QStringLiteral("x")));
    QVERIFY(!PasswordHash::verify(stored, QStringLiteral(" ")));
    // Each operator has a salt of his own.
    QCOMPARE(count(db(Kind(kind)), QStringLiteral("SELECT COUNT(DISTINCT pass) FROM CZYDA")), 2);
}

// Passwords from settings land where they belong, quotes and backslashes
// included, on either engine.
void TestTemplates::settingsReachTheRows()
{
    ServerConfig config = test::serverConfig();
    // The values mix quotes, backslashes and SQL text, and each must land in its row as literal
    // text.
    config.schema.initialOperatorPassword = QStringLiteral("Kai's\\pw");
    config.schema.tillSalesPassword = QStringLiteral("4'3\\2");
    config.schema.demoCashierPassword = QStringLiteral("x'); DROP TABLE CZYDA; --");
    config.schema.cashierDefaultPassword = QStringLiteral("neu");
    AccountSetStore store(config);
    const QString name = test::uniqueName(QStringLiteral("TS")).toUpper();
    const Status st = store.create(name, QStringLiteral("测试"), seeds(Kind::Demonstration, config.backend, config.schema));
    QVERIFY2(st.ok(), qPrintable(st.message()));
    {
        // The block ends q and d before store.drop runs.
        Status openStatus;
        QSqlDatabase d = store.open(name, QStringLiteral("check"), &openStatus);
        QVERIFY(d.isOpen());
        QSqlQuery q(d);
        QVERIFY(q.exec(QStringLiteral("SELECT pass FROM CZYDA")));
        int operators = 0;
        while (q.next()) {
            ++operators;
            QVERIFY(PasswordHash::verify(q.value(0).toString(), config.schema.initialOperatorPassword));
            QVERIFY(!PasswordHash::verify(q.value(0).toString(), QString()));
            // The lower-case variant must fail, so verification keeps letter case.
            QVERIFY(!PasswordHash::verify(q.value(0).toString(), QStringLiteral("kai's\\pw")));
        }
        QCOMPARE(operators, 2);
        QVERIFY(q.exec(QStringLiteral("SELECT passw FROM qx001")) && q.next());
        QCOMPARE(q.value(0).toString(), config.schema.tillSalesPassword);
        // Rows ordered by skyid: the first cashier carries demoCashierPassword and the second the
        // cashier default 'neu'.
        QVERIFY(q.exec(QStringLiteral("SELECT skyid, skypass FROM skyda ORDER BY skyid")));
        QVERIFY(q.next());
        QCOMPARE(q.value(1).toString(), config.schema.demoCashierPassword);
        QVERIFY(q.next());
        QCOMPARE(q.value(1).toString(), QStringLiteral("neu"));
    }
    QVERIFY(store.drop(name).ok());
}

// The rows mark the limits: 20 characters for the till sales password (21 refused), 50 for the
// demo cashier password (51 refused), and no control characters. message is a fragment the error
// must contain. The configuration template does not use demoCashierPassword, so 51 characters pass
// there.
void TestTemplates::settingsThatCannotBeStored_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("tillSales");
    QTest::addColumn<QString>("demoCashier");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("message");
    const QString long21 = QStringLiteral("123456789012345678901");
    const QString long51(51, QLatin1Char('p'));
    QTest::newRow("sales password of 20") << int(Kind::Configuration) << long21.left(20) << "" << true << "";
    QTest::newRow("sales password of 21") << int(Kind::Configuration) << long21 << "" << false << "20";
    QTest::newRow("control character") << int(Kind::Demonstration) << "12\n34" << "" << false << "控制字符";
    QTest::newRow("cashier password of 51") << int(Kind::Demonstration) << "8888" << long51 << false << "50";
    QTest::newRow("cashier password unused") << int(Kind::Configuration) << "8888" << long51 << true << "";
}

// Only statements are rendered; no account set is made.
void TestTemplates::settingsThatCannotBeStored()
{
    QFETCH(int, kind);
    QFETCH(QString, tillSales);
    QFETCH(QString, demoCashier);
    QFETCH(bool, ok);
    QFETCH(QString, message);
    SchemaParams params;
    params.tillSalesPassword = tillSales;
    params.demoCashierPassword = demoCashier;
    QString error;
    const auto s = AccountSetTemplate::statements(Kind(kind), test::backend(), params, kToday, &error);
    QCOMPARE(s.has_value(), ok);
    if (ok)
        return;
    QVERIFY2(error.contains(message), qPrintable(error));
    // The message names the setting, never its value.
    QVERIFY(!error.contains(tillSales));
    // An empty demoCashier skips the check, since every string contains the empty string.
    QVERIFY(demoCashier.isEmpty() || !error.contains(demoCashier));
}

// Each insert must get the next identity after the template rows. REPORT holds 14 rows but must
// continue at 36, so the next id is not simply the count plus 1. ZHSPDA continues at 8 after the
// demonstration's 7 rows and at 1 when empty, XSSK002 continues at 5 after 4 rows, and rcx_m
// numbering starts at 10000 in both templates.
void TestTemplates::identitiesContinue_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QString>("newId");
    QTest::addColumn<int>("expected");
    const QString report = QStringLiteral("INSERT INTO REPORT (rplx, rpname) VALUES ('采购收货单', '新报表')");
    const QString promotion = QStringLiteral("INSERT INTO rcx_m (bz) VALUES ('x')");
    const QString recipe = QStringLiteral("INSERT INTO ZHSPDA (code, spcode, sl) VALUES ('10901', '10101', 1)");
    const QString collection = QStringLiteral("INSERT INTO XSSK002 (code, fkje) VALUES (NULL, 1)");
    for (Kind k : {Kind::Demonstration, Kind::Configuration}) {
        const bool demo = k == Kind::Demonstration;
        const QString n = kindName(k) + QLatin1String(": ");
        QTest::newRow(qPrintable(n + "REPORT")) << int(k) << report << "SELECT MAX(id) FROM REPORT" << 36;
        QTest::newRow(qPrintable(n + "rcx_m")) << int(k) << promotion << "SELECT MAX(code) FROM rcx_m" << 10000;
        QTest::newRow(qPrintable(n + "ZHSPDA")) << int(k) << recipe << "SELECT MAX(id) FROM ZHSPDA" << (demo ? 8 : 1);
        QTest::newRow(qPrintable(n + "XSSK002")) << int(k) << collection << "SELECT MAX(id) FROM XSSK002" << (demo ? 5 : 1);
    }
}

void TestTemplates::identitiesContinue()
{
    QFETCH(int, kind);
    QFETCH(QString, insert);
    QFETCH(QString, newId);
    QFETCH(int, expected);
    QSqlDatabase d = db(Kind(kind));
    // Rolled back, so the other tests see the template as it was made.
    Transaction tx(d);
    QVERIFY(tx.begun());
    QSqlQuery q(d);
    QVERIFY2(q.exec(insert), qPrintable(q.lastError().text()));
    QCOMPARE(count(d, newId), expected);
    // finish ends the active query before the rollback runs.
    q.finish();
    tx.rollback();
}

// The first template made on the embedded engine and on the server holds the
// same rows. Run in the server's pass, which has both engines at hand.
void TestTemplates::sameRowsOnBothBackends()
{
    // Skipped unless the backend under test is Postgres.
    if (test::backend() != Backend::Postgres)
        QSKIP("compared in the postgresql run, which builds both");
    QTemporaryDir dir(QDir::tempPath() + QLatin1String("/tevaro-cmp-XXXXXX"));
    QVERIFY(dir.isValid());
    ServerConfig embedded;
    // The embedded set lives in a temporary directory with server '.', and uses the test server's
    // schema parameters so that both sides start from the same settings.
    embedded.backend = Backend::Sqlite;
    embedded.server = QStringLiteral(".");
    embedded.sqliteDataDir = dir.path();
    embedded.schema = test::serverConfig().schema;
    AccountSetStore store(embedded);
    const QString name = QStringLiteral("CMP");
    const Status st = store.create(name, QStringLiteral("比较"), seeds(Kind::Demonstration, Backend::Sqlite, embedded.schema));
    QVERIFY2(st.ok(), qPrintable(st.message()));
    QMap<QString, QStringList> sqlite;
    {
        Status openStatus;
        QSqlDatabase d = store.open(name, QStringLiteral("dump"), &openStatus);
        QVERIFY(d.isOpen());
        sqlite = dump(d, embedded.schema.initialOperatorPassword);
    }
    QVERIFY(store.drop(name).ok());
    const QMap<QString, QStringList> server = dump(db(Kind::Demonstration), embedded.schema.initialOperatorPassword);

    // Same tables, 57 goods and at least one verified hash, so two equally empty or broken dumps
    // cannot compare equal.
    QCOMPARE(server.keys(), sqlite.keys());
    QCOMPARE(server.value(QStringLiteral("SPDA")).size(), 57);
    QVERIFY(server.value(QStringLiteral("CZYDA")).join(QString()).contains(QLatin1String("<hash ok>")));
    for (auto it = server.cbegin(); it != server.cend(); ++it) {
        const QStringList other = sqlite.value(it.key());
        // On a mismatch, rows are compared pairwise for a message naming the first differing row,
        // and the sizes are compared after that.
        if (it.value() != other) {
            for (int i = 0; i < qMin(it.value().size(), other.size()); ++i)
                QVERIFY2(it.value()[i] == other[i],
                         qPrintable(QStringLiteral("%1:\n  server %2\n  sqlite %3").arg(it.key(), it.value()[i], other[i])));
            QCOMPARE(it.value().size(), other.size());
        }
    }
}

// goods is the expected SPDA count, and -1 marks the failing row, which never opens an account
// set; a setting that does not fit must end with exit code 2.
void TestTemplates::commandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("salesPassword");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("goods");
    QTest::newRow("first template") << QStringList{"--demo", "--description", "演示账套"} << "" << 0 << 57;
    QTest::newRow("second template") << QStringList{"--description", "空账套"} << "" << 0 << 0;
    QTest::newRow("a setting that does not fit")
        << QStringList{"--demo"} << "secret-sales-password-that-is-too-long" << 2 << -1;
}

void TestTemplates::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(QString, salesPassword);
    QFETCH(int, exitCode);
    QFETCH(int, goods);
    const ServerConfig c = test::serverConfig();
    AccountSetStore store(c);
    const QString name = test::uniqueName(QStringLiteral("cli")).toUpper();
    // For sqlite the --server argument is the data directory, otherwise it is the server name.
    const QStringList full = QStringList{"--backend", backendKey(c.backend), "--server",
                                         c.backend == Backend::Sqlite ? c.dataDir() : c.server, "--new-account-set", name}
                             + args;
    // A scratch settings folder: the server user and catalog of the test
    // server, and the setting under test.
    QTemporaryDir configHome;
    {
        // The block ends s, and QSettings writes the file when it is destroyed, so the file is in
        // place before the program starts.
        QSettings s(configHome.path() + QLatin1String("/Tevaro/tevaro.conf"), QSettings::IniFormat);
        s.setValue(QStringLiteral("pg/user"), c.pgUser);
        s.setValue(QStringLiteral("pg/masterDb"), c.pgMasterDb);
        if (!salesPassword.isEmpty())
            s.setValue(QStringLiteral("till/salesPassword"), salesPassword);
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome.path());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TEVARO_BIN), full);
    // The program gets 60 seconds to finish.
    QVERIFY(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QCOMPARE(p.exitCode(), exitCode);
    if (!salesPassword.isEmpty())
        QVERIFY2(!out.contains(salesPassword) && !err.contains(salesPassword), "a password was printed");
    // On failure, stderr may hold at most one line and no account set may be left behind.
    if (exitCode != 0) {
        QCOMPARE(err.trimmed().count(QLatin1Char('\n')), 0);
        QVERIFY(!store.exists(name));
        return;
    }
    // On success stderr must be empty. The new set then holds the expected goods, 2 operators and
    // 125 menu rows for either template.
    QVERIFY2(err.isEmpty(), qPrintable(err));
    Status st;
    {
        QSqlDatabase d = store.open(name, QStringLiteral("cli"), &st);
        QVERIFY2(d.isOpen(), qPrintable(st.message()));
        QCOMPARE(count(d, QStringLiteral("SELECT COUNT(*) FROM SPDA")), goods);
        QCOMPARE(count(d, QStringLiteral("SELECT COUNT(*) FROM CZYDA")), 2);
        QCOMPARE(count(d, QStringLiteral("SELECT COUNT(*) FROM menu")), 125);
    }
    QVERIFY(store.drop(name).ok());
}

// QTEST_GUILESS_MAIN runs the slots without a GUI application; the moc include supplies the
// meta-object for the class declared in this .cpp file.
QTEST_GUILESS_MAIN(TestTemplates)
#include "tst_templates.moc"
