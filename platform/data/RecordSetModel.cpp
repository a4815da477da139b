/*
 * Presents a RecordSet as a flat table for Qt views: the rows are the set's rows in its order, the
 * columns are the listed fields, and each cell reads its value from the set by row and field. The
 * set's signals drive repainting. rowsReset resets the whole model, while value and state changes
 * repaint only the current row. m_freshState remembers the state the rows were reset in, so a
 * stateChanged that arrives straight after a reset in that same state repaints nothing. Typed text
 * is never stored here; it goes to the owner's handler.
 */
#include "RecordSetModel.h"

#include "Decimal.h"
#include "RecordSet.h"

#include <QDateTime>

#include <utility>

namespace tevaro {

RecordSetModel::RecordSetModel(RecordSet &rs, QList<Column> columns, QObject *parent)
    : QAbstractTableModel(parent), m_rs(rs), m_columns(std::move(columns)), m_editable(m_columns.size(), false)
{
    // A reset redraws every row, so the state it happened in is remembered; the stateChanged that
    // follows in that same state is then skipped.
    connect(&rs, &RecordSet::rowsReset, this, [this] {
        beginResetModel();
        endResetModel();
        m_freshState = m_rs.state();
    });
    connect(&rs, &RecordSet::valueChanged, this, [this](const QString &) {
        // A value change means a later state report is not the echo of a reset, so the remembered
        // state is dropped. Only the current row is repainted, and nothing is repainted when the
        // set has no current row (index -1).
        m_freshState.reset();
        const int row = m_rs.currentIndex();
        if (row >= 0 && row < rowCount())
            Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    connect(&rs, &RecordSet::currentChanged, this, [this] { m_freshState.reset(); });
    connect(&rs, &RecordSet::stateChanged, this, [this] {
        // Said right after the rows were read anew, in the state they were
        // read in: the reset has already shown the current row as it is (and
        // a grid would measure and sum its rows a second time).
        const std::optional<RecordSet::State> fresh = std::exchange(m_freshState, std::nullopt);
        // Example: the rows are re-read while browsing, so Browse is stored. The stateChanged that
        // follows finds Browse and returns. A later change to Edit differs from the cleared value,
        // so the current row is repainted.
        if (fresh == m_rs.state())
            return;
        const int row = m_rs.currentIndex();
        if (row >= 0 && row < rowCount())
            Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
}

void RecordSetModel::setEditable(int column, bool editable)
{
    // A column outside the list is ignored rather than growing the flag list.
    if (column >= 0 && column < m_editable.size())
        m_editable[column] = editable;
}

int RecordSetModel::columnOf(const QString &field) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int RecordSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rs.count();
}

int RecordSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns.size();
}

QVariant RecordSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const Column &c = m_columns[index.column()];
    const QVariant v = m_rs.value(index.row(), c.field);
    // A masked cell gives nothing for editing, alignment or any role but display. It shows stars
    // only when a value is set, so an empty secret still looks empty.
    if (c.masked) {
        if (role != Qt::DisplayRole)
            return QVariant();
        return v.isNull() ? QString() : QStringLiteral("******");
    }
    // Editors receive the stored, typed value, unformatted.
    if (role == Qt::EditRole)
        return v;
    if (role == Qt::TextAlignmentRole && isFigure(c.field, v))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return QVariant();
    if (v.isNull())
        return QString();
    // Decimals are shown at the column's scale when one is given; a scale of -1 keeps the stored
    // scale.
    if (v.metaType() == QMetaType::fromType<Decimal>()) {
        const Decimal d = v.value<Decimal>();
        return c.scale >= 0 ? d.toString(c.scale) : d.toString();
    }
    // Date-time columns show only the date part.
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd"));
    return v.toString();
}

bool RecordSetModel::isFigure(const QString &field, const QVariant &value) const
{
    // Decided by the column, not by the value: a float column (the lines'
    // 包装) holds doubles, and an empty cell holds no number at all.
    if (value.metaType() == QMetaType::fromType<Decimal>())
        return true;
    // Values that are not Decimal fall back to the column definition, so an Int or Float column
    // aligns right even in a null cell. A field the table lacks is not a figure.
    const ColumnDef *def = m_rs.table().column(field);
    return def
        && (def->isDecimal() || def->type == ColumnDef::Type::Int || def->type == ColumnDef::Type::Float);
}

QVariant RecordSetModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns[section].caption;
    return QAbstractTableModel::headerData(section, o, role);
}

Qt::ItemFlags RecordSetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // QList::value gives false for a column beyond the list, so such cells stay read-only.
    if (index.isValid() && m_editable.value(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

bool RecordSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // True only means the text was handed to the handler; without a handler, or for a read-only
    // column, nothing is passed on.
    if (!index.isValid() || role != Qt::EditRole || !m_editable.value(index.column()) || !m_handler)
        return false;
    m_handler(index.row(), m_columns[index.column()].field, value.toString());
    return true;
}

} // namespace tevaro
