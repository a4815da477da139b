#pragma once

#include "DataNavigator.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tevaro {

// One table kept in a grid with a record navigator: which rows, which columns
// with which limits, which buttons.
struct TableEditorKind
{
    struct Column
    {
        QString field;
        QString caption;
        int maxLength = 0;    // characters an editor takes; 0: no limit
        QStringList picks;    // the only values offered (a pick list), when not empty
        bool readOnly = false;
        bool masked = false;  // a secret: shown as stars, never edited in the grid
        int width = 100;      // share of the grid's width
    };

    QString table;
    QStringList keyColumns;
    QString orderBy;          // empty: the key
    QList<Column> columns;
    QList<DataNavigator::ButtonDef> buttons;
};

} // namespace tevaro
