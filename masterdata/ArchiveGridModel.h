#pragma once

#include "DatabaseArranged.h"

#include <QAbstractTableModel>

namespace tevaro {

class ArchiveTable;
class Prompt;

// The archive list's grid over its table: rows as the block model reads
// them, the current row from the edit buffer while it is being edited, the
// new row after the last while inserting, and in-place edits typed into the
// columns the kind lets the list edit.
class ArchiveGridModel : public QAbstractTableModel, public DatabaseArranged
{
    Q_OBJECT
public:
    ArchiveGridModel(ArchiveTable &table, bool editable, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    // Header sorts and filters are done by the database, on the table's rows.
    bool arrange(const QList<QPair<int, Qt::SortOrder>> &sort, const QHash<int, QString> &filters) override;
    QStringList distinctShownTexts(int column, const QHash<int, QString> &filters) const override;

Q_SIGNALS:
    // A typed value the column cannot hold (not a number, not a date).
    void badInput(const QString &message);

private:
    void currentRowChanged();

    ArchiveTable &m_table;
    bool m_editable;
    int m_shownCount = 0;
};

} // namespace tevaro
