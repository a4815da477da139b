/*
 * Keeps one archive's rows in a block model ordered by code, plus a one-row RecordSet bound by
 * code to the current row. Each move, arrange, refresh, post, cancel and remove re-binds that
 * buffer through bindRow and then emits rowsChanged and/or currentChanged so the list and edit
 * windows follow. m_current indexes the block model: it is -1 when there are no rows and count()
 * while a new row is being inserted. A pending edit is posted before the current row changes or
 * the rows are rearranged. Failures are kept through setError, which returns false, so failing
 * paths simply return its result.
 */
#include "ArchiveTable.h"

#include "LockedDelete.h"
#include "TypedText.h"

namespace tevaro {

// Kind columns are copied in their listed order, so grid column i is kind.columns[i], the
// numbering arrange's sort and filter indexes use.
QList<QueryRowsModel::Column> archiveColumns(const ArchiveListKind &kind)
{
    QList<QueryRowsModel::Column> out;
    for (const ArchiveColumn &c : kind.columns)
        out.append({c.field, c.caption, c.kind, c.scale});
    return out;
}

// The edit buffer is keyed on code and is given the kind's protected columns; the rows model gets
// the same columns the grid shows.
ArchiveTable::ArchiveTable(QSqlDatabase db, const ArchiveListKind &kind, QObject *parent)
    : QObject(parent), m_db(db), m_kind(kind), m_rows(archiveColumns(kind), this),
      m_row(db, RecordSet::Config{kind.table, {QStringLiteral("code")}, QString(), QString(), {}, kind.protectedColumns}, this)
{
    connect(&m_row, &RecordSet::valueChanged, this, &ArchiveTable::valueChanged);
    // Forwards a state change only when it differs from the last state seen. bindRow and append
    // reset m_lastState, so rebinding the buffer never raises editStarted, and editStarted fires
    // only on Browse to Edit, never on Insert.
    connect(&m_row, &RecordSet::stateChanged, this, [this] {
        const RecordSet::State was = m_lastState;
        const RecordSet::State now = m_row.state();
        m_lastState = now;
        if (was == now)
            return;
        Q_EMIT stateChanged();
        if (was == RecordSet::State::Browse && now == RecordSet::State::Edit)
            Q_EMIT editStarted();
    });
}

// Always returns false so callers can write return setError(...); the kind defaults to Other.
bool ArchiveTable::setError(const QString &text, DbErrorKind kind)
{
    m_error = text;
    m_errorKind = kind;
    return false;
}

bool ArchiveTable::open()
{
    BlockQueryModel::Source s;
    s.from = m_kind.from;
    s.keyColumns = {QStringLiteral("code")};
    s.order = {{QStringLiteral("code")}};
    // On failure the current row and the buffer are left untouched.
    if (!m_rows.setSource(m_db, s))
        return setError(m_rows.lastError());
    // The first row is bound before the grid hears of the new rows: moving
    // to it first would have the grid lay out every row twice.
    m_current = count() > 0 ? 0 : -1;
    // keyOf(-1) gives an empty key, so an empty archive binds the buffer to a null code.
    bindRow(keyOf(m_current));
    Q_EMIT rowsChanged();
    Q_EMIT currentChanged();
    return true;
}

bool ArchiveTable::refresh()
{
    // A pending edit is discarded here, not posted as moveTo does.
    if (isEditing())
        cancel();
    const QVariantList key = keyOf(m_current);
    if (!m_rows.reload())
        return setError(m_rows.lastError());
    int row = key.isEmpty() ? -1 : m_rows.rowOfKey(key);
    // The old row is gone: the index is clamped instead, e.g. current 7 with 5 rows left gives
    // qBound(0, 7, 4) = 4.
    if (row < 0 && count() > 0)
        row = qBound(0, m_current, count() - 1);
    m_current = row;
    bindRow(keyOf(row));
    Q_EMIT rowsChanged();
    Q_EMIT currentChanged();
    return true;
}

QVariantList ArchiveTable::keyOf(int row) const
{
    if (row < 0 || row >= count())
        return {};
    return const_cast<BlockQueryModel &>(m_rows).keyAt(row);
}

void ArchiveTable::bindRow(const QVariantList &key)
{
    // Binds the buffer to the first key column, or to null when there is no row.
    m_row.setMaster(QStringLiteral("code"), key.isEmpty() ? QVariant() : key.first());
    m_row.open();
    // Recorded after open so the stateChanged handler compares later changes against the freshly
    // bound state.
    m_lastState = m_row.state();
}

bool ArchiveTable::moveTo(int row)
{
    if (count() == 0 && !isInserting())
        return false;
    // Out-of-range targets clamp, e.g. with 10 rows 12 becomes 9 and -1 becomes 0; qMax keeps the
    // bound at 0 while inserting into an empty table.
    row = qBound(0, row, qMax(0, count() - 1));
    // Staying on the same row does not post; while inserting m_current is count(), so any clamped
    // row differs and the insert gets posted.
    if (row == m_current && !isInserting())
        return true;
    if (isEditing() && !post())
        return false;
    // Posting an insert places it by its code; if that is already the target, nothing more to do.
    if (row == m_current)
        return true;
    m_current = row;
    bindRow(keyOf(row));
    Q_EMIT currentChanged();
    return true;
}

bool ArchiveTable::locate(const QString &field, const QString &text, bool prefix)
{
    const int row = m_rows.locate(field, text, prefix);
    // False when no row matches or when the pending change cannot be posted.
    return row >= 0 && moveTo(row);
}

bool ArchiveTable::arrange(const QList<QPair<int, Qt::SortOrder>> &sort, const QHash<int, QString> &filters)
{
    if (isEditing() && !post())
        return false;
    const QVariantList key = keyOf(m_current);
    const bool ok = m_rows.arrange(sort, filters);
    // The current row follows its key; if the filter dropped it, row 0 takes over.
    m_current = key.isEmpty() ? -1 : m_rows.rowOfKey(key);
    if (m_current < 0 && count() > 0)
        m_current = 0;
    bindRow(keyOf(m_current));
    Q_EMIT rowsChanged();
    Q_EMIT currentChanged();
    // Rows are re-bound and signalled even on failure so views resync before the error is
    // reported.
    if (!ok)
        return setError(m_rows.lastError());
    return true;
}

QVariant ArchiveTable::value(const QString &field) const
{
    // Columns of the table read through the buffer so unposted edits show.
    if (m_row.table().column(field))
        return m_row.value(field);
    return m_current >= 0 ? m_rows.value(m_current, field) : QVariant(); // looked-up columns
}

QString ArchiveTable::text(const QString &field) const
{
    return value(field).toString();
}

QVariant ArchiveTable::value(int row, const QString &field) const
{
    // Rows being edited, and the inserted row at index count() that m_rows does not hold yet, are
    // read from the buffer.
    if (row == m_current && (isEditing() || row >= count()))
        return value(field);
    return m_rows.value(row, field);
}

void ArchiveTable::setValue(const QString &field, const QVariant &v)
{
    // With no current row and no insert in progress the value is dropped.
    if (m_current < 0 && !isInserting())
        return;
    // Codes are kept as a user means them: half-width, without trailing blanks.
    if (field.compare(QLatin1String("code"), Qt::CaseInsensitive) == 0 && v.metaType().id() == QMetaType::QString)
        m_row.setValue(field, TypedText::code(v.toString()));
    else
        m_row.setValue(field, v);
}

bool ArchiveTable::edit()
{
    return m_row.edit();
}

bool ArchiveTable::append(const QVariantMap &values)
{
    if (isEditing() && !post())
        return false;
    // A new row stands after the last one until it is posted.
    m_row.setMaster(QStringLiteral("code"), QVariant());
    // Opened with a null code the buffer holds no row; its state is recorded before append moves
    // it to Insert.
    m_row.open();
    m_lastState = m_row.state();
    m_current = count();
    m_row.append(values);
    Q_EMIT rowsChanged();
    Q_EMIT currentChanged();
    Q_EMIT inserted();
    return true;
}

bool ArchiveTable::post()
{
    if (!isEditing())
        return true;
    // Taken before post, which ends the insert state.
    const bool inserting = isInserting();
    if (!m_row.post())
        return setError(m_row.lastError(), m_row.lastErrorKind());
    // The posted code finds the row's new place in the reloaded, code-ordered rows.
    const QVariant code = m_row.value(QStringLiteral("code"));
    m_rows.reload();
    m_current = m_rows.rowOfKey({code});
    bindRow({code});
    // An insert changes the row count; an edit only changes values, told with an empty field name.
    if (inserting)
        Q_EMIT rowsChanged();
    else
        Q_EMIT valueChanged(QString());
    Q_EMIT currentChanged();
    Q_EMIT posted();
    return true;
}

void ArchiveTable::cancel()
{
    if (!isEditing())
        return;
    const bool inserting = isInserting();
    m_row.cancel();
    if (inserting) {
        // The dropped row stood at count(); the last real row becomes current, or -1 when count()
        // is 0.
        m_current = qMin(m_current, count() - 1);
        bindRow(keyOf(m_current));
        Q_EMIT rowsChanged();
        Q_EMIT currentChanged();
    }
    Q_EMIT cancelled();
}

bool ArchiveTable::removeCurrent()
{
    // Both reset so the result describes this attempt only.
    m_inUse = false;
    m_error.clear();
    if (isEditing())
        cancel();
    const QVariantList key = keyOf(m_current);
    // No current row: false with no error text.
    if (key.isEmpty())
        return false;
    const QVariant code = key.first();
    // Another workstation must not name the row in the moment between the
    // checks and the delete (a document line saved then would keep a code
    // whose record is gone): the tables checked are closed to writers first.
    LockedDelete::Plan plan;
    // Each in-use check closes its table and adds a probe built from the kind's condition with the
    // code bound.
    for (const InUseCheck &c : m_kind.deleteRule.inUse) {
        plan.closedTables << c.table;
        plan.inUseWhenRow.append({QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1").arg(c.table, c.condition), {code}});
    }
    if (!m_kind.deleteRule.takeAlong.isEmpty())
        plan.takeAlong.append({m_kind.deleteRule.takeAlong, {code}});
    plan.remove = {QStringLiteral("DELETE FROM %1 WHERE code = ?").arg(m_kind.table), {code}};
    LockedDelete remove(m_db, plan);
    switch (remove.run()) {
    case LockedDelete::Outcome::Deleted:
        break;
    case LockedDelete::Outcome::InUse:
        m_inUse = true;
        // A plain in-use finding reports the text "in use" with kind Other; a database error met
        // during the checks keeps its own text and kind.
        if (remove.errorKind() == DbErrorKind::None)
            return setError(QStringLiteral("in use"));
        return setError(remove.error(), remove.errorKind());
    case LockedDelete::Outcome::Busy:
    case LockedDelete::Outcome::Failed:
        return setError(remove.error(), remove.errorKind());
    }
    if (!m_rows.reload())
        return setError(m_rows.lastError());
    // The index stays put, clamped to the last row: deleting index 4 of 5 rows leaves index 3.
    m_current = count() == 0 ? -1 : qMin(m_current, count() - 1);
    bindRow(keyOf(m_current));
    Q_EMIT rowsChanged();
    Q_EMIT currentChanged();
    return true;
}

QVariant ArchiveTable::scalar(const QString &sql, const QVariantList &params, bool *ok) const
{
    return m_row.scalar(sql, params, ok);
}

} // namespace tevaro
