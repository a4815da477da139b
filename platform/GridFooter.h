#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

class QAbstractScrollArea;
class QHeaderView;

namespace tevaro {

// The footer row under a grid: a text per column (a sum over the whole
// result, say), drawn right-aligned under its column wherever the column is
// moved, resized or scrolled to. Hidden while no column has a text.
class GridFooter : public QWidget
{
    Q_OBJECT
public:
    GridFooter(QAbstractScrollArea *view, QHeaderView *header, QWidget *parent = nullptr);

    void setText(int column, const QString &text);
    QString text(int column) const { return m_texts.value(column); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<QAbstractScrollArea> m_view;
    QPointer<QHeaderView> m_header;
    QHash<int, QString> m_texts;
};

} // namespace tevaro
