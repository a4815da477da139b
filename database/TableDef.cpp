/*
 * Implements case-insensitive column lookups over a table definition, the range checks on column
 * values and the helper that trims trailing blanks.
 */
#include "TableDef.h"

#include "Decimal.h"

namespace tevaro {

bool ColumnDef::holds(const Decimal &value) const
{
    // Money is always checked as 19 digits with 4 places, whatever precision and scale the column
    // declares.
    if (type == Type::Money)
        return value.fits(19, 4);
    if (type == Type::Numeric)
        return value.fits(precision, scale);
    return true;
}

bool ColumnDef::holds(const Decimal &value, Backend backend) const
{
    if (!holds(value))
        return false;
    // Only decimal columns on SQLite add the double test; a PostgreSQL value, or any Int column,
    // passes once the declared range holds.
    return backend != Backend::Sqlite || !isDecimal() || value.heldByDouble(writeScale());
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
        // A name with no matching column is skipped, so a list of unknown names yields false.
        if (c && !c->notNull)
            return true;
    }
    return false;
}

bool TableDef::isKeyColumn(const QString &n) const
{
    const auto in = [&](const QStringList &cols) { return cols.contains(n, Qt::CaseInsensitive); };
    if (primaryKey && in(primaryKey->columns))
        return true;
    for (const KeyDef &u : uniques)
        if (in(u.columns))
            return true;
    for (const ForeignKeyDef &fk : foreignKeys)
        if (in(fk.columns))
            return true;
    return false;
}

QString withoutTrailingBlanks(const QString &text)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == QLatin1Char(' '))
        --n;
    // The same string comes back when nothing is cut; "Bolt  " gives "Bolt", and only spaces are
    // removed, not tabs.
    return n == text.size() ? text : text.left(n);
}

} // namespace tevaro
