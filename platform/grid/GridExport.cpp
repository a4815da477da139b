/*
 * Writes a grid's shown rows and columns to an Excel, text or HTML file. GridTable maps each table
 * position to a model row and column and reads display text, check state or edit value from the
 * model only when asked. write picks the writer for the format. The text and HTML writers stream
 * through a QSaveFile that is committed only at the end. The Excel writer uses the xlsxwriter
 * library on a temporary file, then renames it into place.
 */
#include "GridExport.h"

#include "BlockQueryModel.h"
#include "Decimal.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <cstdio>

#include <xlsxwriter.h>

namespace tevaro {

GridTable::GridTable(const QAbstractItemModel *model, QList<int> columns, QVector<int> rows)
    : m_model(model), m_columns(std::move(columns)), m_rows(std::move(rows))
{
}

QString GridTable::caption(int column) const
{
    // `column` is a position in the listed columns, mapped here to the model column.
    return m_model->headerData(m_columns[column], Qt::Horizontal, Qt::DisplayRole).toString();
}

QString GridTable::text(int row, int column) const
{
    const QModelIndex i = m_model->index(m_rows[row], m_columns[column]);
    QString shown = i.data(Qt::DisplayRole).toString();
    // A check column shows its mark, not a text.
    if (shown.isEmpty()) {
        const QVariant check = i.data(Qt::CheckStateRole);
        if (check.isValid())
            return check.toInt() == Qt::Checked ? QStringLiteral("√") : QString();
    }
    return shown;
}

QVariant GridTable::value(int row, int column) const
{
    return m_model->index(m_rows[row], m_columns[column]).data(Qt::EditRole);
}

bool GridTable::isNumeric(int column) const
{
    // The first non-null value among at most the first 20 rows decides. If row 3 holds a Double
    // after three nulls, the result is true, but a QString there gives false. All nulls, or no
    // rows, also give false.
    for (int r = 0; r < qMin(m_rows.size(), 20); ++r) {
        const QVariant v = value(r, column);
        if (v.isNull())
            continue;
        if (v.metaType() == QMetaType::fromType<Decimal>())
            return true;
        const int id = v.metaType().id();
        return id == QMetaType::Int || id == QMetaType::LongLong || id == QMetaType::Double;
    }
    return false;
}

void GridTable::setFooter(const QStringList &texts)
{
    // ["", ""] leaves the footer empty, so hasFooter is false; otherwise the whole list is kept,
    // empties included.
    m_footer.clear();
    for (const QString &t : texts)
        if (!t.isEmpty()) {
            m_footer = texts;
            break;
        }
}

namespace GridExport {

namespace {

// Appends a value as a text line holds it: quoted, its quotes doubled, when
// it holds a comma, a quote or a line break.
void appendValue(QString &line, const QString &v)
{
    // The value is quoted on the first special character found: `a"b` becomes `"a""b"`, and `ab`
    // is appended as it is.
    for (const QChar c : v) {
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            QString q = v;
            q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            line += QLatin1Char('"') + q + QLatin1Char('"');
            return;
        }
    }
    line += v;
}

void appendLine(QString &text, const QStringList &values)
{
    // Commas go only between values, with no trailing one; an empty list appends nothing.
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            text += QLatin1Char(',');
        appendValue(text, values[i]);
    }
}

bool finishSave(QSaveFile &file, QString *error)
{
    // Commit replaces the target only on success; the message gives the native path and the
    // device's error string.
    if (!file.commit()) {
        *error = QStringLiteral("文件不能写入: %1 (%2)").arg(QDir::toNativeSeparators(file.fileName()), file.errorString());
        return false;
    }
    return true;
}

bool openSave(QSaveFile &file, QString *error)
{
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("文件不能写入: %1 (%2)").arg(QDir::toNativeSeparators(file.fileName()), file.errorString());
        return false;
    }
    return true;
}

