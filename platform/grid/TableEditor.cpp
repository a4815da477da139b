/*
 * Keeps one database table editable in a grid: a RecordSet holds the rows and the editing state, a
 * RecordSetModel exposes it to a LineGrid, and a DataNavigator drives it. The record set's current
 * row is authoritative. syncGrid() moves the grid to it, and a row change made in the grid goes
 * through onGridRowChanged(), which posts or drops the row being left first. m_syncing stops each
 * side from reacting to the move the other just made. Cell text arrives through the model's text
 * handler, and delegates start editing as soon as an editor opens.
 */
#include "TableEditor.h"

#include "BusyRetry.h"
#include "ColumnDelegate.h"
#include "LineGrid.h"
#include "Prompt.h"
#include "RecordSet.h"
#include "RecordSetModel.h"
#include "TypedText.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace tevaro {


TableEditor::TableEditor(const TableEditorKind &kind, QSqlDatabase db, Prompt &prompt, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_prompt(prompt)
{
    // The record set reads the kind's table and key columns in the kind's order; the remaining
    // settings are left empty.
    m_rs = new RecordSet(std::move(db), {kind.table, kind.keyColumns, kind.orderBy, {}, {}, {}}, this);
    QList<RecordSetModel::Column> cols;
    for (const TableEditorKind::Column &c : kind.columns)
        cols.append({c.field, c.caption, -1, c.masked});
    m_model = new RecordSetModel(*m_rs, cols, this);
    // Masked columns are never editable, whatever their readOnly flag says.
    for (int i = 0; i < kind.columns.size(); ++i)
        m_model->setEditable(i, !kind.columns[i].readOnly && !kind.columns[i].masked);
    m_model->setTextHandler([this](int row, const QString &field, const QString &text) { onCellText(row, field, text); });

    m_grid = new LineGrid(this);
    m_grid->setObjectName(QStringLiteral("dxDBGrid1"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::DoubleClicked);
    for (int i = 0; i < kind.columns.size(); ++i) {
        auto *delegate = new ColumnDelegate(kind.columns[i].maxLength, kind.columns[i].picks, m_grid);
        // An editor opened on a row puts the row into editing at once, so 保存
        // and 取消 are there while the user types or picks.
        delegate->setOnOpen([this](const QModelIndex &index) {
            // Opening an editor on another row first posts any pending row; when that post is
            // refused, the record set stays where it is and editing is not started.
            if (index.row() != m_rs->currentIndex()) {
                if (m_rs->isEditing() && !postPending())
                    return;
                m_rs->moveTo(index.row());
            }
            m_rs->edit();
        });
        m_grid->setItemDelegateForColumn(i, delegate);
        // The kind's width is applied directly as the header section size in pixels.
        m_grid->horizontalHeader()->resizeSection(i, kind.columns[i].width);
    }
    // Ctrl+Del deletes the current row, as in the archive grids.
    connect(m_grid, &LineGrid::keyPressedInGrid, this, [this](QKeyEvent *e) {
        // Only when no cell editor is open, so Ctrl+Del typed inside an editor stays with the
        // editor.
        if (e->key() == Qt::Key_Delete && (e->modifiers() & Qt::ControlModifier) && !m_grid->isEditing()) {
            e->accept();
            removeCurrent();
        }
    });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { onGridRowChanged(current.row()); });

    m_navigator = new DataNavigator(kind.buttons, this);
    m_navigator->setObjectName(QStringLiteral("wwDBNavigator1"));
    connect(m_navigator, &DataNavigator::clicked, this, &TableEditor::onNavigator);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_navigator);

    // Both signals re-align the grid; a reset can leave the grid on a row the record set no longer
    // has as current.
    connect(m_rs, &RecordSet::currentChanged, this, &TableEditor::syncGrid);
    connect(m_rs, &RecordSet::rowsReset, this, &TableEditor::syncGrid);
    connect(m_rs, &RecordSet::stateChanged, this, &TableEditor::updateNavigator);
    connect(m_rs, &RecordSet::currentChanged, this, &TableEditor::updateNavigator);
    // Sets the buttons for the not yet opened record set, before open() runs.
    updateNavigator();
}

