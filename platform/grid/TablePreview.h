#pragma once

#include "GridPrintSettings.h"

#include <QStringList>

class QAbstractItemModel;
class QWidget;

namespace tevaro {

class DialogRunner;
class Prompt;

// The print preview of every row and column of a table model, in the model's
// order, for windows whose grid is not a DataGrid; `footer`: the grid's
// footer texts by model column (sums), printed under the last rows.
void previewTable(const QAbstractItemModel &model, const GridPrintSettings &settings, DialogRunner &dialogs,
                  Prompt &prompt, QWidget *parent, const QStringList &footer = {});

} // namespace tevaro
