/*
 * Builds the fixture statements the posting suites share and turns any query result into one line
 * of text, so a test can state what a table must hold as a plain string. render() runs a query and
 * passes each value through shown(), which makes numbers, datetimes and NULL look the same on both
 * engines; it joins columns with "=" and rows with one blank. compareChecks() runs each Check
 * through render() and fails the running test at the first mismatch.
 */
#include "TableChecks.h"

#include "Decimal.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace tevaro::test {

const QStringList &postingMasters()
{
    // A static local: built on the first call and shared by every caller for the rest of the
    // process.
    static const QStringList rows = {
        "INSERT INTO LBDA (lbid, lbname) VALUES (1, '百货')",
        "INSERT INTO CKDA (code, name) VALUES ('W1', '一仓')",
        "INSERT INTO CKDA (code, name) VALUES ('W2', '二仓')",
        "INSERT INTO SPDA (code, name, lb) VALUES ('A', '甲', '百货')",
        "INSERT INTO SPDA (code, name, lb) VALUES ('B', '乙', '百货')",
        "INSERT INTO SPDA (code, name, lb, zhsp) VALUES ('KIT', '礼盒', '百货', 1)",
        "INSERT INTO GHSDA (code, name) VALUES ('G1', '供应商')",
        "INSERT INTO KHDA (code, name) VALUES ('K1', '客户')",
        "INSERT INTO RYDA (code, name) VALUES ('Y1', '张三')",
    };
    return rows;
}

const QString &stockTen()
{
    static const QString sql = QStringLiteral("UPDATE SPKCDA SET kcsl = 10");
    return sql;
}

const QString &untouchedStock()
{
    static const QString shown = QStringLiteral("A=10 B=10 KIT=10");
    return shown;
}

QString approve(const QString &table, const QString &code)
{
    // Both arguments are put into the text as they are; for example approve("T", "D1") gives
    // UPDATE T SET zt = '审核入账' WHERE code = 'D1'.
    return QStringLiteral("UPDATE %1 SET zt = '审核入账' WHERE code = '%2'").arg(table, code);
}

namespace {

QString shown(const QSqlField &field, const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    // The server hands numerics over as exact text; the embedded engine as doubles.
    if (v.metaType().id() != QMetaType::QString || field.metaType().id() == QMetaType::Double)
        if (auto d = Decimal::fromVariant(v))
            return d->normalized().toString();
    return v.toString();
}

} // namespace

QString render(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    // A failed statement becomes text rather than a test failure, so a Check can expect the error
    // as its result.
    if (!q.exec(sql))
        return QStringLiteral("ERROR ") + q.lastError().text();
    QStringList rows;
    while (q.next()) {
        QStringList cols;
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i)
            cols << shown(rec.field(i), q.value(i));
        rows << cols.join(QLatin1Char('='));
    }
    return rows.join(QLatin1Char(' '));
}

void compareChecks(const QSqlDatabase &db, const Checks &checks)
{
    for (const Check &c : checks) {
        const QString actual = render(db, c.query);
        QVERIFY2(actual == c.expected,
                 qPrintable(QStringLiteral("%1\n   got: %2\n  want: %3").arg(c.query, actual, c.expected)));
    }
}

} // namespace tevaro::test
