#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTextStream>

namespace tevaro::bench {

// What one query window costs on an account set, measured through the real
// window (offscreen), each figure beside the plain query that reads the same
// rows without a window.
struct QueryWindowResult
{
    QString window;
    QString filter;        // what the query used (period, boxes, category)
    qint64 rows = 0;        // rows of the typical query
    qint64 largestRows = 0; // rows of the largest query (whole period)
    double firstMs = 0;     // 查询 to the first screen painted (typical query)
    double sumsMs = 0;      // 查询 to the count and footer sums shown (typical)
    double plainFirstMs = 0; // the first block and one aggregate, plain
    double plainBlockMs = 0; // of which the first block
    double plainAggMs = 0;   // and the COUNT/SUM aggregate
    double largestFirstMs = 0; // the same for the largest query
    double largestSumsMs = 0;
    double plainLargestMs = 0;
    double plainLargestBlockMs = 0;
    double plainLargestAggMs = 0;
    QString sortColumn;
    double sortMs = 0;      // header click to the first screen, largest query
    double plainSortMs = 0;
    QString groupColumn;
    double groupMs = -1;    // -1: the window has no grouping yet
    double plainGroupMs = 0;
    double beforeMb = 0;    // resident with the window shown, before the first 查询
    double nextBlockMs = -1; // largest result: scrolled down a block from the rows read (-1: too few rows)
    double endMs = -1;      // largest result: a jump to its last row
    double openMb = 0;      // resident with the largest result open and scrolled to its end
    double exportMs = 0;    // 输出 (text) of the largest result; -1 when not offered
    double plainExportMs = 0;
    double exportPeakMb = 0; // the process's peak resident memory at the end
    double pdfMs = -1;       // 打印 of the typical result: every page to PDF; -1 without 打印
    int pdfPages = 0;
    double previewMs = -1;   // 打印 of the largest result to its first page shown
    int previewPages = 0;
    // The best single pass written on the base tables for the largest
    // result's rows (bench/ReportFloors), every row read; -1: none written.
    double floorMs = -1;
    qint64 floorRows = -1;
    bool wholeResult = false; // the window computes its whole result for its first screen

    QString toLine() const;
    static bool fromLine(const QString &line, QueryWindowResult *out);
};

// Prints the measured windows as tables with their ratios and targets.
void printQueryWindows(QTextStream &out, const QString &engine, const QList<QueryWindowResult> &results);

class QueryWindowBench
{
public:
    QueryWindowBench(const QString &accountSet, QSqlDatabase db, int runs);
    // The windows measured, by window name (tabs of a paged window as name/page).
    static QStringList windows();
    bool run(const QString &window, QueryWindowResult *out, QString *error);

private:
    QString m_accountSet;
    QSqlDatabase m_db;
    int m_runs;
};

} // namespace tevaro::bench
