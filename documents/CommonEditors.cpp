/*
 * Builds the header editors and goods-line columns shared by several document kinds; each call
 * returns a fresh definition that the caller may adjust further.
 */
#include "CommonEditors.h"

namespace tevaro::CommonEditors {

using Ed = HeaderEditorDef;
using Col = LineColumnDef;

HeaderEditorDef salesman(const QString &label, bool enterToGrid)
{
    // A lookup into RYDA, filtered to rows with ywybz = 1, that stores the chosen row's code in
    // ywy and shows its name. The picker lists seven columns with their captions, and csrq is
    // named again in the list after them.
    HeaderEditorDef e{QStringLiteral("Ed4"), QStringLiteral("ywy"), Ed::Kind::Lookup, label,
                      QStringLiteral("RYDA"), QStringLiteral("code"), QStringLiteral("name"),
                      {QStringLiteral("code"), QStringLiteral("name"), QStringLiteral("bm"), QStringLiteral("xb"),
                       QStringLiteral("csrq"), QStringLiteral("dh"), QStringLiteral("zz")},
                      {QStringLiteral("编号"), QStringLiteral("姓名"), QStringLiteral("部门"), QStringLiteral("性别"),
                       QStringLiteral("出生日期"), QStringLiteral("电话"), QStringLiteral("住址")},
                      {QStringLiteral("csrq")},
                      QStringLiteral("ywybz = 1")};
    e.enterToGrid = enterToGrid;
    return e;
}

HeaderEditorDef remark()
{
    HeaderEditorDef e{QStringLiteral("Ed7"), QStringLiteral("bz"), Ed::Kind::Text, QStringLiteral("备注：")};
    e.enterToGrid = true;
    // Caps the remark at 200 characters.
    e.maxLength = 200;
    return e;
}

QList<LineColumnDef> goodsColumns()
{
    // The code column's footer shows the "合计" caption at width 90, and pieces (js) and quantity
    // (sl) get footer sums. Kinds can append their own columns after these seven.
    return {
        {QStringLiteral("spcode"), QStringLiteral("货品编码"), -1, true, Col::Footer::Text, QStringLiteral("合计"), 90},
        {QStringLiteral("spname"), QStringLiteral("货品名称"), -1, false, Col::Footer::None, QString(), 150},
        {QStringLiteral("jldw"), QStringLiteral("单位")},
        {QStringLiteral("bzgg"), QStringLiteral("包装"), 0},
        {QStringLiteral("js"), QStringLiteral("件数"), 2, true, Col::Footer::Sum},
        {QStringLiteral("ss"), QStringLiteral("散数"), 2, true},
        {QStringLiteral("sl"), QStringLiteral("数量"), 2, true, Col::Footer::Sum},
    };
}

} // namespace tevaro::CommonEditors
