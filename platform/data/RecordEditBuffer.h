#pragma once

#include "RecordTable.h"

#include <QSet>

namespace tevaro {

enum class RecordState { Inactive, Browse, Edit, Insert };

// The state of a record set and its one-row edit buffer: the row being
// edited or inserted and the columns set in it since.
class RecordEditBuffer
{
public:
    using Row = RecordTable::Row;

    RecordState state() const { return m_state; }
    void setState(RecordState state) { m_state = state; }
    bool isEditing() const { return m_state == RecordState::Edit || m_state == RecordState::Insert; }
    bool isInserting() const { return m_state == RecordState::Insert; }

    // A stored row taken into the buffer, or a new one of `columns` NULLs.
    void startEdit(const Row &row)
    {
        m_row = row;
        m_changed.clear();
        m_state = RecordState::Edit;
    }
    void startInsert(int columns)
    {
        m_row = Row(columns);
        m_changed.clear();
        m_state = RecordState::Insert;
    }
    // A value set as if typed: the column counts as changed.
    void set(int column, const QString &name, const QVariant &value)
    {
        m_row[column] = value;
        m_changed.insert(name);
    }
    // A value the database gave the row (its identity): not a change to write.
    void put(int column, const QVariant &value) { m_row[column] = value; }
    // Back to browsing: the pending changes are done with.
    void finish()
    {
        m_changed.clear();
        m_state = RecordState::Browse;
    }
    void discard()
    {
        m_state = RecordState::Browse;
        m_changed.clear();
        m_row.clear();
    }
    void forgetChanges() { m_changed.clear(); }

    const Row &row() const { return m_row; }
    QVariant value(int column) const { return m_row.value(column); }
    // Lower-cased names of the columns set.
    const QSet<QString> &changed() const { return m_changed; }
    bool isModified() const { return !m_changed.isEmpty(); }
    bool isModified(const QString &field) const { return m_changed.contains(field.toLower()); }

private:
    RecordState m_state = RecordState::Inactive;
    Row m_row;
    QSet<QString> m_changed;
};

} // namespace tevaro
