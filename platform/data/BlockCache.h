#pragma once

#include <QHash>
#include <QVariantList>
#include <QVector>

namespace tevaro {

// The rows a block model holds: blocks of the result by their index and
// blocks read within a group (by the group and the block's index in it),
// together at most a bound of blocks, the least recently used dropped first.
// A pointer to a block holds until the next block is put in.
class BlockCache
{
public:
    using Rows = QVector<QVariantList>;

    void setMaxBlocks(int blocks);
    // The block, marked the most recently used; nullptr when not held.
    const Rows *find(int index);
    const Rows *findInGroup(int group, int index);
    // The block without marking it used (to read on after it).
    const Rows *peek(int index) const;
    const Rows *peekInGroup(int group, int index) const;
    bool contains(int index) const { return m_blocks.contains(index); }
    // Holds the rows as the most recently used block; older ones go past the bound.
    const Rows *put(int index, Rows rows);
    const Rows *putInGroup(int group, int index, Rows rows);
    void clear();
    void clearGroups()
    {
        m_groupBlocks.clear();
        ++m_changes;
    }
    // Changes whenever a block comes or goes: a row found in a block holds
    // while it stays the same.
    quint64 changes() const { return m_changes; }
    // Rows held now.
    int rows() const;

private:
    struct Block
    {
        Rows rows;
        quint64 used = 0;
    };
    template<typename Key> const Rows *touch(QHash<Key, Block> &blocks, Key key);
    template<typename Key> static const Rows *held(const QHash<Key, Block> &blocks, Key key);
    template<typename Key> const Rows *store(QHash<Key, Block> &blocks, Key key, Rows rows);
    static qint64 groupKey(int group, int index) { return (qint64(group) << 32) | quint32(index); }
    void evict();

    QHash<int, Block> m_blocks;
    QHash<qint64, Block> m_groupBlocks;
    quint64 m_tick = 0;
    quint64 m_changes = 0;
    int m_maxBlocks = 8;
};

} // namespace tevaro
