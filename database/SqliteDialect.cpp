#include "SqliteDialect.h"

#include "BusyRetry.h"
#include "DerivedObjects.h"

#include "SchemaSource.h"
#include "SqliteGuards.h"

#include <QSqlQuery>
#include <QSqlError>

namespace tevaro {

namespace {

// The engine stores whatever it is given; these checks refuse what the
// server's typed columns refuse, so the books read the same on both engines
// whichever program wrote them. Rounding and the canonical datetime form are
// applied afterwards by the guard triggers (SqliteGuards).
//
// A number column refuses text and blobs. Written as NOT IN over two
// values: the engine tests a list of up to two values in place, while for
// three or more it builds a small lookup table each time the check runs,
// that is for every row written (several times slower on bulk writes).
QString valueCheck(const ColumnDef &c)
{
    const QString &n = c.name;
    switch (c.type) {
    case ColumnDef::Type::Numeric:
    case ColumnDef::Type::Money: {
        // numeric(p,s) holds less than 10^(p-s) in magnitude; money is numeric(19,4).
        const int digits = c.type == ColumnDef::Type::Money ? 15 : c.precision - c.scale;
        return QStringLiteral("typeof(%1) NOT IN ('text', 'blob') AND abs(%1) < 1e%2").arg(n).arg(digits);
    }
    case ColumnDef::Type::Int:
        return QStringLiteral("typeof(%1) NOT IN ('text', 'blob') AND %1 BETWEEN -2147483648 AND 2147483647").arg(n);
    case ColumnDef::Type::Float:
        return QStringLiteral("typeof(%1) NOT IN ('text', 'blob')").arg(n);
    case ColumnDef::Type::Bit:
        return QStringLiteral("%1 IN (0, 1)").arg(n);
    case ColumnDef::Type::DateTime:
        // A date, optionally a time of day; no zone (the server's timestamp
        // has none) and no day the calendar lacks: passing through a day
        // number turns 02-30 into 03-01. A text the engine cannot read gives
        // NULL, hence IS.
        return QStringLiteral("%1 IS NULL OR (typeof(%1) = 'text' "
                              "AND %1 GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' "
                              "AND substr(%1, 11) NOT GLOB '*[^0-9 T:.]*' "
                              "AND date(julianday(%1)) IS substr(%1, 1, 10))")
            .arg(n);
    case ColumnDef::Type::Varchar:
    case ColumnDef::Type::Image:
        break;
    }
    return QString();
}

QString columnDdl(const TableDef &t, const ColumnDef &c, const QString &defaultExpr)
{
    QString ddl = c.name + QLatin1Char(' ');
    if (c.identity) // rowid alias: the engine's own identity
        return ddl + QLatin1String("INTEGER PRIMARY KEY AUTOINCREMENT");
    switch (c.type) {
    case ColumnDef::Type::Varchar:
        ddl += QLatin1String("TEXT COLLATE NOCASE");
        break;
    case ColumnDef::Type::Numeric:
    case ColumnDef::Type::Money:
    case ColumnDef::Type::Float:
        ddl += QLatin1String("REAL");
        break;
    case ColumnDef::Type::DateTime:
        ddl += QLatin1String("TEXT");
        break;
    case ColumnDef::Type::Bit:
    case ColumnDef::Type::Int:
        ddl += QLatin1String("INTEGER");
        break;
    case ColumnDef::Type::Image:
        ddl += QLatin1String("BLOB");
        break;
    }
    if (c.notNull)
        ddl += QLatin1String(" NOT NULL");
    if (!defaultExpr.isEmpty())
        ddl += QLatin1String(" DEFAULT ") + defaultExpr;
    if (c.type == ColumnDef::Type::Varchar) {
        ddl += QStringLiteral(" CHECK (length(%1) <= %2)").arg(c.name).arg(c.length);
        if (t.isKeyColumn(c.name))
            ddl += QStringLiteral(" CHECK (substr(%1, -1) <> ' ')").arg(c.name);
    }
    const QString check = valueCheck(c);
    if (!check.isEmpty())
        ddl += QStringLiteral(" CHECK (%1)").arg(check);
    return ddl;
}

} // namespace

QStringList SqliteDialect::createTables(const SchemaSource &source, const SchemaParams &params) const
{
    static const QString now = QStringLiteral("(strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime'))");
    QStringList out;
    QStringList after;
    for (const TableDef &t : source.tables()) {
        QStringList parts;
        for (const ColumnDef &c : t.columns) {
            const QString def = defaultExpression(c, params, now);
            parts << columnDdl(t, c, def);
        }
        const ColumnDef *ident = t.identityColumn();
        if (t.primaryKey) {
            // With an identity column the rowid is the primary key; the declared
            // key then keeps its name as a unique constraint over NOT NULL columns.
            const bool pkIsIdentity = ident && t.primaryKey->columns == QStringList{ident->name};
            if (!pkIsIdentity)
                parts << QStringLiteral("CONSTRAINT %1 %2 (%3)")
                             .arg(t.primaryKey->name, ident ? QStringLiteral("UNIQUE") : QStringLiteral("PRIMARY KEY"),
                                  t.primaryKey->columns.join(QLatin1String(", ")));
        }
        for (const KeyDef &u : t.uniques) {
            parts << QStringLiteral("CONSTRAINT %1 UNIQUE (%2)").arg(u.name, u.columns.join(QLatin1String(", ")));
            // The server's unique constraint lets one row hold NULL, not many.
            if (u.columns.size() == 1 && t.isNullable(u.columns))
                after << QStringLiteral("CREATE UNIQUE INDEX %1_null ON %2 ((%3 IS NULL)) WHERE %3 IS NULL")
                             .arg(u.name, t.name, u.columns.first());
        }
        for (const ForeignKeyDef &fk : t.foreignKeys) {
            QString f = QStringLiteral("CONSTRAINT %1 FOREIGN KEY (%2) REFERENCES %3 (%4)")
                            .arg(fk.name, fk.columns.join(QLatin1String(", ")), fk.refTable,
                                 fk.refColumns.join(QLatin1String(", ")));
            if (fk.updateCascade)
                f += QLatin1String(" ON UPDATE CASCADE");
            if (fk.deleteCascade)
                f += QLatin1String(" ON DELETE CASCADE");
            parts << f;
        }
        out << QStringLiteral("CREATE TABLE %1 (\n  %2\n)").arg(t.name, parts.join(QLatin1String(",\n  ")));
        for (const IndexDef &ix : t.indexes)
            after << QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                         .arg(ix.unique ? QStringLiteral("UNIQUE ") : QString(), ix.name, t.name,
                              ix.columns.join(QLatin1String(", ")));
        if (ident && ident->identitySeed != 1)
            after << QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES ('%1', %2)")
                         .arg(t.name)
                         .arg(ident->identitySeed - 1);
    }
    return out + after + SqliteGuards::statements(source);
}

QString SqliteDialect::textLiteral(const QString &value) const
{
    return QLatin1Char('\'') + QString(value).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

QStringList SqliteDialect::continueIdentity(const QString &table, const QString &column, int next) const
{
    // AUTOINCREMENT hands out one more than the larger of the highest id stored
    // and the table's sqlite_sequence row, which explicit ids also raise.
    Q_UNUSED(column);
    const QString name = textLiteral(table);
    return {QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, %1) WHERE name = %2").arg(next - 1).arg(name),
            QStringLiteral("INSERT INTO sqlite_sequence (name, seq) SELECT %2, %1 "
                           "WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = %2)")
                .arg(next - 1)
                .arg(name)};
}

bool SqliteDialect::configure(QSqlDatabase &db, QString *error, DbErrorKind *kind) const
{
    // Foreign keys are off by default in the engine and the cascades are part of
    // the schema's contract; WAL lets readers go on while one writer posts.
    // A writer waits for another only a bounded while, then the act tries
    // again or says the database is busy.
    return execAll(db,
                   {QStringLiteral("PRAGMA foreign_keys = ON"), QStringLiteral("PRAGMA journal_mode = WAL"),
                    QStringLiteral("PRAGMA busy_timeout = %1").arg(BusyRetry::StatementWaitMs),
                    QStringLiteral("PRAGMA synchronous = NORMAL"), QStringLiteral("PRAGMA recursive_triggers = OFF")},
                   error, kind);
}

QStringList SqliteDialect::tableNames(const QSqlDatabase &db) const
{
    QStringList names;
    QSqlQuery q(db);
    // The posting triggers' own helper tables (post_*) and the revision of
    // the derived objects are not tables of the account set.
    q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                          "AND name NOT LIKE 'post\\_%' ESCAPE '\\' AND name <> '%1' ORDER BY name")
               .arg(DerivedObjects::revisionTable()));
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QStringList SqliteDialect::columnNames(const QSqlDatabase &db, const QString &table) const
{
    QStringList names;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"));
    q.addBindValue(table);
    q.exec();
    while (q.next())
        names << q.value(0).toString();
    return names;
}

} // namespace tevaro
