/*
 * Keeps one print-dialog description for each of the eight trade documents. Each is filled in as a
 * DocumentPrint and turned into a PrintDialogDef by dialog(). all() hands out the whole list, and
 * find picks one entry by its window name.
 */
#include "TradePrintKinds.h"
#include "DocumentPrint.h"
#include "KindLookup.h"

namespace tevaro::TradePrintKinds {

const QList<PrintDialogDef> &all()
{
    using D = DocumentPrint;
    // Orders keep the salesman's name rather than code, and have no warehouse;
    // payments have neither warehouse nor goods.
    static const QList<PrintDialogDef> defs = {
        D{"dycgdd", "打印采购订单", "采购订单", "CGDD001", "CGDD002", "GHSDA", "ghs", "name", nullptr, true}.dialog(),
        D{"dyxsdd", "打印销售订货单", "销售订单", "XSDD001", "XSDD002", "KHDA", "kh", "name", nullptr, true}.dialog(),
        D{"dycgshd", "打印采购收货单", "采购收货单", "CGSH001", "CGSH002", "GHSDA", "ghs", "code", "ck", true}.dialog(),
        D{"dyxschd", "打印销售出货单", "销售出货单", "XSCH001", "XSCH002", "KHDA", "KH", "code", "ck", true}.dialog(),
        D{"dyxsthd", "打印销售退货单", "销售退货单", "XSTH001", "XSTH002", "KHDA", "KH", "code", "ck", true}.dialog(),
        D{"dycgthd", "打印采购退货单", "采购退货单", "CGTH001", "CGTH002", "GHSDA", "ghs", "code", "ck", true}.dialog(),
        D{"dycgfkd", "打印采购付款单", "采购付款单", "CGFK001", "CGFK002", "GHSDA", "ghs", "code", nullptr, false}.dialog(),
        D{"dyxsskd", "打印销售收款单", "销售收款单", "XSSK001", "XSSK002", "KHDA", "kh", "code", nullptr, false}.dialog(),
    };
    return defs;
}

const PrintDialogDef *find(const QString &window)
{
    // Searches the same list all() returns, so whichever of the two is called first is the one
    // that builds it.
    return findByWindow(all(), window);
}

} // namespace tevaro::TradePrintKinds
