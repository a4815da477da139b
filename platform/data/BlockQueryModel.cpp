#include "BlockQueryModel.h"

#include "BackgroundReaders.h"
#include "DbError.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace tevaro {

BlockQueryModel::BlockQueryModel(QList<Column> columns, QObject *parent)
    : QAbstractTableModel(parent),
      m_columns(std::move(columns)),
      m_reader(m_sql, DefaultBlockSize, [this] { return m_rowCount; }, [this] { return m_countKnown; }, &m_error),
      m_positions(m_sql, &m_error),
      m_counter(m_sql, &m_error)
{
    connect(&m_counter, &BlockCounter::arrived, this, &BlockQueryModel::countArrived);
}

BlockQueryModel::~BlockQueryModel() = default;

void BlockQueryModel::setBlockSize(int rows)
{
    beginResetModel();
    m_reader.setBlockSize(rows);
    endResetModel();
}

void BlockQueryModel::setMaxBlocks(int blocks)
{
    m_reader.setMaxBlocks(blocks);
}

bool BlockQueryModel::setSource(const QSqlDatabase &db, Source source, bool keepArrangement)
{
    m_given = source;
    if (source.computeOnce) {
        // The rows of the result before are let go first: nothing may still
        // read its table when it is dropped.
        beginResetModel();
        m_reader.clear();
        m_counter.restart();
        m_rowCount = 0;
        m_countKnown = true;
        std::optional<Source> computed = m_computed.compute(db, source, &m_error);
        if (!computed)
            m_sql.setSource(db, Source{}, {});
        endResetModel();
        if (!computed)
            return false;
        source = std::move(*computed);
    } else {
        m_computed.drop();
        if (m_countLater)
            BackgroundReaders::prepare(db); // its session opens while the first block is read
    }
    if (keepArrangement) {
        m_countFromGroups = m_grouped;
    } else {
        m_grouped = false;
        m_arrangedOrder.clear();
        m_sql.setHeaderFilter({}, {}, {});
    }
    const QList<KeysetOrder::Term> order = m_arrangedOrder.isEmpty() ? source.order : m_arrangedOrder;
    m_sql.setSource(db, std::move(source), order);
    return reload();
}

bool BlockQueryModel::setFilter(const QString &condition, const QVariantList &params)
{
    m_sql.setFilter(condition, params);
    return reload();
}

bool BlockQueryModel::setOrder(const QList<KeysetOrder::Term> &terms)
{
    m_sql.setOrder(terms);
    beginResetModel();
    m_reader.clear();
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
    m_reader.clear();
    const bool ok = count();
    endResetModel();
    return ok;
}

bool BlockQueryModel::count()
{
    m_rowCount = 0;
    m_countKnown = true;
    m_counter.restart(); // a count still running for what was shown before is dropped
    if (!m_sql.hasSource())
        return false;
    // A computed result is counted on this connection, the only one that
    // sees it (and counting it costs little).
    const bool computed = m_computed.active();
    if (m_countFromGroups) {
        // groups() is asked next and adds up every row: no COUNT of its own
        // (the footer sums still come from the aggregate query, or with the
        // groups).
        m_countFromGroups = false;
        m_countKnown = false;
        m_error.clear();
        if (!m_counter.sumsKnown() && !computed)
            m_counter.start();
        return true;
    }
    if (m_countLater && !computed) {
        // The count and sums are asked on their own connection before the
        // first block is read here: a costly source (a grouping, say) is gone
        // through by both at once instead of one after the other.
        m_countKnown = false;
        m_counter.start();
        return countByFirstBlock();
    }
    const std::optional<int> rows = m_counter.countNow();
    if (!rows)
        return false;
    m_rowCount = *rows;
    m_error.clear();
    return true;
}

bool BlockQueryModel::countByFirstBlock()
{
    const BlockCache::Rows *first = m_reader.block(0);
    const int rows = first ? int(first->size()) : 0;
    // Fewer rows than a block is the whole count; the other answer is then dropped.
    const bool all = rows < m_reader.blockSize();
    if (!first || all) {
        m_counter.drop();
        m_countKnown = true;
    }
    if (!first)
        return false;
    m_rowCount = rows;
    m_error.clear();
    if (all && !m_counter.sumsKnown())
        m_counter.sumRows(*first, m_reader.fields());
    return true;
}

void BlockQueryModel::setSums(const QStringList &fields)
{
    m_counter.setSumFields(fields);
}

