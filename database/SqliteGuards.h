#pragma once

#include <QStringList>

namespace tevaro {

class SchemaSource;
struct TableDef;

// Triggers that make the embedded engine keep the books as the server does,
// whichever program writes them and however it set up its connection:
//
// - numbers are rounded to their column's scale and datetimes brought to the
//   canonical text form after every write (the server's typed columns do
//   both on assignment);
// - renaming a key cascades into the referencing columns also when only the
//   letter case changes (the engine's own cascade compares under NOCASE and
//   sees no change) and also for a writer that left foreign keys off;
// - the rows the tills write keep their references, and the stock rows their
//   sales move follow their warehouse, for a writer that left foreign keys
//   off too.
//
// Each trigger's WHEN clause keeps the common case (a value already in
// shape, a key that did not change) to one comparison per column.
class SqliteGuards
{
public:
    static QStringList statements(const SchemaSource &source);
    // Triggers that refuse, as a check of the column's range would, a number
    // the engine's doubles cannot keep as the same figure the server keeps
    // (Decimal::heldByDouble): more than 15 significant digits at the
    // column's scale, or beyond where doubles tell every figure of that scale
    // apart. Every writer meets them, a till on its own connection too.
    // They are derived objects, so account sets made earlier get them.
    static QStringList exactFigures(const SchemaSource &source);
    // The name of the guard of exact figures on an insert or an update of a table.
    static QString exactGuard(const QString &table, bool onInsert);
    // The condition under which those guards refuse a row of `table`, its
    // columns read from `row` (NEW, or a table alias of a statement): a
    // writer that sets them aside checks its rows with the same limits.
    static QString inexactFigure(const TableDef &table, const QString &row);
    // Whether a trigger of an account set is one of these guards (by name).
    static bool isGuard(const QString &triggerName);
    // The name of the guard that rounds a table's rows after an insert or
    // an update of its numbers.
    static QString roundingGuard(const QString &table, bool onInsert);
};

} // namespace tevaro
