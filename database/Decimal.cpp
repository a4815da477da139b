#include "Decimal.h"

#include <array>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>
#include <stdexcept>

namespace tevaro {

namespace {

// Editors and exports read a Decimal held in a QVariant as its plain text.
const bool kConverterRegistered = QMetaType::registerConverter<Decimal, QString>([](const Decimal &d) {
    return d.toString();
});

// 10^0 .. 10^38, the powers a 128-bit mantissa can hold.
const std::array<__int128, 39> kPowersOfTen = [] {
    std::array<__int128, 39> p{};
    p[0] = 1;
    for (size_t i = 1; i < p.size(); ++i)
        p[i] = p[i - 1] * 10;
    return p;
}();

__int128 pow10(int n)
{
    if (n >= 0 && n < int(kPowersOfTen.size()))
        return kPowersOfTen[size_t(n)];
    __int128 r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

bool fitsInt64(__int128 v)
{
    return v >= std::numeric_limits<long long>::min() && v <= std::numeric_limits<long long>::max();
}

// Divides and rounds half away from zero. (Figures a grid shows fit in 64
// bits, where the division is a few instructions, not a library call.)
__int128 divRound(__int128 value, __int128 divisor)
{
    if (fitsInt64(value) && fitsInt64(divisor) && value != std::numeric_limits<long long>::min()
        && divisor != std::numeric_limits<long long>::min()) {
        const long long v = static_cast<long long>(value), d = static_cast<long long>(divisor);
        long long q = v / d;
        const unsigned long long r = static_cast<unsigned long long>(v % d < 0 ? -(v % d) : v % d);
        const unsigned long long ad = static_cast<unsigned long long>(d < 0 ? -d : d);
        if (2 * r >= ad)
            q += ((v < 0) != (d < 0)) ? -1 : 1;
        return q;
    }
    __int128 q = value / divisor;
    __int128 r = value % divisor;
    if (r < 0)
        r = -r;
    __int128 d = divisor < 0 ? -divisor : divisor;
    if (2 * r >= d)
        q += ((value < 0) != (divisor < 0)) ? -1 : 1;
    return q;
}

__int128 checkedMul(__int128 a, __int128 b)
{
    __int128 r;
    if (__builtin_mul_overflow(a, b, &r))
        throw std::overflow_error("decimal overflow");
    return r;
}

__int128 checkedAdd(__int128 a, __int128 b)
{
    __int128 r;
    if (__builtin_add_overflow(a, b, &r))
        throw std::overflow_error("decimal overflow");
    return r;
}

// Brings both operands to the larger scale.
void align(const Decimal &a, const Decimal &b, __int128 &ma, __int128 &mb, int &scale)
{
    scale = std::max(a.scale(), b.scale());
    ma = checkedMul(a.mantissa(), pow10(scale - a.scale()));
    mb = checkedMul(b.mantissa(), pow10(scale - b.scale()));
}

} // namespace

Decimal Decimal::fromMantissa(__int128 mantissa, int scale)
{
    Decimal d;
    if (scale < 0) {
        d.m_mantissa = checkedMul(mantissa, pow10(-scale));
        d.m_scale = 0;
    } else if (scale > MaxScale) {
        d.m_mantissa = divRound(mantissa, pow10(scale - MaxScale));
        d.m_scale = MaxScale;
    } else {
        d.m_mantissa = mantissa;
        d.m_scale = scale;
    }
    return d;
}

std::optional<Decimal> Decimal::parse(const QString &input)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    int i = 0;
    bool negative = false;
    if (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+')) {
        negative = text[0] == QLatin1Char('-');
        ++i;
    }
    // The digits are gathered in 64 bits while another one cannot overflow
    // them (every figure a server sends for a grid), then in 128 bits.
    unsigned long long small = 0;
    __int128 m = 0;
    bool wide = false;
    int scale = 0;
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('.') && !point) {
            point = true;
            continue;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        digits = true;
        if (point) {
            if (scale == MaxScale)
                continue; // beyond what any column keeps; truncated, then rounded by callers
            ++scale;
        }
        const int d = c.unicode() - '0';
        if (!wide && small < 100000000000000000ULL) {
            small = small * 10 + unsigned(d);
            continue;
        }
        if (!wide) {
            m = small;
            wide = true;
        }
        if (__builtin_mul_overflow(m, 10, &m) || __builtin_add_overflow(m, d, &m))
            return std::nullopt;
    }
    if (!digits)
        return std::nullopt;
    if (!wide)
        m = small;
    return fromMantissa(negative ? -m : m, scale);
}

