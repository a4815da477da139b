#include "RecordSet.h"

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
}

int RecordSet::columnIndex(const QString &field) const
{
    return m_columns.indexOf(field.toLower());
}

void RecordSet::fail(const QString &message, DbErrorKind kind)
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
    return v;
}

bool RecordSet::readRows(QVector<QVector<QVariant>> *rows) const
{
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(m_columns.join(QLatin1String(", ")), m_config.table);
    QStringList conditions;
    QVariantList params;
    if (m_hasMaster) {
        conditions << m_masterField + QLatin1String(" = ?");
        params << bindValue(m_masterField, m_masterValue);
    }
    if (!m_config.where.isEmpty()) {
        conditions << QLatin1Char('(') + m_config.where + QLatin1Char(')');
        params += m_config.whereParams;
    }
    if (!conditions.isEmpty())
        sql += QLatin1String(" WHERE ") + conditions.join(QLatin1String(" AND "));
    sql += QLatin1String(" ORDER BY ")
        + (m_config.orderBy.isEmpty() ? m_config.keyColumns.join(QLatin1String(", ")) : m_config.orderBy);
    rows->clear();
    if (m_hasMaster && m_masterValue.isNull())
        return true; // no master row: no detail rows
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant &p : params)
        q.addBindValue(p);
    if (!q.exec()) {
        const_cast<RecordSet *>(this)->fail(errorText(q.lastError()), classifyError(q.lastError(), Dialect::of(m_db).backend()));
        return false;
    }
    while (q.next()) {
        QVector<QVariant> row(m_columns.size());
        for (int i = 0; i < m_columns.size(); ++i)
            row[i] = normalise(&m_table->columns[i], q.value(i));
        rows->append(row);
    }
    return true;
}

bool RecordSet::readRow(const QVariantList &keyValues, QVector<QVariant> *row) const
{
    QStringList conditions;
    for (const QString &k : m_config.keyColumns)
        conditions << k + QLatin1String(" = ?");
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                  .arg(m_columns.join(QLatin1String(", ")), m_config.table, conditions.join(QLatin1String(" AND "))));
    for (int i = 0; i < keyValues.size(); ++i)
        q.addBindValue(bindValue(m_config.keyColumns[i], keyValues[i]));
    if (!q.exec() || !q.next())
        return false;
    row->resize(m_columns.size());
    for (int i = 0; i < m_columns.size(); ++i)
        (*row)[i] = normalise(&m_table->columns[i], q.value(i));
    return true;
}

QVariantList RecordSet::keyOf(const QVector<QVariant> &row) const
{
    QVariantList out;
    for (const QString &k : m_config.keyColumns)
        out << row.value(columnIndex(k));
    return out;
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
    const QVariantList key = m_current >= 0 && m_current < m_rows.size() ? keyOf(m_rows[m_current]) : QVariantList();
    const int oldIndex = m_current;
    QVector<QVector<QVariant>> rows;
    if (!readRows(&rows))
        return false;
    m_rows = std::move(rows);
    m_state = State::Browse;
    m_dirty.clear();
    m_current = -1;
    if (!key.isEmpty())
        for (int i = 0; i < m_rows.size(); ++i)
            if (keyOf(m_rows[i]) == key) {
                m_current = i;
                break;
            }
    if (m_current < 0 && !m_rows.isEmpty())
        m_current = std::clamp(oldIndex, 0, int(m_rows.size()) - 1);
    Q_EMIT rowsReset();
    Q_EMIT stateChanged();
    Q_EMIT currentChanged();
    return true;
}

bool RecordSet::refreshCurrent()
{
    if (isEditing() || m_current < 0 || m_current >= m_rows.size())
        return false;
    QVector<QVariant> fresh;
    if (!readRow(keyOf(m_rows[m_current]), &fresh))
        return false;
    m_rows[m_current] = fresh;
    for (const QString &c : m_columns)
        Q_EMIT valueChanged(c);
    return true;
}

void RecordSet::close()
{
    m_rows.clear();
    m_current = -1;
    m_state = State::Inactive;
    m_dirty.clear();
    Q_EMIT rowsReset();
    Q_EMIT stateChanged();
    Q_EMIT currentChanged();
}

void RecordSet::moveTo(int index)
{
    if (m_rows.isEmpty())
        return;
    index = std::clamp(index, 0, int(m_rows.size()) - 1);
    if (isEditing())
        cancel();
    if (index == m_current)
        return;
    m_current = index;
    Q_EMIT currentChanged();
}

bool RecordSet::locate(const QString &field, const QString &text, bool prefix)
{
    const int col = columnIndex(field);
    if (col < 0)
        return false;
    for (int i = 0; i < m_rows.size(); ++i) {
        const QString v = m_rows[i][col].toString();
        const bool hit = prefix ? v.startsWith(text, Qt::CaseInsensitive) : v.compare(text, Qt::CaseInsensitive) == 0;
        if (hit) {
            moveTo(i);
            return true;
        }
    }
    return false;
}

