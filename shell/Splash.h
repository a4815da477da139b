#pragma once

#include <QWidget>

namespace tevaro {

// The start-up picture, shown until the first login.
class Splash : public QWidget
{
    Q_OBJECT
public:
    explicit Splash(QWidget *parent = nullptr);
};

} // namespace tevaro
