#pragma once

#include "DbError.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

class QWidget;

namespace tevaro {

class Prompt;

// Deletes a master record as one act no other workstation can slip into:
// the tables whose rows would name it are closed to writers first (on the
// server; the embedded engine's write transaction already keeps every other
// writer out), so a row found absent stays absent until the delete is
// committed. Then nothing may name the record, what goes with it goes, and
// the record itself, all in one transaction, run again while the database is
// busy.
class LockedDelete
{
public:
    struct Statement
    {
        QString sql;
        QVariantList params;
    };
    struct Plan
    {
        QStringList closedTables;      // closed to writers for the act
        QList<Statement> inUseWhenRow; // the record is in use when one returns a row
        QList<Statement> takeAlong;    // run before the record's own delete
        Statement remove;              // the record's own delete
        // The delete's own condition refuses a record in use (a node with
        // children): deleting nothing means in use.
        bool nothingDeletedIsInUse = false;
    };
    enum class Outcome { Deleted, InUse, Busy, Failed };

    LockedDelete(QSqlDatabase db, Plan plan);

    Outcome run();
    // Why it failed (the database's text; empty when in use).
    const QString &error() const { return m_error; }
    DbErrorKind errorKind() const { return m_errorKind; }

    // Tells the user why a delete did not happen: the database stayed busy,
    // or (for every other reason) the record is in use.
    static void tellRefused(Prompt &prompt, QWidget *parent, bool busy);

private:
    Outcome attempt();
    Outcome failed(DbErrorKind kind, const QString &text);

    QSqlDatabase m_db;
    Plan m_plan;
    QString m_error;
    DbErrorKind m_errorKind = DbErrorKind::None;
};

} // namespace tevaro
