/*
 * Normalizes typed text: full-width ASCII becomes half-width, the ideographic space becomes a
 * plain space, and trailing whitespace is cut. number() parses a Decimal from the result.
 */
#include "TypedText.h"

namespace tevaro::TypedText {

QString fold(const QString &typed)
{
    QString out;
    out.reserve(typed.size());
    for (const QChar c : typed) {
        const char16_t u = c.unicode();
        // Subtracting 0xFEE0 maps 0xFF01..0xFF5E onto 0x21..0x7E, so full-width 'Ａ' (0xFF21)
        // becomes 'A' (0x41).
        if (u >= 0xFF01 && u <= 0xFF5E)
            out += QChar(char16_t(u - 0xFEE0));
        else if (u == 0x3000)
            out += QLatin1Char(' ');
        else
            out += c;
    }
    while (!out.isEmpty() && out.back().isSpace())
        out.chop(1);
    return out;
}

std::optional<Decimal> number(const QString &typed, bool emptyIsZero)
{
    const QString t = fold(typed).trimmed();
    if (t.isEmpty())
        return emptyIsZero ? std::optional<Decimal>(Decimal(0)) : std::nullopt;
    return Decimal::parse(t);
}

} // namespace tevaro::TypedText
