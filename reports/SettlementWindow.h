#pragma once

#include "WindowContext.h"

#include <QWidget>
#include <memory>

class QLineEdit;
class QPushButton;

namespace tevaro {

class CashierSettlement;
class LineGrid;
class SettlementModel;

// 收银员结款: the operator enters a cashier's code, sees his unsettled till
// payments per method, types what he hands in and saves the settlement.
class SettlementWindow : public QWidget
{
    Q_OBJECT
public:
    explicit SettlementWindow(const WindowContext &context, QWidget *parent = nullptr);
    ~SettlementWindow() override;

    QLineEdit *cashierBox() const { return m_cashier; }
    LineGrid *grid() const { return m_grid; }
    QPushButton *saveButton() const { return m_save; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Leaving the cashier box counts his payments again; after a save found
    // them changed, the amounts typed in are kept.
    void rebuild(bool keepReceived = false);
    void save();

    WindowContext m_context;
    std::unique_ptr<CashierSettlement> m_settlement;
    SettlementModel *m_model = nullptr;
    QLineEdit *m_cashier = nullptr;
    QLineEdit *m_date = nullptr;
    LineGrid *m_grid = nullptr;
    QPushButton *m_save = nullptr;
    QString m_builtFor; // the box's text the rows were counted for
};

} // namespace tevaro
