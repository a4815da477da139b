#pragma once

#include "QueryRowsModel.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace tevaro {

class DocumentController;

// One goods picker: what it lists (rows of a table or view, a condition whose
// parameters come from the document) and which price the picked goods bring
// into the line. The rows are read in blocks as the grid shows them.
struct PickerKind
{
    QString window;    // "cgshdxzsp"
    QString caption;   // "选择货品--采购收货单"
    QString from;      // table or view, from our own descriptors
    QStringList fields; // the columns read (the listed ones and those copied into a line)
    QString keyColumn = QStringLiteral("code"); // unique: the order's tie-break
    QString where;     // fixed text; '?' parameters from `params`
    std::function<QVariantList(const DocumentController &)> params;
    QString orderBy = QStringLiteral("code");
    QList<QueryRowsModel::Column> columns;
    QString priceField = QStringLiteral("jhj"); // the listed field copied into the line's price
    // The search boxes locate by these listed fields.
    QString codeField = QStringLiteral("code");
    QString nameField = QStringLiteral("name");
    QString barcodeField = QStringLiteral("barcode");
};

namespace PickerKinds {
// Goods in use, for the purchase and sales documents.
PickerKind goodsInUse(const QString &window, const QString &caption, const QString &priceField);
} // namespace PickerKinds

} // namespace tevaro
