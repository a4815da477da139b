#pragma once

#include "Backend.h"
#include "DbError.h"

#include <QSqlDatabase>
#include <QStringList>

namespace tevaro {

// The objects of an account set that this build derives from its compiled-in
// resources and can rebuild at will: indexes, views, the posting triggers and
// their functions (and the empty scratch tables the embedded engine's
// triggers post through). An account set records which revision of them it
// carries; opening one made by another build brings them to this build's.
//
// Tables and their own guards (identity, rounding, cascade triggers) are not
// among them: a changed table needs its rows moved and is never done here.
class DerivedObjects
{
public:
    // What a new account set gets, its revision recorded last.
    static QStringList createStatements(Backend backend);
    // This build's revision: a digest of the statements above.
    static QString stamp(Backend backend);
    // The one-row table the revision is kept in: bookkeeping, not one of the
    // account set's tables.
    static QString revisionTable();

    // Brings the account set behind `db` to this build's revision, once per
    // process and account set (`key`); an account set found current costs one
    // small read. The whole rebuild is one transaction, taken by one
    // workstation at a time: on failure the set keeps its objects and revision.
    static Status bringUpToDate(QSqlDatabase db, const QString &key, const QString &accountSet);
    // The account set under `key` is looked at again on its next opening
    // (dropped, or replaced under the same name).
    static void forget(const QString &key);

private:
    static Status rebuild(QSqlDatabase &db, const QString &accountSet);
    static QStringList dropStatements(QSqlDatabase &db, QString *error);
    static QString storedStamp(QSqlDatabase &db);
};

} // namespace tevaro
