#pragma once

#include "KeysetOrder.h"
#include "QueryRowsModel.h"

#include <QList>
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
    // How a filter box becomes a LIKE pattern. An empty box matches everything.
    enum class Match {
        AsTyped, // the text itself (the user may type % and _)
        Prefix,  // the text followed by %
        Suffix,  // % followed by the text: values ending with it
    };
    enum class Period {
        None,
        WorkingRange, // the main window's working range
        Today,        // today, 00:00:00 to 23:59:59
    };

    struct Filter
    {
        QString name;  // object name of the box, and its name in bindOrder
        QString label;
        Match match = Match::AsTyped;
        int maxLength = 0; // 0: no limit
    };

    struct Column
    {
        QString field;
        QString caption;
        QueryRowsModel::Column::Kind kind = QueryRowsModel::Column::Kind::Text;
        int scale = 2;
        bool footerSum = false;
    };

    QString window;
    QString caption;
    QString printTitle;
    QString from;                      // the view
    QStringList keyColumns;            // unique, never NULL: the tie-break of the order
    QList<KeysetOrder::Term> order;    // the order before any sort by the user
    QString condition;                 // with one ? per entry of bindOrder
    QStringList bindOrder;             // filter names, "rq1" (period start), "rq2" (period end)
    QList<Filter> filters;
    Period period = Period::None;
    QList<Column> columns;
    QSize size = QSize(640, 420);
};

} // namespace tevaro