std::optional<Decimal> BlockQueryModel::summed(const QString &field, int scale) const
{
    return m_counter.summed(field, scale);
}

void BlockQueryModel::setCountInBackground(bool later)
{
    m_countLater = later;
}

void BlockQueryModel::growTo(qint64 rows)
{
    if (rows <= m_rowCount)
        return;
    beginInsertRows({}, m_rowCount, int(rows) - 1);
    m_rowCount = int(rows);
    endInsertRows();
}

void BlockQueryModel::countArrived(qint64 rows, bool sums)
{
    if (rows < 0 && !m_countKnown) {
        // The reader could not count (it got no session, say): the rows read
        // so far are not all there are. Counted here instead; failing that
        // too, the count stays unknown and the view reads on block by block.
        waitForCount();
        return;
    }
    if (!m_countKnown) {
        m_countKnown = true;
        growTo(rows);
        Q_EMIT countKnown(m_rowCount);
    }
    if (sums)
        Q_EMIT sumsKnown();
}

bool BlockQueryModel::waitForCount()
{
    if (m_countKnown && m_counter.sumsKnown())
        return true;
    if (!m_sql.hasSource())
        return false; // nothing asked yet
    const bool countWasKnown = m_countKnown;
    const std::optional<int> counted = m_counter.countNow();
    if (!counted)
        return false;
    m_counter.drop();
    m_countKnown = true;
    growTo(*counted);
    if (!countWasKnown)
        Q_EMIT countKnown(m_rowCount);
    if (!m_counter.sumFields().isEmpty())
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
    const BlockCache::Rows *b = m_reader.block(m_rowCount / m_reader.blockSize());
    const int more = b ? int(b->size()) : 0;
    growTo(m_rowCount + more);
    if (more < m_reader.blockSize()) {
        // The sums still come from the count under way.
        if (m_counter.sumsKnown())
            m_counter.drop();
        m_countKnown = true;
        Q_EMIT countKnown(m_rowCount);
    }
}

BlockQueryModel::SequentialRead::SequentialRead(const BlockQueryModel &model) : m_model(model)
{
    model.m_reader.startScan();
}

BlockQueryModel::SequentialRead::~SequentialRead()
{
    m_model.m_reader.endScan();
}

