/*
 * Reads the goods table SPDA: the single record that a typed code or barcode names, and whether a
 * code is present at all.
 */
#include "GoodsLookup.h"

#include "TypedText.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace tevaro {

std::optional<QVariantMap> GoodsLookup::byCodeOrBarcode(const QSqlDatabase &db, const QString &typed)
{
    // Text that normalizes to nothing finds nothing, without a query.
    const QString code = TypedText::code(typed);
    if (code.isEmpty())
        return std::nullopt;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT code, name, jldw, bzgg, jhj, lsj, pfj, hyj FROM SPDA WHERE code = ? OR barcode = ? "
                             "ORDER BY code"));
    q.addBindValue(code);
    q.addBindValue(code);
    if (!q.exec() || !q.next())
        return std::nullopt;
    QVariantMap row;
    const QSqlRecord rec = q.record();
    // Keys are lower-cased, whatever case the driver returns the field names in.
    for (int i = 0; i < rec.count(); ++i)
        row.insert(rec.fieldName(i).toLower(), q.value(i));
    // A second match makes the typed text ambiguous, so nothing is returned.
    if (q.next())
        return std::nullopt; // more than one record
    return row;
}

bool GoodsLookup::codeExists(const QSqlDatabase &db, const QString &code)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 1 FROM SPDA WHERE code = ?"));
    q.addBindValue(code);
    return q.exec() && q.next();
}

} // namespace tevaro