bool writeText(const QString &path, const GridTable &t, QString *error)
{
    QSaveFile file(path);
    if (!openSave(file, error))
        return false;
    // The UTF-8 byte-order mark is written first, before the caption line.
    file.write("\xEF\xBB\xBF");
    QStringList captions;
    for (int c = 0; c < t.columnCount(); ++c)
        captions << t.caption(c);
    // Lines are gathered and written as UTF-8 some thousands of characters
    // at a time, each line ending with CRLF: millions of rows make as many
    // lines, so no line costs a list, a join or a write of its own. (The
    // pieces stay small enough to come from the heap, not from the system.)
    QString pending;
    appendLine(pending, captions);
    pending += QLatin1String("\r\n");
    // Measured in QString characters, not bytes.
    constexpr qsizetype flushAt = 16 * 1024;
    for (int r = 0; r < t.rowCount(); ++r) {
        for (int c = 0; c < t.columnCount(); ++c) {
            if (c > 0)
                pending += QLatin1Char(',');
            appendValue(pending, t.text(r, c));
        }
        pending += QLatin1String("\r\n");
        // Checked only after a whole row, so every chunk ends on a line break and may pass flushAt
        // by one row.
        if (pending.size() >= flushAt) {
            file.write(pending.toUtf8());
            pending.resize(0);
        }
    }
    // This write is the remainder, or the caption line alone when there are no rows.
    file.write(pending.toUtf8());
    return finishSave(file, error);
}

bool writeHtml(const QString &path, const GridTable &t, const QString &title, QString *error)
{
    QSaveFile file(path);
    if (!openSave(file, error))
        return false;
    QString head = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n</head>\n<body>\n"
                                  "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n<tr>")
                       .arg(title.toHtmlEscaped());
    for (int c = 0; c < t.columnCount(); ++c)
        head += QStringLiteral("<th>%1</th>").arg(t.caption(c).toHtmlEscaped());
    head += QStringLiteral("</tr>\n");
    file.write(head.toUtf8());
    // Alignment is decided once per column before any row is written, each column sampling up to
    // 20 rows through isNumeric.
    QList<bool> numeric;
    for (int c = 0; c < t.columnCount(); ++c)
        numeric << t.isNumeric(c);
    for (int r = 0; r < t.rowCount(); ++r) {
        QString line = QStringLiteral("<tr>");
        for (int c = 0; c < t.columnCount(); ++c)
            line += (numeric[c] ? QStringLiteral("<td align=\"right\">%1</td>") : QStringLiteral("<td>%1</td>"))
                        .arg(t.text(r, c).toHtmlEscaped());
        line += QStringLiteral("</tr>\n");
        file.write(line.toUtf8());
    }
    file.write("</table>\n</body>\n</html>\n");
    return finishSave(file, error);
}

