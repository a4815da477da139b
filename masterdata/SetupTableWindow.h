#pragma once

#include "SetupTableKind.h"
#include "WindowContext.h"

#include <QWidget>

namespace tevaro {

class TableEditor;

// A set-up table kept in a grid with its record navigator (cashiers, till
// payment methods); 退出 closes the window.
class SetupTableWindow : public QWidget
{
    Q_OBJECT
public:
    SetupTableWindow(const SetupTableKind &kind, const WindowContext &context, QWidget *parent = nullptr);

    TableEditor *editor() const { return m_editor; }

private:
    TableEditor *m_editor = nullptr;
};

} // namespace tevaro