QVariant RecordSet::value(const QString &field) const
{
    const int col = columnIndex(field);
    if (col < 0)
        return QVariant();
    if (isEditing())
        return m_buffer.value(col);
    if (m_current < 0 || m_current >= m_rows.size())
        return QVariant();
    return m_rows[m_current][col];
}

QVariant RecordSet::value(int row, const QString &field) const
{
    const int col = columnIndex(field);
    if (col < 0)
        return QVariant();
    if (isEditing() && row == m_current)
        return m_buffer.value(col);
    if (row < 0 || row >= m_rows.size())
        return QVariant();
    return m_rows[row][col];
}

QVariant RecordSet::storedValue(const QString &field) const
{
    const int col = columnIndex(field);
    if (col < 0 || m_state == State::Insert || m_current < 0 || m_current >= m_rows.size())
        return QVariant();
    return m_rows[m_current][col];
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
    if (m_state == State::Inactive || m_current < 0 || m_current >= m_rows.size())
        return false;
    if (isEditing())
        return true;
    m_buffer = m_rows[m_current];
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
    m_buffer = QVector<QVariant>(m_columns.size());
    m_dirty.clear();
    m_rows.append(m_buffer);
    m_current = m_rows.size() - 1;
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
    QSqlQuery q(m_db);
    QVariantList key;
    if (m_state == State::Insert) {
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
        q.prepare(sql);
        for (const QVariant &p : params)
            q.addBindValue(p);
        if (!q.exec()) {
            fail(errorText(q.lastError()), classifyError(q.lastError(), backend));
            return false;
        }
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
        const QVariantList oldKey = keyOf(m_rows[m_current]);
        QStringList sets;
        for (const QString &c : cols)
            sets << c + QLatin1String(" = ?");
        if (!writeByKey(QStringLiteral("UPDATE %1 SET %2").arg(m_config.table, sets.join(QLatin1String(", "))), params,
                        oldKey, guard))
            return false;
        key = keyOf(m_buffer);
    }
    // What the database made of the row: defaults, identities, trigger results.
    QVector<QVector<QVariant>>::value_type fresh;
    if (readRow(key, &fresh))
        m_rows[m_current] = fresh;
    else
        m_rows[m_current] = m_buffer;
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
        m_rows.removeAt(m_current);
        m_current = m_rows.isEmpty() ? -1 : std::min(m_current, int(m_rows.size()) - 1);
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
    if (m_current < 0 || m_current >= m_rows.size())
        return false;
    if (!writeByKey(QStringLiteral("DELETE FROM %1").arg(m_config.table), {}, keyOf(m_rows[m_current]), guard))
        return false;
    m_rows.removeAt(m_current);
    m_current = m_rows.isEmpty() ? -1 : std::min(m_current, int(m_rows.size()) - 1);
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
    QSqlQuery q(m_db);
    q.prepare(statement + QLatin1String(" WHERE ") + conditions.join(QLatin1String(" AND ")));
    for (const QVariant &p : params)
        q.addBindValue(p);
    for (int i = 0; i < key.size(); ++i)
        q.addBindValue(bindValue(m_config.keyColumns[i], key[i]));
    for (const QVariant &p : guard.params)
        q.addBindValue(p);
    if (!q.exec()) {
        fail(errorText(q.lastError()), classifyError(q.lastError(), Dialect::of(m_db).backend()));
        return false;
    }
    // No row met key and guard: someone else changed (or posted) it first.
    if (q.numRowsAffected() == 0) {
        m_stale = true;
        fail(QStringLiteral("stale"), DbErrorKind::Other);
        return false;
    }
    return true;
}

QVariant RecordSet::scalar(const QString &sql, const QVariantList &params, bool *ok) const
{
    QSqlQuery q(m_db);
    q.prepare(sql);
    for (const QVariant &p : params)
        q.addBindValue(p);
    const bool done = q.exec();
    if (ok)
        *ok = done;
    if (!done) {
        const_cast<RecordSet *>(this)->fail(errorText(q.lastError()), classifyError(q.lastError(), Dialect::of(m_db).backend()));
        return QVariant();
    }
    return q.next() ? q.value(0) : QVariant();
}

bool RecordSet::exec(const QString &sql, const QVariantList &params, int *rowsAffected)
{
    QSqlQuery q(m_db);
    q.prepare(sql);
    for (const QVariant &p : params)
        q.addBindValue(p);
    if (!q.exec()) {
        fail(errorText(q.lastError()), classifyError(q.lastError(), Dialect::of(m_db).backend()));
        return false;
    }
    if (rowsAffected)
        *rowsAffected = q.numRowsAffected();
    return true;
}

} // namespace tevaro
