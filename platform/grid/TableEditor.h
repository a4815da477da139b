#pragma once

#include "DbError.h"
#include "TableEditorKind.h"

#include <QSqlDatabase>
#include <QVariantMap>
#include <QWidget>
#include <functional>

namespace tevaro {

class LineGrid;
class Prompt;
class RecordSet;
class RecordSetModel;

// A table kept in place: a grid over a record set with a record navigator,
// configured by a TableEditorKind. Typing into a cell edits the row; moving to
// another row, or 保存, posts it (only the changed columns, by key); a post
// the database refuses is reported and the row stays in editing. Deleting
// asks first. Windows adjust what a new row starts with and how a row is
// written or deleted (for work that must go with it) through the hooks.
class TableEditor : public QWidget
{
    Q_OBJECT
public:
    struct Hooks
    {
        // Values a new row starts with (as if typed).
        std::function<QVariantMap()> newRow;
        // Writes the pending row / deletes the current row; false with *error
        // and *kind set when refused. Default: the record set's own.
        std::function<bool(RecordSet &, QString *error, DbErrorKind *kind)> post;
        std::function<bool(RecordSet &, QString *error, DbErrorKind *kind)> remove;
        // Reports a refused post or delete. Default: a worded message.
        std::function<void(const QString &error, DbErrorKind kind)> postFailed;
        std::function<void(const QString &error, DbErrorKind kind)> removeFailed;
    };

    TableEditor(const TableEditorKind &kind, QSqlDatabase db, Prompt &prompt, QWidget *parent = nullptr);
    ~TableEditor() override;

    void setHooks(Hooks hooks);
    bool open();

    RecordSet &records() { return *m_rs; }
    LineGrid *grid() const { return m_grid; }
    DataNavigator *navigator() const { return m_navigator; }
    int columnOf(const QString &field) const;

    // Posts a pending row; false when it was refused (and reported).
    bool postPending();
    // Before leaving the row: a new row without a code is dropped, any other
    // pending row posted. False when the post was refused.
    bool leaveRow();
    void insertRow();
    void removeCurrent();

Q_SIGNALS:
    void closeRequested();

private:
    void onNavigator(DataNavigator::Button b);
    void onCellText(int row, const QString &field, const QString &text);
    void onGridRowChanged(int row);
    void syncGrid();
    void updateNavigator();

    const TableEditorKind &m_kind;
    Prompt &m_prompt;
    Hooks m_hooks;
    RecordSet *m_rs = nullptr;
    RecordSetModel *m_model = nullptr;
    LineGrid *m_grid = nullptr;
    DataNavigator *m_navigator = nullptr;
    bool m_syncing = false;
};

} // namespace tevaro
