#pragma once

#include "GridPrintSettings.h"

class QAbstractItemModel;
class QWidget;

namespace tevaro {

class DialogRunner;
class Prompt;

// The print preview of every row and column of a table model, in the model's
// order, for windows whose grid is not a DataGrid.
void previewTable(const QAbstractItemModel &model, const GridPrintSettings &settings, DialogRunner &dialogs,
                  Prompt &prompt, QWidget *parent);

} // namespace tevaro
