#pragma once

#include <QLayout>
#include <QList>

namespace tevaro {

// Lays its items out left to right and goes on in a new line where the next
// item would not fit, so a row of labelled boxes and buttons never squeezes a
// box under its label when the window is narrow. Each item keeps the width
// it asks for (never less than its minimum); a line is as high as its
// highest item, the items centred in it. Keep a label and its box in one
// item (a small widget of their own) so a line never ends between them.
class FlowLayout : public QLayout
{
public:
    explicit FlowLayout(QWidget *parent = nullptr);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Places the items within the rectangle (or only measures) and answers
    // the height they take.
    int arrange(const QRect &rect, bool place) const;
    int horizontalGap() const;
    int verticalGap() const;

    QList<QLayoutItem *> m_items;
};

} // namespace tevaro
