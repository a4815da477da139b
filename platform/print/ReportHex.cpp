/*
 * Converts template streams to and from their stored hexadecimal text. encode writes upper-case
 * digit pairs and a closing "#"; decode reads pairs back until that terminator, an invalid digit
 * or the end of the text.
 */
#include "ReportHex.h"

namespace tevaro::ReportHex {

namespace {

// Gives the value of one hex digit, or -1 for any other character, which decode takes as the end
// of its input.
int nibble(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

QByteArray encode(const QByteArray &stream)
{
    static const char digits[] = "0123456789ABCDEF";
    QByteArray out;
    // Each byte takes two characters and the terminator takes one, so a 3-byte stream yields 7
    // characters.
    out.reserve(stream.size() * 2 + 1);
    for (const char byte : stream) {
        const auto b = static_cast<unsigned char>(byte);
        out.append(digits[b >> 4]);
        out.append(digits[b & 0x0f]);
    }
    out.append('#');
    return out;
}

QByteArray decode(const QByteArray &text)
{
    QByteArray out;
    out.reserve(text.size() / 2);
    // The condition i + 1 < size stops before a single trailing digit, so "ABC" decodes to the one
    // byte 0xAB.
    for (qsizetype i = 0; i + 1 < text.size(); i += 2) {
        if (text.at(i) == '#')
            break;
        const int high = nibble(text.at(i));
        const int low = nibble(text.at(i + 1));
        if (high < 0 || low < 0)
            break;
        out.append(static_cast<char>((high << 4) | low));
    }
    return out;
}

} // namespace tevaro::ReportHex
