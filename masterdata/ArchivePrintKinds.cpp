#include "ArchivePrintKinds.h"
#include "KindLookup.h"

namespace tevaro::ArchivePrintKinds {

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// An archive list's dialog: every row of the list's table as `<list>.Table1`
// (with the list's looked-up fields), with the company and the template list.
PrintDialogDef archive(const char *window, const char *caption, const char *reportType, const char *list,
                       const char *table, const QList<PrintLookupDef> &lookups = {})
{
    PrintDialogDef def;
    def.window = u(window);
    def.caption = u(caption);
    def.reportType = u(reportType);
    def.driving = u(list) + QStringLiteral(".Table1");
    // The list's rows in its table's order: what the list's grid sorts or
    // filters does not apply to the print.
    def.datasets << PrintDataSetDef{def.driving, u(table), PrintDataSetDef::Rows::All, {}, QStringLiteral("code"),
                                    {}, {}, lookups}
                 << PrintDialogDef::company() << PrintDialogDef::templateList();
    return def;
}

} // namespace

const QList<PrintDialogDef> &all()
{
    static const QList<PrintDialogDef> defs = {
        archive("dykhda", "打印客户档案表", "客户档案表", "khda", "KHDA"),
        archive("dyghsda", "打印供货商案表", "供货商档案表", "ghsda", "GHSDA"),
        archive("dyckda", "打印仓库档案表", "仓库档案表", "ckda", "CKDA"),
        archive("dyryda", "打印人员档案表", "人员档案表", "ryda", "RYDA"),
        // The goods list shows the main supplier's name beside its code.
        archive("dyspda", "打印货品档案表", "货品档案表", "spda", "SPDA",
                {{QStringLiteral("ghsname"), QStringLiteral("GHSDA"), QStringLiteral("code"),
                  QStringLiteral("name"), QStringLiteral("mainghs")}}),
        archive("dyhyda", "打印会员档案表", "会员档案表", "hyda", "HYDA"),
    };
    return defs;
}

const PrintDialogDef *find(const QString &window)
{
    return findByWindow(all(), window);
}

} // namespace tevaro::ArchivePrintKinds
