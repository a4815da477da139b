#include "ShownValueCache.h"

#include <QVector>
#include <algorithm>

namespace tevaro {

// The bound is at least 1, so that keep always has room after dropping.
ShownValueCache::ShownValueCache(int maxRows) : m_maxRows(std::max(1, maxRows)) {}

const QVariant *ShownValueCache::find(int row, int column, int role)
{
    const auto r = m_rows.find(row);
    if (r == m_rows.end())
        return nullptr;
    // A row hit with no value for this column and role is still marked used.
    r->used = ++m_clock;
    const auto v = r->values.constFind(keyOf(column, role));
    return v == r->values.cend() ? nullptr : &v.value();
}

void ShownValueCache::keep(int row, int column, int role, const QVariant &value)
{
    // Only a new row at the bound causes a drop; updating a kept row never does.
    if (!m_rows.contains(row) && m_rows.size() >= m_maxRows)
        dropOldest();
    Row &r = m_rows[row];
    r.used = ++m_clock;
    r.values.insert(keyOf(column, role), value);
}

void ShownValueCache::forgetRows(int first, int last)
{
    // A change over more rows than are kept: look at the kept ones instead.
    if (qint64(last) - first + 1 > m_rows.size()) {
        for (auto it = m_rows.begin(); it != m_rows.end();)
            it = (it.key() >= first && it.key() <= last) ? m_rows.erase(it) : std::next(it);
        return;
    }
    for (int r = first; r <= last; ++r)
        m_rows.remove(r);
}

void ShownValueCache::clear()
{
    m_rows.clear();
}

void ShownValueCache::dropOldest()
{
    // A quarter at a time, so dropping is not paid on every new row.
    QVector<quint64> used;
    used.reserve(m_rows.size());
    for (const Row &r : std::as_const(m_rows))
        used.append(r.used);
    // Example: 512 rows give cut = 128. The clock only rises, so used stamps are distinct and
    // exactly 128 rows, those with the smallest stamps, are dropped.
    const qsizetype cut = std::max<qsizetype>(1, used.size() / 4);
    std::nth_element(used.begin(), used.begin() + (cut - 1), used.end());
    const quint64 oldest = used[cut - 1];
    for (auto it = m_rows.begin(); it != m_rows.end();)
        it = it->used <= oldest ? m_rows.erase(it) : std::next(it);
}

} // namespace tevaro
