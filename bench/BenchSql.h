#pragma once

#include "Backend.h"

#include <QString>

namespace tevaro::bench {

// The few SQL pieces the generator needs that the two engines spell
// differently. Everything else it writes is portable. Only numbers the
// generator computes itself and expressions of its own are put into the text.
class BenchSql
{
public:
    explicit BenchSql(Backend backend) : m_backend(backend) {}

    Backend backend() const { return m_backend; }
    // A FROM item named s with one integer column n = 0 .. count-1.
    QString series(qint64 count) const;
    // expr as decimal text, zero-padded to width.
    QString pad(const QString &expr, int width) const;
    // The generator's calendar: day 0 is 2024-01-01.
    QString day(const QString &offset) const;     // that day at 00:00 as a datetime value
    QString ymd(const QString &offset) const;     // "yyyyMMdd"
    QString yymmdd(const QString &offset) const;  // "yyMMdd"

private:
    Backend m_backend;
};

} // namespace tevaro::bench
