#include "RecordSet.h"

#include "CachedStatement.h"
#include "Decimal.h"
#include "Dialect.h"
#include "SchemaSource.h"
#include "SqlDate.h"

#include <QSet>
#include <algorithm>
#include <QSqlError>
#include <QSqlQuery>

namespace tevaro {

RecordSet::RecordSet(QSqlDatabase db, Config config, QObject *parent)
    : QObject(parent), m_db(std::move(db)), m_config(std::move(config))
{
    m_table = SchemaSource::accountSet().table(m_config.table);
    if (!m_table)
        qFatal("RecordSet: unknown table %s", qPrintable(m_config.table));
    for (const ColumnDef &c : m_table->columns)
        m_columns << c.name.toLower();
    for (QString &k : m_config.keyColumns)
        k = k.toLower();
    for (QString &p : m_config.protectedColumns)
        p = p.toLower();
    const QList<KeysetOrder::Term> terms =
        KeysetOrder::parse(m_config.orderBy.isEmpty() ? m_config.keyColumns.join(QLatin1String(", ")) : m_config.orderBy);
    m_order = KeysetOrder(Dialect::of(m_db).backend(), terms, m_config.keyColumns);
    const QStringList orderColumns = m_order.columns();
    for (const QString &c : orderColumns) {
        if (columnIndex(c) < 0)
            qFatal("RecordSet: %s orders by an unknown column %s", qPrintable(m_config.table), qPrintable(c));
        m_orderColumns << columnIndex(c);
    }
    for (const QString &k : m_config.keyColumns)
        m_keyInOrder << int(orderColumns.indexOf(k));
    m_orderIsKey = orderColumns.size() == m_config.keyColumns.size();
    QList<KeysetOrder::Term> turned;
    for (const KeysetOrder::Term &t : m_order.terms())
        turned << KeysetOrder::Term{t.column, !t.descending};
    m_reverse = KeysetOrder(Dialect::of(m_db).backend(), turned, m_config.keyColumns);
}

int RecordSet::columnIndex(const QString &field) const
{
    return m_columns.indexOf(field.toLower());
}

void RecordSet::fail(const QString &message, DbErrorKind kind) const
{
    m_error = message;
    m_errorKind = kind;
}

void RecordSet::setMaster(const QString &field, const QVariant &value)
{
    m_hasMaster = true;
    m_masterField = field.toLower();
    m_masterValue = value;
}

QVariant RecordSet::normalise(const ColumnDef *col, const QVariant &v) const
{
    if (!col || !v.isValid() || v.isNull())
        return QVariant();
    switch (col->type) {
    case ColumnDef::Type::Numeric:
    case ColumnDef::Type::Money: {
        std::optional<Decimal> d = v.metaType() == QMetaType::fromType<QString>()
                                       ? Decimal::parse(v.toString())
                                       : Decimal::fromVariant(v);
        if (!d)
            return QVariant();
        // A stored value beyond what the column declares (the embedded engine
        // keeps any double) is shown as it is rather than ending the program.
        if (d->scale() < col->writeScale() && !d->fits(38, col->writeScale()))
            return QVariant::fromValue(*d);
        return QVariant::fromValue(d->rounded(col->writeScale()));
    }
    case ColumnDef::Type::DateTime: {
        if (v.metaType().id() == QMetaType::QDate)
            return SqlDate::startOfDay(v.toDate());
        const QDateTime dt = SqlDate::read(v);
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case ColumnDef::Type::Bit:
    case ColumnDef::Type::Int:
        return v.toInt();
    case ColumnDef::Type::Float:
        return v.toDouble();
    case ColumnDef::Type::Image:
        return v.toByteArray();
    case ColumnDef::Type::Varchar:
        return v.toString();
    }
    return v;
}

QVariant RecordSet::bindValue(const QString &field, const QVariant &value) const
{
    const ColumnDef *col = m_table->column(field);
    const QVariant v = normalise(col, value);
    if (v.isNull())
        return QVariant();
    if (col->isDecimal())
        return v.value<Decimal>().toBindValue(Dialect::of(m_db).bindsExactDecimals(), col->writeScale());
    if (col->type == ColumnDef::Type::DateTime)
        return SqlDate::bind(v.toDateTime());
    if (col->type == ColumnDef::Type::Varchar && m_table->isKeyColumn(col->name))
        return withoutTrailingBlanks(v.toString());
    return v;
}

namespace {

// Rows of a set that reads by key are kept up to this many; a grid showing
// them reads them again in blocks as it scrolls.
constexpr int kCacheRows = 1024;
constexpr int kReadBlock = 64;
// Keys are read a page at a time around the rows asked for; a set of up to
// kWholeKeys rows has all its keys read at once.
constexpr int kKeyPage = 64;
constexpr int kWholeKeys = 256;

} // namespace

QString RecordSet::selectFrom(const QString &columns, QVariantList *params) const
{
    return selectWhere(columns, QString(), {}, params);
}

QString RecordSet::selectWhere(const QString &columns, const QString &condition, const QVariantList &conditionParams,
                               QVariantList *params) const
{
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(columns, m_config.table);
    QStringList conditions;
    if (m_hasMaster) {
        conditions << m_masterField + QLatin1String(" = ?");
        *params << bindValue(m_masterField, m_masterValue);
    }
    if (!m_config.where.isEmpty()) {
        conditions << QLatin1Char('(') + m_config.where + QLatin1Char(')');
        *params += m_config.whereParams;
    }
    if (!condition.isEmpty()) {
        conditions << QLatin1Char('(') + condition + QLatin1Char(')');
        *params += conditionParams;
    }
    if (!conditions.isEmpty())
        sql += QLatin1String(" WHERE ") + conditions.join(QLatin1String(" AND "));
    return sql;
}

QString RecordSet::keyText(const QVariantList &key)
{
    // Built directly: a grid asks for it on every cell it shows or measures.
    if (key.size() == 1)
        return key.first().toString();
    QString out;
    for (int i = 0; i < key.size(); ++i) {
        if (i > 0)
            out += QChar(0x1f);
        out += key[i].toString();
    }
    return out;
}

QVariantList RecordSet::keyOf(const Row &row) const
{
    QVariantList out;
    for (const QString &k : m_config.keyColumns)
        out << row.value(columnIndex(k));
    return out;
}

QVariantList RecordSet::orderOf(const Row &row) const
{
    QVariantList out;
    for (int i : m_orderColumns)
        out << row.value(i);
    return out;
}

QVariantList RecordSet::keyAt(int index) const
{
    QVariantList out;
    if (index < 0 || index >= m_keys.size())
        return out;
    const QVariantList &order = m_keys[index];
    if (order.isEmpty())
        return out; // the row being inserted
    for (int i : m_keyInOrder)
        out << order.value(i);
    return out;
}

QVariantList RecordSet::currentKey() const
{
    return keyAt(m_current);
}

int RecordSet::indexOfKey(const QVariantList &key) const
{
    return findKey(key, m_current);
}

bool RecordSet::readAll(const QList<QVariantList> *known)
{
    // A detail set: its few rows whole, in order.
    QVariantList params;
    const QString sql = selectFrom(m_columns.join(QLatin1String(", ")), &params) + QLatin1String(" ORDER BY ") + m_order.orderBy();
    m_keys.clear();
    m_cache.clear();
    if (m_masterValue.isNull())
        return true; // no master row: no detail rows
    auto take = [this](const Row &row) {
        m_keys << orderOf(row);
        m_cache.insert(keyText(keyOf(row)), row);
    };
    if (known) {
        for (const QVariantList &row : *known)
            if (row.size() == m_columns.size())
                take(row);
        return true;
    }
    CachedStatement st(m_db, sql, true);
    if (!run(st, params))
        return false;
    QSqlQuery &q = st.query();
    while (q.next()) {
        Row row(m_columns.size());
        for (int i = 0; i < m_columns.size(); ++i)
            row[i] = normalise(&m_table->columns[i], q.value(i));
        take(row);
    }
    return true;
}

bool RecordSet::readOrders(const QString &condition, const QVariantList &conditionParams, bool reverse, int limit,
                           QVector<QVariantList> *out, int offset, bool typed) const
{
    QStringList columns;
    for (int i : m_orderColumns)
        columns << m_columns[i];
    QVariantList params;
    QString sql = selectWhere(columns.join(QLatin1String(", ")), condition, conditionParams, &params)
                  + QLatin1String(" ORDER BY ") + (reverse ? m_reverse : m_order).orderBy();
    // Bound, so that one statement serves every page.
    if (limit >= 0) {
        sql += QLatin1String(" LIMIT ?");
        params << limit;
    }
    if (offset > 0) {
        sql += QLatin1String(" OFFSET ?");
        params << offset;
    }
    auto read = [&](QSqlQuery &q) {
        const int n = int(m_orderColumns.size());
        while (q.next()) {
            QVariantList order;
            order.reserve(n);
            for (int i = 0; i < n; ++i)
                order << normalise(&m_table->columns[m_orderColumns[i]], q.value(i));
            out->append(order);
        }
    };
    if (typed) {
        // Prepared afresh: a typed pattern is planned for what it is.
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        q.prepare(sql);
        for (const QVariant &p : params)
            q.addBindValue(p);
        if (!q.exec()) {
            fail(errorText(q.lastError()), classifyError(q.lastError(), Dialect::of(m_db).backend()));
            return false;
        }
        read(q);
        return true;
    }
    CachedStatement st(m_db, sql, true);
    if (!run(st, params))
        return false;
    read(st.query());
    return true;
}

std::optional<int> RecordSet::countRows(const QString &condition, const QVariantList &conditionParams) const
{
    QVariantList params;
    CachedStatement st(m_db, selectWhere(QStringLiteral("COUNT(*)"), condition, conditionParams, &params));
    if (!run(st, params) || !st.query().next())
        return std::nullopt;
    return st.query().value(0).toInt();
}

QVariantList RecordSet::bindableOrder(const QVariantList &order) const
{
    QVariantList out;
    for (int i = 0; i < m_orderColumns.size(); ++i)
        out << bindValue(m_columns[m_orderColumns[i]], order.value(i));
    return out;
}

bool RecordSet::readKeys(const QVariantList &order, bool exists, Start at)
{
    m_cache.clear();
    m_insertAt = -1;
    if (order.isEmpty()) {
        // From the first or the last row, one key more than a small set
        // holds: a set that ends within them is read whole, uncounted.
        const bool fromEnd = at == Start::Last;
        QVector<QVariantList> page;
        if (!readOrders(QString(), {}, fromEnd, kWholeKeys + 1, &page))
            return false;
        if (page.size() <= kWholeKeys) {
            if (fromEnd)
                std::reverse(page.begin(), page.end());
            m_keys = std::move(page);
            m_current = m_keys.isEmpty() ? -1 : (fromEnd ? int(m_keys.size()) - 1 : 0);
            return true;
        }
        const std::optional<int> counted = countRows(QString(), {});
        if (!counted)
            return false;
        const int n = std::max(*counted, int(page.size()));
        m_keys = QVector<QVariantList>(n);
        for (int i = 0; i < page.size(); ++i)
            m_keys[fromEnd ? n - 1 - i : i] = page[i];
        m_current = fromEnd ? n - 1 : 0;
        return true;
    }
    const std::optional<int> all = countRows(QString(), {});
    if (!all)
        return false;
    if (*all <= kWholeKeys) {
        // A small set: every key at once.
        QVector<QVariantList> keys;
        if (!readOrders(QString(), {}, false, -1, &keys))
            return false;
        m_keys = std::move(keys);
        if (m_keys.isEmpty()) {
            m_current = -1;
        } else if (!order.isEmpty()) {
            const Bracket b = bracket(order);
            m_current = std::min(b.above, int(m_keys.size()) - 1);
        } else {
            m_current = at == Start::Last ? int(m_keys.size()) - 1 : 0;
        }
        return true;
    }
    m_keys = QVector<QVariantList>(*all);
    // A page around the place of the current key: the rows before it
    // counted, the neighbours on each side read by keyset.
    const QVariantList bound = bindableOrder(order);
    QVariantList beforeParams, afterParams;
    const QString before = m_order.before(bound, &beforeParams);
    const QString after = m_order.after(bound, &afterParams);
    const std::optional<int> place = countRows(before, beforeParams);
    QVector<QVariantList> below, above;
    if (!place || !readOrders(before, beforeParams, true, kKeyPage / 2, &below)
        || !readOrders(after, afterParams, false, kKeyPage / 2, &above))
        return false;
    const int p = *place;
    for (int i = 0; i < below.size(); ++i)
        if (p - 1 - i >= 0 && p - 1 - i < *all)
            m_keys[p - 1 - i] = below[i];
    if (exists && p < *all)
        m_keys[p] = order;
    const int next = exists ? p + 1 : p;
    for (int i = 0; i < above.size() && next + i < *all; ++i)
        m_keys[next + i] = above[i];
    m_current = std::clamp(p, 0, *all - 1);
    return true;
}

bool RecordSet::readRow(const QVariantList &keyValues, Row *row, bool ownConditions, bool *error) const
{
    if (error)
        *error = false;
    QStringList conditions;
    QVariantList params;
    QString sql;
    if (ownConditions) {
        sql = selectFrom(m_columns.join(QLatin1String(", ")), &params);
        sql += sql.contains(QLatin1String(" WHERE ")) ? QLatin1String(" AND ") : QLatin1String(" WHERE ");
    } else {
        sql = QStringLiteral("SELECT %1 FROM %2 WHERE ").arg(m_columns.join(QLatin1String(", ")), m_config.table);
    }
    for (const QString &k : m_config.keyColumns)
        conditions << k + QLatin1String(" = ?");
    for (int i = 0; i < keyValues.size() && i < m_config.keyColumns.size(); ++i)
        params << bindValue(m_config.keyColumns[i], keyValues[i]);
    CachedStatement st(m_db, sql + conditions.join(QLatin1String(" AND ")));
    if (!run(st, params)) {
        if (error)
            *error = true;
        return false;
    }
    QSqlQuery &q = st.query();
    if (!q.next())
        return false;
    row->resize(m_columns.size());
    for (int i = 0; i < m_columns.size(); ++i)
        (*row)[i] = normalise(&m_table->columns[i], q.value(i));
    return true;
}

void RecordSet::readRows(const QList<QVariantList> &keys) const
{
    if (keys.isEmpty())
        return;
    QStringList alternatives;
    QVariantList params;
    for (const QVariantList &key : keys) {
        QStringList conditions;
        for (int i = 0; i < m_config.keyColumns.size(); ++i) {
            conditions << m_config.keyColumns[i] + QLatin1String(" = ?");
            params << bindValue(m_config.keyColumns[i], key.value(i));
        }
        alternatives << QLatin1Char('(') + conditions.join(QLatin1String(" AND ")) + QLatin1Char(')');
    }
    CachedStatement st(m_db,
                       QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                           .arg(m_columns.join(QLatin1String(", ")), m_config.table, alternatives.join(QLatin1String(" OR "))),
                       true);
    if (!run(st, params))
        return;
    QSqlQuery &q = st.query();
    while (q.next()) {
        Row row(m_columns.size());
        for (int i = 0; i < m_columns.size(); ++i)
            row[i] = normalise(&m_table->columns[i], q.value(i));
        m_cache.insert(keyText(keyOf(row)), row);
    }
}

void RecordSet::trimCache() const
{
    if (m_hasMaster || m_cache.size() <= kCacheRows)
        return;
    // Past the bound everything but the current row goes; a grid reads the
    // rows it shows again.
    const QString keep = keyText(keyAt(m_current));
    const Row current = m_cache.value(keep);
    m_cache.clear();
    if (!current.isEmpty())
        m_cache.insert(keep, current);
}

const RecordSet::Row &RecordSet::rowAt(int index) const
{
    static const Row none;
    if (index < 0 || index >= m_keys.size() || index == m_insertAt)
        return none;
    ensureRead(&index);
    if (!isRead(index))
        return none;
    const QString text = keyText(keyAt(index));
    auto it = m_cache.constFind(text);
    if (it != m_cache.constEnd())
        return *it;
    trimCache();
    // The block around the row, as a grid shows its neighbours next.
    QList<QVariantList> missing;
    const int from = index - index % kReadBlock;
    for (int i = from; i < std::min(int(m_keys.size()), from + kReadBlock); ++i)
        if (!m_keys[i].isEmpty() && !m_cache.contains(keyText(keyAt(i))))
            missing << keyAt(i);
    readRows(missing);
    it = m_cache.constFind(text);
    return it != m_cache.constEnd() ? *it : none;
}

int RecordSet::compareOrder(const QVariantList &a, const QVariantList &b) const
{
    const bool nullsLargest = false; // as KeysetOrder orders them on both engines
    const QList<KeysetOrder::Term> &terms = m_order.terms();
    for (int i = 0; i < terms.size(); ++i) {
        const QVariant &x = a.value(i);
        const QVariant &y = b.value(i);
        int c = 0;
        if (x.isNull() || y.isNull()) {
            c = x.isNull() == y.isNull() ? 0 : (x.isNull() == nullsLargest ? 1 : -1);
        } else if (x.metaType() == QMetaType::fromType<Decimal>()) {
            const Decimal dx = x.value<Decimal>(), dy = y.value<Decimal>();
            c = dx < dy ? -1 : (dy < dx ? 1 : 0);
        } else if (x.metaType().id() == QMetaType::QDateTime) {
            c = x.toDateTime() < y.toDateTime() ? -1 : (y.toDateTime() < x.toDateTime() ? 1 : 0);
        } else if (x.metaType().id() == QMetaType::Int || x.metaType().id() == QMetaType::Double) {
            c = x.toDouble() < y.toDouble() ? -1 : (y.toDouble() < x.toDouble() ? 1 : 0);
        } else {
            // Character columns compare as the engines order them.
            c = KeysetOrder::compareText(x.toString(), y.toString());
        }
        if (terms[i].descending)
            c = -c;
        if (c != 0)
            return c;
    }
    return 0;
}

RecordSet::Bracket RecordSet::bracket(const QVariantList &order) const
{
    // A binary search over the keys held, stepping over those not read yet:
    // the held keys before `lo` sort before the tuple, those from `hi` on do not.
    const int end = rowsEnd();
    int lo = 0, hi = end;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        int m = mid;
        while (m < hi && !isRead(m))
            ++m;
        if (m == hi) {
            hi = mid; // nothing held in [mid, hi)
            continue;
        }
        if (compareOrder(m_keys[m], order) < 0)
            lo = m + 1;
        else
            hi = m;
    }
    Bracket b;
    b.above = lo;
    while (b.above < end && !isRead(b.above))
        ++b.above;
    b.below = lo - 1;
    while (b.below >= 0 && !isRead(b.below))
        --b.below;
    return b;
}

int RecordSet::placeOrder(const QVariantList &order, bool ownSlot)
{
    const Bracket b = bracket(order);
    if (b.above < rowsEnd() && compareOrder(m_keys[b.above], order) == 0) {
        m_keys[b.above] = order;
        return b.above;
    }
    if (b.above - b.below <= 1) {
        // Between neighbouring keys.
        insertSlots(b.above, 1, nullptr);
        m_keys[b.above] = order;
        return b.above;
    }
    // Among keys not read yet. The rows between the held neighbours, and
    // those of them before this one, are counted by the database; the slots
    // there are made as many. Counted from the neighbours, not from the first
    // row: rows added or removed elsewhere before them (not seen yet) would
    // put it beside a held key with rows of the database between them, and
    // those rows would never be read.
    QString lower, upper;
    QVariantList lowerParams, upperParams;
    if (b.below >= 0)
        lower = m_order.after(bindableOrder(m_keys[b.below]), &lowerParams);
    if (b.above < rowsEnd())
        upper = m_order.before(bindableOrder(m_keys[b.above]), &upperParams);
    const auto both = [](const QString &x, const QString &y) {
        if (x.isEmpty() || y.isEmpty())
            return x.isEmpty() ? y : x;
        return QLatin1Char('(') + x + QLatin1String(") AND (") + y + QLatin1Char(')');
    };
    QVariantList beforeParams = lowerParams;
    const QString before = both(lower, m_order.before(bindableOrder(order), &beforeParams));
    const std::optional<int> rows = countRows(both(lower, upper), lowerParams + upperParams);
    const std::optional<int> ahead = countRows(before, beforeParams);
    const int gap = b.above - b.below - 1;
    if (!rows || !ahead) {
        // Not counted: in the gap with a slot not read on each side, so the
        // rows around it are still read (and fitted) as they are asked for.
        insertSlots(b.below + 1, ownSlot ? 1 : 2, nullptr);
        m_keys[b.below + 2] = order;
        return b.below + 2;
    }
    // The row itself is among those counted, unless it is not stored (yet).
    const int wanted = std::max(*rows, *ahead + 1);
    if (wanted > gap)
        insertSlots(b.below + 1, wanted - gap, nullptr);
    else if (wanted < gap)
        removeSlots(b.below + 1, gap - wanted, nullptr);
    const int at = b.below + 1 + *ahead;
    m_keys[at] = order;
    return at;
}

int RecordSet::place(const Row &row, bool ownSlot)
{
    m_cache.insert(keyText(keyOf(row)), row);
    return placeOrder(orderOf(row), ownSlot);
}

void RecordSet::insertSlots(int at, int n, int *tracked)
{
    if (n <= 0)
        return;
    m_keys.insert(at, n, QVariantList());
    if (m_current >= at)
        m_current += n;
    if (m_insertAt >= at)
        m_insertAt += n;
    if (tracked && *tracked >= at)
        *tracked += n;
}

void RecordSet::removeSlots(int at, int n, int *tracked)
{
    if (n <= 0)
        return;
    // Only slots not read yet are removed this way.
    m_keys.remove(at, n);
    auto follow = [at, n](int &index) {
        if (index >= at + n)
            index -= n;
        else if (index >= at)
            index = at; // the row that now stands there
    };
    follow(m_current);
    if (m_insertAt >= 0)
        follow(m_insertAt);
    if (tracked)
        follow(*tracked);
}

void RecordSet::ensureRead(int *index) const
{
    if (m_hasMaster || *index < 0 || *index >= rowsEnd() || isRead(*index))
        return;
    auto *self = const_cast<RecordSet *>(this);
    const qsizetype before = m_keys.size();
    self->fill(index);
    *index = std::min(*index, rowsEnd() - 1);
    if (m_keys.size() != before && !m_resetPending) {
        // Rows added or removed elsewhere were found while reading: a view
        // showing the set counts again once this read is over.
        self->m_resetPending = true;
        QMetaObject::invokeMethod(
            self,
            [self] {
                self->m_resetPending = false;
                Q_EMIT self->rowsReset();
            },
            Qt::QueuedConnection);
    }
}

void RecordSet::fill(int *index)
{
    const int end = rowsEnd();
    const int i = *index;
    int from = i, to = i + 1; // the run of keys not read yet around i
    while (from > 0 && !isRead(from - 1))
        --from;
    while (to < end && !isRead(to))
        ++to;
    const int half = kKeyPage / 2;
    if (i - from < kKeyPage)
        fillForward(from, to, std::min(to - 1, i + half), index);
    else if (to - 1 - i < kKeyPage)
        fillBackward(from, to, std::max(from, i - half), index);
    else if (!fillAt(from, to, std::max(from, i - half), std::min(to, i + half), index))
        readWholeKeys(index);
}

void RecordSet::fillForward(int from, int to, int upTo, int *tracked)
{
    // The rows after the key held before the run (or the first rows), one
    // more than asked for to see where the held keys go on.
    QVariantList params;
    const QString after = from > 0 ? m_order.after(bindableOrder(m_keys[from - 1]), &params) : QString();
    const int want = upTo - from + 2;
    QVector<QVariantList> rows;
    if (!readOrders(after, params, false, want, &rows))
        return;
    int end = to;
    const bool bounded = end < rowsEnd();
    int j = from;
    for (const QVariantList &r : rows) {
        if (bounded && compareOrder(r, m_keys[end]) >= 0) {
            // The held keys go on here: the slots left were rows gone meanwhile.
            removeSlots(j, end - j, tracked);
            return;
        }
        if (j == end) {
            insertSlots(j, 1, tracked); // a row added meanwhile
            ++end;
        }
        m_keys[j++] = r;
    }
    if (rows.size() < want)
        removeSlots(j, end - j, tracked); // no row after the last one read
    else if (bounded && j == end)
        insertSlots(j, 1, tracked); // rows added meanwhile: more may stand before the held keys
}

void RecordSet::fillBackward(int from, int to, int downTo, int *tracked)
{
    // The mirror of fillForward: rows before the key held after the run (or
    // the last rows), nearest first.
    QVariantList params;
    const QString before = to < rowsEnd() ? m_order.before(bindableOrder(m_keys[to]), &params) : QString();
    const int want = to - 1 - downTo + 2;
    QVector<QVariantList> rows;
    if (!readOrders(before, params, true, want, &rows))
        return;
    const bool bounded = from > 0;
    int j = to - 1;
    for (const QVariantList &r : rows) {
        if (bounded && compareOrder(r, m_keys[from - 1]) <= 0) {
            removeSlots(from, j - from + 1, tracked);
            return;
        }
        if (j < from) {
            insertSlots(from, 1, tracked); // a row added meanwhile, before those placed
            m_keys[from] = r;
            continue;
        }
        m_keys[j--] = r;
    }
    if (rows.size() < want)
        removeSlots(from, j - from + 1, tracked);
    else if (bounded && j < from)
        insertSlots(from, 1, tracked); // rows added meanwhile: more may stand after the held keys
}

bool RecordSet::fillAt(int gapFrom, int gapTo, int from, int to, int *tracked)
{
    // Far from any key held: the page by its place in the order. It must fit
    // between the keys held around it; rows added or removed elsewhere since
    // the count may have moved it, and then every key is read again.
    Q_UNUSED(tracked);
    QVector<QVariantList> rows;
    if (!readOrders(QString(), {}, false, to - from, &rows, from) || rows.size() != to - from)
        return false;
    if (gapFrom > 0 && compareOrder(rows.first(), m_keys[gapFrom - 1]) <= 0)
        return false;
    if (gapTo < rowsEnd() && compareOrder(rows.last(), m_keys[gapTo]) >= 0)
        return false;
    for (int k = 0; k < rows.size(); ++k)
        m_keys[from + k] = rows[k];
    return true;
}

void RecordSet::readWholeKeys(int *tracked)
{
    const QVariantList current = currentKey();
    QVector<QVariantList> keys;
    if (!readOrders(QString(), {}, false, -1, &keys))
        return;
    const bool inserting = m_insertAt >= 0;
    const int old = m_current;
    m_keys = std::move(keys);
    m_insertAt = -1;
    if (inserting) {
        m_keys.append(QVariantList());
        m_insertAt = int(m_keys.size()) - 1;
        m_current = m_insertAt;
    } else if (!current.isEmpty()) {
        m_current = findKey(current, m_current);
        if (m_current < 0 && !m_keys.isEmpty())
            m_current = std::clamp(old, 0, int(m_keys.size()) - 1);
    }
    *tracked = std::clamp(*tracked, 0, std::max(0, rowsEnd() - 1));
}

bool RecordSet::sameKey(int index, const QVariantList &key) const
{
    if (index < 0 || index >= m_keys.size() || m_keys[index].isEmpty())
        return false;
    for (int i = 0; i < m_keyInOrder.size(); ++i)
        if (m_keys[index].value(m_keyInOrder[i]) != key.value(i))
            return false;
    return true;
}

int RecordSet::findKey(const QVariantList &key, int hint) const
{
    for (int i : {hint, hint + 1, hint - 1})
        if (sameKey(i, key))
            return i;
    if (m_orderIsKey) {
        // Ordered by the key itself: a binary search is the whole answer.
        QVariantList order(m_keyInOrder.size());
        for (int i = 0; i < m_keyInOrder.size(); ++i)
            order[m_keyInOrder[i]] = key.value(i);
        const int at = bracket(order).above;
        return sameKey(at, key) ? at : -1;
    }
    for (int i = 0; i < m_keys.size(); ++i)
        if (sameKey(i, key))
            return i;
    return -1;
}

void RecordSet::dropAt(int index)
{
    if (index < 0 || index >= m_keys.size())
        return;
    if (!m_keys[index].isEmpty())
        m_cache.remove(keyText(keyAt(index)));
    m_keys.removeAt(index);
    if (m_insertAt == index)
        m_insertAt = -1;
    else if (m_insertAt > index)
        --m_insertAt;
}

void RecordSet::readCurrent()
{
    if (m_hasMaster)
        return; // read whole with the master
    while (m_current >= 0 && m_current < rowsEnd()) {
        if (!isRead(m_current)) {
            int at = m_current;
            m_current = -1; // not held while the keys around it are read
            ensureRead(&at);
            m_current = at;
            if (!isRead(m_current))
                return; // not read (an error), or no row is left
        }
        Row fresh;
        bool error = false;
        if (readRow(keyAt(m_current), &fresh, false, &error)) {
            m_cache.insert(keyText(keyAt(m_current)), fresh);
            return;
        }
        if (error)
            return; // not read, but not known to be gone either
        // Deleted elsewhere: its key goes, the row now here is taken.
        dropAt(m_current);
        m_current = m_keys.isEmpty() ? -1 : std::min(m_current, int(m_keys.size()) - 1);
        Q_EMIT rowsReset();
    }
}

bool RecordSet::open(Start at, const QList<QVariantList> *known)
{
    // A first read is a refresh that has no row to keep: it starts at the
    // first (or the last) row.
    const int previous = m_current;
    m_current = -1;
    if (refreshAt(at, previous, m_hasMaster ? known : nullptr))
        return true;
    m_current = previous;
    return false;
}

bool RecordSet::refresh()
{
    return refreshAt(Start::First, m_current);
}

bool RecordSet::refreshAt(Start at, int shownBefore, const QList<QVariantList> *known)
{
    const QVariantList key = m_state == State::Insert ? QVariantList() : currentKey();
    const QVariantList oldOrder = isRead(m_current) ? m_keys[m_current] : QVariantList();
    const int oldIndex = m_current;
    m_error.clear();
    m_errorKind = DbErrorKind::None;
    if (m_hasMaster) {
        const QVector<QVariantList> oldKeys = m_keys;
        const QHash<QString, Row> oldRows = m_cache;
        const bool wasBrowsing = m_state == State::Browse;
        if (!readAll(known))
            return false;
        m_insertAt = -1;
        m_current = key.isEmpty() ? -1 : findKey(key, oldIndex);
        if (m_current < 0 && !m_keys.isEmpty())
            m_current = std::clamp(oldIndex, 0, int(m_keys.size()) - 1);
        // Read again and found as they were (the lines of a document just
        // approved, say): nothing to tell, so nothing is laid out again.
        if (wasBrowsing && m_current == shownBefore && m_keys == oldKeys && m_cache == oldRows)
            return true;
    } else {
        // The current row's place now (or where it stood, when it is gone).
        Row fresh;
        bool exists = false;
        if (!key.isEmpty()) {
            bool error = false;
            exists = readRow(key, &fresh, true, &error);
            if (error)
                return false;
        }
        if (!readKeys(exists ? orderOf(fresh) : oldOrder, exists, at))
            return false;
        if (exists)
            m_cache.insert(keyText(key), fresh);
    }
    m_state = State::Browse;
    m_dirty.clear();
    readCurrent();
    Q_EMIT rowsReset();
    Q_EMIT stateChanged();
    Q_EMIT currentChanged();
    return true;
}

bool RecordSet::refreshCurrent()
{
    if (isEditing() || m_current < 0 || m_current >= m_keys.size())
        return false;
    return reread(currentKey());
}

bool RecordSet::reread(const QVariantList &key, bool makeCurrent, const QVariantList *known)
{
    if (m_state == State::Inactive || key.isEmpty())
        return false;
    if (m_hasMaster && m_masterValue.isNull())
        return false;
    if (makeCurrent && isEditing())
        cancel(); // as moving does
    QVariantList current = currentKey();
    const int oldIndex = m_current;
    const int oldCount = int(m_keys.size());
    const int oldAt = findKey(key, m_current);
    const QVariantList oldOrder = oldAt >= 0 ? m_keys[oldAt] : QVariantList();
    Row fresh;
    bool error = false;
    bool exists = false;
    if (known && known->size() == m_columns.size()) {
        fresh.resize(m_columns.size());
        for (int i = 0; i < m_columns.size(); ++i)
            fresh[i] = normalise(&m_table->columns[i], known->at(i));
        exists = true;
    } else {
        exists = readRow(key, &fresh, true, &error);
    }
    if (error)
        return false;
    int newAt = -1;
    if (oldAt >= 0 && exists && compareOrder(oldOrder, orderOf(fresh)) == 0) {
        newAt = oldAt; // in place: only its values changed
        m_keys[oldAt] = orderOf(fresh);
        m_cache.insert(keyText(key), fresh);
    } else {
        dropAt(oldAt);
        // A key not held may be one of those counted and not read yet.
        if (exists)
            newAt = place(fresh, oldAt < 0);
    }
    if (makeCurrent && exists)
        current = key; // just read: no second read to move there
    m_current = current.isEmpty() ? -1 : findKey(current, oldIndex);
    if (m_current < 0 && !m_keys.isEmpty())
        m_current = std::clamp(oldIndex, 0, int(m_keys.size()) - 1);
    const bool moved = m_keys.size() != oldCount || newAt != oldAt;
    if (moved) {
        if (!current.isEmpty() && m_current >= 0 && keyText(current) != keyText(currentKey()))
            readCurrent(); // the current row went: the one now here is read
        Q_EMIT rowsReset();
    }
    if (moved || m_current != oldIndex)
        Q_EMIT currentChanged();
    else if (exists && newAt == m_current)
        Q_EMIT valueChanged(QString()); // every field of the current row, said once
    return exists;
}

void RecordSet::close()
{
    m_keys.clear();
    m_insertAt = -1;
    m_cache.clear();
    m_current = -1;
    m_state = State::Inactive;
    m_dirty.clear();
    Q_EMIT rowsReset();
    Q_EMIT stateChanged();
    Q_EMIT currentChanged();
}

void RecordSet::moveTo(int index)
{
    if (m_keys.isEmpty())
        return;
    index = std::clamp(index, 0, int(m_keys.size()) - 1);
    if (isEditing())
        cancel();
    if (m_keys.isEmpty())
        return;
    index = std::clamp(index, 0, int(m_keys.size()) - 1);
    if (index == m_current)
        return;
    ensureRead(&index);
    if (index < 0 || index == m_current)
        return;
    m_current = index;
    // The row shown is read again: another workstation may have changed it.
    readCurrent();
    Q_EMIT currentChanged();
}

bool RecordSet::locate(const QString &field, const QString &text, bool prefix)
{
    const int col = columnIndex(field);
    if (col < 0)
        return false;
    const int inOrder = int(m_orderColumns.indexOf(col));
    bool whole = m_hasMaster;
    if (inOrder >= 0 && !whole) {
        whole = true;
        for (int i = 0; i < rowsEnd() && whole; ++i)
            whole = isRead(i);
    }
    if (whole) {
        // On the keys held whole (or the detail rows).
        auto hit = [&](const QString &v) {
            return prefix ? v.startsWith(text, Qt::CaseInsensitive) : v.compare(text, Qt::CaseInsensitive) == 0;
        };
        for (int i = 0; i < m_keys.size(); ++i) {
            if (m_keys[i].isEmpty())
                continue;
            const QString v = inOrder >= 0 ? m_keys[i].value(inOrder).toString() : rowAt(i).value(col).toString();
            if (hit(v)) {
                moveTo(i);
                return true;
            }
        }
        if (m_hasMaster || inOrder >= 0)
            return false;
    }
    // The database finds the first row that matches in this set's order.
    const bool pg = Dialect::of(m_db).backend() == Backend::Postgres;
    QString pattern;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            pattern += QLatin1Char('\\');
        pattern += c;
    }
    if (prefix)
        pattern += QLatin1Char('%');
    const QString condition = m_columns[col] + (pg ? QLatin1String(" ILIKE ?") : QLatin1String(" LIKE ?"))
                              + QLatin1String(" ESCAPE '\\'");
    return moveToFirstWhere(condition, {pattern});
}