Decimal Decimal::fromDouble(double v)
{
    if (!std::isfinite(v) || v == 0)
        return Decimal(); // zero (of either sign) is the plain 0
    // Every REAL a grid shows, sums or writes out comes here. Where the
    // shortest text that reads back as v has at most 15 significant digits,
    // v taken at 15 digits is that same figure (v lies within half a unit
    // in its 17th digit of it, far inside half a unit in the 15th), so it is
    // read from that text without the slower fixed-precision conversion.
    // Outside the range written without an exponent the rule below stands.
    const double magnitude = std::abs(v);
    if (magnitude >= 1e-4 && magnitude < 1e15) {
        char text[40];
        const std::to_chars_result written = std::to_chars(std::begin(text), std::end(text), v, std::chars_format::fixed);
        if (written.ec == std::errc()) {
            unsigned long long m = 0; // at most 17 digits: the shortest text of a double below 10^15
            int digits = 0;
            int scale = 0;
            bool point = false;
            for (const char *c = text; c != written.ptr; ++c) {
                if (*c == '.') {
                    point = true;
                } else if (*c >= '0' && *c <= '9') {
                    if (m != 0 || *c != '0')
                        ++digits; // leading zeros are no significant digits
                    m = m * 10 + (*c - '0');
                    scale += point ? 1 : 0;
                }
            }
            if (digits <= 15)
                return fromMantissa(v < 0 ? -__int128(m) : __int128(m), scale).normalized();
        }
    }
    QString s = QString::number(v, 'g', 15);
    if (s.contains(QLatin1Char('e')))
        s = QString::number(v, 'f', std::abs(v) >= 1 ? 0 : MaxScale);
    return parse(s).value_or(Decimal()).normalized();
}

std::optional<Decimal> Decimal::fromVariant(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>();
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(v.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return Decimal(v.toLongLong());
    default: {
        const QString s = v.toString();
        if (std::optional<Decimal> exact = parse(s))
            return exact;
        // Scientific notation reaches us only from doubles stored as text.
        if (s.contains(QLatin1Char('e')) || s.contains(QLatin1Char('E'))) {
            bool ok = false;
            const double d = s.toDouble(&ok);
            return ok ? std::optional<Decimal>(fromDouble(d)) : std::nullopt;
        }
        return std::nullopt;
    }
    }
}

Decimal Decimal::rounded(int scale) const
{
    scale = std::clamp(scale, 0, MaxScale);
    if (scale >= m_scale) {
        // More places never change the value; a value too large to carry
        // them keeps the places it has.
        __int128 r;
        if (__builtin_mul_overflow(m_mantissa, pow10(scale - m_scale), &r))
            return *this;
        return fromMantissa(r, scale);
    }
    return fromMantissa(divRound(m_mantissa, pow10(m_scale - scale)), scale);
}

bool Decimal::fits(int precision, int scale) const
{
    const int digits = precision - std::clamp(scale, 0, MaxScale);
    if (digits < 0 || digits > 38)
        return digits > 38;
    // Rounding to fewer places only shrinks the mantissa; more places add no digits.
    const Decimal r = scale < m_scale ? rounded(scale) : *this;
    __int128 whole = r.m_mantissa / pow10(r.m_scale);
    if (whole < 0)
        whole = -whole;
    return whole < pow10(digits);
}

long long Decimal::doubleExactLimit(int scale)
{
    scale = std::clamp(scale, 0, MaxScale);
    // Doubles in [2^e, 2^(e+1)) lie 2^(e-52) apart: at most 10^-scale while
    // 2^e * 10^scale <= 2^52.
    int e = 52;
    while (e > 0 && (__int128(1) << e) * pow10(scale) > (__int128(1) << 52))
        --e;
    return 1LL << (e + 1);
}

bool Decimal::heldByDouble(int scale) const
{
    scale = std::clamp(scale, 0, MaxScale);
    const Decimal r = rounded(scale);
    if (r.m_scale != scale)
        return false; // too large to carry the places at all
    const __int128 m = r.m_mantissa < 0 ? -r.m_mantissa : r.m_mantissa;
    if (m < pow10(15))
        return true;
    if (m >= __int128(doubleExactLimit(scale)) * pow10(scale))
        return false;
    // Below the limit the figure has at most 16 digits; whole numbers read
    // back exactly, a fraction only with its last place zero (15 digits).
    return scale == 0 || m % 10 == 0;
}

