/*
 * Time comes from the virtual now(): SystemClock reads the real clock, FixedClock returns a time
 * it keeps until set() replaces it, and today() takes the date of either.
 */
#pragma once

#include <QDateTime>

namespace tevaro {

// Where the program reads the time; tests fix it.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }
};

class SystemClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

class FixedClock final : public Clock
{
public:
    explicit FixedClock(QDateTime t) : m_now(std::move(t)) {}
    QDateTime now() const override { return m_now; }
    // Lets a test move its fixed time forward.
    void set(const QDateTime &t) { m_now = t; }

private:
    QDateTime m_now;
};

} // namespace tevaro
