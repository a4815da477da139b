#pragma once

#include "TableDef.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tevaro {

// The neutral table source, parsed. Its grammar, one item per line:
//
//   table NAME
//     COLUMN TYPE [not null] [identity(SEED,STEP)] [default VALUE]
//     primary key NAME (COL, ...)
//     unique NAME (COL, ...)
//     foreign key NAME (COL, ...) references TABLE (COL, ...) [on update cascade] [on delete cascade]
//     index NAME (COL, ...)
//
// TYPE is varchar(N), numeric(P,S), money, datetime, bit, int, float or image.
// '#' starts a comment. Names keep the documented spelling.
class SchemaSource
{
public:
    static std::optional<SchemaSource> parse(const QString &text, QString *error);
    // The compiled-in account-set and catalog sources (aborts on a broken resource:
    // the program cannot run without them).
    static const SchemaSource &accountSet();
    static const SchemaSource &catalog();

    const QList<TableDef> &tables() const { return m_tables; }
    const TableDef *table(const QString &name) const; // case-insensitive

private:
    QList<TableDef> m_tables;
};

// The places the account set keeps in `column` of the first of `tables` that
// has it, when that column is numeric: a number of it is computed and shown
// at these places. None for other types (a float pack size, money).
std::optional<int> numericScale(const QStringList &tables, const QString &column);

// Gives each of `columns` (anything with `field` and `scale`) whose field one
// of `tables` keeps as numeric that column's scale; the others keep theirs.
template <class Columns>
void takeNumericScales(Columns &columns, const QStringList &tables)
{
    for (auto &c : columns)
        if (const std::optional<int> scale = numericScale(tables, c.field))
            c.scale = *scale;
}

// A document's header table from its line table: the same prefix with "001"
// in place of "002" ("CGDD002" -> "CGDD001").
QString documentHeaderOf(const QString &lineTable);

// Splits a SQL resource into statements on lines that read exactly "--;;".
QStringList splitStatements(const QString &sql);
QString readResource(const QString &path);

} // namespace tevaro
