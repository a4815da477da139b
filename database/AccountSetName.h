#pragma once

#include <QString>
#include <optional>

namespace tevaro {

// An account set's name is used as a file name and as a database name, so it is
// checked before any such use: after trimming and upper-casing, 1 to 50 of
// A-Z, 0-9 and _. Names the server keeps for itself are refused too.
class AccountSetName
{
public:
    static std::optional<QString> normalize(const QString &typed);
    static QString invalidMessage();
    // What was typed, fit to be quoted in a one-line message: line breaks,
    // tabs and other control characters appear as escapes, never raw.
    static QString shown(const QString &typed);
};

} // namespace tevaro
