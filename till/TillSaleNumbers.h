#pragma once

#include "DbError.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace tevaro {

// Sale numbers as the till hands them out: the day as yyMMdd and a four-digit
// sequence, ten characters, the narrowest width any table gives a sale
// number. The sequence is one more than the day's sales, raised until no sale
// has the number; a number taken by another till in the meantime makes the
// write fail with a unique violation and the caller asks again.
class TillSaleNumbers
{
public:
    static constexpr int MaxPerDay = 9999;

    explicit TillSaleNumbers(QSqlDatabase db);

    static QString format(const QDate &day, int sequence);
    // The first free number of the day from sequence `from` on (0: from one
    // more than the day's sales).
    std::optional<QString> next(const QDate &day, Status *status, int from = 0) const;
    // The sequence of a number made by format().
    static int sequenceOf(const QString &number);

private:
    QSqlDatabase m_db;
};

} // namespace tevaro
