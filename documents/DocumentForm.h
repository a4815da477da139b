#pragma once

#include "DocumentController.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QDialog;

class QAbstractItemModel;
class QAction;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QVBoxLayout;

namespace tevaro {

class LineGrid;
class LookupEdit;
class QueryRowsModel;
class RecordSetModel;
class Satellites;

// The document window, built from its kind: header editors, the line grid
// with its footer, the buttons and the context menu. It shows what the
// controller says and hands every command to it; satellites open modally.
class DocumentForm : public QWidget
{
    Q_OBJECT
public:
    DocumentForm(const DocumentKind &kind, const WindowContext &context, const Satellites &satellites,
                 QWidget *parent = nullptr);
    ~DocumentForm() override;

    DocumentController &controller() { return *m_controller; }
    const DocumentKind &kind() const { return m_kind; }
    LineGrid *grid() const { return m_grid; }
    QPushButton *button(const QString &name) const { return m_buttons.value(name); }
    QAction *command(const QString &name) const { return m_commands.value(name); }
    QWidget *editor(const QString &name) const { return m_editors.value(name); }
    QMenu *popupMenu() const { return m_popup; }

    // Runs a satellite dialog by window name through the dialog runner.
    int runSatellite(const QString &window);

public Q_SLOTS:
    void refreshView();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildHeader(QVBoxLayout *outer);
    void buildGrid(QVBoxLayout *outer);
    void buildCommands();
    QWidget *makeEditor(const HeaderEditorDef &def, QWidget *parent);
    void commandTriggered(const QString &name);
    // Takes what is still being typed (an open cell editor, the amount box)
    // before an act; false when the act must not run (text refused).
    bool finishTyping();
    bool refuseNonNumber(QLineEdit *edit);
    QPushButton *buttonForAccelerator(QObject *watched, QEvent *event) const;
    void pickGoods();

    const DocumentKind &m_kind;
    WindowContext m_context;
    const Satellites &m_satellites;
    std::unique_ptr<DocumentController> m_controller;
    LineGrid *m_grid = nullptr;
    RecordSetModel *m_lineModel = nullptr;
    QLabel *m_state = nullptr;
    QMenu *m_popup = nullptr;
    QHash<QString, QWidget *> m_editors;        // by component name
    QHash<QString, QAbstractItemModel *> m_lists; // lookup lists by editor name
    QHash<QString, QPushButton *> m_buttons;
    QHash<QString, QAction *> m_commands;
    QList<QLineEdit *> m_amountEditors;
    QHash<QLineEdit *, QString> m_editorFields;
    QHash<QString, QPointer<QDialog>> m_keptDialogs; // satellites kept for their next run, by window
    bool m_refreshing = false;
    bool m_refusing = false;
    bool m_typingAmount = false;
};

} // namespace tevaro
