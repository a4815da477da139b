#pragma once

#include "RecordTable.h"

#include <QSet>

namespace tevaro {

// Writes one row of a record set's table: inserts it, or updates or deletes
// it by its key, writing only the columns set in it and never those the
// database keeps (triggers), under an optional guard. A write that meets no
// row (the guard failed, or the row is gone) is stale. After a write the row
// is read back as the database holds it, or taken as the statement returned it.
class RecordWriter
{
public:
    using Row = RecordTable::Row;

    // A detail set's rows read by the statement that updates the master row
    // (the server's data-modifying WITH): the rows the statement began with.
    struct DetailRows
    {
        const RecordTable *table = nullptr;
        bool read = false;
        QList<QVariantList> rows;
    };

    explicit RecordWriter(const RecordTable &table);

    bool lastWriteStale() const { return m_stale; }
    void clearStale() { m_stale = false; }

    // Whether any column set in the row is one to write.
    bool hasChanges(const QSet<QString> &changed) const;
    // Inserts the row's `changed` columns; `identity`: the identity the
    // database gave it (invalid where the table has none).
    bool insert(const Row &row, const QSet<QString> &changed, const RecordGuard &guard, QVariant *identity);
    // Updates the row stored under `key` to the row's `changed` columns. With
    // `returned`, the written row comes back from the same statement, and with
    // `detail` (where the engine can) the detail rows too.
    bool update(const QVariantList &key, const Row &row, const QSet<QString> &changed, const RecordGuard &guard,
                Row *returned = nullptr, DetailRows *detail = nullptr);
    bool remove(const QVariantList &key, const RecordGuard &guard);
    // What the database made of the row written under `key`: defaults,
    // identities, trigger results (`written` itself when it cannot be read).
    Row readBack(const QVariantList &key, const Row &written) const;

private:
    // The columns to write and their bound values, in the table's order.
    QStringList columnsToWrite(const Row &row, const QSet<QString> &changed, QVariantList *params) const;
    // Runs "UPDATE … SET …" or "DELETE FROM …" on the row with this key (and
    // the guard); a write that meets no row is stale.
    bool writeByKey(const QString &statement, const QVariantList &params, const QVariantList &key,
                    const RecordGuard &guard, Row *returned = nullptr, DetailRows *detail = nullptr);

    const RecordTable &m_t;
    bool m_stale = false;
};

} // namespace tevaro
