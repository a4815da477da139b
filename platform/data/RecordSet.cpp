#include "RecordSet.h"

#include "CachedStatement.h"
#include "Dialect.h"

#include <QSqlQuery>
#include <algorithm>

namespace tevaro {

RecordSet::RecordSet(QSqlDatabase db, Config config, QObject *parent)
    : QObject(parent), m_table(std::move(db), std::move(config)), m_keys(m_table), m_writer(m_table)
{
    m_keys.onKeysMoved([this] {
        if (m_resetPending)
            return;
        // Rows added or removed elsewhere were found while reading: a view
        // showing the set counts again once this read is over.
        m_resetPending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_resetPending = false;
                Q_EMIT rowsReset();
            },
            Qt::QueuedConnection);
    });
}

void RecordSet::setMaster(const QString &field, const QVariant &value)
{
    m_table.setMaster(field, value);
}

QVariant RecordSet::bindValue(const QString &field, const QVariant &value) const
{
    return m_table.bindValue(field, value);
}

QVariantList RecordSet::currentKey() const
{
    return m_keys.currentKey();
}

int RecordSet::indexOfKey(const QVariantList &key) const
{
    return m_keys.findKey(key, m_keys.current());
}

void RecordSet::readCurrent()
{
    if (m_table.hasMaster())
        return; // read whole with the master
    while (m_keys.current() >= 0 && m_keys.current() < m_keys.rowsEnd()) {
        if (!m_keys.isRead(m_keys.current())) {
            int at = m_keys.current();
            m_keys.setCurrent(-1); // not held while the keys around it are read
            m_keys.ensureRead(&at);
            m_keys.setCurrent(at);
            if (!m_keys.isRead(at))
                return; // not read (an error), or no row is left
        }
        const QVariantList key = m_keys.currentKey();
        Row fresh;
        bool error = false;
        if (m_table.readRow(key, &fresh, false, &error)) {
            m_keys.keep(key, fresh);
            return;
        }
        if (error)
            return; // not read, but not known to be gone either
        // Deleted elsewhere: its key goes, the row now here is taken.
        m_keys.dropAt(m_keys.current());
        m_keys.setCurrent(m_keys.isEmpty() ? -1 : std::min(m_keys.current(), m_keys.count() - 1));
        Q_EMIT rowsReset();
    }
}

bool RecordSet::open(Start at, const QList<QVariantList> *known)
{
    // A first read is a refresh that has no row to keep: it starts at the
    // first (or the last) row.
    const int previous = m_keys.current();
    m_keys.setCurrent(-1);
    if (refreshAt(at, previous, m_table.hasMaster() ? known : nullptr))
        return true;
    m_keys.setCurrent(previous);
    return false;
}

bool RecordSet::refresh()
{
    return refreshAt(Start::First, m_keys.current());
}

bool RecordSet::refreshAt(Start at, int shownBefore, const QList<QVariantList> *known)
{
    const QVariantList key = m_edit.isInserting() ? QVariantList() : currentKey();
    const int oldIndex = m_keys.current();
    const QVariantList oldOrder = m_keys.isRead(oldIndex) ? m_keys.orderAt(oldIndex) : QVariantList();
    m_table.clearError();
    if (m_table.hasMaster()) {
        const QVector<QVariantList> oldKeys = m_keys.orders();
        const QHash<QString, Row> oldRows = m_keys.cachedRows();
        const bool wasBrowsing = m_edit.state() == State::Browse;
        if (!m_keys.readAll(known))
            return false;
        m_keys.setCurrent(key.isEmpty() ? -1 : m_keys.findKey(key, oldIndex));
        if (m_keys.current() < 0 && !m_keys.isEmpty())
            m_keys.setCurrent(std::clamp(oldIndex, 0, m_keys.count() - 1));
        // Read again and found as they were (the lines of a document just
        // approved, say): nothing to tell, so nothing is laid out again.
        if (wasBrowsing && m_keys.current() == shownBefore && m_keys.orders() == oldKeys
            && m_keys.cachedRows() == oldRows)
            return true;
    } else {
        // The current row's place now (or where it stood, when it is gone).
        Row fresh;
        bool exists = false;
        if (!key.isEmpty()) {
            bool error = false;
            exists = m_table.readRow(key, &fresh, true, &error);
            if (error)
                return false;
        }
        if (!m_keys.readKeys(exists ? m_table.orderOf(fresh) : oldOrder, exists, at == Start::Last))
            return false;
        if (exists)
            m_keys.keep(key, fresh);
    }
    m_edit.finish();
    readCurrent();
    Q_EMIT rowsReset();
    Q_EMIT stateChanged();
    Q_EMIT currentChanged();
    return true;
}

