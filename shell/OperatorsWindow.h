#pragma once

#include "WindowContext.h"

#include <QWidget>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;

namespace tevaro {

class TableEditor;

// 操作员档案权限维护: the operators (page 档案) and the rights of one of them
// (page 权限, five lists of right names). Passwords are never typed or shown
// here: a new operator gets the initial password of the settings, 清除密码
// makes it empty.
class OperatorsWindow : public QWidget
{
    Q_OBJECT
public:
    explicit OperatorsWindow(const WindowContext &context, QWidget *parent = nullptr);
    // Its fixed size, whatever the pages would like.
    QSize sizeHint() const override { return maximumSize(); }

    QTabWidget *pages() const { return m_pages; }
    TableEditor *editor() const { return m_editor; }
    QLabel *operatorName() const { return m_name; }
    QPushButton *saveRightsButton() const { return m_saveRights; }
    QListWidget *rightsList(int page) const;
    // 清除密码 for the current operator.
    void clearPassword();

private:
    QWidget *buildOperatorsPage();
    QWidget *buildRightsPage();
    void showRights();
    void saveRights();
    // Keeps every item of the same right name in the state of `changed`.
    void keepInStep(QListWidgetItem *changed);

    WindowContext m_context;
    QTabWidget *m_pages = nullptr;
    TableEditor *m_editor = nullptr;
    QLabel *m_name = nullptr;
    QPushButton *m_saveRights = nullptr;
    QTabWidget *m_rightsPages = nullptr;
    QList<QListWidget *> m_lists;
    QString m_shownId;   // whose rights the lists show
    QString m_shownName;
    bool m_stepping = false;
};

} // namespace tevaro
