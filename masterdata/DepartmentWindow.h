#pragma once

#include "DbError.h"
#include "WindowContext.h"

#include <QDialog>
#include <QWidget>

class QLineEdit;
class QPushButton;
class QTableView;

namespace tevaro {

class QueryRowsModel;

// 请输入部门名称: the one-box prompt of the department list.
class DepartmentPrompt : public QDialog
{
    Q_OBJECT
public:
    explicit DepartmentPrompt(const QString &preset, QWidget *parent = nullptr);
    QLineEdit *box() const { return m_box; }
    QString text() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLineEdit *m_box;
};

// 部门档案: the department names. 增加 and 修改 ask for a name (stored as
// typed; a rename carries over to the staff through the database), 删除 asks
// first; 修改 and 删除 follow the row count.
class DepartmentWindow : public QWidget
{
    Q_OBJECT
public:
    explicit DepartmentWindow(const WindowContext &context, QWidget *parent = nullptr);

    QTableView *grid() const { return m_grid; }
    QueryRowsModel *rows() const { return m_rows; }
    QPushButton *button(const QString &name) const;

    void addDepartment();
    void renameDepartment();
    void deleteDepartment();

private:
    void reload(const QString &keep = {});
    QString currentName() const;
    void updateButtons();
    // Runs one statement; the kind of its failure (None: done).
    DbErrorKind run(const QString &sql, const QVariantList &params);
    void tellRefused(DbErrorKind kind, const QString &refusedValue);

    WindowContext m_context;
    QueryRowsModel *m_rows;
    QTableView *m_grid;
};

} // namespace tevaro