bool BlockQueryModel::arrange(const QList<QPair<int, Qt::SortOrder>> &sort, const QHash<int, QString> &filters)
{
    QList<KeysetOrder::Term> terms;
    for (const auto &[column, order] : sort)
        if (column >= 0 && column < m_columns.size())
            terms << KeysetOrder::Term{m_columns[column].field, order == Qt::DescendingOrder};
    m_arrangedOrder = terms;
    m_grouped = false;
    m_sql.setOrder(terms.isEmpty() ? m_sql.source().order : terms);
    QVariantList params;
    const QString filter = m_sql.headerCondition(m_columns, filters, -1, &params);
    if (m_sql.sameHeaderFilter(filter, params) && m_sql.hasSource() && m_error.isEmpty()) {
        // Only the order changed: the count and the sums (taken or under
        // way) stand; over millions of rows they cost more than the sort.
        m_countFromGroups = false;
        beginResetModel();
        m_reader.clear();
        endResetModel();
        return true;
    }
    QStringList named;
    for (auto it = filters.cbegin(); it != filters.cend(); ++it)
        if (it.key() >= 0 && it.key() < m_columns.size())
            named << m_columns[it.key()].field;
    m_sql.setHeaderFilter(filter, params, named);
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
    if (column < 0 || column >= m_columns.size() || !m_sql.db().isValid())
        return out;
    const Column &c = m_columns[column];
    // The header filters are replaced by these for this one question.
    QVariantList headerParams;
    const QString header = m_sql.headerCondition(m_columns, filters, column, &headerParams);
    QVariantList params;
    const QString sql = m_sql.distinct(c.field.toLower(), header, headerParams, 10000, &params);
    QSqlQuery q(m_sql.db());
    if (!BlockQuerySql::run(q, sql, params)) {
        m_error = errorText(q.lastError());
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
    if (!m_sql.hasSource() || columns.isEmpty())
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
    QStringList named = fields;
    for (int c : sumColumns)
        if (c >= 0 && c < m_columns.size()) {
            sums << QStringLiteral("SUM(%1)").arg(m_columns[c].field.toLower());
            named << m_columns[c].field;
        }
    // The result's sums, while they are not known, come with the groups too.
    const QStringList totals = m_counter.sumsKnown() ? QStringList() : m_counter.sumFields();
    for (const QString &f : totals)
        sums << QStringLiteral("SUM(%1)").arg(f);
    named += totals;
    QVariantList params;
    const QString sql = m_sql.groups(terms, sums, named, &params);
    QSqlQuery q(m_sql.db());
    if (!BlockQuerySql::run(q, sql, params)) {
        const QString error = errorText(q.lastError());
        if (!m_countKnown)
            waitForCount();
        m_error = error;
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
    const QList<KeysetOrder::Term> &shown = m_sql.order().terms();
    bool ordered = shown.size() >= terms.size();
    for (int i = 0; ordered && i < terms.size(); ++i)
        ordered = shown[i].column.compare(terms[i].column, Qt::CaseInsensitive) == 0
                  && shown[i].descending == terms[i].descending;
    if (ordered)
        m_reader.setGroups(fields, out);
    else
        m_reader.clearGroups();
    if (!totals.isEmpty()) {
        QVariantList values;
        for (const std::optional<Decimal> &s : std::as_const(resultSums))
            values << (s ? QVariant::fromValue(*s) : QVariant());
        m_counter.takeSums(values);
        Q_EMIT sumsKnown();
    }
    // Every row is in a group: a count still running is not needed (but
    // for the sums it brings).
    if (!m_countKnown) {
        if (m_counter.sumsKnown())
            m_counter.drop();
        m_countKnown = true;
        growTo(total);
        Q_EMIT countKnown(m_rowCount);
    }
    return out;
}

QVariant BlockQueryModel::value(int row, const QString &field) const
{
    const QVariantList *values = m_reader.row(row);
    const int i = values ? m_reader.fieldIndex(field) : -1;
    return i < 0 ? QVariant() : values->value(i);
}

QVariantMap BlockQueryModel::rowValues(int row) const
{
    QVariantMap out;
    const QVariantList *r = m_reader.row(row);
    if (!r)
        return out;
    const QStringList &fields = m_reader.fields();
    for (int i = 0; i < fields.size(); ++i)
        out.insert(fields[i], r->value(i));
    return out;
}

QVariantList BlockQueryModel::keyAt(int row) const
{
    QVariantList key;
    for (const QString &k : m_sql.source().keyColumns)
        key << value(row, k);
    return key;
}

int BlockQueryModel::rowOfKey(const QVariantList &key) const
{
    return m_positions.rowOfKey(key);
}

int BlockQueryModel::locate(const QString &field, const QString &text, bool prefix) const
{
    const int row = m_positions.locate(field, text, prefix);
    if (row >= m_rowCount)
        const_cast<BlockQueryModel *>(this)->waitForCount(); // the row is shown, so the rows up to it are there
    return row;
}

std::optional<Decimal> BlockQueryModel::sum(const QString &field, int scale) const
{
    if (!m_sql.hasSource())
        return std::nullopt;
    QVariantList params;
    const QString sql = m_sql.sum(field, &params);
    QSqlQuery q(m_sql.db());
    if (!BlockQuerySql::run(q, sql, params) || !q.next()) {
        m_error = errorText(q.lastError());
        return std::nullopt;
    }
    return Decimal::fromVariant(q.value(0)).value_or(Decimal(0)).rounded(scale);
}

int BlockQueryModel::cachedRows() const
{
    return m_reader.cachedRows();
}

int BlockQueryModel::fieldIndex(const QString &field) const
{
    return m_reader.fieldIndex(field);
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
    const QVariantList *values = m_reader.row(index.row());
    if (!values)
        return QueryRowsModel::display(c, QVariant(), role);
    // Asked for every cell shown, printed or written out: each column's
    // place among the fields is looked up once per set of fields read.
    if (m_columnFieldsOf != m_reader.fieldsGeneration() || m_columnFields.size() != m_columns.size()) {
        m_columnFields.clear();
        for (const Column &each : m_columns)
            m_columnFields << m_reader.fieldIndex(each.field);
        m_columnFieldsOf = m_reader.fieldsGeneration();
    }
    const int i = m_columnFields[index.column()];
    return QueryRowsModel::display(c, i < 0 ? QVariant() : values->value(i), role);
}

QVariant BlockQueryModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns[section].caption;
    return QAbstractTableModel::headerData(section, o, role);
}

} // namespace tevaro
