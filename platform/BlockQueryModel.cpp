#include "BlockQueryModel.h"

#include "BackgroundReaders.h"
#include "CachedStatement.h"
#include "Dialect.h"
#include "DbError.h"
#include "SqlDate.h"

#include <QSet>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QMutex>
#include <QMutexLocker>
#include <atomic>

namespace tevaro {

namespace {

QString likeEscaped(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

// "column = ?" for each column, "column IS NULL" where its value is NULL
// (a missing value counts as NULL); the values bound go to `params`.
QStringList equalTo(const QStringList &columns, const QVariantList &values, QVariantList *params)
{
    QStringList conditions;
    for (int i = 0; i < columns.size(); ++i) {
        const QVariant v = values.value(i);
        if (v.isNull()) {
            conditions << columns[i] + QLatin1String(" IS NULL");
        } else {
            conditions << columns[i] + QLatin1String(" = ?");
            *params << KeysetOrder::bindable(v);
        }
    }
    return conditions;
}

bool run(QSqlQuery &q, const QString &sql, const QVariantList &params)
{
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        return false;
    for (const QVariant &p : params)
        q.addBindValue(p);
    return q.exec();
}

} // namespace

BlockQueryModel::BlockQueryModel(QList<Column> columns, QObject *parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns))
{
}

void BlockQueryModel::setBlockSize(int rows)
{
    beginResetModel();
    m_blockSize = std::max(1, rows);
    m_blocks.clear();
    m_spans.clear();
    m_spanFirst.clear();
    m_spanBlocks.clear();
    endResetModel();
}

void BlockQueryModel::dropRowsHeld()
{
    m_blocks.clear();
    m_spans.clear();
    m_spanFirst.clear();
    m_spanBlocks.clear();
    m_fields.clear();
    m_scan.reset();
}

void BlockQueryModel::setMaxBlocks(int blocks)
{
    m_maxBlocks = std::max(2, blocks);
    evict();
}

void BlockQueryModel::fail(const QString &text) const
{
    m_error = text;
}

bool BlockQueryModel::setSource(const QSqlDatabase &db, Source source, bool keepArrangement)
{
    m_db = db;
    if (m_countLater)
        BackgroundReaders::prepare(m_db); // its session opens while the first block is read
    m_source = std::move(source);
    for (QString &k : m_source.keyColumns)
        k = k.toLower();
    if (keepArrangement) {
        m_countFromGroups = m_grouped;
    } else {
        m_grouped = false;
        m_arrangedOrder.clear();
        m_headerFilter.clear();
        m_headerFilterParams.clear();
        m_headerFilterFields.clear();
    }
    const QList<KeysetOrder::Term> order = m_arrangedOrder.isEmpty() ? m_source.order : m_arrangedOrder;
    if (!m_source.fields.isEmpty()) {
        // The order columns are read with every row: keyset paging needs them.
        for (const KeysetOrder::Term &t : order)
            if (!m_source.fields.contains(t.column, Qt::CaseInsensitive))
                m_source.fields << t.column;
        for (const QString &k : m_source.keyColumns)
            if (!m_source.fields.contains(k, Qt::CaseInsensitive))
                m_source.fields << k;
    }
    m_filter.clear();
    m_filterParams.clear();
    m_order = KeysetOrder(Dialect::of(m_db).backend(), order, m_source.keyColumns, m_source.keyMayBeNull);
    return reload();
}

bool BlockQueryModel::setFilter(const QString &condition, const QVariantList &params)
{
    m_filter = condition;
    m_filterParams = params;
    return reload();
}

bool BlockQueryModel::setOrder(const QList<KeysetOrder::Term> &terms)
{
    if (!m_source.fields.isEmpty())
        for (const KeysetOrder::Term &t : terms)
            if (!m_source.fields.contains(t.column, Qt::CaseInsensitive))
                m_source.fields << t.column;
    m_order = KeysetOrder(Dialect::of(m_db).backend(), terms, m_source.keyColumns, m_source.keyMayBeNull);
    beginResetModel();
    dropRowsHeld();
    endResetModel();
    return true;
}

void BlockQueryModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= m_columns.size())
        return;
    setOrder({{m_columns[column].field, order == Qt::DescendingOrder}});
}

bool BlockQueryModel::reload()
{
    beginResetModel();
    dropRowsHeld();
    const bool ok = count();
    endResetModel();
    return ok;
}

QString BlockQueryModel::aggregateFromWhere(QVariantList *params, const QStringList &fields) const
{
    return fromWhere(aggregateHas(fields) ? m_source.aggregateFrom : m_source.from, params, {}, {});
}

bool BlockQueryModel::aggregateHas(const QStringList &fields) const
{
    if (m_source.aggregateFrom.isEmpty() || !m_db.isValid())
        return false;
    const QString of = m_db.connectionName() + QLatin1Char('|') + m_source.aggregateFrom;
    if (m_aggregateColumnsOf != of) {
        // Its columns, read once (planned only: no row is read). An account
        // set made before a view of it existed has not got it: `from` serves.
        m_aggregateColumnsOf = of;
        m_aggregateColumns.clear();
        QSqlQuery q(m_db);
        if (run(q, QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(m_source.aggregateFrom), m_source.fromParams)) {
            const QSqlRecord r = q.record();
            for (int i = 0; i < r.count(); ++i)
                m_aggregateColumns << r.fieldName(i).toLower();
        }
    }
    if (m_aggregateColumns.isEmpty())
        return false;
    for (const QStringList *named : {&fields, &m_headerFilterFields})
        for (const QString &f : *named)
            if (!m_aggregateColumns.contains(f.toLower()))
                return false;
    return true;
}

