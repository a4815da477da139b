#pragma once

#include "Decimal.h"

#include <QString>
#include <optional>

namespace tevaro {

// What a user typed, made comparable: full-width ASCII (as Chinese input
// methods produce) folded to half-width, trailing blanks removed.
namespace TypedText {

QString fold(const QString &typed);
inline QString code(const QString &typed) { return fold(typed); }
// A typed number; empty text is 0 where the caller says so, otherwise nullopt
// (as is anything that is not a number).
std::optional<Decimal> number(const QString &typed, bool emptyIsZero);

} // namespace TypedText
} // namespace tevaro
