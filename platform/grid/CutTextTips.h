#pragma once

#include <QModelIndex>
#include <QObject>

class QAbstractItemView;

namespace tevaro {

// Shows the whole text of a cell as its tooltip when the view cuts it to
// the column's width (a long goods name, say); a cell shown whole has none.
class CutTextTips : public QObject
{
    Q_OBJECT
public:
    // Watches the view's cells for as long as the view lives.
    static void install(QAbstractItemView *view);

    // Whether the view shows that cell's text cut.
    static bool isCut(const QAbstractItemView *view, const QModelIndex &index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit CutTextTips(QAbstractItemView *view);
    QAbstractItemView *m_view;
};

} // namespace tevaro