bool writeExcel(const QString &path, const GridTable &t, const QString &title, QString *error)
{
    const QFileInfo target(path);
    // The workbook is written under a temporary name beside the target and
    // renamed over it once complete (a rename within one folder is atomic).
    QTemporaryFile tmp(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    if (!tmp.open()) {
        *error = QStringLiteral("文件不能写入: %1 (%2)").arg(QDir::toNativeSeparators(path), tmp.errorString());
        return false;
    }
    // The name is encoded for the C library, and the handle is closed because the library opens
    // the path itself.
    const QByteArray tmpName = QFile::encodeName(tmp.fileName());
    tmp.close();

    // Rows go to the file as they are written (constant memory): a large
    // result is never held whole, neither here nor in the writer.
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    lxw_workbook *wb = workbook_new_opt(tmpName.constData(), &options);
    // A null workbook carries no library error code, so only the path is reported.
    if (!wb) {
        *error = QStringLiteral("文件不能写入: %1").arg(QDir::toNativeSeparators(path));
        return false;
    }
    QString sheetName = title.isEmpty() ? QStringLiteral("Sheet1") : title.left(26);
    for (QChar bad : QStringLiteral("[]:*?/\\"))
        sheetName.replace(bad, QLatin1Char('_'));
    lxw_format *bold = workbook_add_format(wb);
    format_set_bold(bold);
    // A sheet holds at most LXW_ROW_MAX rows: more rows go on to further
    // sheets, each under the captions, rather than being dropped.
    const int rowsPerSheet = LXW_ROW_MAX - 1;
    lxw_worksheet *ws = nullptr;
    auto addSheet = [&](int number) {
        const QString name = number == 0 ? sheetName : QStringLiteral("%1 (%2)").arg(sheetName).arg(number + 1);
        ws = workbook_add_worksheet(wb, name.toUtf8().constData());
        // If the library refuses the name, it adds the sheet under its own default name instead.
        if (!ws)
            ws = workbook_add_worksheet(wb, nullptr);
        for (int c = 0; c < t.columnCount(); ++c)
            worksheet_write_string(ws, 0, lxw_col_t(c), t.caption(c).toUtf8().constData(), bold);
    };
    addSheet(0);
    QHash<int, lxw_format *> numberFormats; // by decimals shown
    // One format is added to the workbook per decimal count and reused: scale 2 gives "0.00", and
    // scale 0 gives "0".
    auto numberFormat = [&](int scale) {
        if (!numberFormats.contains(scale)) {
            lxw_format *f = workbook_add_format(wb);
            QByteArray pattern = scale > 0 ? "0." + QByteArray(scale, '0') : QByteArray("0");
            format_set_num_format(f, pattern.constData());
            numberFormats.insert(scale, f);
        }
        return numberFormats.value(scale);
    };
    for (int r = 0; r < t.rowCount(); ++r) {
        // When r reaches rowsPerSheet, the second sheet "title (2)" is added and that row lands on
        // its row 1.
        if (r > 0 && r % rowsPerSheet == 0)
            addSheet(r / rowsPerSheet);
        const lxw_row_t row = lxw_row_t(r % rowsPerSheet + 1);
        for (int c = 0; c < t.columnCount(); ++c) {
            const QVariant v = t.value(r, c);
            const QString shown = t.text(r, c);
            // A cell is left blank only when its value is null and it shows no text.
            if (v.isNull() && shown.isEmpty())
                continue;
            const int id = v.metaType().id();
            if (v.metaType() == QMetaType::fromType<Decimal>() || id == QMetaType::Int || id == QMetaType::LongLong
                || id == QMetaType::Double) {
                // Shown decimals give the cell's number format.
                const int dot = shown.indexOf(QLatin1Char('.'));
                // The decimals follow the shown text: "12.340" has its dot at 2 and a size of 6,
                // so the scale is 3; text without a dot gives 0.
                const int scale = dot < 0 ? 0 : int(shown.size() - dot - 1);
                const double d = v.metaType() == QMetaType::fromType<Decimal>() ? v.value<Decimal>().toDouble() : v.toDouble();
                worksheet_write_number(ws, row, lxw_col_t(c), d, numberFormat(scale));
            } else {
                // Dates and every other non-number are written as the text the grid shows, with no
                // format.
                worksheet_write_string(ws, row, lxw_col_t(c), shown.toUtf8().constData(), nullptr);
            }
        }
    }
    // workbook_close writes the whole file; on an error the temporary file is removed and the
    // library's message is reported.
    const lxw_error rc = workbook_close(wb);
    if (rc != LXW_NO_ERROR) {
        QFile::remove(tmp.fileName());
        *error = QStringLiteral("文件不能写入: %1 (%2)").arg(QDir::toNativeSeparators(path), QString::fromUtf8(lxw_strerror(rc)));
        return false;
    }
    // QTemporaryFile creates its file readable by the owner alone; the export is made readable by
    // group and others too.
    QFile::setPermissions(tmp.fileName(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    // The finished file is moved onto the absolute target path; if the move fails, the temporary
    // file is removed.
    if (std::rename(tmpName.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        QFile::remove(tmp.fileName());
        *error = QStringLiteral("文件不能写入: %1").arg(QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}

} // namespace

QString textLine(const QStringList &values)
{
    QString line;
    appendLine(line, values);
    return line;
}

bool write(Format format, const QString &path, const GridTable &table, const QString &title, QString *error)
{
    QString dummy;
    // The writers assign `*error` without checking it, so a null pointer is replaced by a local
    // one.
    if (!error)
        error = &dummy;
    // A model read in blocks is read once, in order, through one query.
    std::optional<BlockQueryModel::SequentialRead> inOrder;
    // inOrder lives until write returns, so the whole writer call runs inside the sequential read.
    if (const auto *blocks = qobject_cast<const BlockQueryModel *>(table.model()))
        inOrder.emplace(*blocks);
    switch (format) {
    case Format::Excel:
        return writeExcel(path, table, title, error);
    case Format::Text:
        return writeText(path, table, error);
    case Format::Html:
        return writeHtml(path, table, title, error);
    }
    // Reached only for a value outside the three formats.
    return false;
}

} // namespace GridExport
} // namespace tevaro