QString BlockQueryModel::fromWhere(QVariantList *params, const QString &extra, const QVariantList &extraParams) const
{
    return fromWhere(m_source.from, params, extra, extraParams);
}

QString BlockQueryModel::fromWhere(const QString &from, QVariantList *params, const QString &extra,
                                   const QVariantList &extraParams) const
{
    QString sql = QLatin1String(" FROM ") + from;
    *params += m_source.fromParams;
    QStringList conditions;
    if (!m_source.where.isEmpty()) {
        conditions << QLatin1Char('(') + m_source.where + QLatin1Char(')');
        *params += m_source.whereParams;
    }
    if (!m_filter.isEmpty()) {
        conditions << QLatin1Char('(') + m_filter + QLatin1Char(')');
        *params += m_filterParams;
    }
    if (!m_headerFilter.isEmpty()) {
        conditions << QLatin1Char('(') + m_headerFilter + QLatin1Char(')');
        *params += m_headerFilterParams;
    }
    if (!extra.isEmpty()) {
        conditions << QLatin1Char('(') + extra + QLatin1Char(')');
        *params += extraParams;
    }
    if (!conditions.isEmpty())
        sql += QLatin1String(" WHERE ") + conditions.join(QLatin1String(" AND "));
    return sql;
}

QString BlockQueryModel::countSql(QVariantList *params) const
{
    const bool unfiltered = m_source.where.isEmpty() && m_filter.isEmpty() && m_headerFilter.isEmpty();
    if (unfiltered && !m_source.countFrom.isEmpty() && m_sumFields.isEmpty())
        return QLatin1String("SELECT COUNT(*) FROM ") + m_source.countFrom;
    QString select = QStringLiteral("SELECT COUNT(*)");
    for (const QString &f : m_sumFields)
        select += QStringLiteral(", SUM(%1)").arg(f);
    return select + aggregateFromWhere(params, m_sumFields);
}

bool BlockQueryModel::count()
{
    m_rowCount = 0;
    m_countKnown = true;
    m_sums.clear();
    m_sumsKnown = m_sumFields.isEmpty();
    m_scan.reset();
    ++m_countGeneration; // a count still running for what was shown before is dropped
    if (!m_db.isValid() || m_source.from.isEmpty())
        return false;
    if (m_countFromGroups) {
        // groups() is asked next and adds up every row: no COUNT of its own
        // (the footer sums still come from the aggregate query).
        m_countFromGroups = false;
        m_countKnown = false;
        m_error.clear();
        if (!m_sumsKnown)
            startBackgroundCount();
        return true;
    }
    if (m_countLater) {
        // The count and sums are asked on their own connection before the
        // first block is read here: a costly source (a grouping, say) is gone
        // through by both at once instead of one after the other. Fewer rows
        // than a block is the whole count; the other answer is then dropped.
        m_countKnown = false;
        startBackgroundCount();
        const bool read = loadBlock(0);
        const int first = read ? int(m_blocks.value(0).rows.size()) : 0;
        if (!read || first < m_blockSize) {
            ++m_countGeneration;
            m_countKnown = true;
        }
        if (!read)
            return false;
        m_rowCount = first;
        m_error.clear();
        if (first < m_blockSize && !m_sumsKnown)
            sumRowsInHand();
        return true;
    }
    const std::optional<int> rows = countNow();
    if (!rows)
        return false;
    m_rowCount = *rows;
    m_error.clear();
    return true;
}

std::optional<int> BlockQueryModel::countNow()
{
    QVariantList params;
    const QString sql = countSql(&params);
    QSqlQuery q(m_db);
    if (!run(q, sql, params) || !q.next()) {
        fail(errorText(q.lastError()));
        return std::nullopt;
    }
    m_sums.clear();
    for (int i = 0; i < m_sumFields.size(); ++i)
        m_sums.insert(m_sumFields[i], q.value(i + 1));
    m_sumsKnown = true;
    return q.value(0).toInt();
}

void BlockQueryModel::sumRowsInHand()
{
    // Every row is in the first block: adding them up here spares a query
    // over the source (which may be a costly grouping).
    const Block &b = m_blocks[0];
    for (const QString &f : m_sumFields) {
        const int i = int(m_fields.indexOf(f));
        if (i < 0) {
            countNow(); // a summed column not read with the rows
            return;
        }
        std::optional<Decimal> total;
        for (const QVariantList &row : b.rows)
            if (const std::optional<Decimal> v = Decimal::fromVariant(row.value(i)))
                total = total ? *total + *v : *v;
        m_sums.insert(f, total ? QVariant::fromValue(*total) : QVariant());
    }
    m_sumsKnown = true;
}