bool RecordSet::moveToFirstWhere(const QString &condition, const QVariantList &params)
{
    QVector<QVariantList> found;
    if (!readOrders(condition, params, false, 1, &found, 0, true) || found.isEmpty())
        return false;
    if (isEditing())
        cancel();
    // It exists, so a place among the keys not read yet is counted for it.
    moveTo(placeOrder(found.first(), true));
    return true;
}

QVariant RecordSet::value(const QString &field) const
{
    return value(m_current, field);
}

QVariant RecordSet::value(int row, const QString &field) const
{
    const int col = columnIndex(field);
    if (col < 0)
        return QVariant();
    if (isEditing() && row == m_current)
        return m_buffer.value(col);
    return rowAt(row).value(col);
}

QVariant RecordSet::storedValue(const QString &field) const
{
    const int col = columnIndex(field);
    if (col < 0 || m_state == State::Insert)
        return QVariant();
    return rowAt(m_current).value(col);
}

void RecordSet::setValue(const QString &field, const QVariant &value)
{
    const int col = columnIndex(field);
    if (col < 0)
        return;
    if (!isEditing() && !edit())
        return;
    const QVariant v = normalise(&m_table->columns[col], value);
    m_buffer[col] = v;
    m_dirty.insert(m_columns[col]);
    Q_EMIT valueChanged(m_columns[col]);
}

