/*
 * Builds a print preview of a whole table model by listing every column and row index in order. It
 * then shows the preview dialog through the dialog runner.
 */
#include "TablePreview.h"

#include "DialogRunner.h"
#include "GridPreviewDialog.h"

#include <QAbstractItemModel>

namespace tevaro {

void previewTable(const QAbstractItemModel &model, const GridPrintSettings &settings, DialogRunner &dialogs,
                  Prompt &prompt, QWidget *parent)
{
    QList<int> columns;
    for (int c = 0; c < model.columnCount(); ++c)
        columns << c;
    QVector<int> rows(model.rowCount());
    for (int r = 0; r < rows.size(); ++r)
        rows[r] = r;
    // The dialog is a local, so it is destroyed when this function returns after dialogs.run.
    GridPreviewDialog dialog(GridPrintLayout(GridTable(&model, columns, rows), settings), dialogs, prompt, parent);
    dialogs.run(dialog);
}

} // namespace tevaro
