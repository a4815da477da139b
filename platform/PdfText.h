#pragma once

#include <QByteArray>

namespace tevaro::PdfText {

// The CJK fonts draw a Kangxi or supplementary radical and the ideograph it
// stands for (⼩ and 小, ⻚ and 页) with one glyph, and the PDF writer then
// names that glyph by the lower code point, the radical: the page looks right
// but its text reads "⼩超市", and a search for "小超市" finds nothing. This
// rewrites the text maps (ToUnicode) of a PDF so that such a glyph reads as
// the ideograph. Code points keep their width, so nothing else in the file
// moves. Returns how many entries were rewritten.
int readSharedGlyphsAsIdeographs(QByteArray &pdf);

// The ideograph a radical's glyph is shared with, or 0 when there is none.
char16_t ideographFor(char16_t radical);

} // namespace tevaro::PdfText
