/*
 * Holds the five rights lists as one static table and derives the flat list of names from it. Each
 * entry gives its page caption, the object names of its list and its two buttons, its column count
 * and its right names. The window builds one page per entry in this order. The rights store loads
 * and saves exactly the names that names() returns. The object names keep their stated values even
 * though their numbers do not follow page order.
 */
#include "RightsLists.h"

namespace tevaro::RightsLists {

const QList<RightsList> &all()
{
    // The table is built on first use, and the returned reference stays valid for the rest of the
    // program. Three of the five lists show two columns.
    static const QList<RightsList> lists = {
        {QStringLiteral("基础档案"), QStringLiteral("CheckListBox1"), QStringLiteral("BitBtn1"), QStringLiteral("BitBtn2"), 1,
         {QStringLiteral("企业档案"), QStringLiteral("仓库档案"), QStringLiteral("地区档案"), QStringLiteral("客户档案"),
          QStringLiteral("供货商档案"), QStringLiteral("会员档案"), QStringLiteral("部门档案"), QStringLiteral("人员档案"),
          QStringLiteral("操作员档案"), QStringLiteral("货品类别档案"), QStringLiteral("货品资料档案")}},
        {QStringLiteral("进销存"), QStringLiteral("CheckListBox3"), QStringLiteral("BitBtn7"), QStringLiteral("BitBtn8"), 2,
         {QStringLiteral("销售订单"), QStringLiteral("销售出货"), QStringLiteral("销售退货"), QStringLiteral("采购订单"),
          QStringLiteral("采购收货"), QStringLiteral("采购退货"), QStringLiteral("仓库对调"), QStringLiteral("直接进仓"),
          QStringLiteral("货品组装"), QStringLiteral("货品拆卸"), QStringLiteral("货品损溢"), QStringLiteral("领料单"),
          QStringLiteral("退料单"), QStringLiteral("建立盘点清单"), QStringLiteral("打印盘点报表"),
          QStringLiteral("录入实盘数据"), QStringLiteral("实盘数据入账"), QStringLiteral("盘点盈亏查询")}},
        {QStringLiteral("应收应付"), QStringLiteral("CheckListBox4"), QStringLiteral("BitBtn9"), QStringLiteral("BitBtn10"), 1,
         {QStringLiteral("销售收款单"), QStringLiteral("应收款汇总"), QStringLiteral("采购付款单"), QStringLiteral("应付款汇总")}},
        {QStringLiteral("查询报表"), QStringLiteral("CheckListBox2"), QStringLiteral("BitBtn3"), QStringLiteral("BitBtn4"), 2,
         {QStringLiteral("按客户查销售"), QStringLiteral("客户类别销售"), QStringLiteral("货品销售汇总表"),
          QStringLiteral("货品销售明细表"), QStringLiteral("销售订单执行情况"), QStringLiteral("货品采购汇总表"),
          QStringLiteral("货品采购明细表"), QStringLiteral("采购订单执行情况"), QStringLiteral("当前库存报表"),
          QStringLiteral("库存金额报表"), QStringLiteral("分类库存报表"), QStringLiteral("库存预警报表"),
          QStringLiteral("时段销售图表"), QStringLiteral("商品销售图表"), QStringLiteral("分类销售图表"),
          QStringLiteral("按供货商查进货"), QStringLiteral("按供货商查销售"), QStringLiteral("按供货商查库存"),
          QStringLiteral("按类别查进货")}},
        {QStringLiteral("POS销售"), QStringLiteral("CheckListBox5"), QStringLiteral("BitBtn6"), QStringLiteral("BitBtn11"), 2,
         {QStringLiteral("收银员档案"), QStringLiteral("POS机设置"), QStringLiteral("付款方式"), QStringLiteral("修改收银员档案"),
          QStringLiteral("收银员日结账"), QStringLiteral("收银员日结账查询"), QStringLiteral("销售单明细查询"),
          QStringLiteral("会员销费查询"), QStringLiteral("时段销售查询"), QStringLiteral("商品时段销售查询"),
          QStringLiteral("商品销售毛利查询"), QStringLiteral("商品促销管理"), QStringLiteral("促销商品销售查询"),
          QStringLiteral("按类别查销售"), QStringLiteral("按供货商查销售")}},
    };
    return lists;
}

// The list is rebuilt on every call, keeping each name at its first appearance. The five lists
// hold 11, 18, 4, 19 and 15 items, 67 in all. Because 按供货商查销售 stands in both 查询报表 and POS销售, the
// result has 66 names, with that one at its place in 查询报表.
QStringList names()
{
    QStringList out;
    for (const RightsList &l : all())
        for (const QString &r : l.rights)
            if (!out.contains(r))
                out << r;
    return out;
}

} // namespace tevaro::RightsLists