void BlockQueryModel::setSums(const QStringList &fields)
{
    m_sumFields.clear();
    for (const QString &f : fields)
        m_sumFields << f.toLower();
    m_sumsKnown = m_sumFields.isEmpty();
}

std::optional<Decimal> BlockQueryModel::summed(const QString &field, int scale) const
{
    if (!m_sumsKnown || !m_sumFields.contains(field.toLower()))
        return std::nullopt;
    return Decimal::fromVariant(m_sums.value(field.toLower())).value_or(Decimal(0)).rounded(scale);
}

void BlockQueryModel::setCountInBackground(bool later)
{
    m_countLater = later;
}

struct BlockQueryModel::CountMailbox
{
    QMutex mutex;
    BlockQueryModel *model = nullptr; // under mutex
    std::atomic<int> latest{-1};      // the generation last asked for; -1: none wanted
};

void BlockQueryModel::startBackgroundCount()
{
    QVariantList params;
    const QString sql = countSql(&params);
    const int generation = m_countGeneration;
    if (!m_countMailbox) {
        m_countMailbox = std::make_shared<CountMailbox>();
        m_countMailbox->model = this;
    }
    m_countMailbox->latest = generation;
    // On a reader's own connection, kept open for the next count.
    BackgroundReaders::run(m_db, [sql, params, generation, box = m_countMailbox](QSqlDatabase *db) {
        if (box->latest.load() != generation)
            return; // asked again since, or the model is gone: not worth running
        qint64 rows = -1;
        QVariantList sums;
        if (db) {
            QSqlQuery q(*db);
            if (run(q, sql, params) && q.next()) {
                rows = q.value(0).toLongLong();
                for (int i = 1; i < q.record().count(); ++i)
                    sums << q.value(i);
            }
        }
        // Posted under the lock the destructor takes, so never to a model gone.
        QMutexLocker lock(&box->mutex);
        if (box->model)
            QMetaObject::invokeMethod(box->model, "countArrived", Qt::QueuedConnection, Q_ARG(int, generation),
                                      Q_ARG(qint64, rows), Q_ARG(QVariantList, sums));
    });
}

void BlockQueryModel::countArrived(int generation, qint64 rows, const QVariantList &sums)
{
    if (generation != m_countGeneration)
        return;
    if (!m_countKnown) {
        m_countKnown = true;
        if (rows > m_rowCount) {
            beginInsertRows({}, m_rowCount, int(rows) - 1);
            m_rowCount = int(rows);
            endInsertRows();
        }
        Q_EMIT countKnown(m_rowCount);
    }
    if (!m_sumsKnown && rows >= 0 && sums.size() == m_sumFields.size()) {
        for (int i = 0; i < m_sumFields.size(); ++i)
            m_sums.insert(m_sumFields[i], sums[i]);
        m_sumsKnown = true;
        Q_EMIT sumsKnown();
    }
}

bool BlockQueryModel::waitForCount()
{
    if (m_countKnown && m_sumsKnown)
        return true;
    if (!m_db.isValid() || m_source.from.isEmpty())
        return false; // nothing asked yet
    const bool countWasKnown = m_countKnown;
    const std::optional<int> counted = countNow();
    if (!counted)
        return false;
    ++m_countGeneration;
    m_countKnown = true;
    const int rows = *counted;
    if (rows > m_rowCount) {
        beginInsertRows({}, m_rowCount, rows - 1);
        m_rowCount = rows;
        endInsertRows();
    }
    if (!countWasKnown)
        Q_EMIT countKnown(m_rowCount);
    if (!m_sumFields.isEmpty())
        Q_EMIT sumsKnown();
    return true;
}

bool BlockQueryModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && !m_countKnown;
}

void BlockQueryModel::fetchMore(const QModelIndex &parent)
{
    // The view reached the last row read before the count came: one block more.
    if (parent.isValid() || m_countKnown)
        return;
    const int index = m_rowCount / m_blockSize;
    const Block *b = block(index);
    const int more = b ? int(b->rows.size()) : 0;
    if (more > 0) {
        beginInsertRows({}, m_rowCount, m_rowCount + more - 1);
        m_rowCount += more;
        endInsertRows();
    }
    if (more < m_blockSize) {
        // The sums still come from the count under way.
        if (m_sumsKnown)
            ++m_countGeneration;
        m_countKnown = true;
        Q_EMIT countKnown(m_rowCount);
    }
}

bool BlockQueryModel::readFromScan(int index, QVector<QVariantList> *rows) const
{
    QSqlQuery &q = *m_scan;
    // Rows of blocks the reader did not ask for (held already) are passed over.
    for (qint64 skip = qint64(index - m_scanNext) * m_blockSize; skip > 0; --skip)
        if (!q.next())
            break;
    const int n = int(m_fields.size());
    rows->reserve(m_blockSize);
    while (rows->size() < m_blockSize && q.next()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row << q.value(i);
        *rows << row;
    }
    m_scanNext = index + 1;
    // Ended before the rows counted (another statement on the connection
    // may have closed it): the rest is read block by block.
    if (rows->size() < m_blockSize && qint64(index) * m_blockSize + rows->size() < m_rowCount) {
        m_scan.reset();
        return false;
    }
    return true;
}

