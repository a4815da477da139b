/*
 * Shows an ArchiveTable's rows to a view, with one extra row while a new row is being inserted.
 * For the current row in edit, values come from the table's live values; all other rows come from
 * the table's row model. Table signals either reset the model, when the row count changed, or
 * refresh the current row. setData moves the table to the edited row and writes through it.
 */
#include "ArchiveGridModel.h"

#include "ArchiveTable.h"
#include "Decimal.h"
#include "TypedText.h"

#include <QDate>

namespace tevaro {

ArchiveGridModel::ArchiveGridModel(ArchiveTable &table, bool editable, QObject *parent)
    : QAbstractTableModel(parent), m_table(table), m_editable(editable)
{
    // m_shownCount remembers the row count the view last saw, so currentRowChanged can tell a
    // count change (reset) from a value change (dataChanged).
    m_shownCount = rowCount();
    connect(&table, &ArchiveTable::rowsChanged, this, [this] {
        beginResetModel();
        m_shownCount = rowCount();
        endResetModel();
    });
    connect(&table, &ArchiveTable::valueChanged, this, &ArchiveGridModel::currentRowChanged);
    connect(&table, &ArchiveTable::stateChanged, this, &ArchiveGridModel::currentRowChanged);
}

void ArchiveGridModel::currentRowChanged()
{
    if (rowCount() != m_shownCount) {
        beginResetModel();
        m_shownCount = rowCount();
        endResetModel();
        return;
    }
    const int row = m_table.currentRow();
    if (row >= 0 && row < rowCount())
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int ArchiveGridModel::rowCount(const QModelIndex &parent) const
{
    // During an insert the new row adds one row; for example, 10 stored rows show as 11.
    return parent.isValid() ? 0 : m_table.count() + (m_table.isInserting() ? 1 : 0);
}

int ArchiveGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_table.kind().columns.size();
}

QVariant ArchiveGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const ArchiveColumn &c = m_table.kind().columns[index.column()];
    const QueryRowsModel::Column col{c.field, c.caption, c.kind, c.scale};
    // The current row in edit is read from the table's live values through
    // QueryRowsModel::display, so unposted edits show up in the grid.
    if (index.row() == m_table.currentRow() && m_table.isEditing())
        return QueryRowsModel::display(col, m_table.value(c.field), role);
    return m_table.rows().data(m_table.rows().index(index.row(), index.column()), role);
}

QVariant ArchiveGridModel::headerData(int section, Qt::Orientation o, int role) const
{
    return m_table.rows().headerData(section, o, role);
}

Qt::ItemFlags ArchiveGridModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // A read-only grid or a non-editable column gets only the base flags. Check columns become
    // user-checkable rather than editable.
    if (!index.isValid() || !m_editable)
        return f;
    const ArchiveColumn &c = m_table.kind().columns[index.column()];
    if (!c.editable)
        return f;
    if (c.kind == QueryRowsModel::Column::Kind::Check)
        return f | Qt::ItemIsUserCheckable;
    return f | Qt::ItemIsEditable;
}

bool ArchiveGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // The flags check is repeated here, so a direct setData call obeys the same rules as the view.
    if (!index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    const ArchiveColumn &c = m_table.kind().columns[index.column()];
    // The table moves to the edited row first; if that move is refused, nothing is written.
    if (index.row() != m_table.currentRow() && !m_table.moveTo(index.row()))
        return false;
    using Kind = QueryRowsModel::Column::Kind;
    if (c.kind == Kind::Check) {
        // A check column accepts only CheckStateRole and stores 1 or 0.
        if (role != Qt::CheckStateRole)
            return false;
        m_table.setValue(c.field, value.toInt() == Qt::Checked ? 1 : 0);
        return true;
    }
    if (role != Qt::EditRole)
        return false;
    const QString text = value.toString().trimmed();
    // A Number column stores null for blank text. Unparsable text emits badInput and returns
    // false, which leaves the cell as it was.
    if (c.kind == Kind::Number) {
        if (text.isEmpty()) {
            m_table.setValue(c.field, QVariant());
            return true;
        }
        const auto d = TypedText::number(text, false);
        if (!d) {
            Q_EMIT badInput(QStringLiteral("'%1' 不是有效的数值.").arg(value.toString()));
            return false;
        }
        m_table.setValue(c.field, QVariant::fromValue(*d));
        return true;
    }
    if (c.kind == Kind::Date) {
        if (text.isEmpty()) {
            m_table.setValue(c.field, QVariant());
            return true;
        }
        // A date is folded and parsed as ISO; blank text stores null, and an invalid date emits
        // badInput.
        const QDate date = QDate::fromString(TypedText::fold(text), Qt::ISODate);
        if (!date.isValid()) {
            Q_EMIT badInput(QStringLiteral("'%1' 不是有效的日期.").arg(value.toString()));
            return false;
        }
        m_table.setValue(c.field, date);
        return true;
    }
    // Any other column stores the value's text untrimmed.
    m_table.setValue(c.field, value.toString());
    return true;
}

bool ArchiveGridModel::arrange(const QList<QPair<int, Qt::SortOrder>> &sort, const QHash<int, QString> &filters)
{
    // Sorting and filtering are done by the table, so the edit window following the same table
    // sees the same order.
    return m_table.arrange(sort, filters);
}

QStringList ArchiveGridModel::distinctShownTexts(int column, const QHash<int, QString> &filters) const
{
    return m_table.rows().distinctShownTexts(column, filters);
}

} // namespace tevaro
