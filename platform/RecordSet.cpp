#include "RecordSet.h"

#include "CachedStatement.h"
#include "Decimal.h"
#include "Dialect.h"
#include "SchemaSource.h"
#include "SqlDate.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace tevaro {

RecordSet::RecordSet(QSqlDatabase db, Config config, QObject *parent)
    : QObject(parent), m_db(std::move(db)), m_config(std::move(config))
{
    m_table = SchemaSource::accountSet().table(m_config.table);
    if (!m_table)
        qFatal("RecordSet: unknown table %s", qPrintable(m_config.table));
    for (const ColumnDef &c : m_table->columns)
        m_columns << c.name.toLower();
    for (QString &k : m_config.keyColumns)
        k = k.toLower();
    for (QString &p : m_config.protectedColumns)
        p = p.toLower();
    const QList<KeysetOrder::Term> terms =
        KeysetOrder::parse(m_config.orderBy.isEmpty() ? m_config.keyColumns.join(QLatin1String(", ")) : m_config.orderBy);
    m_order = KeysetOrder(Dialect::of(m_db).backend(), terms, m_config.keyColumns);
    const QStringList orderColumns = m_order.columns();
    for (const QString &c : orderColumns) {
        if (columnIndex(c) < 0)
            qFatal("RecordSet: %s orders by an unknown column %s", qPrintable(m_config.table), qPrintable(c));
        m_orderColumns << columnIndex(c);
    }
    for (const QString &k : m_config.keyColumns)
        m_keyInOrder << int(orderColumns.indexOf(k));
    m_orderIsKey = orderColumns.size() == m_config.keyColumns.size();
}

int RecordSet::columnIndex(const QString &field) const
{
    return m_columns.indexOf(field.toLower());
}

void RecordSet::fail(const QString &message, DbErrorKind kind) const
{
    m_error = message;
    m_errorKind = kind;
}

void RecordSet::setMaster(const QString &field, const QVariant &value)
{
    m_hasMaster = true;
    m_masterField = field.toLower();
    m_masterValue = value;
}