BlockQueryModel::SequentialRead::SequentialRead(const BlockQueryModel &model) : m_model(model)
{
    if (!model.m_db.isValid() || model.m_source.from.isEmpty())
        return;
    model.fieldIndex(QString()); // the field names first: the rows come in that order
    const QString select =
        model.m_source.fields.isEmpty() ? QStringLiteral("*") : model.m_source.fields.join(QLatin1String(", "));
    QVariantList params;
    const QString sql = QLatin1String("SELECT ") + select + model.fromWhere(&params) + QLatin1String(" ORDER BY ")
                        + model.m_order.orderBy();
    auto q = std::make_unique<QSqlQuery>(model.m_db);
    if (!run(*q, sql, params) || q->record().count() != model.m_fields.size())
        return;
    model.m_scan = std::move(q);
    model.m_scanNext = 0;
}

BlockQueryModel::SequentialRead::~SequentialRead()
{
    m_model.m_scan.reset();
    m_model.m_scanNext = -1;
}

BlockQueryModel::~BlockQueryModel()
{
    if (m_countMailbox) {
        QMutexLocker lock(&m_countMailbox->mutex);
        m_countMailbox->model = nullptr;
        m_countMailbox->latest = -1;
    }
}

const BlockQueryModel::Block *BlockQueryModel::block(int index) const
{
    auto it = m_blocks.find(index);
    if (it == m_blocks.end()) {
        if (!loadBlock(index))
            return nullptr;
        it = m_blocks.find(index);
    }
    it->used = ++m_tick;
    return &*it;
}

bool BlockQueryModel::readBlock(const QString &sql, const QVariantList &params, Block *out, bool kept) const
{
    // A statement whose text stays the same from block to block (the next
    // block by keyset) is kept prepared: on the server each fresh one costs
    // a round trip to prepare and one to free.
    std::optional<CachedStatement> keptStatement;
    std::optional<QSqlQuery> plain;
    if (kept)
        keptStatement.emplace(m_db, sql, true);
    else
        plain.emplace(m_db);
    QSqlQuery &q = kept ? keptStatement->query() : *plain;
    if (kept ? !keptStatement->exec(params) : !run(q, sql, params)) {
        fail(errorText(q.lastError()));
        return false;
    }
    noteFields(q.record());
    out->used = ++m_tick; // the newest: never the one evicted
    out->rows.reserve(m_blockSize);
    const int n = int(m_fields.size());
    while (q.next()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row << q.value(i);
        out->rows << row;
    }
    return true;
}

bool BlockQueryModel::loadBlock(int index) const
{
    if (m_scan && index >= m_scanNext) {
        QVector<QVariantList> rows;
        if (readFromScan(index, &rows)) {
            Block b;
            b.used = ++m_tick;
            b.rows = std::move(rows);
            m_blocks.insert(index, std::move(b));
            evict();
            return true;
        }
    }
    const QString select = m_source.fields.isEmpty() ? QStringLiteral("*") : m_source.fields.join(QLatin1String(", "));
    QVariantList params;
    QString sql;
    // After a cached block the next one starts after its last row (keyset);
    // elsewhere it is counted off from the start.
    const auto previous = m_blocks.constFind(index - 1);
    QString after;
    QVariantList afterParams;
    int skip = 0;
    bool keyset = false;
    if (previous != m_blocks.constEnd() && continueAfter(*previous, &after, &afterParams, &skip)) {
        sql = QLatin1String("SELECT ") + select + fromWhere(&params, after, afterParams) + QLatin1String(" ORDER BY ")
              + m_order.orderBy() + QStringLiteral(" LIMIT %1").arg(m_blockSize)
              + (skip > 0 ? QStringLiteral(" OFFSET %1").arg(skip) : QString());
        keyset = skip == 0; // the same text from block to block
    } else {
        sql = QLatin1String("SELECT ") + select + fromWhere(&params) + QLatin1String(" ORDER BY ") + m_order.orderBy()
              + QStringLiteral(" LIMIT %1 OFFSET %2").arg(m_blockSize).arg(qint64(index) * m_blockSize);
    }
    Block b;
    if (!readBlock(sql, params, &b, keyset))
        return false;
    m_blocks.insert(index, std::move(b));
    evict();
    return true;
}

bool BlockQueryModel::continueAfter(const Block &previous, QString *condition, QVariantList *params, int *skip) const
{
    if (previous.rows.size() != m_blockSize || m_orderIndex.isEmpty())
        return false;
    const QVariantList &last = previous.rows.last();
    QVariantList values;
    for (int i : m_orderIndex)
        values << last.value(i);
    *skip = 0;
    if (!m_source.rowsRepeat) {
        *condition = m_order.after(values, params);
        return true;
    }
    // The rows at the block's end equal to its last row, as the database
    // compares them (texts without regard to case).
    auto same = [&](const QVariantList &row) {
        for (int i : m_orderIndex)
            if (!KeysetOrder::sameValue(row.value(i), last.value(i)))
                return false;
        return true;
    };
    for (qsizetype r = previous.rows.size() - 1; r >= 0 && same(previous.rows[r]); --r)
        ++*skip;
    if (*skip == previous.rows.size())
        return false; // the repeats may begin in a block before: counted off from the start
    *condition = m_order.atOrAfter(values, params);
    return true;
}

