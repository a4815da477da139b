#pragma once

#include "Backend.h"
#include "DbError.h"
#include "TableDef.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace tevaro {

class SchemaSource;

// Everything SQL that differs between the embedded engine and the server:
// column types, DDL, connection set-up, how a write transaction starts and how
// names are handed to Qt. The rest of the program writes portable SQL.
class Dialect
{
public:
    virtual ~Dialect() = default;

    static const Dialect &of(Backend backend);
    static const Dialect &of(const QSqlDatabase &db);

    virtual Backend backend() const = 0;
    virtual QString driverName() const = 0;

    // Statements creating the tables of a source (keys, uniques, foreign keys,
    // indexes, identity seeds), in an order the engine accepts.
    virtual QStringList createTables(const SchemaSource &source, const SchemaParams &params) const = 0;
    // Statements run once in a new account set before its tables.
    virtual QStringList prepareDatabase() const = 0;
    // Per-connection set-up, run right after open.
    // `kind`, when given, receives what kind of failure stopped it.
    virtual bool configure(QSqlDatabase &db, QString *error, DbErrorKind *kind = nullptr) const = 0;
    // Starts a transaction that will write ("BEGIN IMMEDIATE" on the embedded
    // engine, so two writers queue instead of failing half way).
    virtual QString beginWrite() const = 0;
    // Whether the engine has already failed the open transaction, so that
    // COMMIT would roll it back. The server fails a transaction at its first
    // refused statement and then answers COMMIT with ROLLBACK, which Qt's
    // driver reports as a success; the embedded engine undoes only the refused
    // statement and keeps the transaction.
    virtual bool transactionFailed(const QSqlDatabase &db) const = 0;
    // Appended to an ordered SELECT to take its rows for this transaction
    // (" FOR UPDATE" on the server; empty on the embedded engine, whose write
    // transactions already run one at a time).
    virtual QString lockSuffix() const = 0;
    // A statement that keeps every other transaction from writing these tables
    // until this one ends, so that rows found absent stay absent: a check that
    // nothing names a record and the delete after it are then one act. The
    // server takes the tables in one order (sorted), so two such acts never
    // wait for each other crosswise; empty on the embedded engine, whose write
    // transaction already keeps every other writer out.
    virtual QString lockAgainstWriters(QStringList tables) const = 0;
    // The resource with this engine's triggers.
    virtual QString triggerResource() const = 0;
    // The resource with the indexes (and table storage) whose best form
    // differs between the engines; the portable ones are in indexes.sql.
    virtual QString indexResource() const = 0;

    // The name as the engine stores an unquoted identifier (lower case on the server).
    virtual QString storedName(const QString &name) const = 0;
    // A bound parameter where its type cannot be inferred (a SELECT list).
    virtual QString typedPlaceholder(const ColumnDef &c) const = 0;
    // Numbers bound as exact text (server) or as doubles (embedded engine).
    virtual bool bindsExactDecimals() const = 0;
    // Whether a WITH clause may hold INSERT ... RETURNING feeding a further
    // write (the server), so rows that belong together go in in one round trip.
    virtual bool writesInWith() const = 0;

    // An ORDER BY term for the order rows were stored in, for the few lists
    // whose table has no key of its own to sort by (payment methods).
    virtual QString storedOrder() const = 0;
    // A text value as a literal of this engine, every character taken as itself.
    // Only for the compiled-in seed rows, which run as plain statements; all
    // other values are bound. The value must hold no NUL character.
    virtual QString textLiteral(const QString &value) const = 0;
    // Statements after which the identity `table`.`column` hands out `next`, or
    // the first value after the rows already stored when they reach it.
    virtual QStringList continueIdentity(const QString &table, const QString &column, int next) const = 0;

    // Lists of what exists, in stored names, sorted.
    virtual QStringList tableNames(const QSqlDatabase &db) const = 0;
    virtual QStringList columnNames(const QSqlDatabase &db, const QString &table) const = 0;

protected:
    QString defaultExpression(const ColumnDef &c, const SchemaParams &params, const QString &now) const;
};

// Runs statements in order; stops at the first failure and says which one.
bool execAll(QSqlDatabase &db, const QStringList &statements, QString *error, DbErrorKind *kind = nullptr);
bool execOne(QSqlDatabase &db, const QString &statement, QString *error, DbErrorKind *kind = nullptr);

} // namespace tevaro
