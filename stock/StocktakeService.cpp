#include "StocktakeService.h"

#include "DbError.h"
#include "BusyRetry.h"
#include "Connections.h"
#include "Dialect.h"
#include "FaultPoint.h"
#include "StocktakeSetAside.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace tevaro {

namespace {

bool fail(const QSqlQuery &q, const QSqlDatabase &db, QString *error, DbErrorKind *kind)
{
    *error = errorText(q.lastError());
    *kind = classifyError(q.lastError(), Dialect::of(db).backend());
    return false;
}

bool run(const QSqlDatabase &db, const QString &sql, QString *error, DbErrorKind *kind)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        return fail(q, db, error, kind);
    return true;
}

bool faultAt(const char *point, QString *error, DbErrorKind *kind)
{
    if (FaultPoint::pass(point))
        return false;
    *error = QStringLiteral("stopped at %1").arg(QLatin1String(point));
    *kind = DbErrorKind::Other;
    return true;
}

} // namespace

QString StocktakeService::noListMessage()
{
    return QStringLiteral("还没有建立盘点清单，不能进行此操作.");
}

StocktakeService::StocktakeService(QSqlDatabase db) : m_db(std::move(db)) {}

bool StocktakeService::lockList(QString *error, DbErrorKind *kind) const
{
    // The embedded engine runs one write transaction at a time already. On the
    // server the list is taken whole before it is read, so a second build or
    // update waits and then reads what the first one left.
    if (Dialect::of(m_db).backend() != Backend::Postgres)
        return true;
    return run(m_db, QStringLiteral("LOCK TABLE pdzcb IN EXCLUSIVE MODE"), error, kind);
}

bool StocktakeService::buildAttempt(QString *error, DbErrorKind *kind) const
{
    Transaction tx(m_db);
    if (!tx.begun()) {
        *error = tx.error();
        *kind = tx.beginFailureKind();
        return false;
    }
    if (!lockList(error, kind))
        return false;
    // The count documents' lines go with their headers.
    for (const char *sql : {"DELETE FROM SPSJ001", "DELETE FROM pdykb", "DELETE FROM PDZCB"}) {
        if (!run(m_db, QLatin1String(sql), error, kind))
            return false;
    }
    if (faultAt("stocktake.build", error, kind))
        return false;
    // On the embedded engine each list row takes its stock row's rowid, in
    // that order, so that the update finds the stock row by it.
    if (!run(m_db,
             Dialect::of(m_db).backend() == Backend::Postgres
                 ? QStringLiteral("INSERT INTO PDZCB (ckcode, spcode, sl) SELECT ckcode, spcode, kcsl FROM SPKCDA")
                 : QStringLiteral("INSERT INTO PDZCB (rowid, ckcode, spcode, sl) "
                                  "SELECT rowid, ckcode, spcode, kcsl FROM SPKCDA NOT INDEXED ORDER BY rowid"),
             error, kind))
        return false;
    if (!tx.commit()) {
        *error = tx.error();
        *kind = tx.errorKind();
        return false;
    }
    return true;
}

bool StocktakeService::buildList(QString *error)
{
    bool built = false;
    const DbErrorKind last = BusyRetry::run([&] {
        DbErrorKind kind = DbErrorKind::None;
        built = buildAttempt(error, &kind);
        return built ? DbErrorKind::None : kind;
    });
    if (last == DbErrorKind::Busy)
        *error = BusyRetry::message();
    return built;
}

std::optional<bool> StocktakeService::hasList(QString *error) const
{
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("SELECT 1 FROM PDZCB LIMIT 1"))) {
        *error = errorText(q.lastError());
        return std::nullopt;
    }
    return q.next();
}

