#pragma once

#include "DbError.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace tevaro {

// What the embedded engine's stocktake update takes out of the schema inside
// its transaction, for the time it rewrites every list row's result and
// stock row, and puts back, exactly as stored, before it commits:
//
// - the guards that round the result's and the stock's numbers after each
//   write (the update writes only rounded numbers, so they could never act,
//   yet each costs a trigger call per row);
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

    bool setAside(QString *error, DbErrorKind *kind);
    bool putBack(QString *error, DbErrorKind *kind);

private:
    struct Object
    {
        QString name;
        QString sql;
        QList<QStringList> statistics; // sqlite_stat1 rows: tbl, idx, stat
    };

    QSqlDatabase m_db;
    QList<Object> m_triggers;
    QList<Object> m_indexes;
};

} // namespace tevaro
