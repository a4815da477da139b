#pragma once

#include "ArchiveKind.h"
#include "BlockQueryModel.h"
#include "RecordSet.h"

#include <QObject>
#include <memory>

namespace tevaro {

// The one copy of an archive that its list, edit window and print dialog work
// on: the rows (read in blocks as the grid shows them, ordered by code, so a
// list of 100,000 goods opens as fast as one of ten), a current row, and a
// one-row edit buffer with the data-aware states: browse, edit, insert; post
// writes only the changed columns by key, cancel drops them. Leaving a row
// posts its pending change first, as a data-aware grid does.
class ArchiveTable : public QObject
{
    Q_OBJECT
public:
    ArchiveTable(QSqlDatabase db, const ArchiveListKind &kind, QObject *parent = nullptr);

    const ArchiveListKind &kind() const { return m_kind; }
    BlockQueryModel &rows() { return m_rows; }
    QSqlDatabase database() const { return m_db; }
    const TableDef &tableDef() const { return m_row.table(); }

    bool open();
    // Reads the rows again; the current row stays on its key where it still exists.
    bool refresh();

    int count() const { return m_rows.rowCount(); }
    bool isEmpty() const { return count() == 0 && !isInserting(); }
    // Current row in the list's order; while inserting, count() (the new row after the last).
    int currentRow() const { return m_current; }
    bool atBeginning() const { return m_current <= 0; }
    bool atEnd() const { return m_current >= count() - 1; }

    // Posts a pending change first; false (and no move) when that post fails.
    bool moveTo(int row);
    bool first() { return moveTo(0); }
    bool prior() { return moveTo(m_current - 1); }
    bool next() { return moveTo(m_current + 1); }
    bool last() { return moveTo(count() - 1); }
    // First row whose field begins with (or equals) the text, without regard to case.
    bool locate(const QString &field, const QString &text, bool prefix = false);
    // Orders and filters the rows in the database (grid columns as the kind
    // lists them); the current row stays where it is still listed. False when
    // a pending change cannot be written first.
    bool arrange(const QList<QPair<int, Qt::SortOrder>> &sort, const QHash<int, QString> &filters);

    RecordSet::State state() const { return m_row.state(); }
    bool isEditing() const { return m_row.isEditing(); }
    bool isInserting() const { return m_row.state() == RecordSet::State::Insert; }

    QVariant value(const QString &field) const;
    QString text(const QString &field) const;
    // A value of any row (the edit buffer for the current one while editing).
    QVariant value(int row, const QString &field) const;
    // Puts the current row into edit first.
    void setValue(const QString &field, const QVariant &value);
    bool isModified(const QString &field) const { return m_row.isModified(field); }

    bool edit();
    bool append(const QVariantMap &values = {});
    bool post();
    void cancel();
    // Deletes the current row (with the kind's in-use checks and what goes
    // with it, in one transaction). False with inUse() set when something still
    // names the row, or lastError() when the database refused.
    bool removeCurrent();
    bool inUse() const { return m_inUse; }

    QString lastError() const { return m_error; }
    DbErrorKind lastErrorKind() const { return m_errorKind; }

    // One scalar through the archive's connection (the work queries of NewCode).
    QVariant scalar(const QString &sql, const QVariantList &params, bool *ok = nullptr) const;

Q_SIGNALS:
    void currentChanged();
    void rowsChanged();
    void stateChanged();
    void valueChanged(const QString &field);
    // The dataset events the edit window keeps its buttons by.
    void editStarted();   // browse → edit
    void inserted();      // a new row
    void posted();
    void cancelled();

private:
    void bindRow(const QVariantList &key);
    QVariantList keyOf(int row) const;
    bool setError(const QString &text, DbErrorKind kind = DbErrorKind::Other);

    QSqlDatabase m_db;
    const ArchiveListKind &m_kind;
    BlockQueryModel m_rows;
    RecordSet m_row;
    int m_current = -1;
    QString m_error;
    DbErrorKind m_errorKind = DbErrorKind::None;
    bool m_inUse = false;
    RecordSet::State m_lastState = RecordSet::State::Inactive;
};

// The grid columns of a kind as the block model shows them.
QList<QueryRowsModel::Column> archiveColumns(const ArchiveListKind &kind);

} // namespace tevaro