namespace {

// A list row's book and counted quantity (the approved counts summed as the
// counts view sums them, read once for the whole list). A counted
// 0 is a count; a row nobody counted is taken as 0 or left as it is,
// recorded without a difference. The list keeps four places, the counts two.
QString countedOf(StocktakeService::Uncounted uncounted, const QString &counts)
{
    return QStringLiteral("COALESCE(ROUND(%1.kcsl, 2), %2)")
        .arg(counts, uncounted == StocktakeService::Uncounted::ToZero ? QStringLiteral("0")
                                                                     : QStringLiteral("COALESCE(z.sl, 0)"));
}

// The difference is added, so movements posted since the list was built
// stay. Each list row corrects its stock row (summed, should a stock row be
// listed twice). `differences` yields ckcode, spcode, diff.
QString summed(const QString &differences)
{
    return QStringLiteral("(SELECT ckcode, spcode, SUM(diff) AS diff FROM (%1) x GROUP BY ckcode, spcode) d")
        .arg(differences);
}

QString correction(const QString &differences)
{
    return QStringLiteral("UPDATE SPKCDA SET kcsl = ROUND(COALESCE(kcsl, 0) + d.diff, 4) FROM %1 "
                          "WHERE SPKCDA.ckcode = d.ckcode AND SPKCDA.spcode = d.spcode AND d.diff <> 0")
        .arg(summed(differences));
}

// Runs a statement that writes rows; *rows tells how many it wrote.
bool write(const QSqlDatabase &db, const QString &sql, qint64 *rows, QString *error, DbErrorKind *kind)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        return fail(q, db, error, kind);
    *rows = q.numRowsAffected();
    return true;
}

qint64 scalar(const QSqlDatabase &db, const QString &sql, QString *error, DbErrorKind *kind, bool *ok)
{
    QSqlQuery q(db);
    *ok = q.exec(sql) && q.next();
    if (!*ok) {
        fail(q, db, error, kind);
        return 0;
    }
    return q.value(0).toLongLong();
}

} // namespace

// Batch bounds are our own numbers and are written into the statements'
// text: a statement run as plain text leaves nothing prepared behind on the
// server, whatever becomes of the transaction.

bool StocktakeService::readCounts(const Progress &progress, QString *error, DbErrorKind *kind) const
{
    // The lines of the approved count documents summed per warehouse and
    // goods record, as the counts view sums them, into a table of this
    // connection for the list rows to look up; rounded to two places where
    // they are read. A document at a time, so the window hears from the
    // update between documents. The documents are taken first: one approved
    // meanwhile on another workstation is left out whole, never read in
    // part. Lines without a goods record or a quantity count nothing. The
    // embedded engine sums into a keyed table as it goes; the server copies
    // the lines as they are and sums them where it sorts the list (keeping
    // a case-blind key up to date per line cost it seconds).
    const bool server = Dialect::of(m_db).backend() == Backend::Postgres;
    const QStringList prepare =
        server ? QStringList{QStringLiteral("CREATE TEMP TABLE stocktake_counts (ckcode citext, spcode citext, "
                                            "kcsl numeric) ON COMMIT DROP"),
                             QStringLiteral("CREATE TEMP TABLE stocktake_docs ON COMMIT DROP AS "
                                            "SELECT row_number() OVER (ORDER BY code) AS n, code, ck FROM SPSJ001 "
                                            "WHERE zt = '审核入账' AND ck IS NOT NULL")}
               // Emptied, not dropped, at the end: a drop is refused while any
               // statement of this connection is still reading (a window's
               // open query); a failed update leaves them as they were.
               : QStringList{QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS stocktake_counts (ckcode TEXT COLLATE "
                                            "NOCASE, spcode TEXT COLLATE NOCASE, kcsl REAL, "
                                            "PRIMARY KEY (ckcode, spcode)) WITHOUT ROWID"),
                             QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS stocktake_docs (n INTEGER PRIMARY KEY, "
                                            "code TEXT COLLATE NOCASE, ck TEXT COLLATE NOCASE)"),
                             QStringLiteral("DELETE FROM stocktake_counts"), QStringLiteral("DELETE FROM stocktake_docs"),
                             QStringLiteral("INSERT INTO stocktake_docs (n, code, ck) "
                                            "SELECT row_number() OVER (ORDER BY code), code, ck FROM SPSJ001 "
                                            "WHERE zt = '审核入账' AND ck IS NOT NULL")};
    for (const QString &sql : prepare)
        if (!run(m_db, sql, error, kind))
            return false;
    bool ok = true;
    const qint64 documents = scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM stocktake_docs"), error, kind, &ok);
    if (!ok)
        return false;
    for (qint64 n = 1; n <= documents; ++n) {
        if (!run(m_db,
                 // The document's code as a value of the statement, so its
                 // lines are read by their index whatever the planner
                 // believes of the tables (the server's figures of lines
                 // entered just before said nothing of them).
                 QStringLiteral("INSERT INTO stocktake_counts (ckcode, spcode, kcsl) "
                                "SELECT (SELECT ck FROM stocktake_docs WHERE n = %1), l.spcode, %2 "
                                "FROM SPSJ002 l WHERE l.code = (SELECT code FROM stocktake_docs WHERE n = %1) "
                                "AND l.spcode IS NOT NULL AND l.sl IS NOT NULL %3")
                     .arg(n)
                     .arg(server ? QStringLiteral("l.sl") : QStringLiteral("SUM(l.sl)"),
                          server ? QString()
                                 : QStringLiteral("GROUP BY l.spcode ON CONFLICT (ckcode, spcode) "
                                                  "DO UPDATE SET kcsl = stocktake_counts.kcsl + excluded.kcsl")),
                 error, kind))
            return false;
        if (progress)
            progress(0, 0);
    }
    return true;
}

