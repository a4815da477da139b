#pragma once

#include "KeysetOrder.h"
#include "QueryRowsModel.h"

#include <QList>
#include <QPair>
#include <QSize>
#include <QString>
#include <QStringList>

namespace tevaro {

// One query window: the view it reads, its filter boxes and period, and the
// result columns. The SQL is fixed text from here; every typed text and date
// is bound. Rows are read in blocks as the grid scrolls, so the view's key
// columns must be unique and never NULL.
struct QueryKind
{
    // How a filter box becomes a pattern. An empty box matches everything.
    // Boxes that name their columns become bound conditions built by the
    // window: a text without % or _ compares with = (the columns compare
    // without regard to case), one with them with LIKE and '\' as the escape
    // character, so a typed backslash is an ordinary character on every engine.
    enum class Match {
        AsTyped, // the text itself (the user may type % and _)
        Prefix,  // the text followed by %
        Suffix,  // % followed by the text: values ending with it
    };
    enum class Period {
        None,
        WorkingRange, // the main window's working range
        Today,        // today, 00:00:00 to 23:59:59
        WorkingDate,  // one picker, the working date: that whole day
    };

    struct Filter
    {
        QString name;  // object name of the box
        QString label;
        Match match = Match::AsTyped;
        int maxLength = 0; // 0: no limit
        // The columns the box searches (any of them may match).
        QStringList columns = {};
        // An empty box adds no condition at all. Otherwise it keeps the rows
        // whose column holds a value (what a pattern of "%" keeps).
        bool emptyAddsNothing = false;
    };

    // A second query button over the same view: its own fixed condition and
    // the boxes it reads, each in its own style.
    struct Alternate
    {
        QString name; // object name of the button
        QString caption;
        QString condition; // fixed text; a '?' only with bindWorkingDate
        QList<QPair<QString, Match>> filters;
        // The condition's one '?' takes the working date's end (its time of
        // day included), read when the button is pressed.
        bool bindWorkingDate = false;
    };

    struct Column
    {
        QString field;
        QString caption;
        QueryRowsModel::Column::Kind kind = QueryRowsModel::Column::Kind::Text;
        int scale = 2;
        bool footerSum = false;
        bool footerAverage = false; // the average of the rows' values
        // Grouped, each group row shows this text with its number pattern
        // ("0.00") replaced by the group's sum of the column, and each group
        // ends with a footer row holding that sum. Empty: none.
        QString groupSummary = {};
    };

    // A second page with the rows of another table that belong to the
    // current row of the result (same value of `link`), read whenever the
    // current row changes.
    struct Detail
    {
        QString from; // empty: no detail page
        QString link;
        QStringList keyColumns;
        QList<Column> columns;
        // Turning to the detail page while the result has no current row
        // (or the current row's link is empty) turns back to the first page.
        bool leavesWithoutCurrent = false;
    };

    QString window;
    QString caption;
    QString printTitle;
    QString from;                      // the view
    // The view's rows without the names it joins only to show them (see
    // BlockQueryModel::Source::aggregateFrom): the row count, the footer sums
    // and the groups are taken there when they name only its columns. It has
    // every column the filter boxes and alternates name. Empty: the view.
    QString sumsFrom;
    // Unique, never NULL: the tie-break of the order. Empty for views whose
    // rows have no such key: every shown column is then the tie-break
    // (grouped rows: the grouping columns), identical rows told apart by
    // their count. With grouped rows: columns of
    // the select list that tell the groups apart (the other grouping columns
    // follow from them).
    QStringList keyColumns;
    // The key columns of grouped rows may hold NULL (a till line's price):
    // they are then ordered and met like any other column.
    bool keyMayBeNull = false;
    // Rows grouped from the view (fixed text): the select list with an alias
    // per shown column, and the grouping columns. Filters apply before grouping,
    // so a view of single rows lets every condition reach its tables.
    QString select;
    QStringList groupBy;
    QList<KeysetOrder::Term> order;    // the order before any sort by the user
    QList<Filter> filters;
    Period period = Period::None;
    QString periodColumn;              // with a period: the dated column, bound start and end
    QString periodLabel;               // its caption; empty: "日期：" for one day, "时间段：" for a range
    QList<Alternate> alternates;
    // The column holding a category name: the window shows the category
    // tree, and 查询 keeps the rows of the current category and every
    // category below it.
    QString categoryColumn;
    bool runsOnOpen = false; // lists its rows as soon as it opens
    bool hasQuery = true;    // has 查询 (otherwise only the alternates)
    bool printable = true;   // has 打印
    bool closable = false;   // has 退出 (also the Escape key), which closes the window
    bool exportable = false; // the window's popup menu 输出 writes every row to a file
    bool groupPanel = false; // column headers dragged onto the panel group the rows (in the database)
    bool expandButtons = false; // has 全部展开 and 全部缩小 (every group opened / closed)
    bool expandsAfterQuery = false; // 查询 and the alternates open every group
    Detail detail;
    QList<Column> columns;
    QSize size = QSize(640, 420);
};

// A window of several query pages, each its own query.
struct QueryPagesKind
{
    QString window;
    QString caption;
    QList<QPair<QString, const QueryKind *>> pages; // tab title, page
    QSize size = QSize(760, 480);
};

} // namespace tevaro
