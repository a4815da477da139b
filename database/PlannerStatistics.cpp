#include "PlannerStatistics.h"

#include "Dialect.h"

#include <QSqlQuery>

namespace tevaro {

namespace {

QVariant scalar(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        return QVariant();
    return q.value(0);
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
    // A writer elsewhere (a till posting a sale) is not waited for: opening
    // the account set must not hang on an optimisation.
    const QVariant timeout = scalar(db, QStringLiteral("PRAGMA busy_timeout"));
    QSqlQuery q(db);
    q.exec(QStringLiteral("PRAGMA busy_timeout = 100"));
    const bool gathered = q.exec(QStringLiteral("ANALYZE"));
    q.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(timeout.isValid() ? timeout.toInt() : 10000));
    return gathered;
}

} // namespace tevaro
