/*
 * Builds the till's ten-character sale numbers for a day and finds the first one no row of spxs_m
 * already has.
 */
#include "TillSaleNumbers.h"

#include "Dialect.h"
#include "SqlDate.h"

#include <QSqlError>
#include <QSqlQuery>

namespace tevaro {

TillSaleNumbers::TillSaleNumbers(QSqlDatabase db) : m_db(std::move(db)) {}

QString TillSaleNumbers::format(const QDate &day, int sequence)
{
    // Sequence 7 gives the day's yyMMdd followed by 0007.
    return day.toString(QStringLiteral("yyMMdd")) + QStringLiteral("%1").arg(sequence, 4, 10, QLatin1Char('0'));
}

int TillSaleNumbers::sequenceOf(const QString &number)
{
    // The last four characters; toInt() gives 0 when they are not all digits.
    return number.right(4).toInt();
}

std::optional<QString> TillSaleNumbers::next(const QDate &day, Status *status, int from) const
{
    const Backend backend = Dialect::of(m_db).backend();
    QSqlQuery count(m_db);
    count.prepare(QStringLiteral("SELECT COUNT(*) FROM spxs_m WHERE xsrq = ?"));
    count.addBindValue(SqlDate::bindDate(day));
    if (!count.exec() || !count.next()) {
        *status = Status::fromSqlError(count.lastError(), backend);
        return std::nullopt;
    }
    QSqlQuery taken(m_db);
    taken.prepare(QStringLiteral("SELECT 1 FROM spxs_m WHERE xsid = ?"));
    // Starts at the later of one past the day's sale count and from, and returns the first number
    // with no row: with 12 sales that day and from 0, sequence 13 is tried first. Past 9999 there
    // is no number left.
    for (int seq = std::max(count.value(0).toInt() + 1, from); seq <= MaxPerDay; ++seq) {
        const QString number = format(day, seq);
        taken.addBindValue(number);
        if (!taken.exec()) {
            *status = Status::fromSqlError(taken.lastError(), backend);
            return std::nullopt;
        }
        if (!taken.next()) {
            *status = Status::success();
            return number;
        }
    }
    *status = Status::failure(Status::Code::NotFound, QStringLiteral("今天的销售单号已用完."), DbErrorKind::None);
    return std::nullopt;
}

} // namespace tevaro
