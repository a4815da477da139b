#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class QAbstractItemModel;

namespace tevaro {

// The rows and columns of a grid as they are shown: the listed model columns
// (the visible ones, in their on-screen order) over the listed model rows
// (every data row, in the order shown). Values are read from the model when
// asked for, so a model that fetches in blocks is read once, row by row.
class GridTable
{
public:
    GridTable(const QAbstractItemModel *model, QList<int> columns, QVector<int> rows);

    const QAbstractItemModel *model() const { return m_model; }
    int rowCount() const { return m_rows.size(); }
    int columnCount() const { return m_columns.size(); }
    QString caption(int column) const;
    // The text the grid shows in the cell.
    QString text(int row, int column) const;
    // The value behind it (Decimal, number, date, text or NULL).
    QVariant value(int row, int column) const;
    // True when the column holds numbers (printed and exported right-aligned).
    bool isNumeric(int column) const;

    // The grid's footer row as shown (sums, say), one text per listed
    // column; none when every text is empty. A printout puts it under the
    // last rows.
    void setFooter(const QStringList &texts);
    bool hasFooter() const { return !m_footer.isEmpty(); }
    QString footer(int column) const { return m_footer.value(column); }

private:
    const QAbstractItemModel *m_model;
    QList<int> m_columns;
    QVector<int> m_rows;
    QStringList m_footer;
};

// Writes a grid table to a file. Every save is atomic: the file is written
// beside the target under a temporary name and put in its place only when
// complete, so a failed export never leaves a half-written or emptied file.
namespace GridExport {

enum class Format { Excel, Text, Html };

// xlsx: numbers stay numbers, every text is written as a string (never read
// as a formula). Text: UTF-8 with a byte-order mark, the captions then one
// line per row, "," between values, CRLF; a value holding a comma, a quote or
// a line break is quoted with its quotes doubled. HTML: one table, every
// value escaped. False with `error` set when the file cannot be written.
bool write(Format format, const QString &path, const GridTable &table, const QString &title, QString *error);

// The one text line of values as the text export writes it (without CRLF).
QString textLine(const QStringList &values);

} // namespace GridExport
} // namespace tevaro
