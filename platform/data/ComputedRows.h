#pragma once

#include "BlockSource.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

namespace tevaro {

// A costly result (rows grouped from a million lines, rows without a key of
// their own) computed once into a temporary table of the connection that
// reads it, numbered in the source's order. Every block, count, sum, sort,
// group, jump and export then reads the table instead of running the
// source's query again. The table belongs to that connection alone (a
// background reader's connection cannot see it), so everything about the
// result is asked on it. It is dropped when the next result is computed and
// when the owner goes.
class ComputedRows
{
public:
    // The column numbering the rows 1, 2, … in the source's order.
    static QString numberColumn() { return QStringLiteral("tv_row"); }
    // The embedded engine's page cache while it computes the rows (KB): the
    // goods records of a large account set fit, and a window computing a
    // result stays within its memory (each sort of the statement may hold
    // as much again).
    static constexpr int ComputingCacheKb = 16 * 1024;

    ComputedRows() = default;
    ~ComputedRows();
    ComputedRows(const ComputedRows &) = delete;
    ComputedRows &operator=(const ComputedRows &) = delete;

    // Computes the rows of `source` (its `from`, its condition) into a new
    // table, dropping the one before, and returns the source that reads the
    // table: the same fields, keyed and ordered by the number. nullopt on
    // failure, told in *error (nothing is left behind).
    std::optional<BlockSource> compute(const QSqlDatabase &db, const BlockSource &source, QString *error);
    // Drops the table (if any).
    void drop();
    bool active() const { return !m_table.isEmpty(); }
    const QString &table() const { return m_table; }
    // Rows the table holds.
    qint64 rows() const { return m_rows; }

private:
    // Makes `table` with the rows numbered, on each engine its own way:
    // false on failure, told in *error (nothing left behind).
    bool computeEmbedded(const QSqlDatabase &db, const QString &table, bool selectAsNamed, const QString &rowsSelect,
                         const QString &tail, const QString &orderBy, const QVariantList &params, QStringList *names,
                         QString *error);
    bool computeOnServer(const QSqlDatabase &db, const QString &table, const QString &rowsSelect, const QString &tail,
                         const QString &orderBy, const QVariantList &params, QStringList *names, QString *error);
    void dropTable(const QString &name);

    QSqlDatabase m_db;
    QString m_table;
    qint64 m_rows = 0;
    // Tables a statement still reading them kept from being dropped: tried again later.
    QStringList m_leftOver;
};

} // namespace tevaro
