#pragma once

#include "WindowContext.h"

#include <QWidget>

class QProgressBar;
class QPushButton;
class QRadioButton;

namespace tevaro {

// 盘点更新: records the stocktake's gains and losses and corrects the stock.
class StocktakeUpdateWindow : public QWidget
{
    Q_OBJECT
public:
    explicit StocktakeUpdateWindow(const WindowContext &context, QWidget *parent = nullptr);

    QRadioButton *toZeroChoice() const { return m_toZero; }
    QRadioButton *keepChoice() const { return m_keep; }
    QPushButton *updateButton() const { return m_update; }
    QProgressBar *progressBar() const { return m_progress; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Closes the window with a warning when there is no list to update.
    void checkList();
    void runUpdate();

    WindowContext m_context;
    QRadioButton *m_toZero = nullptr;
    QRadioButton *m_keep = nullptr;
    QPushButton *m_update = nullptr;
    QProgressBar *m_progress = nullptr;
};

} // namespace tevaro
