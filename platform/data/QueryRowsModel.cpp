/*
 * Runs one parameterised query, keeps every row it returns in memory, and shows a chosen set of
 * its fields as table columns. load resets the model around the read, stores the result's field
 * names in lower case and copies each row's values in field order. value and rowValues look fields
 * up by those names in any letter case. data maps a view column to its Column, fetches that
 * field's value by name, and display renders it per kind and role.
 */
#include "QueryRowsModel.h"

#include "DbError.h"
#include "Decimal.h"
#include "SqlDate.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace tevaro {

QueryRowsModel::QueryRowsModel(QList<Column> columns, QObject *parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns))
{
}

bool QueryRowsModel::load(const QSqlDatabase &db, const QString &sql, const QVariantList &params)
{
    // The reset brackets both outcomes, so after a failed query views see an empty model rather
    // than the old rows.
    beginResetModel();
    m_rows.clear();
    m_fields.clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant &p : params)
        q.addBindValue(p);
    const bool ok = q.exec();
    if (ok) {
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i)
            m_fields << rec.fieldName(i).toLower();
        while (q.next()) {
            QVariantList row;
            row.reserve(m_fields.size());
            // Each row holds one value per result field, so index i in m_fields addresses row[i].
            for (int i = 0; i < m_fields.size(); ++i)
                row << q.value(i);
            m_rows.append(row);
        }
        m_error.clear();
    } else {
        m_error = errorText(q.lastError());
    }
    endResetModel();
    return ok;
}

int QueryRowsModel::fieldIndex(const QString &field) const
{
    return m_fields.indexOf(field.toLower());
}

QVariant QueryRowsModel::value(int row, const QString &field) const
{
    const int i = fieldIndex(field);
    if (row < 0 || row >= m_rows.size() || i < 0)
        return QVariant();
    // Out-of-range rows and unknown fields give a null QVariant instead.
    return m_rows[row][i];
}

QVariantMap QueryRowsModel::rowValues(int row) const
{
    QVariantMap out;
    if (row < 0 || row >= m_rows.size())
        return out;
    for (int i = 0; i < m_fields.size(); ++i)
        out.insert(m_fields[i], m_rows[row][i]);
    return out;
}

int QueryRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int QueryRowsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns.size();
}

QVariant QueryRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const Column &c = m_columns[index.column()];
    // A Column naming a field absent from the result gets a null value: blank text, or unchecked
    // for Check.
    return display(c, value(index.row(), c.field), role);
}

QVariant QueryRowsModel::display(const Column &c, const QVariant &v, int role)
{
    switch (c.kind) {
    case Column::Kind::Check:
        if (role == Qt::CheckStateRole)
            return v.toInt() ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    case Column::Kind::Number:
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (role == Qt::DisplayRole) {
            const auto d = Decimal::fromVariant(v);
            // A value Decimal cannot read shows as an empty string rather than failing.
            return d ? d->toString(c.scale) : QString();
        }
        if (role == Qt::EditRole)
            return Decimal::fromVariant(v) ? QVariant::fromValue(*Decimal::fromVariant(v)) : QVariant();
        return QVariant();
    case Column::Kind::Date:
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            const QDateTime dt = SqlDate::read(v);
            return dt.isValid() ? dt.toString(QStringLiteral("yyyy-MM-dd")) : QString();
        }
        return QVariant();
    case Column::Kind::Time:
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            const QDateTime dt = SqlDate::read(v);
            return dt.isValid() ? dt.toString(QStringLiteral("HH:mm:ss")) : QString();
        }
        return QVariant();
    case Column::Kind::Text:
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return v.toString();
        return QVariant();
    }
    return QVariant();
}

QVariant QueryRowsModel::headerData(int section, Qt::Orientation o, int role) const
{
    // Only horizontal display headers come from the columns; everything else defers to the base
    // class.
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns[section].caption;
    return QAbstractTableModel::headerData(section, o, role);
}

} // namespace tevaro
