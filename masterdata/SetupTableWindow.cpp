/*
 * Builds a fixed-size window around one TableEditor described by a SetupTableKind. The kind's
 * newRow function is passed to the editor as a hook, and the editor's close request closes this
 * window.
 */
#include "SetupTableWindow.h"

#include "ChildWindow.h"
#include "Session.h"
#include "TableEditor.h"

#include <QVBoxLayout>

namespace tevaro {

SetupTableWindow::SetupTableWindow(const SetupTableKind &kind, const WindowContext &context, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(kind.window);
    setWindowTitle(kind.caption);
    setFixedSize(kind.size);
    m_editor = new TableEditor(kind.table, context.session.db(), context.prompt, this);
    TableEditor::Hooks hooks;
    hooks.newRow = kind.newRow;
    m_editor->setHooks(hooks);
    connect(m_editor, &TableEditor::closeRequested, this, [this] { closeChildWindow(this); });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_editor);
    // Opened last, once the hooks and the close connection are in place.
    m_editor->open();
}

} // namespace tevaro
