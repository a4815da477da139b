#include "PdfText.h"

#include <QFont>
#include <QHash>
#include <QRawFont>

namespace tevaro::PdfText {

namespace {

// Below the unified ideographs: radicals, the supplement, strokes. These are
// the code points a writer that takes the lowest code point of a glyph picks
// in place of an ideograph.
constexpr char16_t kFirstRadical = 0x2E80;
constexpr char16_t kLastRadical = 0x31EF;
constexpr char16_t kFirstIdeograph = 0x4E00;
constexpr char16_t kLastIdeograph = 0x9FFF;

QString range(char16_t first, char16_t last)
{
    QString s;
    s.reserve(last - first + 1);
    for (char32_t c = first; c <= last; ++c)
        s.append(QChar(char16_t(c)));
    return s;
}

const QHash<char16_t, char16_t> &sharedGlyphs()
{
    static const QHash<char16_t, char16_t> map = [] {
        QHash<char16_t, char16_t> out;
        // The faces the program prints with share their glyphs alike; a
        // radical drawn with a glyph of its own keeps its own code point.
        for (const char *family : {"Noto Sans CJK SC", "Noto Serif CJK SC"}) {
            const QRawFont font = QRawFont::fromFont(QFont(QString::fromLatin1(family)));
            if (!font.isValid())
                continue;
            const QString ideographs = range(kFirstIdeograph, kLastIdeograph);
            const QList<quint32> ideographGlyphs = font.glyphIndexesForString(ideographs);
            QHash<quint32, char16_t> byGlyph;
            for (qsizetype i = 0; i < ideographGlyphs.size() && i < ideographs.size(); ++i)
                if (ideographGlyphs[i] != 0 && !byGlyph.contains(ideographGlyphs[i]))
                    byGlyph.insert(ideographGlyphs[i], ideographs[i].unicode());
            const QString radicals = range(kFirstRadical, kLastRadical);
            const QList<quint32> radicalGlyphs = font.glyphIndexesForString(radicals);
            for (qsizetype i = 0; i < radicalGlyphs.size() && i < radicals.size(); ++i) {
                const auto it = byGlyph.constFind(radicalGlyphs[i]);
                if (radicalGlyphs[i] != 0 && it != byGlyph.constEnd() && !out.contains(radicals[i].unicode()))
                    out.insert(radicals[i].unicode(), *it);
            }
        }
        return out;
    }();
    return map;
}

// "<2F29>" read as a code point, or 0.
char16_t codeAt(const QByteArray &hex)
{
    bool ok = false;
    const uint v = hex.toUInt(&ok, 16);
    return ok && v <= 0xFFFF ? char16_t(v) : 0;
}

// Whether a 4-digit code "<XXXX>" starts at `at`.
bool codeStartsAt(const QByteArray &pdf, qsizetype at, qsizetype end)
{
    return at >= 0 && at + 5 < end && pdf.at(at) == '<' && pdf.at(at + 5) == '>';
}

// Rewrites the destination code points of one bfrange or bfchar section:
// bfrange lines read "<first> <last> [<dst> ...]" or "<first> <last> <dst>",
// bfchar lines "<src> <dst>". A range of several codes with one destination
// counts up from it and is left alone.
int rewriteSection(QByteArray &pdf, qsizetype from, qsizetype to, bool ranges)
{
    int changed = 0;
    auto fix = [&](qsizetype at) { // at: the '<' of a 4-digit code
        const char16_t ideograph = ideographFor(codeAt(pdf.mid(at + 1, 4)));
        if (!ideograph)
            return;
        pdf.replace(at + 1, 4, QByteArray::number(uint(ideograph), 16).toUpper().rightJustified(4, '0'));
        ++changed;
    };
    auto skipBlanks = [&](qsizetype at, qsizetype end) {
        while (at < end && (pdf.at(at) == ' ' || pdf.at(at) == '\t'))
            ++at;
        return at;
    };
    for (qsizetype lineStart = from; lineStart < to;) {
        qsizetype lineEnd = pdf.indexOf('\n', lineStart);
        if (lineEnd < 0 || lineEnd > to)
            lineEnd = to;
        const qsizetype first = skipBlanks(lineStart, lineEnd);
        const qsizetype second = skipBlanks(first + 6, lineEnd);
        if (codeStartsAt(pdf, first, lineEnd) && codeStartsAt(pdf, second, lineEnd)) {
            const qsizetype rest = skipBlanks(second + 6, lineEnd);
            if (!ranges) {
                fix(second);
            } else if (rest < lineEnd && pdf.at(rest) == '[') {
                for (qsizetype at = skipBlanks(rest + 1, lineEnd); codeStartsAt(pdf, at, lineEnd);
                     at = skipBlanks(at + 6, lineEnd))
                    fix(at);
            } else if (codeStartsAt(pdf, rest, lineEnd) && pdf.mid(first, 6) == pdf.mid(second, 6)) {
                fix(rest);
            }
        }
        lineStart = lineEnd + 1;
    }
    return changed;
}

} // namespace

char16_t ideographFor(char16_t radical)
{
    if (radical < kFirstRadical || radical > kLastRadical)
        return 0;
    return sharedGlyphs().value(radical, 0);
}

int readSharedGlyphsAsIdeographs(QByteArray &pdf)
{
    int changed = 0;
    for (const bool ranges : {true, false}) {
        const QByteArray begin = ranges ? "beginbfrange" : "beginbfchar";
        const QByteArray end = ranges ? "endbfrange" : "endbfchar";
        for (qsizetype at = pdf.indexOf(begin); at >= 0; at = pdf.indexOf(begin, at + 1)) {
            const qsizetype stop = pdf.indexOf(end, at);
            if (stop < 0)
                break;
            changed += rewriteSection(pdf, at + begin.size(), stop, ranges);
        }
    }
    return changed;
}

} // namespace tevaro::PdfText