void BlockQueryModel::noteFields(const QSqlRecord &rec) const
{
    if (!m_fields.isEmpty())
        return;
    for (int i = 0; i < rec.count(); ++i)
        m_fields << rec.fieldName(i).toLower();
    m_orderIndex.clear();
    for (const QString &c : m_order.columns())
        m_orderIndex << int(m_fields.indexOf(c));
    if (m_orderIndex.contains(-1))
        m_orderIndex.clear(); // an order column not read: offsets only
}

void BlockQueryModel::evict() const
{
    // Blocks of the result and of groups share the limit; the least
    // recently used goes first.
    while (m_blocks.size() + m_spanBlocks.size() > m_maxBlocks) {
        auto oldest = m_blocks.begin();
        for (auto it = m_blocks.begin(); it != m_blocks.end(); ++it)
            if (it->used < oldest->used)
                oldest = it;
        auto oldestSpan = m_spanBlocks.begin();
        for (auto it = m_spanBlocks.begin(); it != m_spanBlocks.end(); ++it)
            if (it->used < oldestSpan->used)
                oldestSpan = it;
        if (oldestSpan != m_spanBlocks.end() && (oldest == m_blocks.end() || oldestSpan->used < oldest->used))
            m_spanBlocks.erase(oldestSpan);
        else
            m_blocks.erase(oldest);
    }
}

const QVariantList *BlockQueryModel::rowAt(int row) const
{
    if (row < 0 || row >= m_rowCount)
        return nullptr;
    const int index = row / m_blockSize;
    // A reader going through every row in order keeps its one query.
    const bool scanning = m_scan && index >= m_scanNext;
    if (!m_spans.isEmpty() && !scanning && !m_blocks.contains(index)) {
        const auto it = std::upper_bound(m_spanFirst.cbegin(), m_spanFirst.cend(), qint64(row));
        const int span = int(it - m_spanFirst.cbegin()) - 1;
        // Groups under a block are read with the result's blocks: one block
        // serves the groups around them, where a read per small group (each
        // taking a block of those kept) made opening neighbouring groups many
        // times slower.
        if (span >= 0 && m_spans[span].rows >= m_blockSize) {
            const qint64 local = row - m_spans[span].first;
            const Block *b = spanBlock(span, int(local / m_blockSize));
            const int at = int(local % m_blockSize);
            return b && at < b->rows.size() ? &b->rows[at] : nullptr;
        }
    }
    const Block *b = block(index);
    const int at = row % m_blockSize;
    return b && at < b->rows.size() ? &b->rows[at] : nullptr;
}

const BlockQueryModel::Block *BlockQueryModel::spanBlock(int span, int index) const
{
    const qint64 key = (qint64(span) << 32) | quint32(index);
    auto found = m_spanBlocks.find(key);
    if (found != m_spanBlocks.end()) {
        found->used = ++m_tick;
        return &*found;
    }
    // The group's rows: its values bound, in the order of the result.
    const Span &s = m_spans[span];
    QVariantList conditionParams;
    QStringList conditions = equalTo(m_spanFields, s.values, &conditionParams);
    const QString select = m_source.fields.isEmpty() ? QStringLiteral("*") : m_source.fields.join(QLatin1String(", "));
    QString limit = QStringLiteral(" LIMIT %1 OFFSET %2").arg(m_blockSize).arg(qint64(index) * m_blockSize);
    // After a cached block of the group the next starts after its last row.
    const auto previous = m_spanBlocks.constFind(key - 1);
    QString after;
    int skip = 0;
    if (index > 0 && previous != m_spanBlocks.constEnd()
        && continueAfter(*previous, &after, &conditionParams, &skip)) {
        conditions << after;
        limit = QStringLiteral(" LIMIT %1").arg(m_blockSize) + (skip > 0 ? QStringLiteral(" OFFSET %1").arg(skip) : QString());
    }
    QVariantList params;
    const QString sql = QLatin1String("SELECT ") + select
                        + fromWhere(&params, conditions.join(QLatin1String(" AND ")), conditionParams)
                        + QLatin1String(" ORDER BY ") + m_order.orderBy() + limit;
    Block b;
    if (!readBlock(sql, params, &b))
        return nullptr;
    m_spanBlocks.insert(key, std::move(b));
    evict();
    found = m_spanBlocks.find(key);
    return found == m_spanBlocks.end() ? nullptr : &*found;
}

int BlockQueryModel::cachedRows() const
{
    int n = 0;
    for (const Block &b : m_blocks)
        n += int(b.rows.size());
    for (const Block &b : m_spanBlocks)
        n += int(b.rows.size());
    return n;
}

int BlockQueryModel::fieldIndex(const QString &field) const
{
    if (m_fields.isEmpty() && m_db.isValid() && !m_source.from.isEmpty())
        block(0); // the names come with the first read, rows or not
    return int(m_fields.indexOf(field.toLower()));
}

