#pragma once

#include "RecordEditBuffer.h"
#include "RecordKeys.h"
#include "RecordTable.h"
#include "RecordWriter.h"

#include <QObject>

namespace tevaro {

// A table's rows with a current row and a one-row edit buffer, the way the
// data-aware windows work with them: browse, edit or insert one row, post it
// (only the columns that changed, by key) or cancel it, delete, refresh keeping
// the current key, locate. Writes can carry a guard condition (for example
// "the document is not posted"): a write that meets no row is refused as stale.
//
// It keeps the ordered keys, not the rows (RecordKeys: key order and
// reading), the pending row in a RecordEditBuffer, and writes and reads back
// through a RecordWriter; this class moves among the rows and tells what
// changed. Moving to a row reads it again, so the current row is what the
// database holds; a row found gone is dropped from the keys. After an act on
// one row reread(key) reads just that row and puts its key in place or drops
// it, so no act costs a pass over the table. A detail set (setMaster) reads
// its few rows whole.
class RecordSet : public QObject
{
    Q_OBJECT
public:
    using State = RecordState;
    using Config = RecordSetConfig;
    using Guard = RecordGuard;

    RecordSet(QSqlDatabase db, Config config, QObject *parent = nullptr);

    const Config &config() const { return m_table.config(); }
    const TableDef &table() const { return m_table.def(); }
    QSqlDatabase database() const { return m_table.database(); }

    // Master-detail: only rows whose `field` equals `value` (NULL: none).
    void setMaster(const QString &field, const QVariant &value);
    enum class Start { First, Last };
    // `known`: a detail set's rows as they were read with its master row
    // (see DetailRead), in order; none read otherwise.
    bool open(Start at = Start::First, const QList<QVariantList> *known = nullptr);
    // Reads the keys again; the current row stays on the same key when it
    // still exists.
    bool refresh();
    // Reads the current row again (values kept by the database, such as
    // totals); a row gone meanwhile is dropped and false returned.
    bool refreshCurrent();
    // Reads the row with this key again: a row that still belongs to the set
    // takes its place in the order (its key inserted or moved), one that does
    // not is dropped. The current row stays on its key while it exists, or,
    // with `makeCurrent`, moves to this row when it exists (an edit pending is
    // cancelled, as by moving). True when the row exists. `known`: the row as
    // the caller's own statement just returned it (every column, in the
    // table's order), taken instead of reading it.
    bool reread(const QVariantList &key, bool makeCurrent = false, const QVariantList *known = nullptr);
    QVariantList currentKey() const;
    int indexOfKey(const QVariantList &key) const;
    void close();

    int count() const { return m_keys.count(); }
    int currentIndex() const { return m_keys.current(); }
    bool isEmpty() const { return m_keys.isEmpty(); }
    bool atBeginning() const { return m_keys.current() <= 0; }
    bool atEnd() const { return m_keys.current() < 0 || m_keys.current() >= m_keys.count() - 1; }
    State state() const { return m_edit.state(); }
    bool isEditing() const { return m_edit.isEditing(); }

    void moveTo(int index);
    void first() { moveTo(0); }
    void prior() { moveTo(m_keys.current() - 1); }
    void next() { moveTo(m_keys.current() + 1); }
    void last() { moveTo(m_keys.count() - 1); }
    // First row whose field equals (or, `prefix`, begins with) the text, without
    // regard to case; false and no move when none does.
    bool locate(const QString &field, const QString &text, bool prefix = false);

    // Values of the current row (the edit buffer while editing). Decimal
    // columns hold tevaro::Decimal, datetime columns QDateTime.
    QVariant value(const QString &field) const;
    QVariant value(int row, const QString &field) const;
    QVariant storedValue(const QString &field) const; // before the pending edit
    bool isNull(const QString &field) const { return value(field).isNull(); }
    QString text(const QString &field) const { return value(field).toString(); }
    // Puts a browsed row into Edit first; the value is normalised to the column type.
    void setValue(const QString &field, const QVariant &value);
    bool isModified() const { return m_edit.isModified(); }
    bool isModified(const QString &field) const { return m_edit.isModified(field); }

    bool edit();
    // A new row after the last one, with the given values set (as if typed).
    bool append(const QVariantMap &values = {});
    // How a post learns what the database made of the row it wrote.
    enum class ReadBack
    {
        Again,    // read again after the write (defaults, identities, every trigger)
        Returned, // as the write returned it: for writes after which no trigger changes this row
    };
    // The rows of a detail set (lines under this set's row), read by the
    // statement that writes the row where the engine runs a write inside a
    // read (the server's data-modifying WITH): one round trip instead of two.
    // `read` says whether they were. Only for writes whose triggers change no
    // row of the detail set (the rows are those the statement began with).
    struct DetailRead
    {
        const RecordSet *detail = nullptr;
        bool read = false;
        QList<QVariantList> rows;
    };
    // Writes the pending row; false with lastError() set when the database
    // refuses it or the guard matches no row (kind Other, stale() true).
    // `detail` (with ReadBack::Returned): a detail set's rows read alongside.
    bool post(const Guard &guard = {}, ReadBack readBack = ReadBack::Again, DetailRead *detail = nullptr);
    void cancel();
    bool removeCurrent(const Guard &guard = {});

    QString lastError() const { return m_table.error(); }
    DbErrorKind lastErrorKind() const { return m_table.errorKind(); }
    bool lastWriteStale() const { return m_writer.lastWriteStale(); }

    // Reads one scalar through this set's connection (work queries of a window).
    QVariant scalar(const QString &sql, const QVariantList &params, bool *ok = nullptr) const;
    bool exec(const QString &sql, const QVariantList &params, int *rowsAffected = nullptr);

    QVariant bindValue(const QString &field, const QVariant &value) const;

Q_SIGNALS:
    void currentChanged();        // another row became current (or the rows were re-read)
    void stateChanged();          // Browse / Edit / Insert
    void valueChanged(const QString &field); // empty: every field of the current row
    void rowsReset();             // rows read, appended, removed

private:
    using Row = RecordTable::Row;
    // `shownBefore`: the row current before the read (unchanged rows with the
    // same current row are not told again).
    bool refreshAt(Start at, int shownBefore, const QList<QVariantList> *known = nullptr);
    // Moves to the first row (in this set's order) meeting the condition.
    bool moveToFirstWhere(const QString &condition, const QVariantList &params);
    // The current row read again when it is no longer fresh; a row found gone
    // is dropped and the next one taken.
    void readCurrent();

    RecordTable m_table;
    RecordKeys m_keys;
    RecordEditBuffer m_edit;
    RecordWriter m_writer;
    bool m_resetPending = false;
};

} // namespace tevaro
