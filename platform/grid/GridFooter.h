#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

class QAbstractScrollArea;
class QHeaderView;
class QPainter;

namespace tevaro {

// The footer row under a grid: a text per column (a sum over the whole
// result, say), drawn right-aligned under its column wherever the column is
// moved, resized or scrolled to. Hidden while no column has a text.
class GridFooter : public QWidget
{
    Q_OBJECT
public:
    GridFooter(QAbstractScrollArea *view, QHeaderView *header, QWidget *parent = nullptr);

    // Lies under the columns of another view (a grid that shows its rows in
    // another view while they are grouped).
    void follow(QAbstractScrollArea *view, QHeaderView *header);

    void setText(int column, const QString &text);
    QString text(int column) const { return m_texts.value(column); }

    QSize sizeHint() const override;

    // Draws a footer cell's text within the part of the cell that is `shown`
    // (the rows' viewport), elided only where that part is too narrow for it.
    static void drawCellText(QPainter &painter, const QRect &cell, const QRect &shown, const QString &text,
                             Qt::Alignment align);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<QAbstractScrollArea> m_view;
    QPointer<QHeaderView> m_header;
    QHash<int, QString> m_texts;
    QList<QMetaObject::Connection> m_followed;
};

} // namespace tevaro
