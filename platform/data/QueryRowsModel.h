#pragma once

#include <QAbstractTableModel>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariantList>
#include <QVector>

namespace tevaro {

// Read-only rows of one query, for pickers and lists: the columns shown are
// chosen by field name; numbers are shown at a scale, flags as check marks.
class QueryRowsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Column
    {
        enum class Kind { Text, Number, Check, Date, Time };
        QString field;
        QString caption;
        Kind kind = Kind::Text;
        int scale = 2;
    };

    QueryRowsModel(QList<Column> columns, QObject *parent = nullptr);

    // Runs the query (fixed text from our descriptors, values bound); false
    // with lastError() on failure.
    bool load(const QSqlDatabase &db, const QString &sql, const QVariantList &params = {});
    QString lastError() const { return m_error; }

    // A row's values by field name (every selected field, shown or not).
    QVariantMap rowValues(int row) const;
    QVariant value(int row, const QString &field) const;
    int fieldIndex(const QString &field) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

    // What a cell of this column shows of a value, for a role (shared with
    // the other read-only grids).
    static QVariant display(const Column &column, const QVariant &value, int role);

private:
    QList<Column> m_columns;
    QStringList m_fields; // every selected field, lower case
    QVector<QVariantList> m_rows;
    QString m_error;
};

} // namespace tevaro
