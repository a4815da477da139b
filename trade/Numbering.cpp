/*
 * Gives the next free document code for a working date in a header table: it counts that day's
 * headers, builds a starting code from the date and that count, then steps upward until the code
 * is unused. Any SQL failure, or running out of tries, yields nullopt with the message in error.
 */
#include "Numbering.h"

#include "SqlDate.h"

#include <QSqlError>
#include <QSqlQuery>

namespace tevaro {

QString Numbering::candidate(const QDate &workingDate, qint64 countThatDay, qint64 offset)
{
    // The yyyyMMdd digits times 1000 plus 1, then the day's count and the offset are added: with
    // four headers that day and offset 0, the code ends in 005.
    const qint64 base = workingDate.toString(QStringLiteral("yyyyMMdd")).toLongLong() * 1000 + 1;
    return QString::number(base + countThatDay + offset);
}

std::optional<QString> Numbering::next(const QSqlDatabase &db, const QString &headerTable, const QDate &workingDate,
                                       QString *error)
{
    // The table name comes from our own descriptors, never from input.
    QSqlQuery count(db);
    // A half-open range from this day to the next, so every time of day on the working date is
    // counted.
    count.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE kdrq >= ? AND kdrq < ?").arg(headerTable));
    count.addBindValue(SqlDate::bindDate(workingDate));
    count.addBindValue(SqlDate::bindDate(workingDate.addDays(1)));
    if (!count.exec() || !count.next()) {
        if (error)
            *error = count.lastError().text();
        return std::nullopt;
    }
    const qint64 n = count.value(0).toLongLong();
    QSqlQuery probe(db);
    probe.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE code = ?").arg(headerTable));
    // Bounded: a day holds far fewer documents than this.
    for (qint64 k = 0; k < 100000; ++k) {
        const QString code = candidate(workingDate, n, k);
        probe.addBindValue(code);
        if (!probe.exec() || !probe.next()) {
            if (error)
                *error = probe.lastError().text();
            return std::nullopt;
        }
        const bool taken = probe.value(0).toLongLong() > 0;
        // Closes the result so the same prepared probe can run again with the next candidate.
        probe.finish();
        if (!taken)
            return code;
    }
    if (error)
        *error = QStringLiteral("no free document number");
    return std::nullopt;
}

} // namespace tevaro