bool StocktakeService::embeddedBatches(Uncounted uncounted, qint64 total, const Progress &progress, QString *error,
                                       DbErrorKind *kind) const
{
    StocktakeSetAside aside(m_db);
    if (!aside.setAside(error, kind))
        return false;
    bool ok = true;
    const qint64 first = scalar(m_db, QStringLiteral("SELECT MIN(rowid) FROM PDZCB"), error, kind, &ok);
    const qint64 last = ok ? scalar(m_db, QStringLiteral("SELECT MAX(rowid) FROM PDZCB"), error, kind, &ok) : 0;
    if (!ok)
        return false;
    // The list a stretch of its rows at a time, in the order it was stored
    // (the stock rows' own order, so each batch rewrites stock rows that lie
    // together): recorded first, each result row under its list row's rowid,
    // then the stock corrected from the rows just recorded. A list row finds
    // its stock row by the rowid it took when the list was built; one whose
    // stock row is no longer there (removed, or a list built otherwise) is
    // looked up by its codes, summed should a stock row be listed twice.
    const QString counted = countedOf(uncounted, QStringLiteral("c"));
    const QString sameRow = QStringLiteral("k.rowid = p.rowid AND k.ckcode = p.ckcode AND k.spcode = p.spcode");
    qint64 done = 0;
    for (qint64 from = first; from <= last; from += Batch) {
        const QString batch = QStringLiteral("BETWEEN %1 AND %2").arg(from).arg(from + Batch - 1);
        // Each write is followed by the range check of the rows it wrote,
        // before anything else reads them.
        qint64 recorded = 0, byRow = 0, byCodes = 0;
        const QString byCodesDifferences = QStringLiteral("SELECT p.ckcode, p.spcode, p.yksl AS diff FROM pdykb p "
                                                          "WHERE p.rowid %1 AND p.yksl <> 0 "
                                                          "AND NOT EXISTS (SELECT 1 FROM SPKCDA k WHERE %2)")
                                               .arg(batch, sameRow);
        if (!write(m_db,
                   QStringLiteral("INSERT INTO pdykb (rowid, spcode, zcsl, spsl, yksl, ckcode) "
                                  "SELECT n, spcode, book, counted, ROUND(counted - book, 4), ckcode FROM "
                                  "(SELECT z.rowid AS n, z.ckcode, z.spcode, COALESCE(z.sl, 0) AS book, "
                                  "%1 AS counted FROM PDZCB z LEFT JOIN stocktake_counts c "
                                  "ON c.ckcode = z.ckcode AND c.spcode = z.spcode "
                                  "WHERE z.rowid %2) s")
                       .arg(counted, batch),
                   &recorded, error, kind)
            || !aside.checkFigures(QStringLiteral("pdykb"), true, QStringLiteral("pdykb p WHERE p.rowid %1").arg(batch),
                                   QStringLiteral("p"), error, kind))
            return false;
        done += recorded;
        if (!write(m_db,
                   QStringLiteral("UPDATE SPKCDA AS k NOT INDEXED SET kcsl = ROUND(COALESCE(k.kcsl, 0) + p.yksl, 4) "
                                  "FROM pdykb p WHERE p.rowid %1 AND p.yksl <> 0 AND %2")
                       .arg(batch, sameRow),
                   &byRow, error, kind)
            || (byRow > 0
                && !aside.checkFigures(QStringLiteral("SPKCDA"), false,
                                       QStringLiteral("pdykb p JOIN SPKCDA k NOT INDEXED ON k.rowid = p.rowid "
                                                      "WHERE p.rowid %1 AND p.yksl <> 0 AND %2")
                                           .arg(batch, sameRow),
                                       QStringLiteral("k"), error, kind)))
            return false;
        // A list row changes at most one stock row by where it lay: when as
        // many stock rows changed as the batch has differences, no list row
        // is left to look up by its codes.
        const qint64 differences =
            scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM pdykb WHERE rowid %1 AND yksl <> 0").arg(batch), error,
                   kind, &ok);
        if (!ok)
            return false;
        if (byRow < differences
            && (!write(m_db, correction(byCodesDifferences), &byCodes, error, kind)
                || (byCodes > 0
                    && !aside.checkFigures(QStringLiteral("SPKCDA"), false,
                                           QStringLiteral("SPKCDA k JOIN %1 ON k.ckcode = d.ckcode "
                                                          "AND k.spcode = d.spcode WHERE d.diff <> 0")
                                               .arg(summed(byCodesDifferences)),
                                           QStringLiteral("k"), error, kind))))
            return false;
        if (faultAt("stocktake.rows", error, kind))
            return false;
        if (progress)
            progress(int(std::min(done, total)), int(total));
    }
    return aside.putBack(error, kind);
}

