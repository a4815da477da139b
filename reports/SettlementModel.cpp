/*
 * Shows the rows of a CashierSettlement as a four-column grid without keeping a copy, so every
 * read goes to the settlement and reload() only makes views read again. Only 实收金额 takes edits:
 * setData parses the text, writes the rounded amount into the settlement and refreshes that row's
 * 实收金额 and 差额, while text that is no amount emits rejected and changes nothing.
 */
#include "SettlementModel.h"

#include "CashierSettlement.h"
#include "TypedText.h"

namespace tevaro {

SettlementModel::SettlementModel(CashierSettlement &settlement, QObject *parent)
    : QAbstractTableModel(parent), m_settlement(settlement)
{
}

void SettlementModel::reload()
{
    // Nothing happens between begin and end because the rows already changed inside the
    // settlement; the pair makes attached views drop their row count and read everything again.
    beginResetModel();
    endResetModel();
}

int SettlementModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_settlement.rows().size();
}

int SettlementModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SettlementModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_settlement.rows().size())
        return QVariant();
    const CashierSettlement::Row &r = m_settlement.rows()[index.row()];
    if (index.column() == Method)
        return role == Qt::DisplayRole || role == Qt::EditRole ? QVariant(r.method) : QVariant();
    // Any column that is neither Due nor Received, here Difference, takes the row's computed
    // difference.
    const Decimal v = index.column() == Due ? r.due : index.column() == Received ? r.received : r.difference();
    switch (role) {
    case Qt::DisplayRole:
        return v.toString(2);
    case Qt::EditRole:
        return QVariant::fromValue(v);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignRight | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

QVariant SettlementModel::headerData(int section, Qt::Orientation o, int role) const
{
    static const char *captions[] = {"付款方式", "应收金额", "实收金额", "差额"};
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return QString::fromUtf8(captions[section]);
    return QAbstractTableModel::headerData(section, o, role);
}

Qt::ItemFlags SettlementModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == Received)
        f |= Qt::ItemIsEditable;
    return f;
}

bool SettlementModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.column() != Received)
        return false;
    const QString text = value.toString();
    const std::optional<Decimal> amount = TypedText::number(text, true);
    if (!amount) {
        Q_EMIT rejected(text);
        return false;
    }
    // The amount is stored rounded to two places, the same two places the cells show.
    m_settlement.setReceived(index.row(), amount->rounded(2));
    Q_EMIT dataChanged(this->index(index.row(), Received), this->index(index.row(), Difference));
    return true;
}

} // namespace tevaro
