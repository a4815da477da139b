#pragma once

#include "KeysetOrder.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace tevaro {

// The rows a block model shows: a table, view or subquery of our own text,
// its key, its fixed condition and its default order. Every name in it comes
// from our own descriptors; values are bound.
struct BlockSource
{
    QString from;                       // table, view, or "(SELECT …) q" from our own text
    QVariantList fromParams;            // values of the '?' in `from`
    QStringList fields;                 // columns read; empty: all ("*")
    QStringList keyColumns;             // unique and never NULL: the tie-break (but see below)
    // The key columns may hold NULLs (a grouped result's grouping
    // columns): ordered and compared as any column.
    bool keyMayBeNull = false;
    // Rows without a key of their own: the key columns are every column
    // read, and identical rows may repeat. A block that follows a cached
    // one starts at its last row and passes over the repeats of it that
    // block holds; locating finds the first of identical rows.
    bool rowsRepeat = false;
    QString where;                      // fixed condition with '?' placeholders
    QVariantList whereParams;
    QList<KeysetOrder::Term> order;     // the order before any sort by the user
    // A table holding exactly one row per row of `from` (a view that only
    // adds names by LEFT JOINs on unique keys, say): unfiltered counts are
    // taken there, without the joins. Empty: counts use `from`.
    QString countFrom;
    // The same rows read more cheaply, taking the same '?' values as
    // `from`: without what only their order needs (the row numbers of a
    // source without a key), or without tables `from` joins only for
    // their names (joined by their key on a column whose foreign key
    // makes the row certain). Counts, sums, distinct texts and groups are
    // read there whenever it has every column they and the header filters
    // name; `where` and the filter must name only its columns. Empty:
    // they read `from`.
    QString aggregateFrom;
    // A source of grouped rows ("(SELECT … GROUP BY …) q") in its parts:
    // the select list, what follows FROM up to GROUP BY (its values are
    // `fromParams`) and the grouping columns. A result computed once is then
    // grouped and ordered by one statement, its grouping put in the order's
    // order, so the lines are sorted once. Empty: not grouped.
    struct Grouped
    {
        QString select;
        QString from;
        QStringList by;
    };
    Grouped grouped;
    // A costly source (grouped rows, rows without a key): its rows are
    // computed once when it is set (see ComputedRows) and every read goes to
    // that result instead of `from`.
    bool computeOnce = false;
    // The one key column numbers the rows 1, 2, … without gaps in the
    // default order: unfiltered in that order, a block is found by its number.
    bool numbered = false;
};

} // namespace tevaro
