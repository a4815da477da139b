/*
 * Makes the editor for a cell within its column's limits. It builds a combo box over the pick list
 * when there is one, or else a line edit capped at the maximum length. setEditorData loads the
 * cell's display text into whichever editor was made, and setModelData writes the editor's text
 * back in the edit role.
 */
#include "ColumnDelegate.h"

#include <QComboBox>
#include <QLineEdit>

namespace tevaro {

ColumnDelegate::ColumnDelegate(int maxLength, QStringList picks, QObject *parent)
    : QStyledItemDelegate(parent), m_maxLength(maxLength), m_picks(std::move(picks))
{
}

QWidget *ColumnDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    if (m_onOpen)
        m_onOpen(index);
    // A pick list wins over the length limit: such a cell never gets a line edit.
    if (!m_picks.isEmpty()) {
        auto *box = new QComboBox(parent);
        box->addItems(m_picks);
        return box;
    }
    auto *line = new QLineEdit(parent);
    if (m_maxLength > 0)
        line->setMaxLength(m_maxLength);
    return line;
}

void ColumnDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    if (auto *box = qobject_cast<QComboBox *>(editor))
        box->setCurrentIndex(std::max(0, box->findText(text)));
    else if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->setText(text);
}

void ColumnDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *box = qobject_cast<QComboBox *>(editor))
        model->setData(index, box->currentText(), Qt::EditRole);
    else if (auto *line = qobject_cast<QLineEdit *>(editor))
        model->setData(index, line->text(), Qt::EditRole);
}

} // namespace tevaro
