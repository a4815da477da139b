/*
 * Previews a whole model by listing every column and row index in model order, wrapping them with
 * the footer in a GridTable, laying that out with the print settings and running the preview
 * dialog through the DialogRunner.
 */
#include "TablePreview.h"

#include "DialogRunner.h"
#include "GridPreviewDialog.h"

#include <QAbstractItemModel>

namespace tevaro {

void previewTable(const QAbstractItemModel &model, const GridPrintSettings &settings, DialogRunner &dialogs,
                  Prompt &prompt, QWidget *parent, const QStringList &footer)
{
    QList<int> columns;
    for (int c = 0; c < model.columnCount(); ++c)
        columns << c;
    QVector<int> rows(model.rowCount());
    for (int r = 0; r < rows.size(); ++r)
        rows[r] = r;
    GridTable table(&model, columns, rows);
    table.setFooter(footer);
    GridPreviewDialog dialog(GridPrintLayout(table, settings), dialogs, prompt, parent);
    dialogs.run(dialog);
}

} // namespace tevaro
