#pragma once

#include "Backend.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tevaro {

// One column of the neutral table source. Types are those of the documented
// schema; each dialect maps them to its own.
class Decimal;

struct ColumnDef
{
    enum class Type { Varchar, Numeric, Money, DateTime, Bit, Int, Float, Image };

    QString name;
    Type type = Type::Varchar;
    int length = 0;     // varchar
    int precision = 0;  // numeric
    int scale = 0;      // numeric; money keeps 4
    bool notNull = false;
    // Neutral default: a quoted text ('未审核'), a number, `now`, or `$name` for a
    // value supplied when the account set is made (see SchemaParams).
    QString defaultValue;
    bool identity = false;
    int identitySeed = 1;
    int identityStep = 1;

    bool isDecimal() const { return type == Type::Numeric || type == Type::Money; }
    // Places every write to this column is rounded to.
    int writeScale() const { return type == Type::Money ? 4 : (type == Type::Numeric ? scale : 0); }
    // Whether a number is within this column's declared range (always, for
    // columns without one).
    bool holds(const Decimal &value) const;
    // The same on `backend`: the embedded engine keeps decimals as doubles
    // and refuses a figure a double does not hold exactly at the column's
    // scale (Decimal::heldByDouble), so both engines keep the same figures.
    bool holds(const Decimal &value, Backend backend) const;
};

struct KeyDef
{
    QString name;
    QStringList columns;
};

struct ForeignKeyDef
{
    QString name;
    QStringList columns;
    QString refTable;
    QStringList refColumns;
    bool updateCascade = false;
    bool deleteCascade = false;
};

struct IndexDef
{
    QString name;
    QStringList columns;
    bool unique = false;
};

struct TableDef
{
    QString name;
    QList<ColumnDef> columns;
    std::optional<KeyDef> primaryKey;
    QList<KeyDef> uniques;
    QList<ForeignKeyDef> foreignKeys;
    QList<IndexDef> indexes;

    const ColumnDef *column(const QString &name) const;
    const ColumnDef *identityColumn() const;
    bool isNullable(const QStringList &cols) const; // any of them accepts NULL
    // Part of the primary key, a unique constraint or a foreign key: such a
    // character column never holds a trailing blank, which the comparison the
    // books are kept by ignores ("Bolt" and "Bolt " are one name).
    bool isKeyColumn(const QString &name) const;
};

// The text without its trailing blanks: what every writer stores in a key,
// unique or reference column (the schema refuses a trailing blank there).
QString withoutTrailingBlanks(const QString &text);

// Values an account set's DDL and seed rows take from settings rather than
// from the program. The initialisers are the documented defaults.
struct SchemaParams
{
    QString cashierDefaultPassword;
    // The password the seeded operators SYSTEM and 001 start with (stored hashed).
    QString initialOperatorPassword;
    // The tills' sales-permission password in qx001.
    QString tillSalesPassword = QStringLiteral("8888");
    // The password of the demonstration cashier 001 (cashier 002 gets the
    // default password of a new cashier).
    QString demoCashierPassword;
};

} // namespace tevaro
