#pragma once

#include <QStringList>
#include <QStyledItemDelegate>
#include <functional>

namespace tevaro {

// Cell editors that keep to a column's limits: at most `maxLength` typed
// characters (0: no limit), or, with picks, only the values of the pick list.
class ColumnDelegate : public QStyledItemDelegate
{
public:
    ColumnDelegate(int maxLength, QStringList picks, QObject *parent);
    // Called as an editor opens on a cell, before anything is typed.
    void setOnOpen(std::function<void(const QModelIndex &)> onOpen) { m_onOpen = std::move(onOpen); }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    int m_maxLength;
    QStringList m_picks;
    std::function<void(const QModelIndex &)> m_onOpen;
};

} // namespace tevaro
