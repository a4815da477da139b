#pragma once

#include "WindowContext.h"

#include <QWidget>

class QPushButton;

namespace tevaro {

// 建立盘点清单: starts a stocktake by listing the book quantity of every stock row.
class StocktakeListWindow : public QWidget
{
    Q_OBJECT
public:
    explicit StocktakeListWindow(const WindowContext &context, QWidget *parent = nullptr);

    QPushButton *buildButton() const { return m_build; }

private:
    void build();

    WindowContext m_context;
    QPushButton *m_build = nullptr;
};

} // namespace tevaro
