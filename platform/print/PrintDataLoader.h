#pragma once

#include "PrintDialogDef.h"
#include "ReportData.h"

#include <QSqlDatabase>

namespace tevaro {

// Reads a print dialog's datasets as they are stored now: the document's
// header and lines by its number, the archive rows a line or header names,
// whole lists in their order. Table and column names come from the dialog's
// descriptor; the number and report type are bound.
class PrintDataLoader
{
public:
    static std::optional<ReportData> load(const QSqlDatabase &db, const PrintDialogDef &def, const QString &number,
                                          QString *error);
};

} // namespace tevaro
