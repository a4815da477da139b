/*
 * Caches result blocks in two hashes under one shared bound. Plain blocks are keyed by index, and
 * group blocks by a 64-bit key that packs the group into the high half and the index into the low
 * half. Each find or put stamps a block with a rising tick, and evict drops the lowest stamp
 * across both hashes until the bound holds.
 */
#include "BlockCache.h"

#include <algorithm>

namespace tevaro {

void BlockCache::setMaxBlocks(int blocks)
{
    // The bound never drops below 2; for example, setMaxBlocks(0) gives 2. Shrinking the bound
    // evicts at once.
    m_maxBlocks = std::max(2, blocks);
    evict();
}

void BlockCache::clear()
{
    m_blocks.clear();
    m_groupBlocks.clear();
    ++m_changes;
}

int BlockCache::rows() const
{
    // Walks every held block in both hashes, so the cost grows with the number of blocks held.
    int n = 0;
    for (const Block &b : m_blocks)
        n += int(b.rows.size());
    for (const Block &b : m_groupBlocks)
        n += int(b.rows.size());
    return n;
}

template<typename Key> const BlockCache::Rows *BlockCache::touch(QHash<Key, Block> &blocks, Key key)
{
    const auto it = blocks.find(key);
    if (it == blocks.end())
        return nullptr;
    // Each touch takes a fresh, larger tick, so evict compares unique stamps.
    it->used = ++m_tick;
    return &it->rows;
}

template<typename Key> const BlockCache::Rows *BlockCache::held(const QHash<Key, Block> &blocks, Key key)
{
    const auto it = blocks.constFind(key);
    return it == blocks.constEnd() ? nullptr : &it->rows;
}

template<typename Key> const BlockCache::Rows *BlockCache::store(QHash<Key, Block> &blocks, Key key, Rows rows)
{
    blocks.insert(key, Block{std::move(rows), ++m_tick}); // the newest: never the one evicted
    ++m_changes;
    evict();
    // Found again: dropping others may move the entries of a hash.
    return held(blocks, key);
}

const BlockCache::Rows *BlockCache::find(int index)
{
    return touch(m_blocks, index);
}

const BlockCache::Rows *BlockCache::findInGroup(int group, int index)
{
    return touch(m_groupBlocks, groupKey(group, index));
}

const BlockCache::Rows *BlockCache::peek(int index) const
{
    return held(m_blocks, index);
}

const BlockCache::Rows *BlockCache::peekInGroup(int group, int index) const
{
    return held(m_groupBlocks, groupKey(group, index));
}

const BlockCache::Rows *BlockCache::put(int index, Rows rows)
{
    return store(m_blocks, index, std::move(rows));
}

const BlockCache::Rows *BlockCache::putInGroup(int group, int index, Rows rows)
{
    return store(m_groupBlocks, groupKey(group, index), std::move(rows));
}

void BlockCache::evict()
{
    // Blocks of the result and of groups share the bound; the least
    // recently used goes first.
    while (m_blocks.size() + m_groupBlocks.size() > m_maxBlocks) {
        ++m_changes;
        const auto byUse = [](const Block &a, const Block &b) { return a.used < b.used; };
        const auto oldest = std::min_element(m_blocks.begin(), m_blocks.end(), byUse);
        const auto oldestInGroup = std::min_element(m_groupBlocks.begin(), m_groupBlocks.end(), byUse);
        // Ticks are unique, so there is no tie. A group block is dropped only when it is strictly
        // older or no plain block is left. For example, with plain used 5 and group used 3, the
        // group block goes.
        if (oldestInGroup != m_groupBlocks.end() && (oldest == m_blocks.end() || oldestInGroup->used < oldest->used))
            m_groupBlocks.erase(oldestInGroup);
        else
            m_blocks.erase(oldest);
    }
}

} // namespace tevaro