QString BlockQueryModel::columnFilters(const QHash<int, QString> &filters, int skipColumn, QVariantList *params) const
{
    const bool exact = Dialect::of(m_db).bindsExactDecimals();
    QStringList conditions;
    for (auto it = filters.cbegin(); it != filters.cend(); ++it) {
        if (it.key() == skipColumn || it.key() < 0 || it.key() >= m_columns.size())
            continue;
        const Column &c = m_columns[it.key()];
        const QString f = c.field.toLower();
        const QString &text = it.value();
        switch (c.kind) {
        case Column::Kind::Check:
            break; // a check box shows no text: every row shows ""
        case Column::Kind::Number: {
            const auto d = Decimal::parse(text);
            if (text.isEmpty()) {
                conditions << f + QLatin1String(" IS NULL");
            } else if (!d) {
                conditions << QStringLiteral("1 = 0");
            } else {
                conditions << QStringLiteral("ROUND(%1, %2) = ?").arg(f).arg(c.scale);
                *params << d->toBindValue(exact, c.scale);
            }
            break;
        }
        case Column::Kind::Date: {
            const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
            if (text.isEmpty()) {
                conditions << f + QLatin1String(" IS NULL");
            } else if (!day.isValid()) {
                conditions << QStringLiteral("1 = 0");
            } else {
                conditions << QStringLiteral("(%1 >= ? AND %1 < ?)").arg(f);
                *params << SqlDate::bindDate(day) << SqlDate::bindDate(day.addDays(1));
            }
            break;
        }
        case Column::Kind::Time:
            // The time of day as shown: the stored text's time on SQLite, the
            // timestamp formatted on PostgreSQL.
            if (text.isEmpty()) {
                conditions << f + QLatin1String(" IS NULL");
            } else {
                conditions << (Dialect::of(m_db).backend() == Backend::Postgres
                                   ? QStringLiteral("to_char(%1, 'HH24:MI:SS') = ?").arg(f)
                                   : QStringLiteral("substr(%1, 12, 8) = ?").arg(f));
                *params << text;
            }
            break;
        case Column::Kind::Text:
            if (text.isEmpty()) {
                conditions << QStringLiteral("(%1 IS NULL OR %1 = '')").arg(f);
            } else {
                conditions << f + QLatin1String(" = ?");
                *params << text;
            }
            break;
        }
    }
    return conditions.join(QLatin1String(" AND "));
}

bool BlockQueryModel::arrange(const QList<QPair<int, Qt::SortOrder>> &sort, const QHash<int, QString> &filters)
{
    QList<KeysetOrder::Term> terms;
    for (const auto &[column, order] : sort)
        if (column >= 0 && column < m_columns.size())
            terms << KeysetOrder::Term{m_columns[column].field, order == Qt::DescendingOrder};
    m_arrangedOrder = terms;
    m_grouped = false;
    if (terms.isEmpty())
        terms = m_source.order;
    if (!m_source.fields.isEmpty())
        for (const KeysetOrder::Term &t : terms)
            if (!m_source.fields.contains(t.column, Qt::CaseInsensitive))
                m_source.fields << t.column;
    m_order = KeysetOrder(Dialect::of(m_db).backend(), terms, m_source.keyColumns, m_source.keyMayBeNull);
    QVariantList params;
    const QString filter = columnFilters(filters, -1, &params);
    if (filter == m_headerFilter && params == m_headerFilterParams && m_db.isValid() && !m_source.from.isEmpty()
        && m_error.isEmpty()) {
        // Only the order changed: the count and the sums (taken or under
        // way) stand; over millions of rows they cost more than the sort.
        m_countFromGroups = false;
        beginResetModel();
        dropRowsHeld();
        endResetModel();
        return true;
    }
    m_headerFilter = filter;
    m_headerFilterParams = params;
    m_headerFilterFields.clear();
    for (auto it = filters.cbegin(); it != filters.cend(); ++it)
        if (it.key() >= 0 && it.key() < m_columns.size())
            m_headerFilterFields << m_columns[it.key()].field;
    return reload();
}

bool BlockQueryModel::arrangeForGroups(const SortColumns &sort, const QHash<int, QString> &filters)
{
    m_countFromGroups = true;
    const bool ok = arrange(sort, filters);
    m_countFromGroups = false;
    m_grouped = true;
    return ok;
}

QStringList BlockQueryModel::distinctShownTexts(int column, const QHash<int, QString> &filters) const
{
    QStringList out;
    if (column < 0 || column >= m_columns.size() || !m_db.isValid())
        return out;
    const Column &c = m_columns[column];
    const QString f = c.field.toLower();
    QVariantList extraParams;
    const QString extra = columnFilters(filters, column, &extraParams);
    // The header filters are replaced by these for this one question.
    const QString keptFilter = m_headerFilter;
    const QVariantList keptParams = m_headerFilterParams;
    auto *self = const_cast<BlockQueryModel *>(this);
    self->m_headerFilter = extra;
    self->m_headerFilterParams = extraParams;
    QVariantList params;
    const QString sql = QStringLiteral("SELECT DISTINCT %1").arg(f) + aggregateFromWhere(&params, {f})
                        + QStringLiteral(" ORDER BY %1 LIMIT 10000").arg(f);
    self->m_headerFilter = keptFilter;
    self->m_headerFilterParams = keptParams;
    QSqlQuery q(m_db);
    if (!run(q, sql, params)) {
        fail(errorText(q.lastError()));
        return out;
    }
    QSet<QString> seen;
    while (q.next()) {
        const QString t = QueryRowsModel::display(c, q.value(0), Qt::DisplayRole).toString();
        if (!seen.contains(t)) {
            seen.insert(t);
            out << t;
        }
    }
    return out;
}

