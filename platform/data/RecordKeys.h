#pragma once

#include "RecordTable.h"

#include <QHash>
#include <QVector>

#include <functional>

namespace tevaro {

// The ordered keys of a record set and the rows read by them, with the index
// of the current row. Of a large set only the keys near the rows asked for
// are held: the keys are read from the first or the last row, a small set
// whole, and the rows of a larger one counted (a refresh reads a page around
// the current row's place); more keys are read by keyset from the nearest
// keys held as other rows are asked for (by OFFSET only for a jump far from
// any), and rows by key when they are asked for (in blocks, for a grid), only
// a bounded number of them kept. Keys read later are fitted to those held, so
// rows added or removed elsewhere meanwhile neither repeat nor leave holes.
// A detail set's few rows are read whole.
//
// An index moves with the row it names when keys come or go before it; the
// row being inserted holds an empty key and stands after every stored row.
class RecordKeys
{
public:
    using Row = RecordTable::Row;

    explicit RecordKeys(const RecordTable &table);

    // Called when reading rows found keys added or removed elsewhere.
    void onKeysMoved(std::function<void()> told) { m_keysMoved = std::move(told); }

    int count() const { return int(m_keys.size()); }
    bool isEmpty() const { return m_keys.isEmpty(); }
    int current() const { return m_current; }
    void setCurrent(int index) { m_current = index; }
    bool isRead(int index) const { return index >= 0 && index < m_keys.size() && !m_keys[index].isEmpty(); }
    // Index past the last stored row (the row being inserted stands after it).
    int rowsEnd() const { return m_insertAt >= 0 ? m_insertAt : int(m_keys.size()); }
    const QVariantList &orderAt(int index) const { return m_keys[index]; }
    const QVector<QVariantList> &orders() const { return m_keys; }
    const QHash<QString, Row> &cachedRows() const { return m_cache; }
    QVariantList keyAt(int index) const;
    QVariantList currentKey() const { return keyAt(m_current); }
    // Index of a key, looked for at `hint` and its neighbours first.
    int findKey(const QVariantList &key, int hint) const;

    // A detail set: its rows whole (`known`: as read with the master row).
    bool readAll(const QList<QVariantList> *known);
    // The keys read anew: the rows counted and a page of keys around the
    // place of `order` (or from the first or the last row when it is empty).
    bool readKeys(const QVariantList &order, bool exists, bool fromEnd);
    // Reads the key at *index (and its neighbours) when it is not held yet;
    // *index follows the row it named when keys come or go meanwhile.
    void ensureRead(int *index) const;
    // The row at an index (the row being inserted excepted), read when not kept.
    const Row &rowAt(int index) const;

    void keep(const QVariantList &key, const Row &row) { m_cache.insert(RecordTable::keyText(key), row); }
    // The row at `at` read again, its place in the order unchanged.
    void replaceAt(int at, const QVariantList &key, const Row &row);
    // A detail row put at `at` as it stands in the grid.
    void insertAt(int at, const QVariantList &key, const Row &row);
    // Puts the row (not among the keys) in place and returns its index.
    int place(const Row &row, bool ownSlot = false);
    // Puts this order tuple among the keys: where it is held, between
    // neighbouring keys, or at its counted place among keys not read yet
    // (`ownSlot`: the row may be counted there already; the rows between
    // the held neighbours tell). Returns its index.
    int placeOrder(const QVariantList &order, bool ownSlot);
    void dropAt(int index);
    // A row being inserted, after the last one; it becomes the current row.
    void appendInserted();
    void removeInserted();
    void clear();

private:
    // The keys held around an order tuple: the last held before it and the
    // first held at or after it (-1 / rowsEnd() when none).
    struct Bracket
    {
        int below = -1;
        int above = 0;
    };
    Bracket bracket(const QVariantList &order) const;
    void fill(int *index);
    void fillForward(int from, int to, int upTo, int *tracked);
    void fillBackward(int from, int to, int downTo, int *tracked);
    bool fillAt(int gapFrom, int gapTo, int from, int to, int *tracked);
    // Every key read again (the current row kept by its key).
    void readWholeKeys(int *tracked);
    void insertSlots(int at, int n, int *tracked);
    void removeSlots(int at, int n, int *tracked);
    bool sameKey(int index, const QVariantList &key) const;
    void trimCache() const;

    const RecordTable &m_t;
    // Order tuples of the rows, in order; empty: not read yet, or the row
    // being inserted (at m_insertAt, always the last).
    QVector<QVariantList> m_keys;
    int m_insertAt = -1;
    mutable QHash<QString, Row> m_cache;   // rows read, by key text
    int m_current = -1;
    std::function<void()> m_keysMoved;
};

} // namespace tevaro
