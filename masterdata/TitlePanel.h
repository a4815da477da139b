#pragma once

#include <QWidget>

namespace tevaro {

// The heading of an archive window: a large bold underlined caption in
// maroon over a grey shadow two pixels to its left.
class TitlePanel : public QWidget
{
public:
    explicit TitlePanel(const QString &text, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QFont titleFont() const;
    QString m_text;
};

} // namespace tevaro
