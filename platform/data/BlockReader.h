#pragma once

#include "BlockCache.h"
#include "DatabaseArranged.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QSqlQuery;
class QSqlRecord;

namespace tevaro {

class BlockQuerySql;

// Reads a block model's rows a block at a time into its cache: a block next
// to a held one by keyset (the rows after its last row, or before its first),
// any other by OFFSET from the nearer end of a counted result; within a large group by the group's values (an index serves them),
// and for a reader going through every row by one forward-only query.
class BlockReader
{
public:
    // `rowCount` tells how many rows the model shows now, `countKnown`
    // whether that is every row of the result; failures are told in *error.
    BlockReader(const BlockQuerySql &sql, int blockSize, std::function<int()> rowCount,
                std::function<bool()> countKnown, QString *error);
    ~BlockReader();

    void setBlockSize(int rows);
    int blockSize() const { return m_blockSize; }
    void setMaxBlocks(int blocks) { m_cache.setMaxBlocks(blocks); }

    // Forgets every row read, the field names, the groups and the scan.
    void clear();
    // Block `index` of the result, read when not held; nullptr on error.
    const BlockCache::Rows *block(int index);
    // The values of a row below the model's row count, read with its block
    // (of the result, or of its group when it lies in a large group); nullptr
    // past the end or on error.
    const QVariantList *row(int row);
    // The fields read, lower case, in the order of a row's values (empty
    // before the first read).
    const QStringList &fields() const { return m_fields; }
    // Index of a field among those read (reads the first block when none is yet); -1 if absent.
    int fieldIndex(const QString &field);
    // Changes whenever the fields read change (another source, cleared):
    // an index found by fieldIndex() holds while it stays the same.
    quint64 fieldsGeneration() const { return m_fieldsGeneration; }
    int cachedRows() const { return m_cache.rows(); }

    // The groups the rows are ordered by, each group's rows following those
    // of the one before: rows of a group of a block or more are read within
    // the group. `fields` are the grouping columns.
    void setGroups(const QStringList &fields, const QList<DatabaseArranged::Group> &groups);
    void clearGroups();

    // Reads on through one forward-only query from the first row until endScan().
    void startScan();
    void endScan();
    bool scanning() const { return bool(m_scan); }

private:
    struct Group
    {
        qint64 first = 0;
        qint64 rows = 0;
        QVariantList values;
    };
    const QVariantList *findRow(int row);
    bool load(int index);
    // The rows of the result after block `index` when it lies in the latter
    // half of a result whose count is known (-1 otherwise).
    qint64 rowsAfterBlock(int index) const;
    const BlockCache::Rows *groupBlock(int group, int index);
    // Runs one block's query and reads its rows. `kept`: the statement's
    // text is the same for the next block (keyset), so it is kept prepared.
    bool read(const QString &sql, const QVariantList &params, BlockCache::Rows *out, bool kept = false);
    bool readFromScan(int index, BlockCache::Rows *rows);
    // The condition (and rows to pass over) that reads on from `held`, a
    // block read: `after` it, the rows after its last row, where rows repeat
    // from its last row on past the repeats of it the block holds; else the
    // rows before its first row (in the order turned round) likewise. False
    // where it cannot (an order column not read, after a block not full, a
    // block of one row repeated).
    bool continueFrom(const BlockCache::Rows &held, bool after, QString *condition, QVariantList *params,
                      int *skip) const;
    void noteFields(const QSqlRecord &record);
    void fail(const QString &text) { *m_error = text; }

    const BlockQuerySql &m_sql;
    std::function<int()> m_rowCount;
    std::function<bool()> m_countKnown;
    QString *m_error;
    BlockCache m_cache;
    int m_blockSize;
    QStringList m_fields;      // lower case, as read
    quint64 m_fieldsGeneration = 0;
    QVector<int> m_orderIndex; // field index of each order column
    QList<Group> m_groups;
    QStringList m_groupFields;
    // The row row() found last, while the blocks held are as they were then.
    int m_lastRow = -1;
    const QVariantList *m_lastValues = nullptr;
    quint64 m_lastRowOf = 0;
    std::unique_ptr<QSqlQuery> m_scan;
    int m_scanNext = -1; // the block the scan reads next
};

} // namespace tevaro
