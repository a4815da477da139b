#include "ArchivePrintKinds.h"
#include "KindLookup.h"

namespace tevaro::ArchivePrintKinds {

const QList<PrintDialogDef> &all()
{
    static const QList<PrintDialogDef> defs = {
        PrintDialogDef::archive("dykhda", "打印客户档案表", "客户档案表", "khda", "KHDA"),
        PrintDialogDef::archive("dyghsda", "打印供货商案表", "供货商档案表", "ghsda", "GHSDA"),
        PrintDialogDef::archive("dyckda", "打印仓库档案表", "仓库档案表", "ckda", "CKDA"),
        PrintDialogDef::archive("dyryda", "打印人员档案表", "人员档案表", "ryda", "RYDA"),
        // The goods list shows the main supplier's name beside its code.
        PrintDialogDef::archive("dyspda", "打印货品档案表", "货品档案表", "spda", "SPDA",
                                {{QStringLiteral("ghsname"), QStringLiteral("GHSDA"), QStringLiteral("code"),
                                  QStringLiteral("name"), QStringLiteral("mainghs")}}),
        PrintDialogDef::archive("dyhyda", "打印会员档案表", "会员档案表", "hyda", "HYDA"),
    };
    return defs;
}

const PrintDialogDef *find(const QString &window)
{
    return findByWindow(all(), window);
}

} // namespace tevaro::ArchivePrintKinds
