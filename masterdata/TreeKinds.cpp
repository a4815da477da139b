/*
 * Supplies the fixed descriptions of the category and region trees and of the department chooser
 * list, each built once on first call and handed out by reference, so a window can hold a
 * reference to it.
 */
#include "TreeKind.h"

namespace tevaro::TreeKinds {

const TreeKind &categories()
{
    // The values follow TreeKind's member order: table, id, name, parent, label, window, caption,
    // print title, then the sibling, child and delete button names, chooser window and chooser
    // caption.
    static const TreeKind k{QStringLiteral("LBDA"),     QStringLiteral("lbid"),       QStringLiteral("lbname"),
                            QStringLiteral("sjlbid"),   QStringLiteral("类别名称"),   QStringLiteral("lbda"),
                            QStringLiteral("类别档案维护"), QStringLiteral("类别档案表"), QStringLiteral("BitBtn1"),
                            QStringLiteral("BitBtn3"),  QStringLiteral("BitBtn2"),    QStringLiteral("xzlb"),
                            QStringLiteral("选择类别")};
    return k;
}

const TreeKind &regions()
{
    // Here the child and delete buttons are BitBtn2 and BitBtn3, the reverse of the categories'
    // pairing.
    static const TreeKind k{QStringLiteral("DQDA"),     QStringLiteral("dqid"),       QStringLiteral("dqname"),
                            QStringLiteral("sjdqid"),   QStringLiteral("地区名称"),   QStringLiteral("dqda"),
                            QStringLiteral("地区档案维护"), QStringLiteral("地区档案表"), QStringLiteral("BitBtn1"),
                            QStringLiteral("BitBtn2"),  QStringLiteral("BitBtn3"),    QStringLiteral("xzdq"),
                            QStringLiteral("选择地区")};
    return k;
}

const ListChooserKind &departments()
{
    static const ListChooserKind k{QStringLiteral("BMDA"), QStringLiteral("bmname"), QStringLiteral("部门名称"),
                                   QStringLiteral("xzbm"), QStringLiteral("选择部门")};
    return k;
}

} // namespace tevaro::TreeKinds
