#pragma once

#include "DbError.h"
#include "KeysetOrder.h"
#include "TableDef.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <QVector>

class QSqlQuery;

namespace tevaro {
class CachedStatement;
}
#include <functional>
#include <optional>

namespace tevaro {

// A table's rows with a current row and a one-row edit buffer, the way the
// data-aware windows work with them: browse, edit or insert one row, post it
// (only the columns that changed, by key) or cancel it, delete, refresh keeping
// the current key, locate. Writes can carry a guard condition (for example
// "the document is not posted"): a write that meets no row is refused as stale.
//
// It keeps the ordered keys, not the rows, and of a large set only the keys
// near the rows asked for: opening reads the keys (with the order columns)
// from the first or the last row, a small set whole, and counts the rows of
// a larger one (a refresh reads a page around the current row's place); more keys
// are read by keyset from the nearest keys held as other rows are asked for
// (by OFFSET only for a jump far from any), and rows by key when they are
// asked for (in blocks, for a grid), only a bounded number of them kept.
// Keys read later are fitted to those held, so rows added or removed
// elsewhere meanwhile neither repeat nor leave holes. Moving to a row reads
// it again, so the current row is what the database holds; a row found gone
// is dropped from the keys. After an act on one row reread(key) reads just
// that row and puts its key in place or drops it, so no act costs a pass
// over the table. A detail set (setMaster) reads its few rows whole.
class RecordSet : public QObject
{
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    struct Config
    {
        QString table;               // documented name, from our own descriptors
        QStringList keyColumns;      // how a row is written and found again
        QString orderBy;             // e.g. "id"; empty: the key columns
        QString where;               // fixed condition with '?' placeholders
        QVariantList whereParams;
        QStringList protectedColumns; // kept by the database (triggers): never written
    };

    // The guard of a write: an SQL condition (with '?' placeholders) on the row
    // written, and its parameters.
    struct Guard
    {
        QString condition;
        QVariantList params;
    };

    RecordSet(QSqlDatabase db, Config config, QObject *parent = nullptr);

    const Config &config() const { return m_config; }
    const TableDef &table() const { return *m_table; }
    QSqlDatabase database() const { return m_db; }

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

    int count() const { return int(m_keys.size()); }
    int currentIndex() const { return m_current; }
    bool isEmpty() const { return m_keys.isEmpty(); }
    bool atBeginning() const { return m_current <= 0; }
    bool atEnd() const { return m_current < 0 || m_current >= m_keys.size() - 1; }
    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }

    void moveTo(int index);
    void first() { moveTo(0); }
    void prior() { moveTo(m_current - 1); }
    void next() { moveTo(m_current + 1); }
    void last() { moveTo(int(m_keys.size()) - 1); }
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
    bool isModified() const { return !m_dirty.isEmpty(); }
    bool isModified(const QString &field) const { return m_dirty.contains(field.toLower()); }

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

