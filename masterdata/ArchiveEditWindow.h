#pragma once

#include "ArchiveKind.h"
#include "WindowContext.h"

#include <QDialog>
#include <QHash>
#include <QSet>

class QGridLayout;
class QHBoxLayout;
class QPushButton;

namespace tevaro {

class ArchiveEditor;
class ArchiveTable;

// The archive edit window, one design for the six archives: data-aware
// boxes over the list's own table (so the list follows every move, insert,
// save and cancel), the navigator bar, the choosers of region, department
// and category, and for goods the supplier lookup, the net cost price rule
// and the entry to the kit recipe. Closing cancels a pending change.
class ArchiveEditWindow : public QDialog
{
    Q_OBJECT
public:
    ArchiveEditWindow(const ArchiveEditKind &kind, ArchiveTable &table, const WindowContext &context,
                      QWidget *parent = nullptr);
    ~ArchiveEditWindow() override;

    ArchiveEditor &editor() { return *m_editor; }
    QWidget *box(const QString &field) const { return m_boxes.value(field); }
    QPushButton *button(const QString &name) const;

public Q_SLOTS:
    void insertRow();   // 增加
    void copyRow();     // 复制
    void editRow();     // 修改
    void saveRow();     // 保存
    void cancelRow();   // 取消
    void refreshRows(); // 刷新
    void openChooser(const QString &field);
    void openKitRecipe(); // 组合货品…

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void buildBoxes(QGridLayout *grid);
    void buildNavigator(QHBoxLayout *bar);
    void showValues();
    void showValue(const QString &field);
    void commitBox(const QString &field);
    void commitAll();
    void startEditing();
    void updateButtons();
    void focusField(const QString &field);
    QString shownText(const QString &field) const;

    const ArchiveEditKind &m_kind;
    ArchiveTable &m_table;
    WindowContext m_context;
    ArchiveEditor *m_editor;
    QHash<QString, QWidget *> m_boxes;   // by field
    QHash<QString, EditBox> m_defs;      // by field
    QSet<QString> m_typed;               // boxes typed into since last shown
    bool m_showing = false;
};

} // namespace tevaro
