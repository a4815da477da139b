#pragma once

#include "Dialect.h"

namespace tevaro {

class PostgresDialect final : public Dialect
{
public:
    Backend backend() const override { return Backend::Postgres; }
    QString driverName() const override { return QStringLiteral("QPSQL"); }
    QStringList createTables(const SchemaSource &source, const SchemaParams &params) const override;
    QStringList prepareDatabase() const override;
    // What follows "CREATE DATABASE name" for an account set (and the
    // catalog, whose list of account sets is ordered too): one fixed
    // collation and character type, whatever the server's default locale,
    // so lists order and codes compare as on the embedded engine (letter case
    // folded for A-Z only, then code-point order).
    static QString accountSetDatabaseOptions();
    bool configure(QSqlDatabase &db, QString *error, DbErrorKind *kind = nullptr) const override;
    QString beginWrite() const override { return QStringLiteral("BEGIN"); }
    bool transactionFailed(const QSqlDatabase &db) const override;
    QString lockSuffix() const override { return QStringLiteral(" FOR UPDATE"); }
    QString lockAgainstWriters(QStringList tables) const override;
    QString triggerResource() const override { return QStringLiteral(":/schema/triggers.postgresql.sql"); }
    QString indexResource() const override { return QStringLiteral(":/schema/indexes.postgresql.sql"); }
    QString storedName(const QString &name) const override { return name.toLower(); }
    bool bindsExactDecimals() const override { return true; }
    bool writesInWith() const override { return true; }
    QString typedPlaceholder(const ColumnDef &c) const override;
    QString textLiteral(const QString &value) const override;
    QString storedOrder() const override { return QStringLiteral("ctid"); }
    QStringList continueIdentity(const QString &table, const QString &column, int next) const override;
    QStringList tableNames(const QSqlDatabase &db) const override;
    QStringList columnNames(const QSqlDatabase &db, const QString &table) const override;
};

} // namespace tevaro
