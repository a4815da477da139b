#pragma once

#include "DbError.h"
#include "KeysetOrder.h"
#include "TableDef.h"

#include <QList>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <optional>

class QSqlQuery;

namespace tevaro {

class CachedStatement;

// Which rows of which table a record set shows, and how it writes them.
struct RecordSetConfig
{
    QString table;               // documented name, from our own descriptors
    QStringList keyColumns;      // how a row is written and found again
    QString orderBy;             // e.g. "id"; empty: the key columns
    QString where;               // fixed condition with '?' placeholders
    QVariantList whereParams;
    QStringList protectedColumns; // kept by the database (triggers): never written
};

// The guard of a write: an SQL condition (with '?' placeholders) on the row
// written, and its parameters.
struct RecordGuard
{
    QString condition;
    QVariantList params;
};

// One table as a record set reads it: its columns, its order (the config's,
// then the key) and its own conditions (master row, fixed where), values made
// fit for the column types and for binding, and the statements that read rows
// and order tuples. A statement the database refuses leaves its worded error
// and kind behind.
class RecordTable
{
public:
    using Row = QVector<QVariant>;

    RecordTable(QSqlDatabase db, RecordSetConfig config);

    const RecordSetConfig &config() const { return m_config; }
    const TableDef &def() const { return *m_table; }
    QSqlDatabase database() const { return m_db; }
    const QStringList &columns() const { return m_columns; }
    const KeysetOrder &order() const { return m_order; }
    const QVector<int> &orderColumns() const { return m_orderColumns; }
    // Ordered by the key alone: keys are found by binary search.
    bool orderIsKey() const { return m_orderIsKey; }
    int columnIndex(const QString &field) const;

    // Master-detail: only rows whose `field` equals `value` (NULL: none).
    void setMaster(const QString &field, const QVariant &value);
    bool hasMaster() const { return m_hasMaster; }
    const QString &masterField() const { return m_masterField; }
    const QVariant &masterValue() const { return m_masterValue; }

    // Decimal columns hold tevaro::Decimal, datetime columns QDateTime.
    QVariant normalise(const ColumnDef *col, const QVariant &v) const;
    QVariant bindValue(const QString &field, const QVariant &value) const;
    // A row of the table's columns from the query's current record, from `at` on.
    Row rowFrom(const QSqlQuery &q, int at = 0) const;

    // SELECT … FROM the table, with the set's own conditions (master, where).
    QString selectFrom(const QString &columns, QVariantList *params) const;
    // The set's own query text with one more condition.
    QString selectWhere(const QString &columns, const QString &condition, const QVariantList &conditionParams,
                        QVariantList *params) const;

    static QString keyText(const QVariantList &key);
    QVariantList keyOf(const Row &row) const;
    QVariantList orderOf(const Row &row) const;
    // The key columns of an order tuple.
    QVariantList keyOfOrder(const QVariantList &order) const;
    // An order tuple with these key values in the key's places, the rest NULL.
    QVariantList orderOfKey(const QVariantList &key) const;
    bool orderHoldsKey(const QVariantList &order, const QVariantList &key) const;
    int compareOrder(const QVariantList &a, const QVariantList &b) const;
    // An order tuple as bound values.
    QVariantList bindableOrder(const QVariantList &order) const;

    // Order tuples of the set's rows meeting `condition`, in the set's order
    // or its reverse, at most `limit` (-1: all). `typed`: the condition holds
    // what a user typed (prepared afresh). False on error.
    bool readOrders(const QString &condition, const QVariantList &conditionParams, bool reverse, int limit,
                    QVector<QVariantList> *out, int offset = 0, bool typed = false) const;
    // Rows of the set meeting `condition`; nullopt on error.
    std::optional<int> countRows(const QString &condition, const QVariantList &conditionParams) const;
    // The row of this key (with the set's own conditions when asked); false
    // when there is none or on error (*error set).
    bool readRow(const QVariantList &keyValues, Row *row, bool ownConditions = false, bool *error = nullptr) const;
    // The rows of these keys, in no particular order; none on error.
    QList<Row> readRows(const QList<QVariantList> &keys) const;
    // Every row of the set, in order; false on error.
    bool readAllRows(QList<Row> *out) const;

    // Binds and runs a kept statement; a refusal becomes the error.
    bool run(CachedStatement &st, const QVariantList &params) const;
    void fail(const QString &message, DbErrorKind kind = DbErrorKind::Other) const;
    void clearError() const;
    QString error() const { return m_error; }
    DbErrorKind errorKind() const { return m_errorKind; }

private:
    QSqlDatabase m_db;
    RecordSetConfig m_config;
    const TableDef *m_table = nullptr;
    QStringList m_columns;                 // lower-cased names, table order
    KeysetOrder m_order;                   // the config's order, then the key
    KeysetOrder m_reverse;                 // the same, every term turned
    QVector<int> m_orderColumns;           // column index of each order column
    QVector<int> m_keyInOrder;             // position of each key column in an order tuple
    bool m_orderIsKey = false;
    QString m_masterField;
    QVariant m_masterValue;
    bool m_hasMaster = false;
    mutable QString m_error;
    mutable DbErrorKind m_errorKind = DbErrorKind::None;
};

} // namespace tevaro