TableEditor::~TableEditor() = default;

void TableEditor::setHooks(Hooks hooks)
{
    m_hooks = std::move(hooks);
}

bool TableEditor::open()
{
    // The grid and the navigator are refreshed even when opening fails, so they show the record
    // set's state either way.
    const bool ok = m_rs->open();
    if (!ok)
        m_prompt.error(this, m_rs->lastError());
    syncGrid();
    updateNavigator();
    return ok;
}

int TableEditor::columnOf(const QString &field) const
{
    return m_model->columnOf(field);
}

void TableEditor::syncGrid()
{
    if (m_syncing)
        return;
    m_syncing = true;
    const int row = m_rs->currentIndex();
    // An invalid grid index has column -1, so 0 is used then; otherwise the user's column is kept.
    const int column = std::max(0, m_grid->currentIndex().column());
    // Setting the index only when the row differs avoids a needless currentRowChanged; a current
    // row of -1 (empty set) leaves the grid alone.
    if (row >= 0 && row < m_model->rowCount() && m_grid->currentIndex().row() != row)
        m_grid->setCurrentIndex(m_model->index(row, column));
    m_syncing = false;
}

void TableEditor::updateNavigator()
{
    m_navigator->setState(m_rs->count(), m_rs->currentIndex(), m_rs->isEditing(),
                          m_rs->state() != RecordSet::State::Inactive);
}

void TableEditor::onGridRowChanged(int row)
{
    // A change made by syncGrid itself, or one to the row already current, needs no post.
    if (m_syncing || row < 0 || row == m_rs->currentIndex())
        return;
    // Leaving a row posts it, as a data-aware grid does; a refused row keeps
    // the cursor.
    if (!leaveRow()) {
        // Puts the grid back on the record set's row, which is still the refused one.
        syncGrid();
        return;
    }
    // moveTo emits currentChanged, which would call syncGrid; the flag makes it return early,
    // since the grid is already on that row.
    m_syncing = true;
    m_rs->moveTo(row);
    m_syncing = false;
    updateNavigator();
}

void TableEditor::onCellText(int row, const QString &field, const QString &text)
{
    // Text for a row other than the current one first moves the record set there, posting the
    // pending row; a refused post drops the text.
    if (row != m_rs->currentIndex()) {
        if (m_rs->isEditing() && !postPending())
            return;
        m_rs->moveTo(row);
    }
    // Codes are stored as the database compares them: without trailing blanks,
    // full-width letters folded.
    const bool key = m_kind.keyColumns.contains(field, Qt::CaseInsensitive);
    m_rs->setValue(field, key ? TypedText::code(text) : text);
}

bool TableEditor::leaveRow()
{
    // Example: with two key columns that are both blank, the new row is cancelled and the move
    // goes ahead; with one of them filled in, the row goes on to postPending, which refuses the
    // blank one.
    if (m_rs->state() == RecordSet::State::Insert) {
        bool keyless = true;
        for (const QString &k : m_kind.keyColumns)
            keyless = keyless && m_rs->text(k).trimmed().isEmpty();
        if (keyless) {
            m_rs->cancel();
            return true;
        }
    }
    return postPending();
}

