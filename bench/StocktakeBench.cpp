/*
 * Times a stock-count update done two ways and checks that both leave the same figures. Each run
 * calls buildList to fill PDZCB and enterCounts to insert count documents. plainUpdate then
 * applies the update as four plain statements, records the figures changes() reads and rolls back.
 * Next, service.update runs on that same state and its figures are compared with the plain ones.
 * Durations, peak resident memory measured after resetPeak and the longest gap between progress
 * reports are gathered per run, and their medians are stored.
 */
#include "StocktakeBench.h"

#include "Connections.h"
#include "StocktakeService.h"
#include "Timing.h"
#include "TracedRuns.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace tevaro::bench {

namespace {

// The peak resident memory counts from here on (Linux: writing 5 to
// clear_refs resets the process's high-water mark).
void resetPeak()
{
    // If the file cannot be opened for writing, nothing is reset and the function returns
    // silently.
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// On failure, writes the driver's error text plus the failing SQL into *error, so error must not
// be null.
bool exec(const QSqlDatabase &db, const QString &sql, QString *error)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    *error = q.lastError().text() + QStringLiteral("\n  in: ") + sql;
    return false;
}

} // namespace

// Run 0 counts codes ending in an even digit, run 1 odd, and so on alternately. A counted line is
// ROUND(kcsl) + 1 with null taken as 0, so kcsl 4.6 gives 6. Each CKDA row gets the document code
// 'BP' plus its own code. *lines is the whole SPSJ002 row count after commit, not only this run's
// rows.
bool StocktakeBench::enterCounts(int run, qint64 *lines, QString *error)
{
    // One approved count document per warehouse; every other goods record
    // (by the last digit of its code, the other half on the next run)
    // counted at one more than its book quantity, the rest not counted, so
    // that every run corrects every stock row that holds stock. No trigger
    // watches count documents.
    Transaction tx(m_db);
    if (!tx.begun()) {
        *error = tx.error();
        return false;
    }
    // If either insert fails, the function returns before commit, with *error set by exec.
    if (!exec(m_db, QStringLiteral("INSERT INTO SPSJ001 (code, ck, zt) SELECT 'BP' || code, code, '审核入账' FROM CKDA"),
              error)
        || !exec(m_db,
                 QStringLiteral("INSERT INTO SPSJ002 (code, spcode, sl) "
                                "SELECT 'BP' || k.ckcode, k.spcode, COALESCE(ROUND(k.kcsl), 0) + 1 FROM SPKCDA k "
                                "WHERE substr(k.spcode, length(k.spcode), 1) IN %1")
                     .arg(run % 2 ? QStringLiteral("('1', '3', '5', '7', '9')")
                                  : QStringLiteral("('0', '2', '4', '6', '8')")),
                 error))
        return false;
    if (!tx.commit()) {
        *error = tx.error();
        return false;
    }
    QSqlQuery q(m_db);
    // Counted after the commit, so the number includes every line already in SPSJ002.
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM SPSJ002")) || !q.next()) {
        *error = q.lastError().text();
        return false;
    }
    *lines = q.value(0).toLongLong();
    return true;
}

// Four figures act as a fingerprint of an update's effect: the pdykb row count and summed yksl,
// the summed SPKCDA kcsl and the PDZCB row count. Decimals are fixed at four so both results
// compare as text. An empty string means the query failed.
QString StocktakeBench::changes(QString *error)
{
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("SELECT (SELECT COUNT(*) FROM pdykb), (SELECT ROUND(SUM(yksl), 4) FROM pdykb), "
                               "(SELECT ROUND(SUM(kcsl), 4) FROM SPKCDA), (SELECT COUNT(*) FROM PDZCB)"))
        || !q.next()) {
        *error = q.lastError().text();
        return QString();
    }
    return QStringLiteral("%1 rows, difference %2, stock %3, list %4")
        .arg(q.value(0).toLongLong())
        .arg(q.value(1).toDouble(), 0, 'f', 4)
        .arg(q.value(2).toDouble(), 0, 'f', 4)
        .arg(q.value(3).toLongLong());
}

