#pragma once

#include <QFrame>
#include <QPointer>

class QHBoxLayout;
class QLabel;

namespace tevaro {

class GridProxyModel;

// The strip above a data grid that takes column headers dragged onto it: the
// grid is grouped by those columns, in the order they were dropped. Each group
// column shows as a button; clicking it ungroups that column.
class GroupPanel : public QFrame
{
    Q_OBJECT
public:
    explicit GroupPanel(GridProxyModel *proxy, QWidget *parent = nullptr);

    static QString hintText() { return QStringLiteral("拖动列标题到此处，按该列分组"); }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void rebuild();

    QPointer<GridProxyModel> m_proxy;
    QHBoxLayout *m_layout;
    QLabel *m_hint;
};

} // namespace tevaro
