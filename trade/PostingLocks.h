#pragma once

#include "DbError.h"
#include "Decimal.h"

#include <QHash>
#include <QSqlDatabase>
#include <QStringList>

namespace tevaro {

struct DocumentKind;

// The rows an approval checks or moves, taken before it checks or writes them
// and always in the same order (documents by code, stock rows by warehouse
// then goods code), so two workstations can neither both pass a check nor
// wait on each other in a circle. On the embedded engine a write transaction
// already has the database to itself and nothing needs taking.
class PostingLocks
{
public:
    // The rows of `table` with these codes.
    static Status lockDocuments(QSqlDatabase db, const QString &table, const QStringList &codes);
    // The stock rows that posting document `code` of `kind` may move: its
    // goods (and kit components) in these warehouses, or in every warehouse
    // when none is named.
    static Status lockStock(QSqlDatabase db, const DocumentKind &kind, const QString &code,
                            const QStringList &warehouses = {});
    // What is still open (total less paid) on each of these posted documents of
    // `table`, read now; documents not found or not posted are left out.
    static Status openAmounts(QSqlDatabase db, const QString &table, const QString &postedState,
                              const QStringList &codes, QHash<QString, Decimal> *open);
};

} // namespace tevaro