std::optional<QList<DatabaseArranged::Group>> BlockQueryModel::groups(const SortColumns &columns,
                                                                     const QList<int> &sumColumns)
{
    if (!m_db.isValid() || m_source.from.isEmpty() || columns.isEmpty())
        return std::nullopt;
    QStringList fields;
    QList<KeysetOrder::Term> terms;
    for (const auto &[column, order] : columns) {
        if (column < 0 || column >= m_columns.size())
            return std::nullopt;
        fields << m_columns[column].field.toLower();
        terms << KeysetOrder::Term{fields.last(), order == Qt::DescendingOrder};
    }
    QStringList sums;
    for (int c : sumColumns)
        if (c >= 0 && c < m_columns.size())
            sums << QStringLiteral("SUM(%1)").arg(m_columns[c].field.toLower());
    // The result's sums, while they are not known, come with the groups too.
    const QStringList totals = m_sumsKnown ? QStringList() : m_sumFields;
    for (const QString &f : totals)
        sums << QStringLiteral("SUM(%1)").arg(f);
    // The groups in the order the rows take (the same NULL placement), so
    // each group's rows follow those of the group before it.
    const KeysetOrder groupOrder(Dialect::of(m_db).backend(), terms, {});
    QStringList named = fields;
    for (int c : sumColumns)
        if (c >= 0 && c < m_columns.size())
            named << m_columns[c].field;
    named += totals;
    QVariantList params;
    const QString sql = QLatin1String("SELECT ") + fields.join(QLatin1String(", ")) + QLatin1String(", COUNT(*)")
                        + (sums.isEmpty() ? QString() : QLatin1String(", ") + sums.join(QLatin1String(", ")))
                        + aggregateFromWhere(&params, named) + QLatin1String(" GROUP BY ") + fields.join(QLatin1String(", "))
                        + QLatin1String(" ORDER BY ") + groupOrder.orderBy();
    QSqlQuery q(m_db);
    if (!run(q, sql, params)) {
        const QString error = errorText(q.lastError());
        if (!m_countKnown)
            waitForCount();
        fail(error);
        return std::nullopt;
    }
    QList<Group> out;
    qint64 total = 0;
    QVector<std::optional<Decimal>> resultSums(totals.size());
    const int n = int(fields.size());
    while (q.next()) {
        Group g;
        for (int i = 0; i < n; ++i) {
            g.values << q.value(i);
            g.texts << QueryRowsModel::display(m_columns[columns[i].first], q.value(i), Qt::DisplayRole).toString();
        }
        g.rows = q.value(n).toLongLong();
        int at = n + 1;
        for (int c : sumColumns)
            if (c >= 0 && c < m_columns.size())
                g.sums.insert(c, Decimal::fromVariant(q.value(at++)).value_or(Decimal(0)));
        for (int i = 0; i < totals.size(); ++i)
            if (const std::optional<Decimal> v = Decimal::fromVariant(q.value(at++)))
                resultSums[i] = resultSums[i] ? *resultSums[i] + *v : *v;
        total += g.rows;
        out << g;
    }
    // The rows are ordered by these columns first (as a grid grouping them
    // arranges them): each group's rows can then be read within the group.
    bool ordered = m_order.terms().size() >= terms.size();
    for (int i = 0; ordered && i < terms.size(); ++i)
        ordered = m_order.terms()[i].column.compare(terms[i].column, Qt::CaseInsensitive) == 0
                  && m_order.terms()[i].descending == terms[i].descending;
    m_spans.clear();
    m_spanFirst.clear();
    m_spanBlocks.clear();
    if (ordered) {
        m_spanFields = fields;
        qint64 first = 0;
        for (const Group &g : std::as_const(out)) {
            m_spans.append({first, g.rows, g.values});
            m_spanFirst.append(first);
            first += g.rows;
        }
    }
    if (!totals.isEmpty()) {
        m_sums.clear();
        for (int i = 0; i < totals.size(); ++i)
            m_sums.insert(totals[i], resultSums[i] ? QVariant::fromValue(*resultSums[i]) : QVariant());
        m_sumsKnown = true;
        Q_EMIT sumsKnown();
    }
    // Every row is in a group: a count still running is not needed (but
    // for the sums it brings).
    if (!m_countKnown) {
        if (m_sumsKnown)
            ++m_countGeneration;
        m_countKnown = true;
        if (total > m_rowCount) {
            beginInsertRows({}, m_rowCount, int(total) - 1);
            m_rowCount = int(total);
            endInsertRows();
        }
        Q_EMIT countKnown(m_rowCount);
    }
    return out;
}

QVariant BlockQueryModel::value(int row, const QString &field) const
{
    const QVariantList *values = rowAt(row);
    const int i = values ? fieldIndex(field) : -1;
    return i < 0 ? QVariant() : values->value(i);
}

QVariantMap BlockQueryModel::rowValues(int row) const
{
    QVariantMap out;
    const QVariantList *r = rowAt(row);
    if (!r)
        return out;
    for (int i = 0; i < m_fields.size(); ++i)
        out.insert(m_fields[i], r->value(i));
    return out;
}

