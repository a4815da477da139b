#pragma once

#include <QByteArray>

namespace tevaro::ReportHex {

// The text form a template stream is stored in: every byte as two upper-case
// hexadecimal digits, high nibble first, then one "#".
QByteArray encode(const QByteArray &stream);

// Reads the stored text back: pairs of hexadecimal digits in either case, up
// to a "#" where a pair would begin or the end of the text. A character that
// is not a hexadecimal digit ends the reading; what was decoded before it is
// the result (a half pair is dropped).
QByteArray decode(const QByteArray &text);

} // namespace tevaro::ReportHex