bool RecordSet::refreshCurrent()
{
    if (isEditing() || m_keys.current() < 0 || m_keys.current() >= m_keys.count())
        return false;
    return reread(currentKey());
}

bool RecordSet::reread(const QVariantList &key, bool makeCurrent, const QVariantList *known)
{
    if (m_edit.state() == State::Inactive || key.isEmpty())
        return false;
    if (m_table.hasMaster() && m_table.masterValue().isNull())
        return false;
    if (makeCurrent && isEditing())
        cancel(); // as moving does
    QVariantList current = currentKey();
    const int oldIndex = m_keys.current();
    const int oldCount = m_keys.count();
    const int oldAt = m_keys.findKey(key, oldIndex);
    const QVariantList oldOrder = oldAt >= 0 ? m_keys.orderAt(oldAt) : QVariantList();
    Row fresh;
    bool error = false;
    bool exists = false;
    if (known && known->size() == m_table.columns().size()) {
        fresh.resize(m_table.columns().size());
        for (int i = 0; i < m_table.columns().size(); ++i)
            fresh[i] = m_table.normalise(&m_table.def().columns[i], known->at(i));
        exists = true;
    } else {
        exists = m_table.readRow(key, &fresh, true, &error);
    }
    if (error)
        return false;
    int newAt = -1;
    if (oldAt >= 0 && exists && m_table.compareOrder(oldOrder, m_table.orderOf(fresh)) == 0) {
        newAt = oldAt; // in place: only its values changed
        m_keys.replaceAt(oldAt, key, fresh);
    } else {
        m_keys.dropAt(oldAt);
        // A key not held may be one of those counted and not read yet.
        if (exists)
            newAt = m_keys.place(fresh, oldAt < 0);
    }
    if (makeCurrent && exists)
        current = key; // just read: no second read to move there
    m_keys.setCurrent(current.isEmpty() ? -1 : m_keys.findKey(current, oldIndex));
    if (m_keys.current() < 0 && !m_keys.isEmpty())
        m_keys.setCurrent(std::clamp(oldIndex, 0, m_keys.count() - 1));
    const bool moved = m_keys.count() != oldCount || newAt != oldAt;
    if (moved) {
        if (!current.isEmpty() && m_keys.current() >= 0
            && RecordTable::keyText(current) != RecordTable::keyText(currentKey()))
            readCurrent(); // the current row went: the one now here is read
        Q_EMIT rowsReset();
    }
    if (moved || m_keys.current() != oldIndex)
        Q_EMIT currentChanged();
    else if (exists && newAt == m_keys.current())
        Q_EMIT valueChanged(QString()); // every field of the current row, said once
    return exists;
}

void RecordSet::close()
{
    m_keys.clear();
    m_edit.setState(State::Inactive);
    m_edit.forgetChanges();
    Q_EMIT rowsReset();
    Q_EMIT stateChanged();
    Q_EMIT currentChanged();
}

void RecordSet::moveTo(int index)
{
    if (m_keys.isEmpty())
        return;
    index = std::clamp(index, 0, m_keys.count() - 1);
    if (isEditing())
        cancel();
    if (m_keys.isEmpty())
        return;
    index = std::clamp(index, 0, m_keys.count() - 1);
    if (index == m_keys.current())
        return;
    m_keys.ensureRead(&index);
    if (index < 0 || index == m_keys.current())
        return;
    m_keys.setCurrent(index);
    // The row shown is read again: another workstation may have changed it.
    readCurrent();
    Q_EMIT currentChanged();
}

