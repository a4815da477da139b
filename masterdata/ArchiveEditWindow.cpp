/*
 * Builds an edit dialog whose boxes mirror the current row of a shared ArchiveTable and write what
 * the user types back into that row. One widget is made per EditBox of the kind and kept by field
 * in m_boxes and m_defs. The table's currentChanged, valueChanged, stateChanged and rowsChanged
 * signals redraw the boxes and enable the navigator buttons. Typing marks a field in m_typed and
 * starts edit mode; the field is committed on editing finished, on Enter, on choosing a combo
 * item, or through commitAll before any navigator action, and showValue leaves a marked box's text
 * alone. Insert, copy and save go through ArchiveEditor, while close and reject drop typed text
 * and cancel the table's pending change.
 */
#include "ArchiveEditWindow.h"

#include "ArchiveEditor.h"
#include "ArchiveTable.h"
#include "ChooserDialog.h"
#include "DialogRunner.h"
#include "KitRecipeWindow.h"
#include "Prompt.h"
#include "ShadowLabel.h"
#include "TitlePanel.h"
#include "TreeKind.h"
#include "TypedText.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QHeaderView>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace tevaro {

namespace {

// Every navigator button's object name is this prefix plus a suffix, so updateButtons can find a
// button by the same suffix; for example navName("Post") gives "wwDBNavigator1Post".
QString navName(const char *n)
{
    return QStringLiteral("wwDBNavigator1") + QString::fromLatin1(n);
}

} // namespace

ArchiveEditWindow::ArchiveEditWindow(const ArchiveEditKind &kind, ArchiveTable &table, const WindowContext &context,
                                     QWidget *parent)
    : QDialog(parent), m_kind(kind), m_table(table), m_context(context), m_editor(new ArchiveEditor(kind, table, this))
{
    setObjectName(kind.window);
    setWindowTitle(kind.caption);
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new TitlePanel(kind.caption, this));
    auto *grid = new QGridLayout;
    buildBoxes(grid);
    layout->addLayout(grid);
    auto *bar = new QHBoxLayout;
    buildNavigator(bar);
    layout->addLayout(bar);

    // A move to another row drops the typed marks of the old row before redrawing, so every box
    // shows the new row's stored values instead of leftover text.
    connect(&m_table, &ArchiveTable::currentChanged, this, [this] {
        m_typed.clear();
        showValues();
        updateButtons();
    });
    // An empty field name means the whole row changed, so every box is redrawn; otherwise only
    // that field's box is, and showValue still skips it while it is marked as typed.
    connect(&m_table, &ArchiveTable::valueChanged, this, [this](const QString &field) {
        if (field.isEmpty())
            showValues();
        else
            showValue(field);
    });
    // Once the table leaves edit state (after a post or a cancel), the typed marks are cleared so
    // the boxes show stored values; while it is still editing, typed boxes keep their text.
    connect(&m_table, &ArchiveTable::stateChanged, this, [this] {
        if (!m_table.isEditing())
            m_typed.clear();
        showValues();
        updateButtons();
    });
    connect(&m_table, &ArchiveTable::rowsChanged, this, &ArchiveEditWindow::updateButtons);
    // Initial draw, because no table signal has arrived yet.
    showValues();
    updateButtons();
}

ArchiveEditWindow::~ArchiveEditWindow() = default;

QPushButton *ArchiveEditWindow::button(const QString &name) const
{
    return findChild<QPushButton *>(name);
}

