/*
 * Finds the next free document number for a header table. It counts that table's documents dated
 * on the working day and forms the candidate yyyymmdd001 plus that count. It then probes upward
 * one step at a time until no row carries the code. Any failed query returns nullopt and puts the
 * database error text in *error when given.
 */
#include "Numbering.h"

#include "DbError.h"
#include "CachedStatement.h"
#include "SqlDate.h"

#include <QSqlError>
#include <QSqlQuery>

namespace tevaro {

QString Numbering::candidate(const QDate &workingDate, qint64 countThatDay, qint64 offset)
{
    // The date times 1000 plus 1 puts a sequence after the date digits: with 4 documents already
    // that day and offset 0, the sequence part is 005.
    const qint64 base = workingDate.toString(QStringLiteral("yyyyMMdd")).toLongLong() * 1000 + 1;
    return QString::number(base + countThatDay + offset);
}

std::optional<QString> Numbering::next(const QSqlDatabase &db, const QString &headerTable, const QDate &workingDate,
                                       QString *error)
{
    // The table name comes from our own descriptors, never from input.
    CachedStatement count(db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE kdrq >= ? AND kdrq < ?").arg(headerTable));
    // The half-open range from the day to the next day counts documents stamped at any time within
    // the working day.
    if (!count.exec({SqlDate::bindDate(workingDate), SqlDate::bindDate(workingDate.addDays(1))})
        || !count.query().next()) {
        if (error)
            *error = errorText(count.query().lastError());
        return std::nullopt;
    }
    const qint64 n = count.query().value(0).toLongLong();
    CachedStatement probe(db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE code = ?").arg(headerTable));
    // Bounded: a day holds far fewer documents than this.
    for (qint64 k = 0; k < 100000; ++k) {
        const QString code = candidate(workingDate, n, k);
        if (!probe.exec({code}) || !probe.query().next()) {
            if (error)
                *error = errorText(probe.query().lastError());
            return std::nullopt;
        }
        const bool taken = probe.query().value(0).toLongLong() > 0;
        // The result is released so that the cached statement can run again for the next
        // candidate.
        probe.query().finish();
        if (!taken)
            return code;
    }
    // Reached only after 100000 candidates were all taken.
    if (error)
        *error = QStringLiteral("no free document number");
    return std::nullopt;
}

} // namespace tevaro
