/*
 * Lists one print dialog per stock document, each built by DocumentPrint from the kind's header
 * and line tables. Lines go by `code`, and the warehouse comes from `ck` unless a kind names
 * another field. find() looks an entry up by window name through findByWindow.
 */
#include "StockPrintKinds.h"
#include "DocumentPrint.h"
#include "KindLookup.h"

namespace tevaro::StockPrintKinds {

namespace {

PrintDialogDef stock(const char *window, const char *caption, const char *type, const char *header, const char *lines,
                     const char *warehouse = "ck")
{
    return DocumentPrint{window, caption, type, header, lines, nullptr, nullptr, "code", warehouse, true}.dialog();
}

} // namespace

const QList<PrintDialogDef> &all()
{
    // Each window name matches the print name StockKinds gives a kind, and each table pair is that
    // kind's prefix plus 001 and 002.
    static const QList<PrintDialogDef> defs = {
        // A transfer prints the issuing warehouse as its warehouse.
        stock("dyckdd", "打印仓库对调单", "仓库对调单", "CKDD001", "CKDD002", "dcck"),
        stock("dysprk", "打印直接入库单", "直接入库单", "SPRK001", "SPRK002"),
        stock("dylld", "打印领料单", "仓库领料单", "CKLL001", "CKLL002"),
        stock("dytld", "打印单", "退料单", "CKTL001", "CKTL002"),
        stock("dysyd", "打印损溢单", "损溢单", "SYD001", "SYD002"),
        stock("dyspzzd", "打印货品组装单", "货品组装单", "SPZZ001", "SPZZ002"),
        stock("dyspcxd", "打印货品拆卸单", "货品组装单", "SPCX001", "SPCX002"),
        stock("dypdlrd", "打印盘点单", "盘点单", "SPSJ001", "SPSJ002"),
    };
    return defs;
}

const PrintDialogDef *find(const QString &window)
{
    return findByWindow(all(), window);
}

} // namespace tevaro::StockPrintKinds
