/*
 * Measures each report query twice per turn, once through its view and once as the plain SELECT,
 * on one database connection. probe() first reads typical filter values from the account set into
 * a QueryProbe, from which the cases are built; run() then takes each case and compares view and
 * plain. once() executes one query with positional binds, reads every column of every row, and
 * folds the rows into an order-independent digest so the two results can be compared without
 * sorting.
 */
#include "QueryBench.h"

#include "SqlDate.h"
#include "Timing.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace tevaro::bench {

// runs is raised to at least one, so every case gets at least one measured turn.
QueryBench::QueryBench(QSqlDatabase db, int runs) : m_db(std::move(db)), m_runs(qMax(1, runs)) {}

bool QueryBench::probe(QueryProbe *out, QString *error)
{
    QSqlQuery q(m_db);
    // A goods record in use from the middle of the code range, a supplier
    // code typed whole (the filter adds "%"), and the last 30 days that have sales shipments.
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM SPDA WHERE sybz = 1")) || !q.next()) {
        *error = q.lastError().text();
        return false;
    }
    // The count of goods with sybz = 1 fixes the offset of the middle one: with 1,000 such rows
    // the OFFSET is 500, so the 501st code in code order is taken.
    const qint64 inUse = q.value(0).toLongLong();
    q.prepare(QStringLiteral("SELECT code FROM SPDA WHERE sybz = 1 ORDER BY code LIMIT 1 OFFSET ?"));
    q.addBindValue(inUse / 2);
    if (!q.exec() || !q.next()) {
        *error = QStringLiteral("no goods in use");
        return false;
    }
    out->goodsCode = q.value(0).toString();
    // OFFSET 7 takes the eighth supplier code in code order; a set with fewer than eight suppliers
    // returns no row and probe fails.
    if (!q.exec(QStringLiteral("SELECT code FROM GHSDA ORDER BY code LIMIT 1 OFFSET 7")) || !q.next()) {
        *error = QStringLiteral("fewer than eight suppliers");
        return false;
    }
    out->supplierPrefix = q.value(0).toString();
    // MAX over an empty table still returns one row holding NULL, so the isNull check is what
    // detects a set without shipments.
    if (!q.exec(QStringLiteral("SELECT MAX(kdrq) FROM XSCH001")) || !q.next() || q.value(0).isNull()) {
        *error = QStringLiteral("no sales shipment");
        return false;
    }
    out->lastDay = SqlDate::read(q.value(0)).date();
    // addDays(-29) makes a 30-day period that includes lastDay; from is 00:00:00 of firstDay and
    // to is 23:59:59 of lastDay.
    out->firstDay = out->lastDay.addDays(-29);
    out->from = SqlDate::bind(SqlDate::startOfDay(out->firstDay));
    out->to = SqlDate::bind(SqlDate::endOfDay(out->lastDay));
    return true;
}

bool QueryBench::once(const QString &sql, const QVariantList &params, Outcome *outcome, double *ms, QString *error)
{
    // The timer starts before prepare, so the time covers preparing, binding, executing and
    // reading every row.
    QElapsedTimer t;
    t.start();
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant &p : params)
        q.addBindValue(p);
    if (!q.exec()) {
        *error = q.lastError().text() + QStringLiteral("\n  in: ") + sql;
        return false;
    }
    Outcome o;
    const int columns = q.record().count();
    while (q.next()) {
        QString row;
        for (int c = 0; c < columns; ++c)
            row += q.value(c).toString() + QLatin1Char('\x1f');
        ++o.rows;
        // Adding per-row hashes makes the digest independent of row order; two identical rows add
        // their hash twice, so duplicates still count, and the sum wraps on overflow.
        o.digest += qHash(row, 0x7e7a); // order does not matter
    }
    *ms = t.nsecsElapsed() / 1e6;
    *outcome = o;
    return true;
}

bool QueryBench::run(const QList<QueryCase> &cases, QList<QueryResult> *out, QString *error)
{
    for (const QueryCase &c : cases) {
        Outcome view, plain;
        double ms = 0;
        // The first run of each side is unmeasured; its Outcome is the one compared later, while
        // the timed runs reuse a throwaway Outcome.
        if (!once(c.viewSql, c.params, &view, &ms, error) || !once(c.plainSql, c.params, &plain, &ms, error))
            return false;
        QList<double> viewMs, plainMs;
        double spent = 0;
        // Large results stop after three turns once a case has taken 10 s.
        for (int i = 0; i < m_runs && (i < 3 || spent < 10000); ++i) {
            Outcome o;
            if (!once(c.viewSql, c.params, &o, &ms, error))
                return false;
            viewMs << ms;
            spent += ms;
            if (!once(c.plainSql, c.params, &o, &ms, error))
                return false;
            plainMs << ms;
            spent += ms;
        }
        QueryResult r;
        r.name = c.name;
        r.rows = view.rows;
        r.viewMs = median(viewMs);
        r.plainMs = median(plainMs);
        // The results match only when both row count and digest agree; the row count reported is
        // the view's.
        r.sameResult = view.rows == plain.rows && view.digest == plain.digest;
        r.goal2ms = c.goal2ms;
        out->append(r);
    }
    return true;
}

} // namespace tevaro::bench
