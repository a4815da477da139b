#include "PlannerStatistics.h"

#include "BusyRetry.h"
#include "Dialect.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>

namespace tevaro {

namespace {

QVariant scalar(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        return QVariant();
    return q.value(0);
}

// Runs `work` without waiting for a writer elsewhere (a till posting a
// sale): opening the account set must not hang on an optimisation.
bool withoutWaiting(QSqlDatabase db, const std::function<bool(QSqlQuery &)> &work)
{
    const QVariant timeout = scalar(db, QStringLiteral("PRAGMA busy_timeout"));
    QSqlQuery q(db);
    q.exec(QStringLiteral("PRAGMA busy_timeout = 100"));
    const bool done = work(q);
    q.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(timeout.isValid() ? timeout.toInt() : BusyRetry::StatementWaitMs));
    return done;
}

QString quoted(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// True when a table of `rows` is far enough past the `recorded` rows (or has
// an index without figures, and enough rows for a plan to depend on it) for
// the plans made from its figures to change.
bool outgrown(qint64 rows, qint64 recorded, bool indexWithoutStatistics)
{
    if (indexWithoutStatistics)
        return rows >= PlannerStatistics::kMinimumGrowth;
    return rows - recorded >= PlannerStatistics::kMinimumGrowth && rows >= 2 * recorded;
}

} // namespace

bool PlannerStatistics::gatherIfMissing(QSqlDatabase db, qint64 minimumBytes)
{
    if (!db.isOpen() || Dialect::of(db).backend() != Backend::Sqlite)
        return false;
    if (scalar(db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'sqlite_stat1'")).isValid())
        return false;
    const qint64 bytes = scalar(db, QStringLiteral("PRAGMA page_count")).toLongLong()
                         * scalar(db, QStringLiteral("PRAGMA page_size")).toLongLong();
    if (bytes < minimumBytes)
        return false;
    return withoutWaiting(db, [](QSqlQuery &q) { return q.exec(QStringLiteral("ANALYZE")); });
}

QStringList PlannerStatistics::refreshStale(QSqlDatabase db)
{
    if (!db.isOpen() || Dialect::of(db).backend() != Backend::Sqlite)
        return {};
    if (!scalar(db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'sqlite_stat1'")).isValid())
        return {};
    // The rows each table had when analysed (an empty table has no line) and
    // the indexes with figures.
    QHash<QString, qint64> recorded;
    QSet<QString> analysedIndexes;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT tbl, idx, stat FROM sqlite_stat1")))
        return {};
    while (q.next()) {
        const QString table = q.value(0).toString().toLower();
        const qint64 rows = q.value(2).toString().section(QLatin1Char(' '), 0, 0).toLongLong();
        recorded[table] = qMax(recorded.value(table), rows);
        if (!q.value(1).isNull())
            analysedIndexes.insert(q.value(1).toString().toLower());
    }
    QStringList tables;
    if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY name")))
        return {};
    while (q.next())
        tables << q.value(0).toString();
    QStringList stale;
    for (const QString &table : tables) {
        const qint64 before = recorded.value(table.toLower());
        bool indexWithoutStatistics = false;
        if (q.exec(QStringLiteral("PRAGMA index_list(%1)").arg(quoted(table)))) {
            const int nameColumn = q.record().indexOf(QStringLiteral("name"));
            const int partialColumn = q.record().indexOf(QStringLiteral("partial"));
            while (q.next())
                // A partial index that no row enters has no figures either.
                if (q.value(partialColumn).toInt() == 0
                    && !analysedIndexes.contains(q.value(nameColumn).toString().toLower()))
                    indexWithoutStatistics = true;
        }
        // The span of row ids bounds the rows from above at the cost of two
        // index ends; only a table it marks is counted.
        const QVariant last = scalar(db, QStringLiteral("SELECT max(rowid) FROM %1").arg(quoted(table)));
        if (last.isNull() || !last.isValid())
            continue;
        const qint64 span = last.toLongLong() - scalar(db, QStringLiteral("SELECT min(rowid) FROM %1").arg(quoted(table))).toLongLong() + 1;
        if (!outgrown(span, before, indexWithoutStatistics))
            continue;
        const qint64 rows = scalar(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(quoted(table))).toLongLong();
        if (outgrown(rows, before, indexWithoutStatistics))
            stale << table;
    }
    if (stale.isEmpty())
        return {};
    QStringList analysed;
    withoutWaiting(db, [&](QSqlQuery &a) {
        for (const QString &table : stale) {
            if (!a.exec(QStringLiteral("ANALYZE %1").arg(quoted(table))))
                return false;
            analysed << table;
        }
        return true;
    });
    return analysed;
}

} // namespace tevaro
