#pragma once

#include "Decimal.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace tevaro {

// A grid's source model that sorts and filters its rows in the database
// rather than in memory, so a grid over any number of rows is arranged
// without reading them all. A grid proxy hands such a source its sort
// columns and header filters instead of arranging the rows itself.
//
// A source may group in the database too (groupsInDatabase()): the proxy
// then sorts it by the grouping columns first, asks it for the groups (one
// GROUP BY: values, row counts, sums) and shows the members of a group as
// the source's rows from the group's first row on. Members are contiguous
// because the rows are ordered by the grouping columns first, and they are
// read only where the view looks.
class DatabaseArranged
{
public:
    using SortColumns = QList<QPair<int, Qt::SortOrder>>;

    // One group of the innermost level: the values of every grouping column,
    // as read and as shown, its row count and the sums asked for.
    struct Group
    {
        QVariantList values;
        QStringList texts;
        qint64 rows = 0;
        QHash<int, Decimal> sums; // by column
    };

    virtual ~DatabaseArranged() = default;
    // Orders by these columns (the source's key breaks ties) and keeps the rows
    // whose shown text in each filtered column equals the filter's text (an
    // empty text: the cell shows nothing). The model resets itself.
    virtual bool arrange(const SortColumns &sort, const QHash<int, QString> &filters) = 0;
    // The distinct texts shown in `column` over the rows these filters keep,
    // in order.
    virtual QStringList distinctShownTexts(int column, const QHash<int, QString> &filters) const = 0;

    // As arrange(), for rows grouped at once: groups() follows and brings
    // the row count, so a source may leave counting to it.
    virtual bool arrangeForGroups(const SortColumns &sort, const QHash<int, QString> &filters)
    {
        return arrange(sort, filters);
    }

    // True when groups() answers.
    virtual bool groupsInDatabase() const { return false; }
    // The groups of the rows kept now (the filters of the last arrange()) by
    // the values of these columns, every combination present once, in the
    // order the rows take when they are sorted by these columns first; with
    // the sums of `sumColumns`. nullopt on error. The source's row count is
    // the sum of the groups' rows afterwards.
    virtual std::optional<QList<Group>> groups(const SortColumns &columns, const QList<int> &sumColumns)
    {
        Q_UNUSED(columns);
        Q_UNUSED(sumColumns);
        return std::nullopt;
    }
};

} // namespace tevaro
