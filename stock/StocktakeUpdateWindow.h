#pragma once

#include "StocktakeService.h"
#include "WindowContext.h"

#include <QWidget>

class QProgressBar;
class QPushButton;
class QRadioButton;

namespace tevaro {

class ActBeside;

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
    // Runs the update beside the window, telling the progress bar as it
    // goes, and returns when it is done.
    StocktakeService::Outcome updateBeside(StocktakeService::Uncounted uncounted, QString *error);

    WindowContext m_context;
    QRadioButton *m_toZero = nullptr;
    QRadioButton *m_keep = nullptr;
    QPushButton *m_update = nullptr;
    QProgressBar *m_progress = nullptr;
    ActBeside *m_beside = nullptr;
};

} // namespace tevaro