bool StocktakeService::serverBatches(Uncounted uncounted, qint64 total, const Progress &progress, QString *error,
                                     DbErrorKind *kind) const
{
    // Every list row with its quantities and difference, numbered in the
    // order stock rows are locked in (warehouse, then goods, as their index
    // orders them), so the batches take them in that order too. The
    // case-blind order is the lower-cased codes' order: lowered once per row
    // for the sort, not twice per comparison. `pos` counts a row's place
    // among the rows of its warehouse (in the same sort): a batch never spans
    // two warehouses, so its stock rows are one warehouse's stretch of goods
    // codes, read off the stock key by the warehouse's code and a range of
    // goods codes. Dropped with the transaction.
    const QStringList prepare{
        QStringLiteral("CREATE TEMP TABLE stocktake_rows ON COMMIT DROP AS "
                       "SELECT row_number() OVER (ORDER BY wh, goods) AS n, "
                       "row_number() OVER (PARTITION BY wh ORDER BY goods) AS pos, "
                       "ckcode, spcode, book, counted, counted - book AS diff FROM "
                       "(SELECT lower(z.ckcode::text) AS wh, lower(z.spcode::text) AS goods, "
                       "z.ckcode, z.spcode, COALESCE(z.sl, 0) AS book, %1 AS counted "
                       "FROM PDZCB z LEFT JOIN (SELECT ckcode, spcode, SUM(kcsl) AS kcsl FROM stocktake_counts "
                       "GROUP BY ckcode, spcode) c ON c.ckcode = z.ckcode AND c.spcode = z.spcode) s")
            .arg(countedOf(uncounted, QStringLiteral("c"))),
        QStringLiteral("CREATE UNIQUE INDEX ON stocktake_rows (n)"), QStringLiteral("ANALYZE stocktake_rows"),
        // Each batch's first and last list row. A warehouse's rows without a
        // goods code (sorted last) start a batch of their own, so that no
        // batch's range of goods codes ends in none.
        QStringLiteral("CREATE TEMP TABLE stocktake_batches ON COMMIT DROP AS "
                       "SELECT row_number() OVER (ORDER BY n) AS b, n AS first, "
                       "COALESCE(lead(n) OVER (ORDER BY n) - 1, %1) AS last FROM stocktake_rows r "
                       "WHERE (pos - 1) % %2 = 0 OR (spcode IS NULL AND pos > 1 AND EXISTS "
                       "(SELECT 1 FROM stocktake_rows p WHERE p.n = r.n - 1 AND p.spcode IS NOT NULL))")
            .arg(total)
            .arg(Batch)};
    for (const QString &sql : prepare) {
        if (!run(m_db, sql, error, kind))
            return false;
        if (progress)
            progress(0, 0);
    }
    bool ok = true;
    const qint64 batches =
        scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM stocktake_batches"), error, kind, &ok);
    if (!ok)
        return false;
    for (qint64 b = 1; b <= batches; ++b) {
        qint64 from = 0;
        qint64 to = 0;
        {
            QSqlQuery q(m_db);
            if (!q.exec(QStringLiteral("SELECT first, last FROM stocktake_batches WHERE b = %1").arg(b)) || !q.next())
                return fail(q, m_db, error, kind);
            from = q.value(0).toLongLong();
            to = q.value(1).toLongLong();
        }
        const QString batch = QStringLiteral("n BETWEEN %1 AND %2").arg(from).arg(to);
        // The batch's stock rows: its warehouse's goods from its first to its
        // last row's code, one stretch of the stock key.
        const QString stretch =
            QStringLiteral("k.ckcode = (SELECT ckcode FROM stocktake_rows WHERE n = %1) "
                           "AND k.spcode >= (SELECT spcode FROM stocktake_rows WHERE n = %1) "
                           "AND k.spcode <= (SELECT spcode FROM stocktake_rows WHERE n = %2)")
                .arg(from)
                .arg(to);
        // Stock rows are taken in the fixed order every posting and till sale
        // takes them in (their list rows' numbers follow it), before any is
        // changed, so none of those waits for the update while holding a row
        // the update waits for.
        if (!run(m_db,
                 QStringLiteral("INSERT INTO pdykb (spcode, zcsl, spsl, yksl, ckcode) "
                                "SELECT spcode, book, counted, diff, ckcode FROM stocktake_rows WHERE %1")
                     .arg(batch),
                 error, kind)
            || !run(m_db,
                    QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM SPKCDA k JOIN stocktake_rows w "
                                   "ON k.ckcode = w.ckcode AND k.spcode = w.spcode WHERE w.%1 AND w.diff <> 0 AND %2 "
                                   "ORDER BY w.n FOR UPDATE OF k) taken")
                        .arg(batch, stretch),
                    error, kind)
            || !run(m_db,
                    QStringLiteral("UPDATE SPKCDA k SET kcsl = ROUND(COALESCE(k.kcsl, 0) + d.diff, 4) "
                                   "FROM (SELECT ckcode, spcode, SUM(diff) AS diff FROM stocktake_rows "
                                   "WHERE %1 AND diff <> 0 GROUP BY ckcode, spcode) d "
                                   "WHERE k.ckcode = d.ckcode AND k.spcode = d.spcode AND d.diff <> 0 AND %2")
                        .arg(batch, stretch),
                    error, kind)
            || faultAt("stocktake.rows", error, kind))
            return false;
        if (progress)
            progress(int(to), int(total));
    }
    return true;
}

