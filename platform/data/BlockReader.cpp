#include "BlockReader.h"

#include "BlockQuerySql.h"
#include "CachedStatement.h"
#include "DbError.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <optional>

namespace tevaro {

namespace {

// The rows a query has left, up to `most`, each with `fields` values.
void readRows(QSqlQuery &q, int fields, int most, BlockCache::Rows *out)
{
    out->reserve(most);
    while (out->size() < most && q.next()) {
        QVariantList row;
        row.reserve(fields);
        for (int i = 0; i < fields; ++i)
            row << q.value(i);
        *out << row;
    }
}

} // namespace

BlockReader::BlockReader(const BlockQuerySql &sql, int blockSize, std::function<int()> rowCount,
                         std::function<bool()> countKnown, QString *error)
    : m_sql(sql), m_rowCount(std::move(rowCount)), m_countKnown(std::move(countKnown)), m_error(error), m_blockSize(std::max(1, blockSize))
{
}

BlockReader::~BlockReader() = default;

void BlockReader::setBlockSize(int rows)
{
    m_blockSize = std::max(1, rows);
    m_cache.clear();
    m_groups.clear();
}

void BlockReader::clear()
{
    m_cache.clear();
    m_groups.clear();
    m_fields.clear();
    ++m_fieldsGeneration;
    m_scan.reset();
}

const BlockCache::Rows *BlockReader::block(int index)
{
    if (const BlockCache::Rows *held = m_cache.find(index))
        return held;
    return load(index) ? m_cache.find(index) : nullptr;
}

const QVariantList *BlockReader::row(int row)
{
    // A grid, a printout or an export asks for the cells of a row one after
    // another: the row found last serves while no block came or went (its
    // block is then still the one used last).
    if (m_lastValues && row == m_lastRow && m_lastRowOf == m_cache.changes())
        return m_lastValues;
    const QVariantList *values = findRow(row);
    m_lastRow = row;
    m_lastValues = values;
    m_lastRowOf = m_cache.changes();
    return values;
}

const QVariantList *BlockReader::findRow(int row)
{
    if (row < 0 || row >= m_rowCount())
        return nullptr;
    const int index = row / m_blockSize;
    // A reader going through every row in order keeps its one query.
    const bool scanningOn = m_scan && index >= m_scanNext;
    if (!m_groups.isEmpty() && !scanningOn && !m_cache.contains(index)) {
        const auto after = std::upper_bound(m_groups.cbegin(), m_groups.cend(), qint64(row),
                                            [](qint64 r, const Group &g) { return r < g.first; });
        const int group = int(after - m_groups.cbegin()) - 1;
        // Groups under a block are read with the result's blocks: one block
        // serves the groups around them, where a read per small group (each
        // taking a block of those kept) made opening neighbouring groups many
        // times slower.
        if (group >= 0 && m_groups[group].rows >= m_blockSize) {
            const qint64 local = row - m_groups[group].first;
            const BlockCache::Rows *b = groupBlock(group, int(local / m_blockSize));
            const int at = int(local % m_blockSize);
            return b && at < b->size() ? &(*b)[at] : nullptr;
        }
    }
    const BlockCache::Rows *b = block(index);
    const int at = row % m_blockSize;
    return b && at < b->size() ? &(*b)[at] : nullptr;
}

int BlockReader::fieldIndex(const QString &field)
{
    if (m_fields.isEmpty() && m_sql.hasSource())
        block(0); // the names come with the first read, rows or not
    // Asked for every cell a view shows: compared without folding a copy
    // of the name each time (the names read are held in lower case).
    for (qsizetype i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

void BlockReader::setGroups(const QStringList &fields, const QList<DatabaseArranged::Group> &groups)
{
    clearGroups();
    m_groupFields = fields;
    qint64 first = 0;
    for (const DatabaseArranged::Group &g : groups) {
        m_groups.append({first, g.rows, g.values});
        first += g.rows;
    }
}

void BlockReader::clearGroups()
{
    m_groups.clear();
    m_cache.clearGroups();
}

void BlockReader::startScan()
{
    if (!m_sql.hasSource())
        return;
    fieldIndex(QString()); // the field names first: the rows come in that order
    QVariantList params;
    const QString sql = m_sql.rows(&params);
    auto q = std::make_unique<QSqlQuery>(m_sql.db());
    if (!BlockQuerySql::run(*q, sql, params) || q->record().count() != m_fields.size())
        return;
    m_scan = std::move(q);
    m_scanNext = 0;
}

void BlockReader::endScan()
{
    m_scan.reset();
    m_scanNext = -1;
}

bool BlockReader::readFromScan(int index, BlockCache::Rows *rows)
{
    QSqlQuery &q = *m_scan;
    // Rows of blocks the reader did not ask for (held already) are passed over.
    for (qint64 skip = qint64(index - m_scanNext) * m_blockSize; skip > 0; --skip)
        if (!q.next())
            break;
    readRows(q, int(m_fields.size()), m_blockSize, rows);
    m_scanNext = index + 1;
    // Ended before the rows counted (another statement on the connection
    // may have closed it): the rest is read block by block.
    if (rows->size() < m_blockSize && qint64(index) * m_blockSize + rows->size() < m_rowCount()) {
        m_scan.reset();
        return false;
    }
    return true;
}

bool BlockReader::read(const QString &sql, const QVariantList &params, BlockCache::Rows *out, bool kept)
{
    // A statement whose text stays the same from block to block (the next
    // block by keyset) is kept prepared: on the server each fresh one costs
    // a round trip to prepare and one to free.
    std::optional<CachedStatement> keptStatement;
    std::optional<QSqlQuery> plain;
    if (kept)
        keptStatement.emplace(m_sql.db(), sql, true);
    else
        plain.emplace(m_sql.db());
    QSqlQuery &q = kept ? keptStatement->query() : *plain;
    if (kept ? !keptStatement->exec(params) : !BlockQuerySql::run(q, sql, params)) {
        fail(errorText(q.lastError()));
        return false;
    }
    noteFields(q.record());
    readRows(q, int(m_fields.size()), m_blockSize, out);
    return true;
}

bool BlockReader::load(int index)
{
    BlockCache::Rows rows;
    if (m_scan && index >= m_scanNext && readFromScan(index, &rows)) {
        m_cache.put(index, std::move(rows));
        return true;
    }
    rows.clear();
    // After a held block the next one starts after its last row (keyset),
    // before a held block it ends before its first row (keyset, read from
    // the end of the order); elsewhere it is counted off from the nearer end.
    const BlockCache::Rows *previous = m_cache.peek(index - 1);
    const BlockCache::Rows *next = index > 0 ? m_cache.peek(index + 1) : nullptr;
    QString after;
    QVariantList afterParams;
    int skip = 0;
    QVariantList params;
    QString sql;
    bool keyset = false;
    if (m_sql.readsByNumber()) {
        // Numbered without gaps: any block is found by its first number, by
        // one statement whose text stays the same.
        sql = m_sql.rows(&params, m_sql.source().keyColumns.first() + QLatin1String(" > ?"),
                         {qint64(index) * m_blockSize}, m_blockSize);
        keyset = true;
    } else if (previous && continueFrom(*previous, true, &after, &afterParams, &skip)) {
        sql = m_sql.rows(&params, after, afterParams, m_blockSize, skip);
        keyset = skip == 0; // the same text from block to block
    } else if (next && continueFrom(*next, false, &after, &afterParams, &skip)) {
        // Scrolling up from a jump to the end: the rows before the held
        // block, last first, however far from the start they lie.
        if (!read(m_sql.rowsFromEnd(&params, m_blockSize, skip, after, afterParams), params, &rows, skip == 0))
            return false;
        std::reverse(rows.begin(), rows.end());
        m_cache.put(index, std::move(rows));
        return true;
    } else if (const qint64 fromEnd = rowsAfterBlock(index); fromEnd >= 0) {
        // In the latter half of a counted result the block is counted off
        // from the end, in the order turned round: a jump to the last rows
        // of millions passes over a block, not over every row before it.
        const qint64 first = qint64(index) * m_blockSize;
        const int rowsInBlock = int(std::min<qint64>(m_blockSize, m_rowCount() - first));
        if (!read(m_sql.rowsFromEnd(&params, rowsInBlock, fromEnd), params, &rows))
            return false;
        std::reverse(rows.begin(), rows.end());
        m_cache.put(index, std::move(rows));
        return true;
    } else {
        sql = m_sql.rows(&params, {}, {}, m_blockSize, qint64(index) * m_blockSize);
    }
    if (!read(sql, params, &rows, keyset))
        return false;
    m_cache.put(index, std::move(rows));
    return true;
}

qint64 BlockReader::rowsAfterBlock(int index) const
{
    if (!m_countKnown || !m_countKnown())
        return -1;
    const qint64 total = m_rowCount();
    const qint64 first = qint64(index) * m_blockSize;
    const qint64 end = std::min<qint64>(first + m_blockSize, total);
    if (first >= total || first <= total - end)
        return -1; // nearer the start, or past the end
    return total - end;
}

const BlockCache::Rows *BlockReader::groupBlock(int group, int index)
{
    if (const BlockCache::Rows *held = m_cache.findInGroup(group, index))
        return held;
    // The group's rows: its values bound, in the order of the result.
    QVariantList conditionParams;
    QStringList conditions = BlockQuerySql::equalTo(m_groupFields, m_groups[group].values, &conditionParams);
    qint64 offset = qint64(index) * m_blockSize;
    // After a held block of the group the next starts after its last row.
    const BlockCache::Rows *previous = index > 0 ? m_cache.peekInGroup(group, index - 1) : nullptr;
    QString after;
    int skip = 0;
    if (previous && continueFrom(*previous, true, &after, &conditionParams, &skip)) {
        conditions << after;
        offset = skip;
    }
    QVariantList params;
    const QString sql =
        m_sql.rows(&params, conditions.join(QLatin1String(" AND ")), conditionParams, m_blockSize, offset);
    BlockCache::Rows rows;
    if (!read(sql, params, &rows))
        return nullptr;
    return m_cache.putInGroup(group, index, std::move(rows));
}

bool BlockReader::continueFrom(const BlockCache::Rows &held, bool after, QString *condition, QVariantList *params,
                               int *skip) const
{
    // Read on after a block only when it is full (a short one ends the rows).
    if (held.isEmpty() || (after && held.size() != m_blockSize) || m_orderIndex.isEmpty())
        return false;
    const QVariantList &edge = after ? held.last() : held.first();
    QVariantList values;
    for (int i : m_orderIndex)
        values << edge.value(i);
    // Before the block: "after" in the order turned round.
    const KeysetOrder order = after ? m_sql.order() : m_sql.order().reversed();
    *skip = 0;
    if (!m_sql.source().rowsRepeat) {
        *condition = order.after(values, params);
        return true;
    }
    // The rows at the block's edge equal to its edge row, as the database
    // compares them (texts without regard to case).
    auto same = [&](const QVariantList &row) {
        for (int i : m_orderIndex)
            if (!KeysetOrder::sameValue(row.value(i), edge.value(i)))
                return false;
        return true;
    };
    if (after) {
        for (qsizetype r = held.size() - 1; r >= 0 && same(held[r]); --r)
            ++*skip;
    } else {
        for (qsizetype r = 0; r < held.size() && same(held[r]); ++r)
            ++*skip;
    }
    if (*skip == held.size())
        return false; // the repeats may go on past the block: counted off instead
    *condition = order.atOrAfter(values, params);
    return true;
}

void BlockReader::noteFields(const QSqlRecord &record)
{
    if (!m_fields.isEmpty())
        return;
    for (int i = 0; i < record.count(); ++i)
        m_fields << record.fieldName(i).toLower();
    ++m_fieldsGeneration;
    m_orderIndex.clear();
    for (const QString &c : m_sql.order().columns())
        m_orderIndex << int(m_fields.indexOf(c));
    if (m_orderIndex.contains(-1))
        m_orderIndex.clear(); // an order column not read: offsets only
}

} // namespace tevaro