Decimal Decimal::normalized() const
{
    Decimal d = *this;
    if (fitsInt64(d.m_mantissa)) {
        long long m = static_cast<long long>(d.m_mantissa);
        while (d.m_scale > 0 && m % 10 == 0) {
            m /= 10;
            --d.m_scale;
        }
        d.m_mantissa = m;
        return d;
    }
    while (d.m_scale > 0 && d.m_mantissa % 10 == 0) {
        d.m_mantissa /= 10;
        --d.m_scale;
    }
    return d;
}

QString Decimal::toString() const
{
    // Written from the last digit backwards into a buffer and made a text
    // once: every figure a grid shows, prints or writes out comes here.
    char16_t buffer[80];
    char16_t *end = buffer + std::size(buffer);
    char16_t *at = end;
    __int128 m = m_mantissa < 0 ? -m_mantissa : m_mantissa;
    int written = 0;
    const auto digit = [&](int d) {
        *--at = char16_t(u'0' + d);
        if (++written == m_scale)
            *--at = u'.';
    };
    // The last digits of a figure over 64 bits, then the rest in 64 bits.
    while (m > __int128(std::numeric_limits<unsigned long long>::max())) {
        digit(int(m % 10));
        m /= 10;
    }
    unsigned long long small = static_cast<unsigned long long>(m);
    do {
        digit(int(small % 10));
        small /= 10;
    } while (small != 0 || written < m_scale);
    if (m_scale > 0 && written == m_scale)
        *--at = u'0'; // below one: "0.05"
    if (m_mantissa < 0)
        *--at = u'-';
    return QString(reinterpret_cast<const QChar *>(at), qsizetype(end - at));
}

QString Decimal::toString(int scale) const
{
    return rounded(scale).toString();
}

double Decimal::toDouble() const
{
    return toString().toDouble();
}

QVariant Decimal::toBindValue(bool exactText, int scale) const
{
    const Decimal r = rounded(scale);
    if (exactText)
        return r.toString();
    return r.toDouble();
}

Decimal Decimal::operator-() const
{
    return fromMantissa(-m_mantissa, m_scale);
}

Decimal Decimal::operator+(const Decimal &o) const
{
    __int128 a, b;
    int s;
    align(*this, o, a, b, s);
    return fromMantissa(checkedAdd(a, b), s);
}

Decimal Decimal::operator-(const Decimal &o) const
{
    return *this + (-o);
}

Decimal Decimal::operator*(const Decimal &o) const
{
    __int128 r;
    if (!__builtin_mul_overflow(m_mantissa, o.m_mantissa, &r))
        return fromMantissa(r, m_scale + o.m_scale);
    // Shed insignificant places before giving up: products of quantities and prices
    // never need more than MaxScale places.
    Decimal a = normalized(), b = o.normalized();
    while (__builtin_mul_overflow(a.m_mantissa, b.m_mantissa, &r)) {
        if (a.m_scale == 0 && b.m_scale == 0)
            throw std::overflow_error("decimal overflow");
        if (a.m_scale >= b.m_scale)
            a = a.rounded(a.m_scale - 1);
        else
            b = b.rounded(b.m_scale - 1);
    }
    return fromMantissa(r, a.m_scale + b.m_scale);
}

std::optional<Decimal> Decimal::dividedBy(const Decimal &o, int scale) const
{
    if (o.isZero())
        return std::nullopt;
    scale = std::clamp(scale, 0, MaxScale);
    // value = (a / 10^sa) / (b / 10^sb); result mantissa at `scale` places
    // = a * 10^(scale + sb - sa) / b.
    const int shift = scale + o.m_scale - m_scale;
    __int128 num = m_mantissa, den = o.m_mantissa;
    if (shift >= 0)
        num = checkedMul(num, pow10(shift));
    else
        den = checkedMul(den, pow10(-shift));
    return fromMantissa(divRound(num, den), scale);
}

std::strong_ordering Decimal::operator<=>(const Decimal &o) const
{
    // Whole parts first, then the fractions at the larger scale: neither step
    // can overflow, so any two values compare.
    const __int128 pa = pow10(m_scale), pb = pow10(o.m_scale);
    const __int128 wa = m_mantissa / pa, wb = o.m_mantissa / pb;
    if (wa != wb)
        return wa < wb ? std::strong_ordering::less : std::strong_ordering::greater;
    const int s = std::max(m_scale, o.m_scale);
    const __int128 fa = (m_mantissa % pa) * pow10(s - m_scale);
    const __int128 fb = (o.m_mantissa % pb) * pow10(s - o.m_scale);
    return fa < fb ? std::strong_ordering::less
                   : (fa > fb ? std::strong_ordering::greater : std::strong_ordering::equal);
}

} // namespace tevaro