bool RecordSet::locate(const QString &field, const QString &text, bool prefix)
{
    const int col = m_table.columnIndex(field);
    if (col < 0)
        return false;
    const int inOrder = int(m_table.orderColumns().indexOf(col));
    bool whole = m_table.hasMaster();
    if (inOrder >= 0 && !whole) {
        whole = true;
        for (int i = 0; i < m_keys.rowsEnd() && whole; ++i)
            whole = m_keys.isRead(i);
    }
    if (whole) {
        // On the keys held whole (or the detail rows).
        auto hit = [&](const QString &v) {
            return prefix ? v.startsWith(text, Qt::CaseInsensitive) : v.compare(text, Qt::CaseInsensitive) == 0;
        };
        for (int i = 0; i < m_keys.count(); ++i) {
            if (m_keys.orderAt(i).isEmpty())
                continue;
            const QString v =
                inOrder >= 0 ? m_keys.orderAt(i).value(inOrder).toString() : m_keys.rowAt(i).value(col).toString();
            if (hit(v)) {
                moveTo(i);
                return true;
            }
        }
        if (m_table.hasMaster() || inOrder >= 0)
            return false;
    }
    // The database finds the first row that matches in this set's order.
    const bool pg = Dialect::of(m_table.database()).backend() == Backend::Postgres;
    QString pattern;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            pattern += QLatin1Char('\\');
        pattern += c;
    }
    if (prefix)
        pattern += QLatin1Char('%');
    const QString condition = m_table.columns()[col] + (pg ? QLatin1String(" ILIKE ?") : QLatin1String(" LIKE ?"))
                              + QLatin1String(" ESCAPE '\\'");
    return moveToFirstWhere(condition, {pattern});
}

bool RecordSet::moveToFirstWhere(const QString &condition, const QVariantList &params)
{
    QVector<QVariantList> found;
    if (!m_table.readOrders(condition, params, false, 1, &found, 0, true) || found.isEmpty())
        return false;
    if (isEditing())
        cancel();
    // It exists, so a place among the keys not read yet is counted for it.
    moveTo(m_keys.placeOrder(found.first(), true));
    return true;
}

QVariant RecordSet::value(const QString &field) const
{
    return value(m_keys.current(), field);
}

QVariant RecordSet::value(int row, const QString &field) const
{
    const int col = m_table.columnIndex(field);
    if (col < 0)
        return QVariant();
    if (isEditing() && row == m_keys.current())
        return m_edit.value(col);
    return m_keys.rowAt(row).value(col);
}

QVariant RecordSet::storedValue(const QString &field) const
{
    const int col = m_table.columnIndex(field);
    if (col < 0 || m_edit.isInserting())
        return QVariant();
    return m_keys.rowAt(m_keys.current()).value(col);
}

void RecordSet::setValue(const QString &field, const QVariant &value)
{
    const int col = m_table.columnIndex(field);
    if (col < 0)
        return;
    if (!isEditing() && !edit())
        return;
    const QString &name = m_table.columns()[col];
    m_edit.set(col, name, m_table.normalise(&m_table.def().columns[col], value));
    Q_EMIT valueChanged(name);
}

bool RecordSet::edit()
{
    const int current = m_keys.current();
    if (m_edit.state() == State::Inactive || current < 0 || current >= m_keys.count())
        return false;
    if (isEditing())
        return true;
    const Row &row = m_keys.rowAt(current);
    if (row.isEmpty())
        return false;
    m_edit.startEdit(row);
    Q_EMIT stateChanged();
    return true;
}

bool RecordSet::append(const QVariantMap &values)
{
    if (m_edit.state() == State::Inactive)
        return false;
    if (isEditing())
        cancel();
    m_edit.startInsert(int(m_table.columns().size()));
    m_keys.appendInserted();
    if (m_table.hasMaster())
        setValue(m_table.masterField(), m_table.masterValue());
    for (auto it = values.begin(); it != values.end(); ++it) {
        const int col = m_table.columnIndex(it.key());
        if (col >= 0)
            m_edit.set(col, m_table.columns()[col], m_table.normalise(&m_table.def().columns[col], it.value()));
    }
    Q_EMIT rowsReset();
    Q_EMIT stateChanged();
    Q_EMIT currentChanged();
    return true;
}