void ArchiveEditWindow::buildBoxes(QGridLayout *grid)
{
    int row = 0, column = 0;
    // Boxes follow the kind's order. With more than 10 boxes they alternate between two
    // label/widget pairs of grid columns: box 0 goes to columns 0–1, box 1 to columns 2–3 on the
    // same row, and box 2 starts the next row.
    for (const EditBox &b : m_kind.boxes) {
        QWidget *w = nullptr;
        QWidget *focusTarget = nullptr;
        const ColumnDef *col = m_table.tableDef().column(b.field);
        switch (b.kind) {
        case EditBox::Kind::Check: {
            auto *c = new QCheckBox(b.label, this);
            // QCheckBox::clicked is emitted only for user clicks, not for the setChecked in
            // showValue, so writing straight to the table here does not loop back; a check box
            // never goes through m_typed.
            connect(c, &QCheckBox::clicked, this, [this, field = b.field](bool on) {
                m_table.setValue(field, on ? 1 : 0);
            });
            w = c;
            break;
        }
        case EditBox::Kind::Pick: {
            auto *c = new QComboBox(this);
            c->setEditable(true);
            c->addItems(b.pickItems);
            // Index −1 leaves the box empty until showValue sets its edit text from the row.
            c->setCurrentIndex(-1);
            // textEdited fires only when the user types, not on setEditText, so only real typing
            // marks the field and puts the table into edit mode.
            connect(c->lineEdit(), &QLineEdit::textEdited, this, [this, field = b.field] {
                m_typed.insert(field);
                startEditing();
            });
            // Picking a list item marks the field as typed and commits it at once.
            connect(c, &QComboBox::activated, this, [this, field = b.field] {
                m_typed.insert(field);
                commitBox(field);
            });
            // commitBox returns early unless the field is marked, so losing focus without typing
            // writes nothing.
            connect(c->lineEdit(), &QLineEdit::editingFinished, this, [this, field = b.field] { commitBox(field); });
            focusTarget = c->lineEdit();
            w = c;
            break;
        }
        case EditBox::Kind::SupplierLookup: {
            // Shows the supplier's name; its drop-down is a grid of the
            // suppliers by code; choosing one writes its code.
            auto *c = new QComboBox(this);
            // Seven columns, matching the seven fields of the query below. The suppliers are read
            // once, when the window is built.
            auto *suppliers = new QStandardItemModel(0, 7, c);
            suppliers->setHorizontalHeaderLabels({QStringLiteral("代号"), QStringLiteral("名称"), QStringLiteral("所属地区"),
                                                  QStringLiteral("联系人"), QStringLiteral("联系电话"), QStringLiteral("传真"),
                                                  QStringLiteral("联系地址")});
            // A leading blank row with no code data. showValue falls back to index 0 when findData
            // finds no match, so a stored code that is not among the suppliers shows as this blank
            // row.
            suppliers->appendRow(QList<QStandardItem *>{new QStandardItem, new QStandardItem});
            QSqlQuery q(m_table.database());
            q.exec(QStringLiteral("SELECT code, name, dq, lxr, lxdh, cz, lxdz FROM GHSDA ORDER BY code"));
            while (q.next()) {
                QList<QStandardItem *> row;
                for (int i = 0; i < 7; ++i)
                    row << new QStandardItem(q.value(i).toString());
                // The code goes under Qt::UserRole on the name item, which sits in model column 1,
                // the column the combo shows. This lets findData in showValue and itemData in the
                // activated handler work on it.
                row[1]->setData(q.value(0).toString(), Qt::UserRole);
                suppliers->appendRow(row);
            }
            c->setModel(suppliers);
            c->setModelColumn(1);
            auto *grid = new QTableView(c);
            grid->setSelectionBehavior(QAbstractItemView::SelectRows);
            grid->verticalHeader()->hide();
            grid->verticalHeader()->setDefaultSectionSize(20);
            grid->setMinimumWidth(640);
            c->setView(grid);
            c->setMaxVisibleItems(15);
            grid->resizeColumnsToContents();
            // Choosing a supplier writes its code straight to the table. Choosing the blank row
            // writes an empty value, because that row carries no data.
            connect(c, &QComboBox::activated, this, [this, c, field = b.field](int i) {
                m_table.setValue(field, c->itemData(i));
            });
            w = c;
            break;
        }
        default: {
            auto *e = new QLineEdit(this);
            // For a VARCHAR column the box limits input to the column's length; a length of 0 sets
            // no limit.
            if (col && col->type == ColumnDef::Type::Varchar && col->length > 0)
                e->setMaxLength(col->length);
            // Figures stand right, as in every grid, whether typed or only
            // shown (加权价): decided by the column, not by the box's kind.
            const bool figure = b.kind == EditBox::Kind::Money
                                || (col && (col->isDecimal() || col->type == ColumnDef::Type::Int
                                            || col->type == ColumnDef::Type::Float));
            if (figure)
                e->setAlignment(Qt::AlignRight);
            if (b.kind == EditBox::Kind::Date)
                e->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
            // Categories are only ever chosen; barcodes are typed in the list.
            e->setReadOnly(b.kind == EditBox::Kind::ReadOnly
                           || (b.kind == EditBox::Kind::Chooser && b.chooser == EditBox::Chooser::Category));
            connect(e, &QLineEdit::textEdited, this, [this, field = b.field] {
                m_typed.insert(field);
                startEditing();
            });
            connect(e, &QLineEdit::editingFinished, this, [this, field = b.field] { commitBox(field); });
            w = e;
            // A chooser box becomes the line edit plus a "…" button inside a holder widget. The
            // holder goes into the layout, but m_boxes keeps the line edit itself, so showValue
            // and commitBox can cast it to QLineEdit.
            if (b.kind == EditBox::Kind::Chooser) {
                auto *holder = new QWidget(this);
                auto *h = new QHBoxLayout(holder);
                h->setContentsMargins(0, 0, 0, 0);
                h->setSpacing(0);
                h->addWidget(e, 1);
                auto *more = new QToolButton(holder);
                more->setObjectName(b.name + QStringLiteral("Button"));
                more->setText(QStringLiteral("…"));
                more->setFocusPolicy(Qt::NoFocus);
                connect(more, &QToolButton::clicked, this, [this, field = b.field] { openChooser(field); });
                h->addWidget(more);
                e->setObjectName(b.name);
                focusTarget = e;
                w = holder;
                m_boxes.insert(b.field, e);
                m_defs.insert(b.field, b);
                // The filter sits on the line edit, so Enter and Ctrl+Enter typed there reach
                // eventFilter.
                e->installEventFilter(this);
            }
            break;
        }
        }
        // Chooser boxes were registered above. For every other kind the widget itself is
        // registered, and the filter goes on the combo's line edit where there is one, since that
        // child receives the key presses.
        if (!m_boxes.contains(b.field)) {
            w->setObjectName(b.name);
            m_boxes.insert(b.field, w);
            m_defs.insert(b.field, b);
            (focusTarget ? focusTarget : w)->installEventFilter(this);
        }
        // A check box carries its own label, so it gets no ShadowLabel.
        if (b.kind == EditBox::Kind::Check) {
            grid->addWidget(w, row, column * 2 + 1);
        } else {
            grid->addWidget(new ShadowLabel(b.label, this), row, column * 2);
            grid->addWidget(w, row, column * 2 + 1);
        }
        // Two columns of boxes for the long forms.
        if (m_kind.boxes.size() > 10 && column == 0) {
            column = 1;
        } else {
            column = 0;
            ++row;
        }
    }
    // The kit button goes one row below the last row the loop reached, in grid column 3.
    if (m_kind.kitRecipe) {
        auto *kit = new QPushButton(QStringLiteral("组合货品…"), this);
        kit->setObjectName(QStringLiteral("SpeedButton1"));
        kit->setFlat(true);
        kit->setAutoDefault(false);
        connect(kit, &QPushButton::clicked, this, &ArchiveEditWindow::openKitRecipe);
        grid->addWidget(kit, row + 1, 3);
    }
}

