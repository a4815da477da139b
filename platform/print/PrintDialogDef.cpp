/*
 * Builds the two dataset descriptors that every print dialog binds in addition to its own.
 */
#include "PrintDialogDef.h"

namespace tevaro {

PrintDataSetDef PrintDialogDef::company()
{
    return {QStringLiteral("ADOTable1"), QStringLiteral("QYDA"), PrintDataSetDef::Rows::All, {}, QStringLiteral("name"),
            {}, {}};
}

PrintDataSetDef PrintDialogDef::templateList()
{
    // These are the REPORT rows whose rplx equals the dialog's report type, read in id order.
    return {QStringLiteral("ADOTable5"), QStringLiteral("REPORT"), PrintDataSetDef::Rows::ReportType,
            QStringLiteral("rplx"), QStringLiteral("id"), {}, {}};
}

} // namespace tevaro
