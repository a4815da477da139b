/*
 * Holds the fixed table of menu commands and looks entries up in it. Each entry gives an item code
 * such as "N94", the menu path from top menu to item, the right name, the window name that opens
 * it and two flags. byItem finds an entry by item code and byWindow by window name, both ignoring
 * case and giving the first match or nullptr. The pointers they return point into the one static
 * list, which is built on first use and not changed afterwards.
 */
#include "CommandTable.h"

namespace tevaro {

// Right names are fixed per command: they are what the operators window grants
// and what the rights rows of every account set hold.
const QList<MenuCommand> &CommandTable::all()
{
    // Built once on the first call, as any function-local static; the list is const, so element
    // addresses handed out by byItem and byWindow stay valid for the rest of the program. A path
    // has two elements for an item right under a top menu and three for one under a submenu, as
    // 进销存(&E), 采购进货, 采购订单. The right name need not equal the menu text: N33 shows 采购返厂 but is
    // granted as 采购退货, N107 shows 按供货查询进货 but is granted as 按供货商查进货, and N36 shows 领 料 单 with
    // spaces but is granted as 领料单.
    static const QList<MenuCommand> commands = {
        {QStringLiteral("N11"), {QStringLiteral("系统(&F)"), QStringLiteral("业务导航")}, QString(), QStringLiteral("ywdh"), false, true},
        {QStringLiteral("N7"), {QStringLiteral("系统(&F)"), QStringLiteral("修改密码")}, QString(), QStringLiteral("xgczypass"), false, false},
        {QStringLiteral("N8"), {QStringLiteral("系统(&F)"), QStringLiteral("更换操作员")}, QString(), QString(), false, false},
        {QStringLiteral("N6"), {QStringLiteral("系统(&F)"), QStringLiteral("退出系统")}, QString(), QString(), true, false},
        {QStringLiteral("N18"), {QStringLiteral("基础档案(&S)"), QStringLiteral("企业档案")}, QStringLiteral("企业档案"), QStringLiteral("qyda"), false, false},
        {QStringLiteral("N19"), {QStringLiteral("基础档案(&S)"), QStringLiteral("仓库档案")}, QStringLiteral("仓库档案"), QStringLiteral("ckda"), false, false},
        {QStringLiteral("N12"), {QStringLiteral("基础档案(&S)"), QStringLiteral("地区档案")}, QStringLiteral("地区档案"), QStringLiteral("dqda"), true, false},
        {QStringLiteral("N15"), {QStringLiteral("基础档案(&S)"), QStringLiteral("客户档案")}, QStringLiteral("客户档案"), QStringLiteral("khda"), false, false},
        {QStringLiteral("N16"), {QStringLiteral("基础档案(&S)"), QStringLiteral("供货商档案")}, QStringLiteral("供货商档案"), QStringLiteral("ghsda"), false, false},
        {QStringLiteral("N14"), {QStringLiteral("基础档案(&S)"), QStringLiteral("会员档案")}, QStringLiteral("会员档案"), QStringLiteral("hyda"), false, false},
        {QStringLiteral("N22"), {QStringLiteral("基础档案(&S)"), QStringLiteral("部门档案")}, QStringLiteral("部门档案"), QStringLiteral("bmda"), true, false},
        {QStringLiteral("N23"), {QStringLiteral("基础档案(&S)"), QStringLiteral("人员档案")}, QStringLiteral("人员档案"), QStringLiteral("ryda"), false, false},
        {QStringLiteral("N2"), {QStringLiteral("基础档案(&S)"), QStringLiteral("操作员档案")}, QStringLiteral("操作员档案"), QStringLiteral("czydawh"), false, false},
        {QStringLiteral("N5"), {QStringLiteral("基础档案(&S)"), QStringLiteral("货品类别档案")}, QStringLiteral("货品类别档案"), QStringLiteral("lbda"), true, false},
        {QStringLiteral("N20"), {QStringLiteral("基础档案(&S)"), QStringLiteral("货品资料档案")}, QStringLiteral("货品资料档案"), QStringLiteral("spda"), false, false},
        {QStringLiteral("N31"), {QStringLiteral("进销存(&E)"), QStringLiteral("采购进货"), QStringLiteral("采购订单")}, QStringLiteral("采购订单"), QStringLiteral("cgdd"), false, false},
        {QStringLiteral("N32"), {QStringLiteral("进销存(&E)"), QStringLiteral("采购进货"), QStringLiteral("采购收货")}, QStringLiteral("采购收货"), QStringLiteral("cgrkd"), false, false},
        {QStringLiteral("N33"), {QStringLiteral("进销存(&E)"), QStringLiteral("采购进货"), QStringLiteral("采购返厂")}, QStringLiteral("采购退货"), QStringLiteral("cgthd"), false, false},
        {QStringLiteral("N27"), {QStringLiteral("进销存(&E)"), QStringLiteral("批发销售"), QStringLiteral("销售订单")}, QStringLiteral("销售订单"), QStringLiteral("xsdd"), false, false},
        {QStringLiteral("N28"), {QStringLiteral("进销存(&E)"), QStringLiteral("批发销售"), QStringLiteral("销售出货")}, QStringLiteral("销售出货"), QStringLiteral("xschd"), false, false},
        {QStringLiteral("N29"), {QStringLiteral("进销存(&E)"), QStringLiteral("批发销售"), QStringLiteral("销售退货")}, QStringLiteral("销售退货"), QStringLiteral("xsthd"), false, false},
        {QStringLiteral("N35"), {QStringLiteral("进销存(&E)"), QStringLiteral("库存变动"), QStringLiteral("仓库对调")}, QStringLiteral("仓库对调"), QStringLiteral("CKDD"), false, false},
        {QStringLiteral("N76"), {QStringLiteral("进销存(&E)"), QStringLiteral("库存变动"), QStringLiteral("直接进仓")}, QStringLiteral("直接进仓"), QStringLiteral("sprk"), false, false},
        {QStringLiteral("N74"), {QStringLiteral("进销存(&E)"), QStringLiteral("库存变动"), QStringLiteral("货品组装")}, QStringLiteral("货品组装"), QStringLiteral("spzzd"), false, false},
        {QStringLiteral("N75"), {QStringLiteral("进销存(&E)"), QStringLiteral("库存变动"), QStringLiteral("货品拆卸")}, QStringLiteral("货品拆卸"), QStringLiteral("spcxd"), false, false},
        {QStringLiteral("N47"), {QStringLiteral("进销存(&E)"), QStringLiteral("库存变动"), QStringLiteral("货品损溢")}, QStringLiteral("货品损溢"), QStringLiteral("syd"), false, false},
        {QStringLiteral("N36"), {QStringLiteral("进销存(&E)"), QStringLiteral("库存变动"), QStringLiteral("领 料 单")}, QStringLiteral("领料单"), QStringLiteral("lld"), false, false},
        {QStringLiteral("N46"), {QStringLiteral("进销存(&E)"), QStringLiteral("库存变动"), QStringLiteral("退 料 单")}, QStringLiteral("退料单"), QStringLiteral("tld"), false, false},
        {QStringLiteral("N41"), {QStringLiteral("进销存(&E)"), QStringLiteral("库存盘点"), QStringLiteral("建立盘点清单")}, QStringLiteral("建立盘点清单"), QStringLiteral("pdqd"), false, false},
        {QStringLiteral("N42"), {QStringLiteral("进销存(&E)"), QStringLiteral("库存盘点"), QStringLiteral("打印盘点报表")}, QStringLiteral("打印盘点报表"), QStringLiteral("pdbb"), false, false},
        {QStringLiteral("N43"), {QStringLiteral("进销存(&E)"), QStringLiteral("库存盘点"), QStringLiteral("录入实盘数据")}, QStringLiteral("录入实盘数据"), QStringLiteral("pdlr"), false, false},
        {QStringLiteral("N44"), {QStringLiteral("进销存(&E)"), QStringLiteral("库存盘点"), QStringLiteral("实盘数据入账")}, QStringLiteral("实盘数据入账"), QStringLiteral("pdgx"), false, false},
        {QStringLiteral("N45"), {QStringLiteral("进销存(&E)"), QStringLiteral("库存盘点"), QStringLiteral("盘点盈亏查询")}, QStringLiteral("盘点盈亏查询"), QStringLiteral("pdykcx"), false, false},
        {QStringLiteral("N53"), {QStringLiteral("应收应付(&D)"), QStringLiteral("客户应收帐单"), QStringLiteral("销售收款单")}, QStringLiteral("销售收款单"), QStringLiteral("xsskd"), false, false},
        {QStringLiteral("N54"), {QStringLiteral("应收应付(&D)"), QStringLiteral("客户应收帐单"), QStringLiteral("应收款汇总")}, QStringLiteral("应收款汇总"), QStringLiteral("yskhz"), false, false},
        {QStringLiteral("N55"), {QStringLiteral("应收应付(&D)"), QStringLiteral("供货商应付账"), QStringLiteral("采购付款单")}, QStringLiteral("采购付款单"), QStringLiteral("cgfkd"), false, false},
        {QStringLiteral("N56"), {QStringLiteral("应收应付(&D)"), QStringLiteral("供货商应付账"), QStringLiteral("应付款汇总")}, QStringLiteral("应付款汇总"), QStringLiteral("yfkhz"), false, false},
        {QStringLiteral("N34"), {QStringLiteral("查询报表(&R)"), QStringLiteral("批发销售报表"), QStringLiteral("按客户查销售")}, QStringLiteral("按客户查销售"), QStringLiteral("khxshz"), false, false},
        {QStringLiteral("N103"), {QStringLiteral("查询报表(&R)"), QStringLiteral("批发销售报表"), QStringLiteral("客户类别销售")}, QStringLiteral("客户类别销售"), QStringLiteral("khlbxscx"), false, false},
        {QStringLiteral("N60"), {QStringLiteral("查询报表(&R)"), QStringLiteral("批发销售报表"), QStringLiteral("货品销售汇总表")}, QStringLiteral("货品销售汇总表"), QStringLiteral("xschhz"), false, false},
        {QStringLiteral("N61"), {QStringLiteral("查询报表(&R)"), QStringLiteral("批发销售报表"), QStringLiteral("货品销售明细表")}, QStringLiteral("货品销售明细表"), QStringLiteral("xschmx"), false, false},
        {QStringLiteral("N83"), {QStringLiteral("查询报表(&R)"), QStringLiteral("批发销售报表"), QStringLiteral("销售订单执行情况")}, QStringLiteral("销售订单执行情况"), QStringLiteral("xsddzxqk"), false, false},
        {QStringLiteral("N57"), {QStringLiteral("查询报表(&R)"), QStringLiteral("商品采购报表"), QStringLiteral("货品采购汇总表")}, QStringLiteral("货品采购汇总表"), QStringLiteral("cgshhz"), false, false},
        {QStringLiteral("N58"), {QStringLiteral("查询报表(&R)"), QStringLiteral("商品采购报表"), QStringLiteral("货品采购明细表")}, QStringLiteral("货品采购明细表"), QStringLiteral("cgshmx"), false, false},
        {QStringLiteral("N109"), {QStringLiteral("查询报表(&R)"), QStringLiteral("商品采购报表"), QStringLiteral("按类别查进货")}, QStringLiteral("按类别查进货"), QStringLiteral("lbjhcx"), false, false},
        {QStringLiteral("N107"), {QStringLiteral("查询报表(&R)"), QStringLiteral("商品采购报表"), QStringLiteral("按供货查询进货")}, QStringLiteral("按供货商查进货"), QStringLiteral("ghsghcx"), false, false},
        {QStringLiteral("N84"), {QStringLiteral("查询报表(&R)"), QStringLiteral("商品采购报表"), QStringLiteral("采购订单执行情况")}, QStringLiteral("采购订单执行情况"), QStringLiteral("cgddzxqk"), false, false},
        {QStringLiteral("N64"), {QStringLiteral("查询报表(&R)"), QStringLiteral("仓库库存报表"), QStringLiteral("当前库存报表")}, QStringLiteral("当前库存报表"), QStringLiteral("kcda"), false, false},
        {QStringLiteral("N86"), {QStringLiteral("查询报表(&R)"), QStringLiteral("仓库库存报表"), QStringLiteral("库存金额报表")}, QStringLiteral("库存金额报表"), QStringLiteral("kcjeb"), false, false},
        {QStringLiteral("N69"), {QStringLiteral("查询报表(&R)"), QStringLiteral("仓库库存报表"), QStringLiteral("分类库存报表")}, QStringLiteral("分类库存报表"), QStringLiteral("lbkccx"), false, false},
        {QStringLiteral("N65"), {QStringLiteral("查询报表(&R)"), QStringLiteral("仓库库存报表"), QStringLiteral("库存预警报表")}, QStringLiteral("库存预警报表"), QStringLiteral("spkcyjb"), false, false},
        {QStringLiteral("N105"), {QStringLiteral("查询报表(&R)"), QStringLiteral("仓库库存报表"), QStringLiteral("按供货商查库存")}, QStringLiteral("按供货商查库存"), QStringLiteral("ghskccx"), false, false},
        {QStringLiteral("N90"), {QStringLiteral("POS销售(&P)"), QStringLiteral("基础档案"), QStringLiteral("收银员档案")}, QStringLiteral("收银员档案"), QStringLiteral("syyda"), false, false},
        {QStringLiteral("N91"), {QStringLiteral("POS销售(&P)"), QStringLiteral("基础档案"), QStringLiteral("POS机设置")}, QStringLiteral("POS机设置"), QStringLiteral("possz"), false, false},
        {QStringLiteral("N92"), {QStringLiteral("POS销售(&P)"), QStringLiteral("基础档案"), QStringLiteral("付款方式")}, QStringLiteral("付款方式"), QStringLiteral("syfkfsda"), false, false},
        {QStringLiteral("N67"), {QStringLiteral("POS销售(&P)"), QStringLiteral("基础档案"), QStringLiteral("修改收银员密码")}, QStringLiteral("修改收银员档案"), QStringLiteral("Editsyypass"), false, false},
        {QStringLiteral("N97"), {QStringLiteral("POS销售(&P)"), QStringLiteral("商品促销"), QStringLiteral("商品促销管理")}, QStringLiteral("商品促销管理"), QStringLiteral("xscxwh"), false, false},
        {QStringLiteral("N102"), {QStringLiteral("POS销售(&P)"), QStringLiteral("商品促销"), QStringLiteral("促销商品销售查询")}, QStringLiteral("促销商品销售查询"), QStringLiteral("cxspxscx"), false, false},
        {QStringLiteral("N94"), {QStringLiteral("POS销售(&P)"), QStringLiteral("收银日结"), QStringLiteral("收银员日结账")}, QString(), QStringLiteral("syjk"), false, false},
        {QStringLiteral("N95"), {QStringLiteral("POS销售(&P)"), QStringLiteral("收银日结"), QStringLiteral("收银员日结账查询")}, QString(), QStringLiteral("syyjkcx"), false, false},
        {QStringLiteral("N101"), {QStringLiteral("POS销售(&P)"), QStringLiteral("销售查询"), QStringLiteral("销售单明细查询")}, QStringLiteral("销售单明细查询"), QStringLiteral("xsdcx"), false, false},
        {QStringLiteral("N66"), {QStringLiteral("POS销售(&P)"), QStringLiteral("销售查询"), QStringLiteral("会员销费查询")}, QStringLiteral("会员销费查询"), QStringLiteral("hyxfcx"), false, false},
        {QStringLiteral("N98"), {QStringLiteral("POS销售(&P)"), QStringLiteral("销售查询"), QStringLiteral("时段销售查询")}, QStringLiteral("时段销售查询"), QStringLiteral("sdxscx"), false, false},
        {QStringLiteral("N110"), {QStringLiteral("POS销售(&P)"), QStringLiteral("销售查询"), QStringLiteral("按类别查销售")}, QStringLiteral("按类别查销售"), QStringLiteral("lbxscx"), false, false},
        {QStringLiteral("N106"), {QStringLiteral("POS销售(&P)"), QStringLiteral("销售查询"), QStringLiteral("按供货商查销售")}, QStringLiteral("按供货商查销售"), QStringLiteral("ghsxscx"), false, false},
        {QStringLiteral("N99"), {QStringLiteral("POS销售(&P)"), QStringLiteral("销售查询"), QStringLiteral("商品时段销售查询")}, QStringLiteral("商品时段销售查询"), QStringLiteral("spxshz"), false, false},
        {QStringLiteral("N100"), {QStringLiteral("POS销售(&P)"), QStringLiteral("销售查询"), QStringLiteral("商品销售毛利查询")}, QStringLiteral("商品销售毛利查询"), QStringLiteral("spxsml"), false, false},
        {QStringLiteral("N78"), {QStringLiteral("窗口(&W)"), QStringLiteral("平铺")}, QString(), QString(), false, false},
        {QStringLiteral("N79"), {QStringLiteral("窗口(&W)"), QStringLiteral("层叠")}, QString(), QString(), false, false},
        {QStringLiteral("N85"), {QStringLiteral("窗口(&W)"), QStringLiteral("全部关闭")}, QString(), QString(), false, false},
        {QStringLiteral("N80"), {QStringLiteral("窗口(&W)"), QStringLiteral("排例图标")}, QString(), QString(), false, false},
        {QStringLiteral("N81"), {QStringLiteral("窗口(&W)"), QStringLiteral("上一窗口")}, QString(), QString(), false, false},
        {QStringLiteral("N82"), {QStringLiteral("窗口(&W)"), QStringLiteral("下一窗口")}, QString(), QString(), false, false},
        {QStringLiteral("N88"), {QStringLiteral("窗口(&W)"), QStringLiteral("业务工具")}, QString(), QString(), true, false},
    };
    // Callers get a reference to this single list, never a copy. An empty right name is held by
    // 业务导航, 修改密码, 更换操作员, 退出系统, 收银员日结账, 收银员日结账查询 and every 窗口 item; an empty window name by 更换操作员,
    // 退出系统 and every 窗口 item, which byWindow therefore cannot find.
    return commands;
}

// Scans the list in order and compares item codes without regard to case, so "n94" finds the N94
// entry for 收银员日结账. Each code appears only once in the table, so the first match is the only one;
// an unknown code such as "N999" gives nullptr.
const MenuCommand *CommandTable::byItem(const QString &item)
{
    // A linear scan, which suits a table of this size that is searched only on demand.
    for (const MenuCommand &c : all())
        if (c.item.compare(item, Qt::CaseInsensitive) == 0)
            return &c;
    // No entry carries this code.
    return nullptr;
}

// Scans the list for the window name without regard to case: "SYJK" finds N94, and "ckdd" finds
// N35, whose name is written "CKDD". No window name appears twice in the table, so the match is
// unique.
const MenuCommand *CommandTable::byWindow(const QString &window)
{
    // Entries without a window are skipped first; otherwise byWindow("") would compare equal to
    // the empty name of N8 更换操作员 and return it, whereas now it returns nullptr.
    for (const MenuCommand &c : all())
        if (!c.window.isEmpty() && c.window.compare(window, Qt::CaseInsensitive) == 0)
            return &c;
    // No command opens a window of this name.
    return nullptr;
}

} // namespace tevaro
