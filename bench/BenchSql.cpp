/*
 * Builds, as text, the SQL fragments that differ between the two engines: PostgreSQL gets its own
 * functions, and every other backend gets the SQLite forms. Each caller splices the fragment into
 * a larger statement, and expressions passed in are inserted as given, inside parentheses.
 */
#include "BenchSql.h"

namespace tevaro::bench {

QString BenchSql::series(qint64 count) const
{
    // series(3) gives generate_series(0, 2) on PostgreSQL; on SQLite the recursion stops once n +
    // 1 < 3 fails, also giving 0, 1 and 2.
    if (m_backend == Backend::Postgres)
        return QStringLiteral("generate_series(CAST(0 AS bigint), %1) AS s(n)").arg(count - 1);
    return QStringLiteral("(WITH RECURSIVE c(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM c WHERE n + 1 < %1) "
                          "SELECT n FROM c) s")
        .arg(count);
}

QString BenchSql::pad(const QString &expr, int width) const
{
    if (m_backend == Backend::Postgres)
        return QStringLiteral("lpad(CAST((%1) AS text), %2, '0')").arg(expr).arg(width);
    // Prefixes width zeros and keeps the last width characters: pad("7", 3) gives substr('000' ||
    // (7), -3), which is "007".
    return QStringLiteral("substr('%1' || (%2), -%3)").arg(QString(width, QLatin1Char('0')), expr).arg(width);
}

QString BenchSql::day(const QString &offset) const
{
    if (m_backend == Backend::Postgres)
        return QStringLiteral("CAST(DATE '2024-01-01' + CAST((%1) AS integer) AS timestamp)").arg(offset);
    // The offset is a whole number of days added to the calendar's day 0; SQLite returns the
    // result as text with milliseconds.
    return QStringLiteral("strftime('%Y-%m-%d 00:00:00.000', '2024-01-01', '+' || (%1) || ' days')").arg(offset);
}

QString BenchSql::ymd(const QString &offset) const
{
    if (m_backend == Backend::Postgres)
        return QStringLiteral("to_char(DATE '2024-01-01' + CAST((%1) AS integer), 'YYYYMMDD')").arg(offset);
    return QStringLiteral("strftime('%Y%m%d', '2024-01-01', '+' || (%1) || ' days')").arg(offset);
}

QString BenchSql::yymmdd(const QString &offset) const
{
    if (m_backend == Backend::Postgres)
        return QStringLiteral("to_char(DATE '2024-01-01' + CAST((%1) AS integer), 'YYMMDD')").arg(offset);
    // Drops the first two digits of the yyyyMMdd form.
    return QStringLiteral("substr(strftime('%Y%m%d', '2024-01-01', '+' || (%1) || ' days'), 3)").arg(offset);
}

} // namespace tevaro::bench
