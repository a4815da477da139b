/*
 * Declares the SQLite side of the Dialect interface. Most answers are fixed inline: the QSQLITE
 * driver, no preparatory statements, no lock suffix or writer lock, plain "?" placeholders and
 * names stored as given. Table creation, connection setup, text literals, identity continuation
 * and the catalogue queries are defined out of line.
 */
#pragma once

#include "Dialect.h"

namespace tevaro {

class SqliteDialect final : public Dialect
{
public:
    Backend backend() const override { return Backend::Sqlite; }
    QString driverName() const override { return QStringLiteral("QSQLITE"); }
    QStringList createTables(const SchemaSource &source, const SchemaParams &params) const override;
    QStringList prepareDatabase() const override { return {}; }
    bool configure(QSqlDatabase &db, QString *error, DbErrorKind *kind = nullptr) const override;
    // BEGIN IMMEDIATE takes the engine's write lock when the transaction starts, so a writer waits
    // or fails there rather than at its first write.
    QString beginWrite() const override { return QStringLiteral("BEGIN IMMEDIATE"); }
    bool transactionFailed(const QSqlDatabase &) const override { return false; }
    QString lockSuffix() const override { return QString(); }
    QString lockAgainstWriters(QStringList) const override { return QString(); }
    QString triggerResource() const override { return QStringLiteral(":/schema/triggers.sqlite.sql"); }
    QString indexResource() const override { return QStringLiteral(":/schema/indexes.sqlite.sql"); }
    QString storedName(const QString &name) const override { return name; }
    // False because the engine keeps decimals as doubles, which is why ColumnDef::holds adds the
    // heldByDouble test on this backend.
    bool bindsExactDecimals() const override { return false; }
    bool writesInWith() const override { return false; }
    QString typedPlaceholder(const ColumnDef &) const override { return QStringLiteral("?"); }
    QString textLiteral(const QString &value) const override;
    QString storedOrder() const override { return QStringLiteral("rowid"); }
    QStringList continueIdentity(const QString &table, const QString &column, int next) const override;
    QStringList tableNames(const QSqlDatabase &db) const override;
    QStringList columnNames(const QSqlDatabase &db, const QString &table) const override;
};

} // namespace tevaro
