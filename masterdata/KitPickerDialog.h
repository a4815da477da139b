#pragma once

#include <QDialog>
#include <QSqlDatabase>
#include <functional>

class QTableView;

namespace tevaro {

class BlockQueryModel;
class GridProxyModel;

// 选择商品: the goods in use that are not kits themselves, read in blocks, to
// add to a kit recipe. 选择 (or a double-click) adds the current row and the
// picker stays open for more; 退出 closes it.
class KitPickerDialog : public QDialog
{
    Q_OBJECT
public:
    using Chosen = std::function<void(const QString &goodsCode)>;
    KitPickerDialog(const QSqlDatabase &db, Chosen chosen, QWidget *parent = nullptr);

    QTableView *grid() const { return m_grid; }
    BlockQueryModel *rows() const { return m_rows; }
    GridProxyModel *proxy() const { return m_proxy; }
    // Source row of the row the grid's cursor is on (-1: none).
    int currentRow() const;
    void choose(); // 选择

private:
    BlockQueryModel *m_rows;
    GridProxyModel *m_proxy;
    QTableView *m_grid;
    Chosen m_chosen;
};

} // namespace tevaro
