#pragma once

#include <QLabel>

namespace tevaro {

// A box's label of an edit window: its text over a light grey shadow one
// pixel down and to the right.
class ShadowLabel : public QLabel
{
public:
    explicit ShadowLabel(const QString &text, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace tevaro