QVariant RecordSet::normalise(const ColumnDef *col, const QVariant &v) const
{
    if (!col || !v.isValid() || v.isNull())
        return QVariant();
    switch (col->type) {
    case ColumnDef::Type::Numeric:
    case ColumnDef::Type::Money: {
        std::optional<Decimal> d = v.metaType() == QMetaType::fromType<QString>()
                                       ? Decimal::parse(v.toString())
                                       : Decimal::fromVariant(v);
        if (!d)
            return QVariant();
        // A stored value beyond what the column declares (the embedded engine
        // keeps any double) is shown as it is rather than ending the program.
        if (d->scale() < col->writeScale() && !d->fits(38, col->writeScale()))
            return QVariant::fromValue(*d);
        return QVariant::fromValue(d->rounded(col->writeScale()));
    }
    case ColumnDef::Type::DateTime: {
        if (v.metaType().id() == QMetaType::QDate)
            return SqlDate::startOfDay(v.toDate());
        const QDateTime dt = SqlDate::read(v);
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case ColumnDef::Type::Bit:
    case ColumnDef::Type::Int:
        return v.toInt();
    case ColumnDef::Type::Float:
        return v.toDouble();
    case ColumnDef::Type::Image:
        return v.toByteArray();
    case ColumnDef::Type::Varchar:
        return v.toString();
    }
    return v;
}

QVariant RecordSet::bindValue(const QString &field, const QVariant &value) const
{
    const ColumnDef *col = m_table->column(field);
    const QVariant v = normalise(col, value);
    if (v.isNull())
        return QVariant();
    if (col->isDecimal())
        return v.value<Decimal>().toBindValue(Dialect::of(m_db).bindsExactDecimals(), col->writeScale());
    if (col->type == ColumnDef::Type::DateTime)
        return SqlDate::bind(v.toDateTime());
    if (col->type == ColumnDef::Type::Varchar && m_table->isKeyColumn(col->name))
        return withoutTrailingBlanks(v.toString());
    return v;
}

namespace {

// Rows of a set that reads by key are kept up to this many; a grid showing
// them reads them again in blocks as it scrolls.
constexpr int kCacheRows = 1024;
constexpr int kReadBlock = 64;

} // namespace

QString RecordSet::selectFrom(const QString &columns, QVariantList *params) const
{
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(columns, m_config.table);
    QStringList conditions;
    if (m_hasMaster) {
        conditions << m_masterField + QLatin1String(" = ?");
        *params << bindValue(m_masterField, m_masterValue);
    }
    if (!m_config.where.isEmpty()) {
        conditions << QLatin1Char('(') + m_config.where + QLatin1Char(')');
        *params += m_config.whereParams;
    }
    if (!conditions.isEmpty())
        sql += QLatin1String(" WHERE ") + conditions.join(QLatin1String(" AND "));
    return sql;
}

QString RecordSet::keyText(const QVariantList &key)
{
    QStringList parts;
    for (const QVariant &v : key)
        parts << v.toString();
    return parts.join(QChar(0x1f));
}

QVariantList RecordSet::keyOf(const Row &row) const
{
    QVariantList out;
    for (const QString &k : m_config.keyColumns)
        out << row.value(columnIndex(k));
    return out;
}

QVariantList RecordSet::orderOf(const Row &row) const
{
    QVariantList out;
    for (int i : m_orderColumns)
        out << row.value(i);
    return out;
}

QVariantList RecordSet::keyAt(int index) const
{
    QVariantList out;
    if (index < 0 || index >= m_keys.size())
        return out;
    const QVariantList &order = m_keys[index];
    if (order.isEmpty())
        return out; // the row being inserted
    for (int i : m_keyInOrder)
        out << order.value(i);
    return out;
}

QVariantList RecordSet::currentKey() const
{
    return keyAt(m_current);
}

int RecordSet::indexOfKey(const QVariantList &key) const
{
    return findKey(key, m_current);
}

bool RecordSet::readAll()
{
    // A detail set: its few rows whole, in order.
    QVariantList params;
    const QString sql = selectFrom(m_columns.join(QLatin1String(", ")), &params) + QLatin1String(" ORDER BY ") + m_order.orderBy();
    m_keys.clear();
    m_cache.clear();
    if (m_masterValue.isNull())
        return true; // no master row: no detail rows
    CachedStatement st(m_db, sql, true);
    if (!run(st, params))
        return false;
    QSqlQuery &q = st.query();
    while (q.next()) {
        Row row(m_columns.size());
        for (int i = 0; i < m_columns.size(); ++i)
            row[i] = normalise(&m_table->columns[i], q.value(i));
        m_keys << orderOf(row);
        m_cache.insert(keyText(keyOf(row)), row);
    }
    return true;
}

bool RecordSet::readKeys()
{
    QStringList columns;
    for (int i : m_orderColumns)
        columns << m_columns[i];
    QVariantList params;
    const QString sql = selectFrom(columns.join(QLatin1String(", ")), &params) + QLatin1String(" ORDER BY ") + m_order.orderBy();
    CachedStatement st(m_db, sql, true);
    if (!run(st, params))
        return false;
    QSqlQuery &q = st.query();
    QVector<QVariantList> keys;
    while (q.next()) {
        QVariantList order;
        order.reserve(m_orderColumns.size());
        for (int i = 0; i < m_orderColumns.size(); ++i)
            order << normalise(&m_table->columns[m_orderColumns[i]], q.value(i));
        keys << order;
    }
    m_keys = std::move(keys);
    m_cache.clear();
    return true;
}

bool RecordSet::readRow(const QVariantList &keyValues, Row *row, bool ownConditions, bool *error) const
{
    if (error)
        *error = false;
    QStringList conditions;
    QVariantList params;
    QString sql;
    if (ownConditions) {
        sql = selectFrom(m_columns.join(QLatin1String(", ")), &params);
        sql += sql.contains(QLatin1String(" WHERE ")) ? QLatin1String(" AND ") : QLatin1String(" WHERE ");
    } else {
        sql = QStringLiteral("SELECT %1 FROM %2 WHERE ").arg(m_columns.join(QLatin1String(", ")), m_config.table);
    }
    for (const QString &k : m_config.keyColumns)
        conditions << k + QLatin1String(" = ?");
    for (int i = 0; i < keyValues.size() && i < m_config.keyColumns.size(); ++i)
        params << bindValue(m_config.keyColumns[i], keyValues[i]);
    CachedStatement st(m_db, sql + conditions.join(QLatin1String(" AND ")));
    if (!run(st, params)) {
        if (error)
            *error = true;
        return false;
    }
    QSqlQuery &q = st.query();
    if (!q.next())
        return false;
    row->resize(m_columns.size());
    for (int i = 0; i < m_columns.size(); ++i)
        (*row)[i] = normalise(&m_table->columns[i], q.value(i));
    return true;
}

void RecordSet::readRows(const QList<QVariantList> &keys) const
{
    if (keys.isEmpty())
        return;
    QStringList alternatives;
    QVariantList params;
    for (const QVariantList &key : keys) {
        QStringList conditions;
        for (int i = 0; i < m_config.keyColumns.size(); ++i) {
            conditions << m_config.keyColumns[i] + QLatin1String(" = ?");
            params << bindValue(m_config.keyColumns[i], key.value(i));
        }
        alternatives << QLatin1Char('(') + conditions.join(QLatin1String(" AND ")) + QLatin1Char(')');
    }
    CachedStatement st(m_db,
                       QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                           .arg(m_columns.join(QLatin1String(", ")), m_config.table, alternatives.join(QLatin1String(" OR "))),
                       true);
    if (!run(st, params))
        return;
    QSqlQuery &q = st.query();
    while (q.next()) {
        Row row(m_columns.size());
        for (int i = 0; i < m_columns.size(); ++i)
            row[i] = normalise(&m_table->columns[i], q.value(i));
        m_cache.insert(keyText(keyOf(row)), row);
    }
}

void RecordSet::trimCache() const
{
    if (m_hasMaster || m_cache.size() <= kCacheRows)
        return;
    // Past the bound everything but the current row goes; a grid reads the
    // rows it shows again.
    const QString keep = keyText(keyAt(m_current));
    const Row current = m_cache.value(keep);
    m_cache.clear();
    if (!current.isEmpty())
        m_cache.insert(keep, current);
}

const RecordSet::Row &RecordSet::rowAt(int index) const
{
    static const Row none;
    if (index < 0 || index >= m_keys.size() || m_keys[index].isEmpty())
        return none;
    const QString text = keyText(keyAt(index));
    auto it = m_cache.constFind(text);
    if (it != m_cache.constEnd())
        return *it;
    trimCache();
    // The block around the row, as a grid shows its neighbours next.
    QList<QVariantList> missing;
    const int from = index - index % kReadBlock;
    for (int i = from; i < std::min(int(m_keys.size()), from + kReadBlock); ++i)
        if (!m_keys[i].isEmpty() && !m_cache.contains(keyText(keyAt(i))))
            missing << keyAt(i);
    readRows(missing);
    it = m_cache.constFind(text);
    return it != m_cache.constEnd() ? *it : none;
}

int RecordSet::compareOrder(const QVariantList &a, const QVariantList &b) const
{
    const bool nullsLargest = false; // as KeysetOrder orders them on both engines
    const QList<KeysetOrder::Term> &terms = m_order.terms();
    for (int i = 0; i < terms.size(); ++i) {
        const QVariant &x = a.value(i);
        const QVariant &y = b.value(i);
        int c = 0;
        if (x.isNull() || y.isNull()) {
            c = x.isNull() == y.isNull() ? 0 : (x.isNull() == nullsLargest ? 1 : -1);
        } else if (x.metaType() == QMetaType::fromType<Decimal>()) {
            const Decimal dx = x.value<Decimal>(), dy = y.value<Decimal>();
            c = dx < dy ? -1 : (dy < dx ? 1 : 0);
        } else if (x.metaType().id() == QMetaType::QDateTime) {
            c = x.toDateTime() < y.toDateTime() ? -1 : (y.toDateTime() < x.toDateTime() ? 1 : 0);
        } else if (x.metaType().id() == QMetaType::Int || x.metaType().id() == QMetaType::Double) {
            c = x.toDouble() < y.toDouble() ? -1 : (y.toDouble() < x.toDouble() ? 1 : 0);
        } else {
            // Character columns compare without regard to case on both engines.
            c = x.toString().compare(y.toString(), Qt::CaseInsensitive);
            c = c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
        if (terms[i].descending)
            c = -c;
        if (c != 0)
            return c;
    }
    return 0;
}

int RecordSet::sortedPosition(const QVariantList &order) const
{
    // Binary search over the ordered keys; a row being inserted (no key yet)
    // sorts last.
    int lo = 0, hi = int(m_keys.size());
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (!m_keys[mid].isEmpty() && compareOrder(m_keys[mid], order) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

int RecordSet::place(const Row &row)
{
    const QVariantList order = orderOf(row);
    m_cache.insert(keyText(keyOf(row)), row);
    const int index = sortedPosition(order);
    m_keys.insert(index, order);
    return index;
}

bool RecordSet::sameKey(int index, const QVariantList &key) const
{
    if (index < 0 || index >= m_keys.size() || m_keys[index].isEmpty())
        return false;
    for (int i = 0; i < m_keyInOrder.size(); ++i)
        if (m_keys[index].value(m_keyInOrder[i]) != key.value(i))
            return false;
    return true;
}

int RecordSet::findKey(const QVariantList &key, int hint) const
{
    for (int i : {hint, hint + 1, hint - 1})
        if (sameKey(i, key))
            return i;
    if (m_orderIsKey) {
        // Ordered by the key itself: a binary search is the whole answer.
        QVariantList order(m_keyInOrder.size());
        for (int i = 0; i < m_keyInOrder.size(); ++i)
            order[m_keyInOrder[i]] = key.value(i);
        const int at = sortedPosition(order);
        for (int i : {at, at - 1, at + 1}) // a row being inserted may sit in between
            if (sameKey(i, key))
                return i;
        return -1;
    }
    for (int i = 0; i < m_keys.size(); ++i)
        if (sameKey(i, key))
            return i;
    return -1;
}

void RecordSet::dropAt(int index)
{
    if (index < 0 || index >= m_keys.size())
        return;
    if (!m_keys[index].isEmpty())
        m_cache.remove(keyText(keyAt(index)));
    m_keys.removeAt(index);
}

void RecordSet::readCurrent()
{
    if (m_hasMaster)
        return; // read whole with the master
    while (m_current >= 0 && m_current < m_keys.size() && !m_keys[m_current].isEmpty()) {
        Row fresh;
        bool error = false;
        if (readRow(keyAt(m_current), &fresh, false, &error)) {
            m_cache.insert(keyText(keyAt(m_current)), fresh);
            return;
        }
        if (error)
            return; // not read, but not known to be gone either
        // Deleted elsewhere: its key goes, the row now here is taken.
        dropAt(m_current);
        m_current = m_keys.isEmpty() ? -1 : std::min(m_current, int(m_keys.size()) - 1);
        Q_EMIT rowsReset();
    }
}

bool RecordSet::open()
{
    // A first read is a refresh that has no row to keep: it starts at the first.
    const int previous = m_current;
    m_current = -1;
    if (refresh())
        return true;
    m_current = previous;
    return false;
}

bool RecordSet::refresh()
{
    const QVariantList key = currentKey();
    const int oldIndex = m_current;
    m_error.clear();
    m_errorKind = DbErrorKind::None;
    if (!(m_hasMaster ? readAll() : readKeys()))
        return false;
    m_state = State::Browse;
    m_dirty.clear();
    m_current = key.isEmpty() ? -1 : findKey(key, oldIndex);
    if (m_current < 0 && !m_keys.isEmpty())
        m_current = std::clamp(oldIndex, 0, int(m_keys.size()) - 1);
    readCurrent();
    Q_EMIT rowsReset();
    Q_EMIT stateChanged();
    Q_EMIT currentChanged();
    return true;
}

bool RecordSet::refreshCurrent()
{
    if (isEditing() || m_current < 0 || m_current >= m_keys.size())
        return false;
    return reread(currentKey());
}

bool RecordSet::reread(const QVariantList &key)
{
    if (m_state == State::Inactive || key.isEmpty())
        return false;
    if (m_hasMaster && m_masterValue.isNull())
        return false;
    const QVariantList current = currentKey();
    const int oldIndex = m_current;
    const int oldCount = int(m_keys.size());
    const int oldAt = findKey(key, m_current);
    const QVariantList oldOrder = oldAt >= 0 ? m_keys[oldAt] : QVariantList();
    Row fresh;
    bool error = false;
    const bool exists = readRow(key, &fresh, true, &error);
    if (error)
        return false;
    int newAt = -1;
    if (oldAt >= 0 && exists && compareOrder(oldOrder, orderOf(fresh)) == 0) {
        newAt = oldAt; // in place: only its values changed
        m_keys[oldAt] = orderOf(fresh);
        m_cache.insert(keyText(key), fresh);
    } else {
        dropAt(oldAt);
        if (exists)
            newAt = place(fresh);
    }
    m_current = current.isEmpty() ? -1 : findKey(current, oldIndex);
    if (m_current < 0 && !m_keys.isEmpty())
        m_current = std::clamp(oldIndex, 0, int(m_keys.size()) - 1);
    const bool moved = m_keys.size() != oldCount || newAt != oldAt;
    if (moved) {
        if (!current.isEmpty() && m_current >= 0 && keyText(current) != keyText(currentKey()))
            readCurrent(); // the current row went: the one now here is read
        Q_EMIT rowsReset();
    }
    if (moved || m_current != oldIndex)
        Q_EMIT currentChanged();
    else if (exists && newAt == m_current)
        Q_EMIT valueChanged(QString()); // every field of the current row, said once
    return exists;
}

void RecordSet::close()
{
    m_keys.clear();
    m_cache.clear();
    m_current = -1;
    m_state = State::Inactive;
    m_dirty.clear();
    Q_EMIT rowsReset();
    Q_EMIT stateChanged();
    Q_EMIT currentChanged();
}

void RecordSet::moveTo(int index)
{
    if (m_keys.isEmpty())
        return;
    index = std::clamp(index, 0, int(m_keys.size()) - 1);
    if (isEditing())
        cancel();
    if (index == m_current)
        return;
    m_current = index;
    // The row shown is read again: another workstation may have changed it.
    readCurrent();
    Q_EMIT currentChanged();
}

bool RecordSet::locate(const QString &field, const QString &text, bool prefix)
{
    const int col = columnIndex(field);
    if (col < 0)
        return false;
    auto hit = [&](const QString &v) {
        return prefix ? v.startsWith(text, Qt::CaseInsensitive) : v.compare(text, Qt::CaseInsensitive) == 0;
    };
    const int inOrder = int(m_orderColumns.indexOf(col));
    if (inOrder >= 0 || m_hasMaster) {
        // On the keys (or the detail rows held whole).
        for (int i = 0; i < m_keys.size(); ++i) {
            if (m_keys[i].isEmpty())
                continue;
            const QString v = inOrder >= 0 ? m_keys[i].value(inOrder).toString() : rowAt(i).value(col).toString();
            if (hit(v)) {
                moveTo(i);
                return true;
            }
        }
        return false;
    }
    // Another column: the database names the keys that match, the first of
    // them in this set's order is taken.
    QVariantList params;
    QString sql = selectFrom(m_config.keyColumns.join(QLatin1String(", ")), &params);
    sql += sql.contains(QLatin1String(" WHERE ")) ? QLatin1String(" AND ") : QLatin1String(" WHERE ");
    const bool pg = Dialect::of(m_db).backend() == Backend::Postgres;
    QString pattern;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            pattern += QLatin1Char('\\');
        pattern += c;
    }
    if (prefix)
        pattern += QLatin1Char('%');
    sql += m_columns[col] + (pg ? QLatin1String(" ILIKE ?") : QLatin1String(" LIKE ?")) + QLatin1String(" ESCAPE '\\'");
    params << pattern;
    // Prepared afresh: a typed pattern is planned for what it is.
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant &p : params)
        q.addBindValue(p);
    if (!q.exec()) {
        fail(errorText(q.lastError()), classifyError(q.lastError(), Dialect::of(m_db).backend()));
        return false;
    }
    QSet<QString> found;
    while (q.next()) {
        QVariantList key;
        for (int i = 0; i < m_config.keyColumns.size(); ++i)
            key << normalise(m_table->column(m_config.keyColumns[i]), q.value(i));
        found.insert(keyText(key));
    }
    for (int i = 0; i < m_keys.size(); ++i)
        if (!m_keys[i].isEmpty() && found.contains(keyText(keyAt(i)))) {
            moveTo(i);
            return true;
        }
    return false;
}

QVariant RecordSet::value(const QString &field) const
{
    return value(m_current, field);
}

QVariant RecordSet::value(int row, const QString &field) const
{
    const int col = columnIndex(field);
    if (col < 0)
        return QVariant();
    if (isEditing() && row == m_current)
        return m_buffer.value(col);
    return rowAt(row).value(col);
}

QVariant RecordSet::storedValue(const QString &field) const
{
    const int col = columnIndex(field);
    if (col < 0 || m_state == State::Insert)
        return QVariant();
    return rowAt(m_current).value(col);
}

void RecordSet::setValue(const QString &field, const QVariant &value)
{
    const int col = columnIndex(field);
    if (col < 0)
        return;
    if (!isEditing() && !edit())
        return;
    const QVariant v = normalise(&m_table->columns[col], value);
    m_buffer[col] = v;
    m_dirty.insert(m_columns[col]);
    Q_EMIT valueChanged(m_columns[col]);
}

bool RecordSet::edit()
{
    if (m_state == State::Inactive || m_current < 0 || m_current >= m_keys.size())
        return false;
    if (isEditing())
        return true;
    m_buffer = rowAt(m_current);
    if (m_buffer.isEmpty())
        return false;
    m_dirty.clear();
    m_state = State::Edit;
    Q_EMIT stateChanged();
    return true;
}

bool RecordSet::append(const QVariantMap &values)
{
    if (m_state == State::Inactive)
        return false;
    if (isEditing())
        cancel();
    m_buffer = Row(m_columns.size());
    m_dirty.clear();
    m_keys.append(QVariantList()); // no key until it is stored
    m_current = int(m_keys.size()) - 1;
    m_state = State::Insert;
    if (m_hasMaster)
        setValue(m_masterField, m_masterValue);
    for (auto it = values.begin(); it != values.end(); ++it) {
        const int col = columnIndex(it.key());
        if (col >= 0) {
            m_buffer[col] = normalise(&m_table->columns[col], it.value());
            m_dirty.insert(m_columns[col]);
        }
    }
    Q_EMIT rowsReset();
    Q_EMIT stateChanged();
    Q_EMIT currentChanged();
    return true;
}

bool RecordSet::post(const Guard &guard)
{
    m_stale = false;
    m_error.clear();
    m_errorKind = DbErrorKind::None;
    if (!isEditing())
        return true;
    const Backend backend = Dialect::of(m_db).backend();
    QStringList cols;
    QVariantList params;
    for (const QString &c : m_columns)
        if (m_dirty.contains(c) && !m_config.protectedColumns.contains(c)) {
            cols << c;
            params << bindValue(c, m_buffer[columnIndex(c)]);
        }
    QVariantList key;
    const bool inserting = m_state == State::Insert;
    if (inserting) {
        const ColumnDef *ident = m_table->identityColumn();
        QString sql;
        if (cols.isEmpty() && guard.condition.isEmpty()) {
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_config.table);
        } else if (cols.isEmpty()) {
            fail(QStringLiteral("nothing to insert"));
            return false;
        } else {
            QStringList marks;
            for (const QString &c : cols)
                marks << (guard.condition.isEmpty() ? QStringLiteral("?")
                                                    : Dialect::of(m_db).typedPlaceholder(*m_table->column(c)));
            // A guarded insert is an INSERT ... SELECT that inserts nothing when
            // the guard fails.
            sql = guard.condition.isEmpty()
                      ? QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(m_config.table, cols.join(QLatin1String(", ")), marks.join(QLatin1String(", ")))
                      : QStringLiteral("INSERT INTO %1 (%2) SELECT %3 WHERE %4")
                            .arg(m_config.table, cols.join(QLatin1String(", ")), marks.join(QLatin1String(", ")),
                                 guard.condition);
            params += guard.params;
        }
        const bool returning = ident && backend == Backend::Postgres;
        if (returning)
            sql += QLatin1String(" RETURNING ") + ident->name;
        CachedStatement st(m_db, sql);
        if (!run(st, params))
            return false;
        QSqlQuery &q = st.query();
        if (!guard.condition.isEmpty() && q.numRowsAffected() == 0) {
            m_stale = true;
            fail(QStringLiteral("stale"));
            return false;
        }
        if (ident) {
            const QVariant id = returning ? (q.next() ? q.value(0) : QVariant()) : q.lastInsertId();
            m_buffer[columnIndex(ident->name)] = id.toInt();
        }
        key = keyOf(m_buffer);
    } else {
        if (cols.isEmpty()) {
            cancel();
            return true;
        }
        const QVariantList oldKey = currentKey();
        QStringList sets;
        for (const QString &c : cols)
            sets << c + QLatin1String(" = ?");
        if (!writeByKey(QStringLiteral("UPDATE %1 SET %2").arg(m_config.table, sets.join(QLatin1String(", "))), params,
                        oldKey, guard))
            return false;
        key = keyOf(m_buffer);
    }
    // What the database made of the row: defaults, identities, trigger results.
    Row fresh;
    if (!readRow(key, &fresh))
        fresh = m_buffer;
    // The placeholder (or the row as it was) gives way to the stored row: a
    // detail row stays where the grid shows it, a keyed row goes where its
    // order puts it (a new or renumbered document, say).
    const int at = m_current;
    dropAt(at);
    if (m_hasMaster) {
        m_keys.insert(at, orderOf(fresh));
        m_cache.insert(keyText(key), fresh);
    } else {
        m_current = place(fresh);
    }
    m_dirty.clear();
    m_state = State::Browse;
    Q_EMIT rowsReset();
    Q_EMIT stateChanged();
    Q_EMIT currentChanged();
    return true;
}

void RecordSet::cancel()
{
    if (!isEditing())
        return;
    const bool inserting = m_state == State::Insert;
    m_state = State::Browse;
    m_dirty.clear();
    m_buffer.clear();
    if (inserting) {
        m_keys.removeAt(m_current);
        m_current = m_keys.isEmpty() ? -1 : std::min(m_current, int(m_keys.size()) - 1);
        Q_EMIT rowsReset();
    }
    Q_EMIT stateChanged();
    Q_EMIT currentChanged();
}

bool RecordSet::removeCurrent(const Guard &guard)
{
    m_stale = false;
    if (isEditing())
        cancel();
    if (m_current < 0 || m_current >= m_keys.size())
        return false;
    if (!writeByKey(QStringLiteral("DELETE FROM %1").arg(m_config.table), {}, currentKey(), guard))
        return false;
    dropAt(m_current);
    m_current = m_keys.isEmpty() ? -1 : std::min(m_current, int(m_keys.size()) - 1);
    readCurrent();
    Q_EMIT rowsReset();
    Q_EMIT currentChanged();
    return true;
}

bool RecordSet::writeByKey(const QString &statement, const QVariantList &params, const QVariantList &key,
                           const Guard &guard)
{
    QStringList conditions;
    for (const QString &k : m_config.keyColumns)
        conditions << k + QLatin1String(" = ?");
    if (!guard.condition.isEmpty())
        conditions << QLatin1Char('(') + guard.condition + QLatin1Char(')');
    QVariantList values = params;
    for (int i = 0; i < key.size(); ++i)
        values << bindValue(m_config.keyColumns[i], key[i]);
    values += guard.params;
    CachedStatement st(m_db, statement + QLatin1String(" WHERE ") + conditions.join(QLatin1String(" AND ")));
    if (!run(st, values))
        return false;
    // No row met key and guard: someone else changed (or posted) it first.
    if (st.query().numRowsAffected() == 0) {
        m_stale = true;
        fail(QStringLiteral("stale"), DbErrorKind::Other);
        return false;
    }
    return true;
}

// Binds and runs a kept statement; a refusal becomes the set's error.
bool RecordSet::run(CachedStatement &st, const QVariantList &params) const
{
    if (st.exec(params))
        return true;
    const QSqlError e = st.query().lastError();
    fail(errorText(e), classifyError(e, Dialect::of(m_db).backend()));
    return false;
}

QVariant RecordSet::scalar(const QString &sql, const QVariantList &params, bool *ok) const
{
    CachedStatement st(m_db, sql);
    const bool done = run(st, params);
    if (ok)
        *ok = done;
    if (!done)
        return QVariant();
    return st.query().next() ? st.query().value(0) : QVariant();
}

bool RecordSet::exec(const QString &sql, const QVariantList &params, int *rowsAffected)
{
    CachedStatement st(m_db, sql);
    if (!run(st, params))
        return false;
    if (rowsAffected)
        *rowsAffected = st.query().numRowsAffected();
    return true;
}

} // namespace tevaro
