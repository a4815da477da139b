#pragma once

#include "WindowContext.h"

#include <QWidget>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;

namespace tevaro {

class BlockQueryModel;
class LineGrid;

// 商品促销维护: the goods the tills sell at a promotion price within a range
// of days and a daily time window. A goods record is looked up by code or
// barcode, the promotion added with 确定; the list shows every promotion.
class PromotionsWindow : public QWidget
{
    Q_OBJECT
public:
    explicit PromotionsWindow(const WindowContext &context, QWidget *parent = nullptr);

    QLineEdit *codeBox() const { return m_code; }
    QLabel *nameLabel() const { return m_name; }
    QLineEdit *retailBox() const { return m_retail; }
    QLineEdit *priceBox() const { return m_price; }
    QDateEdit *firstDay() const { return m_firstDay; }
    QDateEdit *lastDay() const { return m_lastDay; }
    QTimeEdit *startTime() const { return m_start; }
    QTimeEdit *endTime() const { return m_end; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *deleteButton() const { return m_delete; }
    QPushButton *printButton() const { return m_print; }
    LineGrid *grid() const { return m_grid; }
    BlockQueryModel *model() const { return m_model; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void lookUp();
    void add();
    void remove();
    void reload();
    void clearEntry();
    void print();

    WindowContext m_context;
    QLineEdit *m_code = nullptr;
    QLabel *m_name = nullptr;
    QLineEdit *m_retail = nullptr;
    QLineEdit *m_price = nullptr;
    QDateEdit *m_firstDay = nullptr;
    QDateEdit *m_lastDay = nullptr;
    QTimeEdit *m_start = nullptr;
    QTimeEdit *m_end = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_print = nullptr;
    LineGrid *m_grid = nullptr;
    BlockQueryModel *m_model = nullptr;
};

} // namespace tevaro
