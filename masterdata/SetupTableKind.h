#pragma once

#include "TableEditorKind.h"

#include <QSize>
#include <QVariantMap>
#include <functional>

namespace tevaro {

// A set-up window that is one table kept in place: its name, caption and size,
// the table, and what a new row starts with.
struct SetupTableKind
{
    QString window;
    QString caption;
    QSize size;
    TableEditorKind table;
    std::function<QVariantMap()> newRow; // may be empty
};

} // namespace tevaro
