#pragma once

#include "WindowContext.h"

#include <QDialog>
#include <QSqlDatabase>

class QLineEdit;
class QPushButton;
class QTableView;

namespace tevaro {

class QueryRowsModel;

// 组合货品档案: the components of one kit with their quantities. 增加 opens
// the component picker (each choice adds a component with quantity 1), 删除
// removes every selected component at once, and the quantity box changes the
// quantity of the component under the grid's current row.
class KitRecipeWindow : public QDialog
{
    Q_OBJECT
public:
    KitRecipeWindow(const QSqlDatabase &db, const QString &kitCode, const WindowContext &context, QWidget *parent = nullptr);

    QTableView *grid() const { return m_grid; }
    QLineEdit *quantityBox() const { return m_quantity; }
    QueryRowsModel *rows() const { return m_rows; }

    // Adds a component with quantity 1 (the picker's 选择).
    bool addComponent(const QString &goodsCode);
    void removeSelected();       // 删除
    bool commitQuantity();       // the quantity box left or Enter pressed
    void pickComponents();       // 增加

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reload(int keepId = -1);
    int currentId() const;
    void showQuantity();
    bool run(const QString &sql, const QVariantList &params);

    QSqlDatabase m_db;
    QString m_kit;
    WindowContext m_context;
    QueryRowsModel *m_rows;
    QTableView *m_grid;
    QLineEdit *m_quantity;
};

} // namespace tevaro
