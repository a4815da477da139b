/*
 * Builds the print dialog's definition from the struct's text fields. The header and line datasets
 * are read by the document's code, followed by the company, the salesman linked to the header, and
 * the partner, warehouse and goods datasets when their fields are set. The template list always
 * comes last. Each optional dataset is appended only when its pointer is non-null or `goods` is
 * true, so the datasets keep their order whichever are left out.
 */
#include "DocumentPrint.h"

namespace tevaro {

namespace {

using Rows = PrintDataSetDef::Rows;

// Turns one of the struct's UTF-8 texts into a QString; the optional fields are tested before they
// reach here.
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// A dataset whose rows follow `master`: for example, RYDA rows whose `key` matches the header's
// ywy.
PrintDataSetDef linked(const QString &name, const QString &table, const QString &key, const QString &master,
                       const QString &masterField)
{
    return {name, table, Rows::Linked, key, {}, master, masterField};
}

} // namespace

PrintDialogDef DocumentPrint::dialog() const
{
    PrintDialogDef def;
    def.window = u(window);
    def.caption = u(caption);
    def.reportType = u(reportType);
    def.driving = QStringLiteral("ADOQuery2");
    const QString header = QStringLiteral("ADOQuery1");
    def.datasets << PrintDataSetDef{header, u(headerTable), Rows::Document, QStringLiteral("code"), {}, {}, {}}
                 << PrintDataSetDef{def.driving, u(lineTable), Rows::Document, QStringLiteral("code"),
                                    QStringLiteral("id"), {}, {}}
                 << PrintDialogDef::company()
                 << linked(QStringLiteral("ADOTable2"), QStringLiteral("RYDA"), u(salesmanKey), header,
                           QStringLiteral("ywy"));
    // The partner's field is taken only when the partner table is given, so both must be set
    // together.
    if (partnerTable)
        def.datasets << linked(QStringLiteral("ADOTable3"), u(partnerTable), QStringLiteral("code"), header,
                               u(partnerField));
    if (warehouseField)
        def.datasets << linked(QStringLiteral("ADOTable6"), QStringLiteral("CKDA"), QStringLiteral("code"), header,
                               u(warehouseField));
    // Linked to the lines rather than the header, so each line's spcode picks its own SPDA row.
    if (goods)
        def.datasets << linked(QStringLiteral("ADOTable4"), QStringLiteral("SPDA"), QStringLiteral("code"), def.driving,
                               QStringLiteral("spcode"));
    def.datasets << PrintDialogDef::templateList();
    return def;
}

} // namespace tevaro