void ArchiveEditWindow::buildNavigator(QHBoxLayout *bar)
{
    // autoDefault is off for every navigator button, so none becomes the dialog's default button
    // for Enter to press; Enter in a box is handled by eventFilter instead.
    auto add = [this, bar](const QString &name, const QString &text, auto slot) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        bar->addWidget(b);
    };
    // Wraps a table step: typed boxes are committed first, so a pending change goes with the row.
    // A false result from the step shows the kind's postFailure warning.
    auto move = [this](bool (ArchiveTable::*step)()) {
        return [this, step] {
            commitAll();
            if (!(m_table.*step)())
                m_context.prompt.warn(this, m_kind.postFailure);
        };
    };
    add(navName("Button2"), QStringLiteral("首页&F"), move(&ArchiveTable::first));
    add(navName("Button3"), QStringLiteral("上页&P"), move(&ArchiveTable::prior));
    add(navName("Button4"), QStringLiteral("下页&N"), move(&ArchiveTable::next));
    add(navName("Button5"), QStringLiteral("未页&L"), move(&ArchiveTable::last));
    const bool copies = !m_kind.copyFields.isEmpty();
    // With copyFirst the copy button comes before 增加, otherwise after it; with no copy fields
    // there is no copy button at all.
    if (copies && m_kind.copyFirst)
        add(navName("Button1"), m_kind.copyCaption, [this] { copyRow(); });
    add(navName("Insert"), QStringLiteral("增加&A"), [this] { insertRow(); });
    if (copies && !m_kind.copyFirst)
        add(navName("Button1"), m_kind.copyCaption, [this] { copyRow(); });
    add(navName("Edit"), QStringLiteral("修改&E"), [this] { editRow(); });
    add(navName("Post"), QStringLiteral("保存&S"), [this] { saveRow(); });
    add(navName("Cancel"), QStringLiteral("取消&C"), [this] { cancelRow(); });
    add(navName("RestoreBookmark"), QStringLiteral("刷新&R"), [this] { refreshRows(); });
    add(navName("Button"), QStringLiteral("退出&X"), [this] { close(); });
}

