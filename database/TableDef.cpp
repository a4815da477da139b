#include "TableDef.h"

#include "Decimal.h"

namespace tevaro {

bool ColumnDef::holds(const Decimal &value) const
{
    if (type == Type::Money)
        return value.fits(19, 4);
    if (type == Type::Numeric)
        return value.fits(precision, scale);
    return true;
}

const ColumnDef *TableDef::column(const QString &n) const
{
    for (const ColumnDef &c : columns)
        if (c.name.compare(n, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

const ColumnDef *TableDef::identityColumn() const
{
    for (const ColumnDef &c : columns)
        if (c.identity)
            return &c;
    return nullptr;
}

bool TableDef::isNullable(const QStringList &cols) const
{
    for (const QString &n : cols) {
        const ColumnDef *c = column(n);
        if (c && !c->notNull)
            return true;
    }
    return false;
}

} // namespace tevaro
