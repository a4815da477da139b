#pragma once

#include "WindowContext.h"

#include <QWidget>

class QPushButton;

namespace tevaro {

class ActBeside;

// 建立盘点清单: starts a stocktake by listing the book quantity of every stock row.
class StocktakeListWindow : public QWidget
{
    Q_OBJECT
public:
    explicit StocktakeListWindow(const WindowContext &context, QWidget *parent = nullptr);

    QPushButton *buildButton() const { return m_build; }

private:
    // Builds the list beside the window (deleting a large previous list and
    // copying every stock row takes seconds).
    void build();

    WindowContext m_context;
    QPushButton *m_build = nullptr;
    ActBeside *m_beside = nullptr;
};

} // namespace tevaro
