#pragma once

#include "DbError.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

namespace tevaro {

// What the embedded engine's stocktake update takes out of the schema inside
// its transaction, for the time it rewrites every list row's result and
// stock row, and puts back, exactly as stored, before it commits:
//
// - the guards that round the result's and the stock's numbers after each
//   write (the update writes only rounded numbers, so they could never act,
//   yet each costs a trigger call per row);
// - the guards that refuse a number the engine's doubles cannot keep: the
//   update checks the rows of each batch instead, with one statement over
//   exactly the rows it wrote and the same limits (checkFigures), and fails
//   as the guard would have, the whole update rolled back;
// - the column checks, on this connection only (not stored in the schema,
//   so turned back to what they were when this ends, whatever way): the
//   update writes codes copied from the list, whose own columns carry the
//   same checks, and numbers it rounded and checked against the stricter
//   limits above, so they could never act, yet each costs a test per
//   column per row;
// - the stock rows' indexes that hold the quantity: every changed quantity
//   moves its entry in each of them, which costs more than building them
//   anew once the stock is corrected. Their planner statistics are kept and
//   put back with them.
//
// Nothing of it is ever seen by another connection: they read the schema as
// committed, and a failed update rolls back with everything in place. An
// index is left in place when the engine refuses to drop it (another
// statement of this connection is still reading); it is then kept up row by
// row instead.
class StocktakeSetAside
{
public:
    explicit StocktakeSetAside(QSqlDatabase db) : m_db(std::move(db)) {}
    ~StocktakeSetAside();
    StocktakeSetAside(const StocktakeSetAside &) = delete;
    StocktakeSetAside &operator=(const StocktakeSetAside &) = delete;

    bool setAside(QString *error, DbErrorKind *kind);
    bool putBack(QString *error, DbErrorKind *kind);

    // Refuses as the set-aside guard of exact figures on an insert or an
    // update of `table` would have refused a row written: false, with the
    // words of a number out of range, when a row of `rows` (a FROM clause
    // with its WHERE, naming the written rows of `table` by `alias`) holds
    // one. Nothing to check when no such guard was set aside.
    bool checkFigures(const QString &table, bool onInsert, const QString &rows, const QString &alias,
                      QString *error, DbErrorKind *kind) const;

private:
    struct Object
    {
        QString name;
        QString sql;
        QList<QStringList> statistics; // sqlite_stat1 rows: tbl, idx, stat
    };

    bool suspendChecks(QString *error, DbErrorKind *kind);
    bool restoreChecks(QString *error, DbErrorKind *kind);

    QSqlDatabase m_db;
    // Whether this connection checked columns before; set while they are off.
    std::optional<bool> m_checked;
    QList<Object> m_triggers;
    QList<Object> m_indexes;
};

} // namespace tevaro
