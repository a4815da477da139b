#pragma once

#include "RecordSet.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <functional>
#include <optional>

namespace tevaro {

// A grid's view of a record set: the listed fields as columns, decimals shown
// at their column's scale, edits handed to the owner as typed text.
class RecordSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Column
    {
        QString field;
        QString caption;
        int scale = -1; // decimals shown; -1: as stored
        bool masked = false; // a secret: shown as stars when set, never handed to an editor
    };
    // Receives what was typed into a cell; the owner decides what is stored.
    using TextHandler = std::function<void(int row, const QString &field, const QString &text)>;

    RecordSetModel(RecordSet &rs, QList<Column> columns, QObject *parent = nullptr);

    void setEditable(int column, bool editable);
    void setTextHandler(TextHandler h) { m_handler = std::move(h); }
    const QList<Column> &columns() const { return m_columns; }
    int columnOf(const QString &field) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

private:
    bool isFigure(const QString &field, const QVariant &value) const;
    RecordSet &m_rs;
    QList<Column> m_columns;
    QList<bool> m_editable;
    TextHandler m_handler;
    // The state the rows were last read anew in, until anything else is said.
    std::optional<RecordSet::State> m_freshState;
};

} // namespace tevaro