// Formats the stored value the way the boxes show it. Null gives empty text; a Decimal uses the
// column's scale for NUMERIC columns and 2 places otherwise; a datetime becomes yyyy-MM-dd.
// commitBox compares typed text with this to detect an unchanged box.
QString ArchiveEditWindow::shownText(const QString &field) const
{
    const QVariant v = m_table.value(field);
    if (v.isNull())
        return QString();
    if (v.metaType() == QMetaType::fromType<Decimal>()) {
        const ColumnDef *col = m_table.tableDef().column(field);
        const int scale = col && col->type == ColumnDef::Type::Numeric ? col->scale : 2;
        return v.value<Decimal>().toString(scale);
    }
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd"));
    return v.toString();
}

void ArchiveEditWindow::showValue(const QString &field)
{
    QWidget *w = m_boxes.value(field);
    // A box being typed into keeps the user's text until it is committed or the marks are cleared.
    if (!w || m_typed.contains(field))
        return;
    // m_showing makes startEditing do nothing while boxes are filled from the row.
    m_showing = true;
    const QString text = shownText(field);
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        e->setText(text);
        const EditBox &b = m_defs[field];
        // With codeReadOnlyUnlessNew, the code box can be edited only on a new row. Text, Money
        // and Date boxes become read-only when the table has no rows; other kinds keep the
        // read-only flag set at build time.
        if (field == QLatin1String("code") && m_kind.codeReadOnlyUnlessNew)
            e->setReadOnly(!m_table.isInserting());
        else if (b.kind == EditBox::Kind::Text || b.kind == EditBox::Kind::Money || b.kind == EditBox::Kind::Date)
            e->setReadOnly(m_table.isEmpty());
    } else if (auto *c = qobject_cast<QCheckBox *>(w)) {
        c->setChecked(m_table.value(field).toInt() != 0);
    } else if (auto *c = qobject_cast<QComboBox *>(w)) {
        // Pick combos are editable and show the text. The supplier lookup is not editable: it
        // selects the row whose code data matches, or the blank row 0.
        if (c->isEditable()) {
            c->setEditText(text);
        } else {
            const int i = c->findData(text);
            c->setCurrentIndex(i < 0 ? 0 : i);
        }
    }
    m_showing = false;
}

void ArchiveEditWindow::showValues()
{
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        showValue(it.key());
}

// Enters edit mode only on the first real keystroke: not while filling, not when already editing,
// and not on an empty table.
void ArchiveEditWindow::startEditing()
{
    if (m_showing || m_table.isEditing())
        return;
    if (m_table.isEmpty())
        return;
    m_table.edit();
}

