#pragma once

#include "DbError.h"
#include "Decimal.h"

#include <QHash>
#include <QSqlDatabase>
#include <QStringList>

namespace tevaro {

// The documents an approval checks, taken before it checks them and always in
// the same order (by code), so two workstations can neither both pass a check
// nor wait on each other in a circle. The stock rows a posting moves are taken
// by the posting triggers themselves, in their own fixed order. On the
// embedded engine a write transaction already has the database to itself and
// nothing needs taking.
class PostingLocks
{
public:
    // The rows of `table` with these codes.
    static Status lockDocuments(QSqlDatabase db, const QString &table, const QStringList &codes);
    // What is still open (total less paid) on each of these posted documents of
    // `table`, read now; documents not found or not posted are left out.
    static Status openAmounts(QSqlDatabase db, const QString &table, const QString &postedState,
                              const QStringList &codes, QHash<QString, Decimal> *open);
};

} // namespace tevaro