bool RecordSet::edit()
{
    if (m_state == State::Inactive || m_current < 0 || m_current >= m_keys.size())
        return false;
    if (isEditing())
        return true;
    m_buffer = rowAt(m_current);
    if (m_buffer.isEmpty())
        return false;
    m_dirty.clear();
    m_state = State::Edit;
    Q_EMIT stateChanged();
    return true;
}

bool RecordSet::append(const QVariantMap &values)
{
    if (m_state == State::Inactive)
        return false;
    if (isEditing())
        cancel();
    m_buffer = Row(m_columns.size());
    m_dirty.clear();
    m_keys.append(QVariantList()); // no key until it is stored
    m_current = int(m_keys.size()) - 1;
    m_insertAt = m_current;
    m_state = State::Insert;
    if (m_hasMaster)
        setValue(m_masterField, m_masterValue);
    for (auto it = values.begin(); it != values.end(); ++it) {
        const int col = columnIndex(it.key());
        if (col >= 0) {
            m_buffer[col] = normalise(&m_table->columns[col], it.value());
            m_dirty.insert(m_columns[col]);
        }
    }
    Q_EMIT rowsReset();
    Q_EMIT stateChanged();
    Q_EMIT currentChanged();
    return true;
}

bool RecordSet::post(const Guard &guard, ReadBack readBack, DetailRead *detail)
{
    m_stale = false;
    m_error.clear();
    m_errorKind = DbErrorKind::None;
    if (!isEditing())
        return true;
    const Backend backend = Dialect::of(m_db).backend();
    QStringList cols;
    QVariantList params;
    for (const QString &c : m_columns)
        if (m_dirty.contains(c) && !m_config.protectedColumns.contains(c)) {
            cols << c;
            params << bindValue(c, m_buffer[columnIndex(c)]);
        }
    QVariantList key;
    Row fresh;
    bool returned = false;
    const bool inserting = m_state == State::Insert;
    if (inserting) {
        const ColumnDef *ident = m_table->identityColumn();
        QString sql;
        if (cols.isEmpty() && guard.condition.isEmpty()) {
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_config.table);
        } else if (cols.isEmpty()) {
            fail(QStringLiteral("nothing to insert"));
            return false;
        } else {
            QStringList marks;
            for (const QString &c : cols)
                marks << (guard.condition.isEmpty() ? QStringLiteral("?")
                                                    : Dialect::of(m_db).typedPlaceholder(*m_table->column(c)));
            // A guarded insert is an INSERT ... SELECT that inserts nothing when
            // the guard fails.
            sql = guard.condition.isEmpty()
                      ? QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(m_config.table, cols.join(QLatin1String(", ")), marks.join(QLatin1String(", ")))
                      : QStringLiteral("INSERT INTO %1 (%2) SELECT %3 WHERE %4")
                            .arg(m_config.table, cols.join(QLatin1String(", ")), marks.join(QLatin1String(", ")),
                                 guard.condition);
            params += guard.params;
        }
        const bool returning = ident && backend == Backend::Postgres;
        if (returning)
            sql += QLatin1String(" RETURNING ") + ident->name;
        CachedStatement st(m_db, sql);
        if (!run(st, params))
            return false;
        QSqlQuery &q = st.query();
        if (!guard.condition.isEmpty() && q.numRowsAffected() == 0) {
            m_stale = true;
            fail(QStringLiteral("stale"));
            return false;
        }
        if (ident) {
            const QVariant id = returning ? (q.next() ? q.value(0) : QVariant()) : q.lastInsertId();
            m_buffer[columnIndex(ident->name)] = id.toInt();
        }
        key = keyOf(m_buffer);
    } else {
        if (cols.isEmpty()) {
            cancel();
            return true;
        }
        const QVariantList oldKey = currentKey();
        QStringList sets;
        for (const QString &c : cols)
            sets << c + QLatin1String(" = ?");
        returned = readBack == ReadBack::Returned;
        if (!writeByKey(QStringLiteral("UPDATE %1 SET %2").arg(m_config.table, sets.join(QLatin1String(", "))), params,
                        oldKey, guard, returned ? &fresh : nullptr, returned ? detail : nullptr))
            return false;
        key = keyOf(m_buffer);
    }
    // What the database made of the row: defaults, identities, trigger results.
    if (!returned && !readRow(key, &fresh))
        fresh = m_buffer;
    // The placeholder (or the row as it was) gives way to the stored row: a
    // detail row stays where the grid shows it, a keyed row goes where its
    // order puts it (a new or renumbered document, say).
    const int at = m_current;
    if (!inserting && !m_hasMaster && at >= 0 && at < m_keys.size() && !m_keys[at].isEmpty()
        && compareOrder(m_keys[at], orderOf(fresh)) == 0) {
        // Its place in the order did not change (a state or a value written):
        // it stays, without finding its place again among keys not read yet.
        m_keys[at] = orderOf(fresh);
        m_cache.insert(keyText(key), fresh);
    } else {
        dropAt(at);
        if (m_hasMaster) {
            m_keys.insert(at, orderOf(fresh));
            m_cache.insert(keyText(key), fresh);
            m_current = at;
        } else {
            m_current = place(fresh);
        }
    }
    m_dirty.clear();
    m_state = State::Browse;
    Q_EMIT rowsReset();
    Q_EMIT stateChanged();
    Q_EMIT currentChanged();
    return true;
}