// Turns a typed box's text into a column value: blank text becomes null, DECIMAL columns go
// through TypedText::number, Date boxes are parsed as ISO dates, and anything else is stored as
// text.
void ArchiveEditWindow::commitBox(const QString &field)
{
    if (!m_typed.contains(field))
        return;
    QWidget *w = m_boxes.value(field);
    QString text;
    if (auto *e = qobject_cast<QLineEdit *>(w))
        text = e->text();
    else if (auto *c = qobject_cast<QComboBox *>(w))
        text = c->currentText();
    // The mark is removed before any setValue, so the valueChanged redraw is not skipped for this
    // box.
    m_typed.remove(field);
    const EditBox &b = m_defs[field];
    const ColumnDef *col = m_table.tableDef().column(field);
    // Text that matches the shown value writes nothing. For example, "12.50" shown for a stored
    // 12.50 at scale 2 is only redrawn.
    if (text == shownText(field)) {
        showValue(field);
        return;
    }
    if (text.trimmed().isEmpty()) {
        m_table.setValue(field, QVariant());
    } else if (col && col->isDecimal()) {
        const auto d = TypedText::number(text, false);
        // Text that cannot be parsed is reported, and the box goes back to the stored value.
        if (!d) {
            m_context.prompt.error(this, QStringLiteral("'%1' 不是有效的数值.").arg(text));
            showValue(field);
            return;
        }
        m_table.setValue(field, QVariant::fromValue(*d));
    } else if (b.kind == EditBox::Kind::Date) {
        // Date text is folded and trimmed before the ISO yyyy-MM-dd parse; an invalid date is
        // reported and the box is restored.
        const QDate d = QDate::fromString(TypedText::fold(text).trimmed(), Qt::ISODate);
        if (!d.isValid()) {
            m_context.prompt.error(this, QStringLiteral("'%1' 不是有效的日期.").arg(text));
            showValue(field);
            return;
        }
        m_table.setValue(field, d);
    } else {
        m_table.setValue(field, text);
    }
    showValue(field);
}

void ArchiveEditWindow::commitAll()
{
    // This iterates over a copy, because commitBox removes entries from m_typed.
    const QSet<QString> typed = m_typed;
    for (const QString &f : typed)
        commitBox(f);
}

// Navigation buttons need rows and a position not already at that end. 增加 is enabled whenever not
// editing; 复制 and 修改 also need a row; 保存 and 取消 only while editing. A button that was not built,
// such as Button1 without copy fields, is skipped by the null check.
void ArchiveEditWindow::updateButtons()
{
    const bool editing = m_table.isEditing();
    const bool rows = m_table.count() > 0;
    auto set = [this](const char *name, bool on) {
        if (QPushButton *b = button(navName(name)))
            b->setEnabled(on);
    };
    set("Button2", rows && !m_table.atBeginning());
    set("Button3", rows && !m_table.atBeginning());
    set("Button4", rows && !m_table.atEnd());
    set("Button5", rows && !m_table.atEnd());
    set("Insert", !editing);
    set("Button1", !editing && rows);
    set("Edit", !editing && rows);
    set("Post", editing);
    set("Cancel", editing);
}

void ArchiveEditWindow::focusField(const QString &field)
{
    if (QWidget *w = m_boxes.value(field))
        w->setFocus();
}

void ArchiveEditWindow::insertRow()
{
    commitAll();
    // A pending edit is posted before the new row is added; if that post is refused, the insert
    // stops with the kind's warning.
    if (m_table.isEditing() && !m_table.post()) {
        m_context.prompt.warn(this, m_kind.postFailure);
        return;
    }
    QString error;
    // A false result with an empty error shows no message. Focus goes to the code box in either
    // case.
    if (!m_editor->insert(&error) && !error.isEmpty())
        m_context.prompt.warn(this, error);
    focusField(QStringLiteral("code"));
}

void ArchiveEditWindow::copyRow()
{
    commitAll();
    // If the table is still editing after the commit, the copy is skipped without a message.
    if (m_table.isEditing())
        return;
    if (m_editor->copy())
        focusField(QStringLiteral("code"));
}

void ArchiveEditWindow::editRow()
{
    m_table.edit();
}

void ArchiveEditWindow::saveRow()
{
    commitAll();
    // On a refused save, the editor's message is shown and focus goes to the box it names.
    const ArchiveEditor::SaveResult r = m_editor->save();
    if (!r.saved) {
        m_context.prompt.warn(this, r.message);
        focusField(r.focusField);
    }
}

