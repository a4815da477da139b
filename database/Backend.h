/*
 * Maps the two database backends to and from their text keys, accepting several spellings when
 * parsing.
 */
#pragma once

#include <QString>
#include <optional>

namespace tevaro {

enum class Backend { Sqlite, Postgres };

inline QString backendKey(Backend b)
{
    // Postgres is written as "postgresql", which backendFromKey accepts, so a round trip gives
    // back the same backend.
    return b == Backend::Sqlite ? QStringLiteral("sqlite") : QStringLiteral("postgresql");
}

inline std::optional<Backend> backendFromKey(const QString &key)
{
    // Trimmed and lowercased first, so " PG " maps to Postgres. Any other key gives nullopt.
    const QString k = key.trimmed().toLower();
    if (k == QLatin1String("sqlite"))
        return Backend::Sqlite;
    if (k == QLatin1String("postgresql") || k == QLatin1String("postgres") || k == QLatin1String("pg"))
        return Backend::Postgres;
    return std::nullopt;
}

} // namespace tevaro