QVariantList BlockQueryModel::keyAt(int row) const
{
    QVariantList key;
    for (const QString &k : m_source.keyColumns)
        key << value(row, k);
    return key;
}

int BlockQueryModel::rowOfKey(const QVariantList &key) const
{
    if (key.size() != m_source.keyColumns.size())
        return -1;
    QVariantList keyParams;
    const QStringList conditions = equalTo(m_source.keyColumns, key, &keyParams);
    QVariantList params;
    if (m_order.columns().join(QLatin1Char(',')).compare(m_source.keyColumns.join(QLatin1Char(',')), Qt::CaseInsensitive) == 0) {
        // Ordered by the key alone: whether its row is there and how many rows
        // come before it, in one read.
        QVariantList beforeParams;
        const QString before = m_order.before(key, &beforeParams);
        // One after the other: the values are bound in the order the two
        // conditions are written (the operands of + are evaluated in any order).
        const QString whereKey = fromWhere(&params, conditions.join(QLatin1String(" AND ")), keyParams);
        const QString whereBefore = fromWhere(&params, before, beforeParams);
        const QString sql = QLatin1String("SELECT (SELECT COUNT(*)") + whereKey + QLatin1String("), (SELECT COUNT(*)")
                            + whereBefore + QLatin1Char(')');
        CachedStatement st(m_db, sql, true);
        if (!st.exec(params) || !st.query().next()) {
            fail(errorText(st.query().lastError()));
            return -1;
        }
        return st.query().value(0).toInt() > 0 ? st.query().value(1).toInt() : -1;
    }
    const QString sql = QLatin1String("SELECT ") + m_order.columns().join(QLatin1String(", "))
                        + fromWhere(&params, conditions.join(QLatin1String(" AND ")), keyParams);
    // Kept prepared: a lookup editor asks this for every document it shows.
    CachedStatement row(m_db, sql, true);
    if (!row.exec(params)) {
        fail(errorText(row.query().lastError()));
        return -1;
    }
    QSqlQuery &q = row.query();
    if (!q.next())
        return -1;
    QVariantList values;
    for (int i = 0; i < m_order.columns().size(); ++i)
        values << q.value(i);
    // Its position is the number of rows before it in the order.
    QVariantList beforeParams;
    const QString before = m_order.before(values, &beforeParams);
    QVariantList countParams;
    const QString count = QLatin1String("SELECT COUNT(*)") + fromWhere(&countParams, before, beforeParams);
    CachedStatement c(m_db, count, true);
    if (!c.exec(countParams) || !c.query().next()) {
        fail(errorText(c.query().lastError()));
        return -1;
    }
    return c.query().value(0).toInt();
}

int BlockQueryModel::locate(const QString &field, const QString &text, bool prefix) const
{
    if (!m_db.isValid() || m_source.from.isEmpty())
        return -1;
    // Without regard to case on both engines, whatever the column's type.
    const bool pg = Dialect::of(m_db).backend() == Backend::Postgres;
    const QString condition = field.toLower() + (pg ? QLatin1String(" ILIKE ?") : QLatin1String(" LIKE ?"))
                              + QLatin1String(" ESCAPE '\\'");
    const QString pattern = likeEscaped(text) + (prefix ? QStringLiteral("%") : QString());
    QVariantList params;
    const QString sql = QLatin1String("SELECT ") + m_source.keyColumns.join(QLatin1String(", "))
                        + fromWhere(&params, condition, {pattern}) + QLatin1String(" ORDER BY ") + m_order.orderBy()
                        + QLatin1String(" LIMIT 1");
    QSqlQuery q(m_db);
    if (!run(q, sql, params)) {
        fail(errorText(q.lastError()));
        return -1;
    }
    if (!q.next())
        return -1;
    QVariantList key;
    for (int i = 0; i < m_source.keyColumns.size(); ++i)
        key << q.value(i);
    const int row = rowOfKey(key);
    if (row >= m_rowCount)
        const_cast<BlockQueryModel *>(this)->waitForCount(); // the row is shown, so the rows up to it are there
    return row;
}

std::optional<Decimal> BlockQueryModel::sum(const QString &field, int scale) const
{
    if (!m_db.isValid() || m_source.from.isEmpty())
        return std::nullopt;
    QVariantList params;
    const QString sql = QStringLiteral("SELECT SUM(%1)").arg(field.toLower()) + aggregateFromWhere(&params, {field});
    QSqlQuery q(m_db);
    if (!run(q, sql, params) || !q.next()) {
        fail(errorText(q.lastError()));
        return std::nullopt;
    }
    return Decimal::fromVariant(q.value(0)).value_or(Decimal(0)).rounded(scale);
}

int BlockQueryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int BlockQueryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant BlockQueryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::CheckStateRole && role != Qt::TextAlignmentRole)
        return QVariant();
    const Column &c = m_columns[index.column()];
    return QueryRowsModel::display(c, value(index.row(), c.field), role);
}

QVariant BlockQueryModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns[section].caption;
    return QAbstractTableModel::headerData(section, o, role);
}

} // namespace tevaro
