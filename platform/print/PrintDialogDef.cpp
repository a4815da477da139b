#include "PrintDialogDef.h"

namespace tevaro {

namespace {

using Rows = PrintDataSetDef::Rows;

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

PrintDataSetDef company()
{
    return {QStringLiteral("ADOTable1"), QStringLiteral("QYDA"), Rows::All, {}, QStringLiteral("name"), {}, {}};
}

PrintDataSetDef templates()
{
    return {QStringLiteral("ADOTable5"), QStringLiteral("REPORT"), Rows::ReportType, QStringLiteral("rplx"),
            QStringLiteral("id"), {}, {}};
}

PrintDataSetDef linked(const QString &name, const QString &table, const QString &key, const QString &master,
                       const QString &masterField)
{
    return {name, table, Rows::Linked, key, {}, master, masterField};
}

} // namespace

PrintDialogDef PrintDialogDef::document(const Document &d)
{
    PrintDialogDef def;
    def.window = u(d.window);
    def.caption = u(d.caption);
    def.reportType = u(d.reportType);
    def.driving = QStringLiteral("ADOQuery2");
    const QString header = QStringLiteral("ADOQuery1");
    def.datasets << PrintDataSetDef{header, u(d.headerTable), Rows::Document, QStringLiteral("code"), {}, {}, {}}
                 << PrintDataSetDef{def.driving, u(d.lineTable), Rows::Document, QStringLiteral("code"),
                                    QStringLiteral("id"), {}, {}}
                 << company()
                 << linked(QStringLiteral("ADOTable2"), QStringLiteral("RYDA"), u(d.salesmanKey), header,
                           QStringLiteral("ywy"));
    if (d.partnerTable)
        def.datasets << linked(QStringLiteral("ADOTable3"), u(d.partnerTable), QStringLiteral("code"), header,
                               u(d.partnerField));
    if (d.warehouseField)
        def.datasets << linked(QStringLiteral("ADOTable6"), QStringLiteral("CKDA"), QStringLiteral("code"), header,
                               u(d.warehouseField));
    if (d.goods)
        def.datasets << linked(QStringLiteral("ADOTable4"), QStringLiteral("SPDA"), QStringLiteral("code"), def.driving,
                               QStringLiteral("spcode"));
    def.datasets << templates();
    return def;
}

PrintDialogDef PrintDialogDef::archive(const char *window, const char *caption, const char *reportType,
                                       const char *list, const char *table, const QList<PrintLookupDef> &lookups)
{
    PrintDialogDef def;
    def.window = u(window);
    def.caption = u(caption);
    def.reportType = u(reportType);
    def.driving = u(list) + QStringLiteral(".Table1");
    // The list's rows in its table's order: what the list's grid sorts or
    // filters does not apply to the print.
    def.datasets << PrintDataSetDef{def.driving, u(table), Rows::All, {}, QStringLiteral("code"), {}, {}, lookups}
                 << company() << templates();
    return def;
}

} // namespace tevaro
