#pragma once

#include <QMainWindow>

namespace tevaro {

// The first window until the start-up windows exist: it says where the account
// sets live and which there are.
class StartWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit StartWindow(QWidget *parent = nullptr);
};

} // namespace tevaro