    QString lastError() const { return m_error; }
    DbErrorKind lastErrorKind() const { return m_errorKind; }
    bool lastWriteStale() const { return m_stale; }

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
    bool run(CachedStatement &st, const QVariantList &params) const;
    using Row = QVector<QVariant>;
    QVariant normalise(const ColumnDef *col, const QVariant &v) const;
    // SELECT … FROM the table, with the set's own conditions (master, where).
    QString selectFrom(const QString &columns, QVariantList *params) const;
    bool readAll(const QList<QVariantList> *known = nullptr);
    // The keys read anew: the rows counted and a page of keys around the
    // current key's place (`order`, or the first or the last row).
    bool readKeys(const QVariantList &order, bool exists, Start at);
    // Order tuples of the set's rows meeting `condition`, in the set's order
    // or its reverse, at most `limit` (-1: all). `typed`: the condition holds
    // what a user typed (prepared afresh). False on error.
    bool readOrders(const QString &condition, const QVariantList &conditionParams, bool reverse, int limit,
                    QVector<QVariantList> *out, int offset = 0, bool typed = false) const;
    // Rows of the set meeting `condition`; nullopt on error.
    std::optional<int> countRows(const QString &condition, const QVariantList &conditionParams) const;
    // The set's own query text with one more condition.
    QString selectWhere(const QString &columns, const QString &condition, const QVariantList &conditionParams,
                        QVariantList *params) const;
    // An order tuple as bound values.
    QVariantList bindableOrder(const QVariantList &order) const;
    bool isRead(int index) const { return index >= 0 && index < m_keys.size() && !m_keys[index].isEmpty(); }
    // Index past the last stored row (the row being inserted stands after it).
    int rowsEnd() const { return m_insertAt >= 0 ? m_insertAt : int(m_keys.size()); }
    // Reads the key at *index (and its neighbours) when it is not held yet;
    // *index follows the row it named when keys come or go meanwhile.
    void ensureRead(int *index) const;
    void fill(int *index);
    void fillForward(int from, int to, int upTo, int *tracked);
    void fillBackward(int from, int to, int downTo, int *tracked);
    bool fillAt(int gapFrom, int gapTo, int from, int to, int *tracked);
    // Every key read again (the current row kept by its key).
    void readWholeKeys(int *tracked);
    // `shownBefore`: the row current before the read (unchanged rows with the
    // same current row are not told again).
    bool refreshAt(Start at, int shownBefore, const QList<QVariantList> *known = nullptr);
    void insertSlots(int at, int n, int *tracked);
    void removeSlots(int at, int n, int *tracked);
    // The keys held around an order tuple: the last held before it and the
    // first held at or after it (-1 / rowsEnd() when none).
    struct Bracket
    {
        int below = -1;
        int above = 0;
    };
    Bracket bracket(const QVariantList &order) const;
    // Puts this order tuple among the keys: where it is held, between
    // neighbouring keys, or at its counted place among keys not read yet
    // (`ownSlot`: the row may be counted there already; the rows between
    // the held neighbours tell). Returns its index.
    int placeOrder(const QVariantList &order, bool ownSlot);
    // Moves to the first row (in this set's order) meeting the condition.
    bool moveToFirstWhere(const QString &condition, const QVariantList &params);
    // The row of this key (with the set's own conditions when asked); false
    // when there is none or on error (*error set).
    bool readRow(const QVariantList &keyValues, Row *row, bool ownConditions = false, bool *error = nullptr) const;
    // The rows of these keys into the cache.
    void readRows(const QList<QVariantList> &keys) const;
    // The row at an index (the edit buffer excepted), read when not cached.
    const Row &rowAt(int index) const;
    QVariantList keyOf(const Row &row) const;
    QVariantList keyAt(int index) const;
    QVariantList orderOf(const Row &row) const;
    static QString keyText(const QVariantList &key);
    int compareOrder(const QVariantList &a, const QVariantList &b) const;
    // Puts the row (not among the keys) in place and returns its index.
    int place(const Row &row, bool ownSlot = false);
    bool sameKey(int index, const QVariantList &key) const;
    // Index of a key, looked for at `hint` and its neighbours first.
    int findKey(const QVariantList &key, int hint) const;
    void dropAt(int index);
    // The current row read again when it is no longer fresh; a row found gone
    // is dropped and the next one taken.
    void readCurrent();
    void trimCache() const;
    int columnIndex(const QString &field) const;
    void fail(const QString &message, DbErrorKind kind = DbErrorKind::Other) const;
    // Runs "UPDATE … SET …" or "DELETE FROM …" on the row with this key (and
    // the guard); a write that meets no row is stale. With `returned`, the
    // written row comes back from the same statement.
    bool writeByKey(const QString &statement, const QVariantList &params, const QVariantList &key, const Guard &guard,
                    Row *returned = nullptr, DetailRead *detail = nullptr);

    QSqlDatabase m_db;
    Config m_config;
    const TableDef *m_table = nullptr;
    QStringList m_columns;                 // lower-cased names, table order
    KeysetOrder m_order;                   // the config's order, then the key
    KeysetOrder m_reverse;                 // the same, every term turned
    QVector<int> m_orderColumns;           // column index of each order column
    QVector<int> m_keyInOrder;             // position of each key column in an order tuple
    bool m_orderIsKey = false;             // ordered by the key alone: keys found by binary search
    QString m_masterField;
    QVariant m_masterValue;
    bool m_hasMaster = false;
    // Order tuples of the rows, in order; empty: not read yet, or the row
    // being inserted (at m_insertAt, always the last).
    QVector<QVariantList> m_keys;
    int m_insertAt = -1;
    bool m_resetPending = false;
    mutable QHash<QString, Row> m_cache;   // rows read, by key text
    int m_current = -1;
    State m_state = State::Inactive;
    Row m_buffer;
    QSet<QString> m_dirty;
    mutable QString m_error;
    mutable DbErrorKind m_errorKind = DbErrorKind::None;
    bool m_stale = false;
};

} // namespace tevaro