StocktakeService::Outcome StocktakeService::updateAttempt(Uncounted uncounted, const Progress &progress,
                                                          QString *error, DbErrorKind *kind) const
{
    Transaction tx(m_db);
    if (!tx.begun()) {
        *error = tx.error();
        *kind = tx.beginFailureKind();
        return Outcome::Failed;
    }
    if (!lockList(error, kind))
        return Outcome::Failed;

    bool ok = true;
    const qint64 total = scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM PDZCB"), error, kind, &ok);
    if (!ok)
        return Outcome::Failed;
    if (total == 0)
        return Outcome::NoList;

    const bool server = Dialect::of(m_db).backend() == Backend::Postgres;
    if (progress)
        progress(0, 0);
    if (!readCounts(progress, error, kind) || !run(m_db, QStringLiteral("DELETE FROM pdykb"), error, kind)
        || !(server ? serverBatches(uncounted, total, progress, error, kind)
                    : embeddedBatches(uncounted, total, progress, error, kind))
        || !run(m_db, QStringLiteral("DELETE FROM PDZCB"), error, kind)
        || (!server
            && (!run(m_db, QStringLiteral("DELETE FROM stocktake_counts"), error, kind)
                || !run(m_db, QStringLiteral("DELETE FROM stocktake_docs"), error, kind)))
        || faultAt("stocktake.beforeCommit", error, kind))
        return Outcome::Failed;
    if (!tx.commit()) {
        *error = tx.error();
        *kind = tx.errorKind();
        return Outcome::Failed;
    }
    return Outcome::Done;
}

StocktakeService::Outcome StocktakeService::update(Uncounted uncounted, const Progress &progress, QString *error)
{
    Outcome outcome = Outcome::Failed;
    const DbErrorKind last = BusyRetry::run([&] {
        DbErrorKind kind = DbErrorKind::None;
        outcome = updateAttempt(uncounted, progress, error, &kind);
        return outcome == Outcome::Failed ? kind : DbErrorKind::None;
    });
    if (last == DbErrorKind::Busy)
        *error = BusyRetry::message();
    return outcome;
}

} // namespace tevaro
