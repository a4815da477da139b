#pragma once

#include <QString>

namespace tevaro {

// A code, date or time (a short value of Latin letters, digits and signs,
// without a blank) is read whole or not at all: a cell never cuts it, while
// words (names, addresses, remarks) may be elided.
inline bool isReadWhole(const QString &text)
{
    if (text.isEmpty() || text.size() > 24)
        return false;
    for (const QChar ch : text)
        if (ch.unicode() <= 0x20 || ch.unicode() >= 0x7f)
            return false;
    return true;
}

} // namespace tevaro
