#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace tevaro {

// Finds the goods record a typed code means: by code or by barcode, and only
// when exactly one record matches (a code equal to another record's barcode
// is ambiguous and finds nothing).
class GoodsLookup
{
public:
    // Columns of SPDA by lower-case name, or nullopt.
    static std::optional<QVariantMap> byCodeOrBarcode(const QSqlDatabase &db, const QString &typed);
    static bool codeExists(const QSqlDatabase &db, const QString &code);
};

} // namespace tevaro
