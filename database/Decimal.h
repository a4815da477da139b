#pragma once

#include <QString>
#include <QVariant>
#include <compare>
#include <optional>

namespace tevaro {

// Exact decimal number for money and quantities: a 128-bit mantissa with a
// decimal scale (0..MaxScale). All business arithmetic runs on it; doubles are
// only a storage format of the embedded database and never compared as money.
// Rounding is half away from zero and happens only where a caller asks for it.
class Decimal
{
public:
    static constexpr int MaxScale = 18;

    constexpr Decimal() = default;
    Decimal(int v) : m_mantissa(v) {}
    Decimal(long long v) : m_mantissa(v) {}

    static Decimal fromMantissa(__int128 mantissa, int scale);
    // Parses "123", "-0.5", "+1.250", " 7 ". Full-width digits are not accepted here:
    // callers normalise typed text first.
    static std::optional<Decimal> parse(const QString &text);
    // A double read back from the embedded database: taken at 15 significant digits,
    // which every value written with at most 15 digits survives exactly.
    static Decimal fromDouble(double v);
    // Whatever a driver returned: numeric text (PostgreSQL high precision), double,
    // integer. A NULL or unreadable value gives nullopt.
    static std::optional<Decimal> fromVariant(const QVariant &v);

    // Half away from zero; never fails (a value too large to carry more
    // places keeps the places it has).
    Decimal rounded(int scale) const;
    // Whether the value, rounded to `scale` places, has at most
    // `precision - scale` digits before the point (a numeric(precision, scale)
    // column holds it). Never overflows, whatever the value.
    bool fits(int precision, int scale) const;
    Decimal normalized() const;         // without trailing zeros
    // Whether a double (the embedded engine's numeric storage) holds the
    // value, rounded to `scale` places, as exactly that figure: it reads
    // back the same (at most 15 significant digits, see fromDouble), and it
    // lies below doubleExactLimit(scale), where every figure of that many
    // places still has a double of its own, so no neighbouring figure a
    // writer may have meant lands on the same double.
    bool heldByDouble(int scale) const;
    // The power of two below which doubles lie at most 10^-scale apart.
    static long long doubleExactLimit(int scale);

    int scale() const { return m_scale; }
    __int128 mantissa() const { return m_mantissa; }
    bool isZero() const { return m_mantissa == 0; }
    bool isNegative() const { return m_mantissa < 0; }
    int sign() const { return m_mantissa < 0 ? -1 : (m_mantissa > 0 ? 1 : 0); }
    Decimal abs() const { return m_mantissa < 0 ? -*this : *this; }

    QString toString() const;              // plain, with its own scale ("1.50")
    QString toString(int scale) const;     // rounded to scale and padded
    double toDouble() const;
    // The value to bind as a parameter: text for exact server types, a double for
    // the embedded engine (whose numeric columns are REAL), rounded to scale first.
    QVariant toBindValue(bool exactText, int scale) const;

    Decimal operator-() const;
    Decimal operator+(const Decimal &o) const;
    Decimal operator-(const Decimal &o) const;
    Decimal operator*(const Decimal &o) const;
    // Division to a result of `scale` places, rounded half away from zero;
    // division by zero gives nullopt.
    std::optional<Decimal> dividedBy(const Decimal &o, int scale) const;
    Decimal &operator+=(const Decimal &o) { return *this = *this + o; }
    Decimal &operator-=(const Decimal &o) { return *this = *this - o; }

    std::strong_ordering operator<=>(const Decimal &o) const;
    bool operator==(const Decimal &o) const { return (*this <=> o) == 0; }

private:
    __int128 m_mantissa = 0;
    int m_scale = 0;
};

} // namespace tevaro

Q_DECLARE_METATYPE(tevaro::Decimal)
