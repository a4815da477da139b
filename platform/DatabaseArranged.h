#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace tevaro {

// A grid's source model that sorts and filters its rows in the database
// rather than in memory, so a grid over any number of rows is arranged
// without reading them all. A grid proxy hands such a source its sort
// columns and header filters instead of arranging the rows itself.
class DatabaseArranged
{
public:
    virtual ~DatabaseArranged() = default;
    // Orders by these columns (the source's key breaks ties) and keeps the rows
    // whose shown text in each filtered column equals the filter's text (an
    // empty text: the cell shows nothing). The model resets itself.
    virtual bool arrange(const QList<QPair<int, Qt::SortOrder>> &sort, const QHash<int, QString> &filters) = 0;
    // The distinct texts shown in `column` over the rows these filters keep,
    // in order.
    virtual QStringList distinctShownTexts(int column, const QHash<int, QString> &filters) const = 0;
};

} // namespace tevaro
