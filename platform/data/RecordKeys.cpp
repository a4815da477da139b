#include "RecordKeys.h"

#include <algorithm>

namespace tevaro {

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

RecordKeys::RecordKeys(const RecordTable &table) : m_t(table) {}

QVariantList RecordKeys::keyAt(int index) const
{
    if (index < 0 || index >= m_keys.size())
        return {};
    const QVariantList &order = m_keys[index];
    if (order.isEmpty())
        return {}; // the row being inserted
    return m_t.keyOfOrder(order);
}

int RecordKeys::findKey(const QVariantList &key, int hint) const
{
    for (int i : {hint, hint + 1, hint - 1})
        if (sameKey(i, key))
            return i;
    if (m_t.orderIsKey()) {
        // Ordered by the key itself: a binary search is the whole answer.
        const int at = bracket(m_t.orderOfKey(key)).above;
        return sameKey(at, key) ? at : -1;
    }
    for (int i = 0; i < m_keys.size(); ++i)
        if (sameKey(i, key))
            return i;
    return -1;
}

bool RecordKeys::sameKey(int index, const QVariantList &key) const
{
    if (index < 0 || index >= m_keys.size() || m_keys[index].isEmpty())
        return false;
    return m_t.orderHoldsKey(m_keys[index], key);
}

bool RecordKeys::readAll(const QList<QVariantList> *known)
{
    // A detail set: its few rows whole, in order.
    m_keys.clear();
    m_cache.clear();
    if (m_t.masterValue().isNull()) {
        m_insertAt = -1;
        return true; // no master row: no detail rows
    }
    auto take = [this](const Row &row) {
        m_keys << m_t.orderOf(row);
        keep(m_t.keyOf(row), row);
    };
    if (known) {
        for (const QVariantList &row : *known)
            if (row.size() == m_t.columns().size())
                take(row);
        m_insertAt = -1;
        return true;
    }
    QList<Row> rows;
    if (!m_t.readAllRows(&rows))
        return false;
    for (const Row &row : rows)
        take(row);
    m_insertAt = -1;
    return true;
}

bool RecordKeys::readKeys(const QVariantList &order, bool exists, bool fromEnd)
{
    m_cache.clear();
    m_insertAt = -1;
    if (order.isEmpty()) {
        // From the first or the last row, one key more than a small set
        // holds: a set that ends within them is read whole, uncounted.
        QVector<QVariantList> page;
        if (!m_t.readOrders(QString(), {}, fromEnd, kWholeKeys + 1, &page))
            return false;
        if (page.size() <= kWholeKeys) {
            if (fromEnd)
                std::reverse(page.begin(), page.end());
            m_keys = std::move(page);
            m_current = m_keys.isEmpty() ? -1 : (fromEnd ? int(m_keys.size()) - 1 : 0);
            return true;
        }
        const std::optional<int> counted = m_t.countRows(QString(), {});
        if (!counted)
            return false;
        const int n = std::max(*counted, int(page.size()));
        m_keys = QVector<QVariantList>(n);
        for (int i = 0; i < page.size(); ++i)
            m_keys[fromEnd ? n - 1 - i : i] = page[i];
        m_current = fromEnd ? n - 1 : 0;
        return true;
    }
    const std::optional<int> all = m_t.countRows(QString(), {});
    if (!all)
        return false;
    if (*all <= kWholeKeys) {
        // A small set: every key at once.
        QVector<QVariantList> keys;
        if (!m_t.readOrders(QString(), {}, false, -1, &keys))
            return false;
        m_keys = std::move(keys);
        if (m_keys.isEmpty()) {
            m_current = -1;
        } else if (!order.isEmpty()) {
            const Bracket b = bracket(order);
            m_current = std::min(b.above, int(m_keys.size()) - 1);
        } else {
            m_current = fromEnd ? int(m_keys.size()) - 1 : 0;
        }
        return true;
    }
    m_keys = QVector<QVariantList>(*all);
    // A page around the place of the current key: the rows before it
    // counted, the neighbours on each side read by keyset.
    const QVariantList bound = m_t.bindableOrder(order);
    QVariantList beforeParams, afterParams;
    const QString before = m_t.order().before(bound, &beforeParams);
    const QString after = m_t.order().after(bound, &afterParams);
    const std::optional<int> place = m_t.countRows(before, beforeParams);
    QVector<QVariantList> below, above;
    if (!place || !m_t.readOrders(before, beforeParams, true, kKeyPage / 2, &below)
        || !m_t.readOrders(after, afterParams, false, kKeyPage / 2, &above))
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

void RecordKeys::ensureRead(int *index) const
{
    if (m_t.hasMaster() || *index < 0 || *index >= rowsEnd() || isRead(*index))
        return;
    auto *self = const_cast<RecordKeys *>(this);
    const qsizetype before = m_keys.size();
    self->fill(index);
    *index = std::min(*index, rowsEnd() - 1);
    if (m_keys.size() != before && m_keysMoved)
        m_keysMoved();
}

const RecordKeys::Row &RecordKeys::rowAt(int index) const
{
    static const Row none;
    if (index < 0 || index >= m_keys.size() || index == m_insertAt)
        return none;
    ensureRead(&index);
    if (!isRead(index))
        return none;
    const QString text = RecordTable::keyText(keyAt(index));
    auto it = m_cache.constFind(text);
    if (it != m_cache.constEnd())
        return *it;
    trimCache();
    // The block around the row, as a grid shows its neighbours next.
    QList<QVariantList> missing;
    const int from = index - index % kReadBlock;
    for (int i = from; i < std::min(int(m_keys.size()), from + kReadBlock); ++i)
        if (!m_keys[i].isEmpty() && !m_cache.contains(RecordTable::keyText(keyAt(i))))
            missing << keyAt(i);
    for (const Row &row : m_t.readRows(missing))
        m_cache.insert(RecordTable::keyText(m_t.keyOf(row)), row);
    it = m_cache.constFind(text);
    return it != m_cache.constEnd() ? *it : none;
}

void RecordKeys::trimCache() const
{
    if (m_t.hasMaster() || m_cache.size() <= kCacheRows)
        return;
    // Past the bound everything but the current row goes; a grid reads the
    // rows it shows again.
    const QString keep = RecordTable::keyText(keyAt(m_current));
    const Row current = m_cache.value(keep);
    m_cache.clear();
    if (!current.isEmpty())
        m_cache.insert(keep, current);
}

RecordKeys::Bracket RecordKeys::bracket(const QVariantList &order) const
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
        if (m_t.compareOrder(m_keys[m], order) < 0)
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

int RecordKeys::placeOrder(const QVariantList &order, bool ownSlot)
{
    const Bracket b = bracket(order);
    if (b.above < rowsEnd() && m_t.compareOrder(m_keys[b.above], order) == 0) {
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
        lower = m_t.order().after(m_t.bindableOrder(m_keys[b.below]), &lowerParams);
    if (b.above < rowsEnd())
        upper = m_t.order().before(m_t.bindableOrder(m_keys[b.above]), &upperParams);
    const auto both = [](const QString &x, const QString &y) {
        if (x.isEmpty() || y.isEmpty())
            return x.isEmpty() ? y : x;
        return QLatin1Char('(') + x + QLatin1String(") AND (") + y + QLatin1Char(')');
    };
    QVariantList beforeParams = lowerParams;
    const QString before = both(lower, m_t.order().before(m_t.bindableOrder(order), &beforeParams));
    const std::optional<int> rows = m_t.countRows(both(lower, upper), lowerParams + upperParams);
    const std::optional<int> ahead = m_t.countRows(before, beforeParams);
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

int RecordKeys::place(const Row &row, bool ownSlot)
{
    keep(m_t.keyOf(row), row);
    return placeOrder(m_t.orderOf(row), ownSlot);
}

void RecordKeys::insertSlots(int at, int n, int *tracked)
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

void RecordKeys::removeSlots(int at, int n, int *tracked)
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

void RecordKeys::fill(int *index)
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

void RecordKeys::fillForward(int from, int to, int upTo, int *tracked)
{
    // The rows after the key held before the run (or the first rows), one
    // more than asked for to see where the held keys go on.
    QVariantList params;
    const QString after = from > 0 ? m_t.order().after(m_t.bindableOrder(m_keys[from - 1]), &params) : QString();
    const int want = upTo - from + 2;
    QVector<QVariantList> rows;
    if (!m_t.readOrders(after, params, false, want, &rows))
        return;
    int end = to;
    const bool bounded = end < rowsEnd();
    int j = from;
    for (const QVariantList &r : rows) {
        if (bounded && m_t.compareOrder(r, m_keys[end]) >= 0) {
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

void RecordKeys::fillBackward(int from, int to, int downTo, int *tracked)
{
    // The mirror of fillForward: rows before the key held after the run (or
    // the last rows), nearest first.
    QVariantList params;
    const QString before = to < rowsEnd() ? m_t.order().before(m_t.bindableOrder(m_keys[to]), &params) : QString();
    const int want = to - 1 - downTo + 2;
    QVector<QVariantList> rows;
    if (!m_t.readOrders(before, params, true, want, &rows))
        return;
    const bool bounded = from > 0;
    int j = to - 1;
    for (const QVariantList &r : rows) {
        if (bounded && m_t.compareOrder(r, m_keys[from - 1]) <= 0) {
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

bool RecordKeys::fillAt(int gapFrom, int gapTo, int from, int to, int *tracked)
{
    // Far from any key held: the page by its place in the order. It must fit
    // between the keys held around it; rows added or removed elsewhere since
    // the count may have moved it, and then every key is read again.
    Q_UNUSED(tracked);
    QVector<QVariantList> rows;
    if (!m_t.readOrders(QString(), {}, false, to - from, &rows, from) || rows.size() != to - from)
        return false;
    if (gapFrom > 0 && m_t.compareOrder(rows.first(), m_keys[gapFrom - 1]) <= 0)
        return false;
    if (gapTo < rowsEnd() && m_t.compareOrder(rows.last(), m_keys[gapTo]) >= 0)
        return false;
    for (int k = 0; k < rows.size(); ++k)
        m_keys[from + k] = rows[k];
    return true;
}

void RecordKeys::readWholeKeys(int *tracked)
{
    const QVariantList current = currentKey();
    QVector<QVariantList> keys;
    if (!m_t.readOrders(QString(), {}, false, -1, &keys))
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

void RecordKeys::dropAt(int index)
{
    if (index < 0 || index >= m_keys.size())
        return;
    if (!m_keys[index].isEmpty())
        m_cache.remove(RecordTable::keyText(keyAt(index)));
    m_keys.removeAt(index);
    if (m_insertAt == index)
        m_insertAt = -1;
    else if (m_insertAt > index)
        --m_insertAt;
}

void RecordKeys::replaceAt(int at, const QVariantList &key, const Row &row)
{
    m_keys[at] = m_t.orderOf(row);
    keep(key, row);
}

void RecordKeys::insertAt(int at, const QVariantList &key, const Row &row)
{
    m_keys.insert(at, m_t.orderOf(row));
    keep(key, row);
}

void RecordKeys::appendInserted()
{
    m_keys.append(QVariantList()); // no key until it is stored
    m_current = int(m_keys.size()) - 1;
    m_insertAt = m_current;
}

void RecordKeys::removeInserted()
{
    m_keys.removeAt(m_current);
    m_insertAt = -1;
}

void RecordKeys::clear()
{
    m_keys.clear();
    m_insertAt = -1;
    m_cache.clear();
    m_current = -1;
}

} // namespace tevaro