void ArchiveEditWindow::cancelRow()
{
    // Typed marks are cleared before the cancel, so the redraw after the cancel shows stored
    // values. showValues redraws once more regardless.
    m_typed.clear();
    m_table.cancel();
    showValues();
}

void ArchiveEditWindow::refreshRows()
{
    m_typed.clear();
    // A refresh clears the typed marks; on failure, the table's last error is shown.
    if (!m_table.refresh())
        m_context.prompt.error(this, m_table.lastError());
}

void ArchiveEditWindow::openChooser(const QString &field)
{
    const EditBox &b = m_defs[field];
    commitAll();
    // The field's current text is passed to the chooser as its starting point.
    const QString current = m_table.text(field);
    std::unique_ptr<ChooserDialog> chooser;
    switch (b.chooser) {
    case EditBox::Chooser::Region:
        chooser = std::make_unique<ChooserDialog>(TreeKinds::regions(), m_table.database(), current, this);
        break;
    case EditBox::Chooser::Category:
        chooser = std::make_unique<ChooserDialog>(TreeKinds::categories(), m_table.database(), current, this);
        break;
    case EditBox::Chooser::Department:
        chooser = std::make_unique<ChooserDialog>(TreeKinds::departments(), m_table.database(), current, this);
        break;
    // None is the only case that returns here; every other case has created a chooser.
    case EditBox::Chooser::None:
        return;
    }
    // A cancelled dialog, an empty choice or an empty table writes nothing. Otherwise the chosen
    // name itself is stored in the field.
    if (m_context.dialogs.run(*chooser) != QDialog::Accepted || chooser->chosenName().isEmpty())
        return;
    if (m_table.isEmpty())
        return;
    m_table.setValue(field, chooser->chosenName());
}

void ArchiveEditWindow::openKitRecipe()
{
    if (m_table.count() == 0) {
        m_context.prompt.warn(this, QStringLiteral("没有选择货品."));
        return;
    }
    // A zhsp value of 0 means the current goods are not a kit, so no recipe opens.
    if (m_table.value(QStringLiteral("zhsp")).toInt() == 0) {
        m_context.prompt.warn(this, QStringLiteral("此货品不是组合货品."));
        return;
    }
    // The recipe opens only for a saved row. Typed but uncommitted text blocks it as well.
    if (m_table.isEditing() || !m_typed.isEmpty()) {
        m_context.prompt.warn(this, QStringLiteral("请先保存输入的数据."));
        return;
    }
    // The recipe window is given the current row's code and runs modally through the context.
    KitRecipeWindow kit(m_table.database(), m_table.text(QStringLiteral("code")), m_context, this);
    m_context.dialogs.run(kit);
}

// Enter in any box commits that box and moves focus on. The box is found by matching the watched
// widget against m_boxes, either directly or as a descendant, as with a Pick combo's line edit.
bool ArchiveEditWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            QString field;
            for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
                if (it.value() == watched || it.value()->isAncestorOf(qobject_cast<QWidget *>(watched)))
                    field = it.key();
            if (!field.isEmpty()) {
                commitBox(field);
                // Ctrl alone with Enter opens the chooser of a box that has one.
                const EditBox &b = m_defs[field];
                // The modifiers must be exactly Ctrl, so Ctrl+Shift+Enter does not open a chooser.
                // In the barcode box, Ctrl+Enter opens the chooser of field "lb" instead.
                const bool opensChooser = key->modifiers() == Qt::ControlModifier
                                          && (b.chooser != EditBox::Chooser::None || field == QLatin1String("barcode"));
                if (opensChooser)
                    openChooser(b.chooser != EditBox::Chooser::None ? field : QStringLiteral("lb"));
            }
            // Focus moves on and the key is consumed even when no box matched.
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Esc and reject drop any unsaved change, like closing the window.
void ArchiveEditWindow::reject()
{
    // A change not saved is dropped, whatever the archive.
    m_typed.clear();
    m_table.cancel();
    QDialog::reject();
}

// Closing through 退出 or the window's close button likewise drops typed text and cancels the
// pending change.
void ArchiveEditWindow::closeEvent(QCloseEvent *event)
{
    m_typed.clear();
    m_table.cancel();
    QDialog::closeEvent(event);
}

} // namespace tevaro
