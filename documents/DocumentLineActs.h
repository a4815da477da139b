#pragma once

#include "DocumentRecords.h"

namespace tevaro {

// The lines of the document shown: typing into them (goods codes, quantities,
// prices, amounts settled), moving among them, adding lines from the item
// picker, storing a pending line under the document's guard, deleting one and
// keeping the header's total.
class DocumentLineActs : private DocumentActs
{
public:
    explicit DocumentLineActs(DocumentRecords &records);

    // A pending line stored first, then refused when posted.
    bool guardUnposted();
    void lineTextTyped(int row, const QString &field, const QString &text);
    void lineRowChanged(int row);
    bool appendLine();
    bool storePendingLine();
    bool addGoodsLine(const QVariantMap &goods, const QString &priceField);
    bool replaceCurrentLineGoods(const QVariantMap &goods, const QString &priceField);
    bool deleteLine();
    bool recomputeTotal();

private:
    void fillGoods(const QVariantMap &goods, const QString &priceField);
};

} // namespace tevaro