bool RecordSet::post(const Guard &guard, ReadBack readBack, DetailRead *detail)
{
    m_writer.clearStale();
    m_table.clearError();
    if (!isEditing())
        return true;
    Row fresh;
    bool returned = false;
    const bool inserting = m_edit.isInserting();
    if (inserting) {
        QVariant id;
        if (!m_writer.insert(m_edit.row(), m_edit.changed(), guard, &id))
            return false;
        if (const ColumnDef *ident = m_table.def().identityColumn())
            m_edit.put(m_table.columnIndex(ident->name), id.toInt());
    } else {
        if (!m_writer.hasChanges(m_edit.changed())) {
            cancel();
            return true;
        }
        returned = readBack == ReadBack::Returned;
        RecordWriter::DetailRows rows;
        if (detail && detail->detail)
            rows.table = &detail->detail->m_table;
        if (!m_writer.update(currentKey(), m_edit.row(), m_edit.changed(), guard, returned ? &fresh : nullptr,
                             returned && detail ? &rows : nullptr))
            return false;
        if (rows.read) {
            detail->rows = rows.rows;
            detail->read = true;
        }
    }
    const QVariantList key = m_table.keyOf(m_edit.row());
    if (!returned)
        fresh = m_writer.readBack(key, m_edit.row());
    // The placeholder (or the row as it was) gives way to the stored row: a
    // detail row stays where the grid shows it, a keyed row goes where its
    // order puts it (a new or renumbered document, say).
    const int at = m_keys.current();
    if (!inserting && !m_table.hasMaster() && m_keys.isRead(at)
        && m_table.compareOrder(m_keys.orderAt(at), m_table.orderOf(fresh)) == 0) {
        // Its place in the order did not change (a state or a value written):
        // it stays, without finding its place again among keys not read yet.
        m_keys.replaceAt(at, key, fresh);
    } else {
        m_keys.dropAt(at);
        if (m_table.hasMaster()) {
            m_keys.insertAt(at, key, fresh);
            m_keys.setCurrent(at);
        } else {
            m_keys.setCurrent(m_keys.place(fresh));
        }
    }
    m_edit.finish();
    Q_EMIT rowsReset();
    Q_EMIT stateChanged();
    Q_EMIT currentChanged();
    return true;
}

void RecordSet::cancel()
{
    if (!isEditing())
        return;
    const bool inserting = m_edit.isInserting();
    m_edit.discard();
    if (inserting) {
        m_keys.removeInserted();
        const int current = m_keys.isEmpty() ? -1 : std::min(m_keys.current(), m_keys.count() - 1);
        m_keys.setCurrent(current);
        if (current >= 0 && !m_keys.isRead(current))
            readCurrent(); // the row now here is not read yet
        Q_EMIT rowsReset();
    }
    Q_EMIT stateChanged();
    Q_EMIT currentChanged();
}

bool RecordSet::removeCurrent(const Guard &guard)
{
    m_writer.clearStale();
    if (isEditing())
        cancel();
    if (m_keys.current() < 0 || m_keys.current() >= m_keys.count())
        return false;
    if (!m_writer.remove(currentKey(), guard))
        return false;
    m_keys.dropAt(m_keys.current());
    m_keys.setCurrent(m_keys.isEmpty() ? -1 : std::min(m_keys.current(), m_keys.count() - 1));
    readCurrent();
    Q_EMIT rowsReset();
    Q_EMIT currentChanged();
    return true;
}

QVariant RecordSet::scalar(const QString &sql, const QVariantList &params, bool *ok) const
{
    CachedStatement st(m_table.database(), sql);
    const bool done = m_table.run(st, params);
    if (ok)
        *ok = done;
    if (!done)
        return QVariant();
    return st.query().next() ? st.query().value(0) : QVariant();
}

bool RecordSet::exec(const QString &sql, const QVariantList &params, int *rowsAffected)
{
    CachedStatement st(m_table.database(), sql);
    if (!m_table.run(st, params))
        return false;
    if (rowsAffected)
        *rowsAffected = st.query().numRowsAffected();
    return true;
}

} // namespace tevaro