// Clears pdykb, then fills it with book against counted for each PDZCB row; uncounted rows count
// as 0. For example, book 4 and counted 5 give yksl 1, and kcsl then rises by 1. Finally PDZCB is
// cleared. *ms covers the statements even when one fails.
bool StocktakeBench::plainUpdate(double *ms, QString *after, QString *error)
{
    Transaction tx(m_db);
    if (!tx.begun()) {
        *error = tx.error();
        return false;
    }
    QElapsedTimer t;
    t.start();
    // && stops at the first failing statement, leaving its message in *error.
    const bool done =
        exec(m_db, QStringLiteral("DELETE FROM pdykb"), error)
        && exec(m_db,
                QStringLiteral("INSERT INTO pdykb (spcode, zcsl, spsl, yksl, ckcode) "
                               "SELECT spcode, book, counted, ROUND(counted - book, 4), ckcode FROM "
                               "(SELECT z.ckcode, z.spcode, COALESCE(z.sl, 0) AS book, COALESCE(g.kcsl, 0) AS counted "
                               "FROM PDZCB z LEFT JOIN PDGX_V g ON g.ckcode = z.ckcode AND g.spcode = z.spcode) s"),
                error)
        && exec(m_db,
                QStringLiteral("UPDATE SPKCDA SET kcsl = ROUND(COALESCE(kcsl, 0) + d.diff, 4) "
                               "FROM (SELECT ckcode, spcode, SUM(yksl) AS diff FROM pdykb WHERE yksl <> 0 "
                               "GROUP BY ckcode, spcode) d "
                               "WHERE SPKCDA.ckcode = d.ckcode AND SPKCDA.spcode = d.spcode AND d.diff <> 0"),
                error)
        && exec(m_db, QStringLiteral("DELETE FROM PDZCB"), error);
    *ms = double(t.nsecsElapsed()) / 1e6;
    if (!done)
        return false;
    *after = changes(error);
    // Reads the figures first, then rolls back, so service.update starts from the same list and
    // counts.
    tx.rollback();
    return !after->isEmpty();
}

// Peak memory values are maxima over all runs, while listRows and countLines hold the last run's
// values. A mismatch clears sameChanges and records the last one in *error, but run still returns
// true.
bool StocktakeBench::run(StocktakeResult *out, QString *error)
{
    QList<double> builds, updates, plains, gaps;
    out->beforeMb = TracedRuns::currentResidentMb();
    out->sameChanges = true;
    StocktakeService service(m_db);
    for (int run = 0; run < m_runs; ++run) {
        resetPeak();
        QElapsedTimer t;
        t.start();
        if (!service.buildList(error))
            return false;
        builds << double(t.nsecsElapsed()) / 1e6;
        out->buildPeakMb = std::max(out->buildPeakMb, TracedRuns::peakResidentMb());
        {
            QSqlQuery q(m_db);
            if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM PDZCB")) || !q.next()) {
                *error = q.lastError().text();
                return false;
            }
            out->listRows = q.value(0).toLongLong();
        }
        if (!enterCounts(run, &out->countLines, error))
            return false;

        double plainMs = 0;
        QString plainChanges;
        if (!plainUpdate(&plainMs, &plainChanges, error))
            return false;
        plains << plainMs;

        // Resets the peak so updatePeakMb reflects only the service update.
        resetPeak();
        double gap = 0;
        QElapsedTimer sinceReport;
        sinceReport.start();
        t.start();
        const auto outcome = service.update(
            StocktakeService::Uncounted::ToZero,
            [&](int, int) {
                // Each report records the time since the previous one, so the longest stall
                // between reports is kept.
                gap = std::max(gap, double(sinceReport.nsecsElapsed()) / 1e6);
                sinceReport.start();
            },
            error);
        if (outcome != StocktakeService::Outcome::Done) {
            // An outcome other than Done with no message gets one, so the caller always has a
            // reason.
            if (error->isEmpty())
                *error = QStringLiteral("the update found no list");
            return false;
        }
        updates << double(t.nsecsElapsed()) / 1e6;
        // The stretch from the last report to the end also counts. Reports at 10, 30 and 35 ms
        // with the end at 60 ms give gaps of 10, 20, 5 and 25, so 25.
        gaps << std::max(gap, double(sinceReport.nsecsElapsed()) / 1e6);
        out->updatePeakMb = std::max(out->updatePeakMb, TracedRuns::peakResidentMb());
        const QString updateChanges = changes(error);
        if (updateChanges.isEmpty())
            return false;
        if (updateChanges != plainChanges) {
            out->sameChanges = false;
            *error = QStringLiteral("plain: %1; update: %2").arg(plainChanges, updateChanges);
        }
    }
    out->runs = m_runs;
    // Medians keep one slow run from standing for the whole step.
    out->buildMs = median(builds);
    out->updateMs = median(updates);
    out->plainMs = median(plains);
    out->longestGapMs = median(gaps);
    return true;
}

} // namespace tevaro::bench
