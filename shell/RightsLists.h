#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tevaro {

// The rights the operators window grants, in five lists. An item's text is
// the right name its menu commands test. One name stands in two lists
// ("按供货商查销售"); both items always show the same state.
struct RightsList
{
    QString tab;         // caption of its page
    QString list;        // object name of the list
    QString selectAll;   // object names of its 全选 and 清除 buttons
    QString clearAll;
    int columns = 1;
    QStringList rights;
};

namespace RightsLists {

// In the order of the pages.
const QList<RightsList> &all();
// Every right name of the lists, each once.
QStringList names();

} // namespace RightsLists
} // namespace tevaro
