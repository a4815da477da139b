#pragma once

#include "Backend.h"
#include "TableDef.h"

#include <QDate>
#include <QStringList>
#include <optional>

namespace tevaro {

// The two built-in templates a new account set is made from, as the rows run
// after its schema: the first holds the configuration rows and a small
// demonstration business, the second the configuration rows only.
//
// The rows are compiled-in SQL (seed-config.sql, seed-demo.sql). Their dates
// are relative to the day the account set is made, so the demonstration always
// lies inside the default working range; passwords come from the settings in
// SchemaParams, operators' as Argon2id hashes.
class AccountSetTemplate
{
public:
    enum class Kind { Demonstration, Configuration };

    static Kind forDemoFlag(bool demo) { return demo ? Kind::Demonstration : Kind::Configuration; }

    // The statements for `backend`, to hand to AccountSetStore::create. nullopt
    // when a setting cannot be stored (then *error says which, never its value).
    static std::optional<QStringList> statements(Kind kind, Backend backend, const SchemaParams &params,
                                                 const QDate &today, QString *error);
    static std::optional<QStringList> statements(Kind kind, Backend backend, const SchemaParams &params,
                                                 QString *error)
    {
        return statements(kind, backend, params, QDate::currentDate(), error);
    }

    // The first identity value handed out after the seeded rows.
    static constexpr int FirstFreeReportId = 36;
};

} // namespace tevaro
