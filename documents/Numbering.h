#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace tevaro {

// Document numbers: the working date as yyyymmdd followed by a three-digit
// sequence, one more than the documents of that type dated that day, added
// arithmetically (from the 1000th document of a day the sum carries into the
// date digits) and raised until no document of the type has it.
class Numbering
{
public:
    static std::optional<QString> next(const QSqlDatabase &db, const QString &headerTable, const QDate &workingDate,
                                       QString *error);
    // The candidate before probing: yyyymmdd001 + count + offset.
    static QString candidate(const QDate &workingDate, qint64 countThatDay, qint64 offset);
};

} // namespace tevaro