void RecordSet::cancel()
{
    if (!isEditing())
        return;
    const bool inserting = m_state == State::Insert;
    m_state = State::Browse;
    m_dirty.clear();
    m_buffer.clear();
    if (inserting) {
        m_keys.removeAt(m_current);
        m_insertAt = -1;
        m_current = m_keys.isEmpty() ? -1 : std::min(m_current, int(m_keys.size()) - 1);
        if (m_current >= 0 && !isRead(m_current))
            readCurrent(); // the row now here is not read yet
        Q_EMIT rowsReset();
    }
    Q_EMIT stateChanged();
    Q_EMIT currentChanged();
}

bool RecordSet::removeCurrent(const Guard &guard)
{
    m_stale = false;
    if (isEditing())
        cancel();
    if (m_current < 0 || m_current >= m_keys.size())
        return false;
    if (!writeByKey(QStringLiteral("DELETE FROM %1").arg(m_config.table), {}, currentKey(), guard))
        return false;
    dropAt(m_current);
    m_current = m_keys.isEmpty() ? -1 : std::min(m_current, int(m_keys.size()) - 1);
    readCurrent();
    Q_EMIT rowsReset();
    Q_EMIT currentChanged();
    return true;
}

bool RecordSet::writeByKey(const QString &statement, const QVariantList &params, const QVariantList &key,
                           const Guard &guard, Row *returned, DetailRead *detail)
{
    QStringList conditions;
    for (const QString &k : m_config.keyColumns)
        conditions << k + QLatin1String(" = ?");
    if (!guard.condition.isEmpty())
        conditions << QLatin1Char('(') + guard.condition + QLatin1Char(')');
    QVariantList values = params;
    for (int i = 0; i < key.size(); ++i)
        values << bindValue(m_config.keyColumns[i], key[i]);
    values += guard.params;
    QString sql = statement + QLatin1String(" WHERE ") + conditions.join(QLatin1String(" AND "));
    if (returned)
        sql += QLatin1String(" RETURNING ") + m_columns.join(QLatin1String(", "));
    // The detail rows join the written row, numbered in their own order (a
    // detail set without rows still leaves the written row, with NULLs).
    const RecordSet *d = detail && detail->detail && returned && Dialect::of(m_db).writesInWith()
                                 && detail->detail->m_hasMaster && !detail->detail->m_masterValue.isNull()
                             ? detail->detail
                             : nullptr;
    if (d) {
        QStringList shown;
        for (const QString &c : d->m_columns)
            shown << QLatin1String("d.") + c;
        sql = QStringLiteral("WITH w AS (%1) SELECT w.*, %2, d.n_ FROM w LEFT JOIN (%3) d ON 1 = 1 ORDER BY d.n_")
                  .arg(sql, shown.join(QLatin1String(", ")),
                       d->selectFrom(d->m_columns.join(QLatin1String(", ")) + QLatin1String(", ROW_NUMBER() OVER (ORDER BY ")
                                         + d->m_order.orderBy() + QLatin1String(") AS n_"),
                                     &values));
    }
    CachedStatement st(m_db, sql);
    if (!run(st, values))
        return false;
    QSqlQuery &q = st.query();
    // The key is unique: the row returned is the one written, none means none was.
    const bool written = returned ? q.next() : q.numRowsAffected() != 0;
    if (written && returned) {
        returned->resize(m_columns.size());
        for (int i = 0; i < m_columns.size(); ++i)
            (*returned)[i] = normalise(&m_table->columns[i], q.value(i));
    }
    if (written && d) {
        detail->rows.clear();
        const int at = int(m_columns.size());
        const int n = int(d->m_columns.size());
        do {
            if (q.value(at + n).isNull())
                continue; // no detail row
            QVariantList row(n);
            for (int i = 0; i < n; ++i)
                row[i] = d->normalise(&d->m_table->columns[i], q.value(at + i));
            detail->rows << row;
        } while (q.next());
        detail->read = true;
    }
    // No row met key and guard: someone else changed (or posted) it first.
    if (!written) {
        m_stale = true;
        fail(QStringLiteral("stale"), DbErrorKind::Other);
        return false;
    }
    return true;
}

// Binds and runs a kept statement; a refusal becomes the set's error.
bool RecordSet::run(CachedStatement &st, const QVariantList &params) const
{
    if (st.exec(params))
        return true;
    const QSqlError e = st.query().lastError();
    fail(errorText(e), classifyError(e, Dialect::of(m_db).backend()));
    return false;
}

QVariant RecordSet::scalar(const QString &sql, const QVariantList &params, bool *ok) const
{
    CachedStatement st(m_db, sql);
    const bool done = run(st, params);
    if (ok)
        *ok = done;
    if (!done)
        return QVariant();
    return st.query().next() ? st.query().value(0) : QVariant();
}

bool RecordSet::exec(const QString &sql, const QVariantList &params, int *rowsAffected)
{
    CachedStatement st(m_db, sql);
    if (!run(st, params))
        return false;
    if (rowsAffected)
        *rowsAffected = st.query().numRowsAffected();
    return true;
}

} // namespace tevaro
