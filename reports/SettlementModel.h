#pragma once

#include <QAbstractTableModel>

namespace tevaro {

class CashierSettlement;

// The settlement rows as the grid shows them: 付款方式, 应收金额, 实收金额 (the
// only editable column) and 差额, which follows every amount typed.
class SettlementModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Method, Due, Received, Difference, ColumnCount };

    explicit SettlementModel(CashierSettlement &settlement, QObject *parent = nullptr);

    // The rows were built or cleared again.
    void reload();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

Q_SIGNALS:
    // What was typed into 实收金额 is not an amount; nothing changed.
    void rejected(const QString &text);

private:
    CashierSettlement &m_settlement;
};

} // namespace tevaro
