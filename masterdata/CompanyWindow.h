#pragma once

#include "WindowContext.h"

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace tevaro {

class RecordSet;

// 企业档案: the one row of the company profile. Typing starts editing, 保存
// writes the changed boxes, 取消 drops them; in an empty profile the first
// typed box starts the row.
class CompanyWindow : public QWidget
{
    Q_OBJECT
public:
    explicit CompanyWindow(const WindowContext &context, QWidget *parent = nullptr);

    QLineEdit *box(const QString &field) const;
    QPushButton *button(const QString &name) const;
    RecordSet &record() { return *m_record; }

    bool save();    // 保存
    void cancel();  // 取消

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void show(const QString &field = {});
    void typed(const QString &field);
    void updateButtons();

    WindowContext m_context;
    RecordSet *m_record;
    QList<QPair<QString, QLineEdit *>> m_boxes;
    bool m_showing = false;
};

} // namespace tevaro
