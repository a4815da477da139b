/*
 * Prints rows as aligned text columns: a first pass finds each column's widest cell in terminal
 * columns, and a second pads every cell to that width and puts a dashed rule under the header row.
 */
#include "TextTable.h"

namespace tevaro::bench {

namespace {

// Terminal columns a text takes: CJK characters take two.
int width(const QString &s)
{
    // Counts every code unit from U+2E80 up as two columns, so "库存数量" takes 8.
    int w = 0;
    for (const QChar ch : s)
        w += ch.unicode() >= 0x2E80 ? 2 : 1;
    return w;
}

} // namespace

void TextTable::print(QTextStream &out) const
{
    QList<int> widths;
    for (const QStringList &row : m_rows)
        for (qsizetype c = 0; c < row.size(); ++c) {
            if (widths.size() <= c)
                widths << 0;
            widths[c] = qMax(widths[c], width(row.at(c)));
        }
    for (qsizetype r = 0; r < m_rows.size(); ++r) {
        const QStringList &row = m_rows.at(r);
        QString line;
        for (qsizetype c = 0; c < row.size(); ++c) {
            const QString pad(widths.at(c) - width(row.at(c)), QLatin1Char(' '));
            // The first column pads on the right; a left-aligned column drops its padding when it
            // is the row's last cell, so lines carry no trailing spaces.
            if (c == 0)
                line += row.at(c) + pad;
            else if (m_left.contains(int(c)))
                line += QStringLiteral("  ") + row.at(c) + (c + 1 < row.size() ? pad : QString());
            else
                line += QStringLiteral("  ") + pad + row.at(c);
        }
        out << line << Qt::endl;
        if (r == 0) {
            int total = 0;
            for (int w : widths)
                total += w + 2;
            // The rule spans every column plus the two-space gaps between them: widths 8 and 3
            // give 10 + 5 − 2 = 13 dashes.
            out << QString(total - 2, QLatin1Char('-')) << Qt::endl;
        }
    }
}

} // namespace tevaro::bench