bool TableEditor::postPending()
{
    if (!m_rs->isEditing())
        return true;
    QString error;
    DbErrorKind kind = DbErrorKind::None;
    // Any blank key column sets the error, and the post hook is then never called.
    for (const QString &k : m_kind.keyColumns)
        if (m_rs->text(k).trimmed().isEmpty()) {
            // A missing key, as the schema would refuse it.
            error = QStringLiteral("编码不能为空。");
            kind = DbErrorKind::Invalid;
        }
    bool ok = error.isEmpty();
    if (ok) {
        // A post hook replaces the record set's own post entirely and must supply the error text
        // and kind itself.
        if (m_hooks.post) {
            ok = m_hooks.post(*m_rs, &error, &kind);
        } else {
            ok = m_rs->post();
            error = m_rs->lastError();
            kind = m_rs->lastErrorKind();
        }
    }
    if (ok)
        return true;
    // Reporting order: the postFailed hook if set, else a warning for a duplicate key, else an
    // error box, with the busy message replacing the raw text for a busy database.
    if (m_hooks.postFailed)
        m_hooks.postFailed(error, kind);
    else if (kind == DbErrorKind::Unique)
        m_prompt.warn(this, QStringLiteral("编码不能重复。"));
    else
        m_prompt.error(this, kind == DbErrorKind::Busy ? BusyRetry::message() : error);
    // The row is not cancelled, so it stays in editing for the user to correct or cancel.
    return false;
}

void TableEditor::insertRow()
{
    // A refused post of the current row keeps the user on it; no new row is added.
    if (!leaveRow())
        return;
    m_rs->append(m_hooks.newRow ? m_hooks.newRow() : QVariantMap());
    // Moves the grid to the first column of the appended row so typing lands there.
    m_grid->setCurrentIndex(m_model->index(m_rs->currentIndex(), 0));
    m_grid->setFocus();
}

void TableEditor::removeCurrent()
{
    // Deleting is not offered while a row is pending or when the set has no rows.
    if (m_rs->isEditing() || m_rs->isEmpty())
        return;
    if (!m_prompt.ask(this, QStringLiteral("是否删除当前记录？")))
        return;
    QString error;
    DbErrorKind kind = DbErrorKind::None;
    bool ok;
    if (m_hooks.remove) {
        // As with post, a remove hook supplies the error text and kind itself.
        ok = m_hooks.remove(*m_rs, &error, &kind);
    } else {
        ok = m_rs->removeCurrent();
        error = m_rs->lastError();
        kind = m_rs->lastErrorKind();
    }
    if (ok)
        return;
    if (m_hooks.removeFailed)
        m_hooks.removeFailed(error, kind);
    else if (kind == DbErrorKind::Reference)
        m_prompt.warn(this, QStringLiteral("记录已被使用，不能删除。"));
    else
        m_prompt.error(this, kind == DbErrorKind::Busy ? BusyRetry::message() : error);
}

void TableEditor::onNavigator(DataNavigator::Button b)
{
    switch (b) {
    case DataNavigator::Button::First:
    case DataNavigator::Button::Prior:
    case DataNavigator::Button::Next:
    case DataNavigator::Button::Last: {
        if (!leaveRow())
            return;
        // First and Last go to fixed rows; Prior and Next step one from the current row, so
        // current row 4 gives 3 or 5.
        const int row = b == DataNavigator::Button::First ? 0
                        : b == DataNavigator::Button::Prior ? m_rs->currentIndex() - 1
                        : b == DataNavigator::Button::Next  ? m_rs->currentIndex() + 1
                                                            : m_rs->count() - 1;
        m_rs->moveTo(row);
        return;
    }
    case DataNavigator::Button::Insert:
        insertRow();
        return;
    case DataNavigator::Button::Edit:
        // Edit leaves nothing first; it puts the current row into editing and hands focus to the
        // grid for typing.
        m_rs->edit();
        m_grid->setFocus();
        return;
    case DataNavigator::Button::Delete:
        removeCurrent();
        return;
    case DataNavigator::Button::Post:
        // The result is not needed here; a refused post has already been reported by postPending.
        postPending();
        return;
    case DataNavigator::Button::Cancel:
        // Discards the pending changes without posting, including a new row with its values.
        m_rs->cancel();
        return;
    case DataNavigator::Button::Refresh:
        if (!m_rs->refresh())
            m_prompt.error(this, m_rs->lastError());
        return;
    case DataNavigator::Button::Close:
        Q_EMIT closeRequested();
        return;
    }
}

} // namespace tevaro
