/*
 * Implements a document window: a header panel of editors built from the kind's editor
 * descriptors, a grid over the controller's line record set, navigation buttons and shortcut
 * commands. Widget edits go to the DocumentController; its changed signal drives refreshView,
 * which copies values, read-only states and enablement back into the widgets while m_refreshing is
 * set, so their own signals are not taken as edits. Buttons and commands first call finishTyping,
 * which commits an open cell editor and checks the amount boxes. Dialogs come from the Satellites
 * registry through runSatellite, and some are kept between runs. An application-wide event filter
 * gives this window's Alt accelerators priority and turns Enter in header editors into focus
 * movement.
 */
#include "DocumentForm.h"

#include "ChildWindow.h"
#include "Clock.h"
#include "Decimal.h"
#include "DialogRunner.h"
#include "Dialect.h"
#include "LineGrid.h"
#include "LookupEdit.h"
#include "Prompt.h"
#include "SchemaSource.h"
#include "BlockQueryModel.h"
#include "QueryRowsModel.h"
#include "RecordSetModel.h"
#include "Satellites.h"
#include "Session.h"
#include "SqlDate.h"
#include "TypedText.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace tevaro {

namespace {

// One command of the popup and shortcuts; its name is the action's object name and the key
// commandTriggered dispatches on.
struct CommandDef
{
    const char *name;
    QString caption;
    QKeySequence key;
};

// The document commands; payments delete a line with N4 and have no goods commands.
QList<CommandDef> commandDefs(const DocumentKind &kind)
{
    // For payments N4 is 删除记录, which commandTriggered maps to deleteLine; for goods N4 carries the
    // kind's source caption and opens the source dialog.
    if (kind.lines == DocumentKind::Lines::Payment)
        return {
            {"N2", "修改单号", QKeySequence(Qt::Key_F5)},
            {"Bit1", "第 一 单", QKeySequence(Qt::CTRL | Qt::Key_F)},
            {"Bit4", "最后一单", QKeySequence(Qt::CTRL | Qt::Key_L)},
            {"N13", "单据查找", QKeySequence(Qt::Key_F3)},
            {"N4", "删除记录", QKeySequence(Qt::CTRL | Qt::Key_D)},
            {"N3", "审核入账", QKeySequence(Qt::Key_F10)},
        };
    return {
        {"N2", "修改单号", QKeySequence(Qt::Key_F5)},
        {"Bit1", "第 一 单", QKeySequence(Qt::CTRL | Qt::Key_F)},
        {"Bit4", "最后一单", QKeySequence(Qt::CTRL | Qt::Key_L)},
        {"N4", kind.sourceCaption, QKeySequence(Qt::Key_F9)},
        {"N9", "选择货品", QKeySequence(Qt::Key_F8)},
        {"N10", "删除货品", QKeySequence(Qt::CTRL | Qt::Key_D)},
        {"N11", "历史价格", QKeySequence(Qt::CTRL | Qt::Key_J)},
        {"N3", "审核入账", QKeySequence(Qt::Key_F10)},
        {"N13", "单据查找", QKeySequence(Qt::Key_F3)},
    };
}

} // namespace

DocumentForm::DocumentForm(const DocumentKind &kind, const WindowContext &context, const Satellites &satellites,
                           QWidget *parent)
    : QWidget(parent), m_kind(kind), m_context(context), m_satellites(satellites)
{
    setObjectName(kind.window);
    setWindowTitle(kind.caption);
    // Made before the builders: the editors' handlers call it, and buildGrid binds the line model
    // to its line record set.
    m_controller = std::make_unique<DocumentController>(kind, context);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    // Order matters: buildHeader parks the remark panel for buildGrid to place below the grid, and
    // buildCommands sets the grid's context menu, so the grid must already exist.
    buildHeader(outer);
    buildGrid(outer);
    buildCommands();
    // Never narrower than 567 by 350, nor than the header's editors, labels
    // and buttons need side by side in this font: they are not squeezed over
    // each other.
    setMinimumSize(QSize(567, 350).expandedTo(outer->minimumSize()));
    // Opened wide enough for every editor at its natural width.
    resize(QSize(567, 388).expandedTo(sizeHint()));

    // refreshView is also called directly after open, so the widgets show the opened state even if
    // no change is signalled.
    connect(m_controller.get(), &DocumentController::changed, this, &DocumentForm::refreshView);
    m_controller->open();
    refreshView();
    // Installed on the application, so Alt keys are seen before the main window's menu bar takes
    // them; buttonForAccelerator limits its effect to this window's widgets.
    qApp->installEventFilter(this);
}

DocumentForm::~DocumentForm() = default;

// Builds one header editor for its descriptor and wires its edits to the controller. Each editable
// kind's handler returns early while m_refreshing is set, so refreshView writing into the widgets
// is not sent back as edits.
QWidget *DocumentForm::makeEditor(const HeaderEditorDef &def, QWidget *parent)
{
    switch (def.kind) {
    // The number box is read-only; its button runs the find command N13.
    case HeaderEditorDef::Kind::Number: {
        auto *box = new QWidget(parent);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        auto *edit = new QLineEdit(box);
        edit->setObjectName(def.name + QLatin1String("Text"));
        edit->setReadOnly(true);
        // A day's number (date and sequence) is never cut, however narrow the window.
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("20261212001")) + 16);
        auto *find = new QToolButton(box);
        find->setText(QStringLiteral("…"));
        find->setObjectName(def.name + QLatin1String("Button"));
        find->setFocusPolicy(Qt::NoFocus);
        row->addWidget(edit);
        row->addWidget(find);
        connect(find, &QToolButton::clicked, this, [this] { commandTriggered(QStringLiteral("N13")); });
        return box;
    }
    case HeaderEditorDef::Kind::Date: {
        auto *edit = new QDateEdit(parent);
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        // Without a document the editor shows nothing: its lowest date stands for "none".
        edit->setMinimumDate(QDate(1752, 9, 14));
        edit->setSpecialValueText(QStringLiteral(" "));
        const QString field = def.field;
        const bool allowsEmpty = def.allowsEmpty;
        connect(edit, &QDateEdit::dateChanged, this, [this, field, edit, allowsEmpty](const QDate &d) {
            if (m_refreshing)
                return;
            // An invalid date or the minimum means none: it is stored as null when the field
            // allows empty, otherwise today is stored instead, so a required date is never written
            // as null.
            const bool none = !d.isValid() || d == edit->minimumDate();
            if (none && allowsEmpty)
                m_controller->setHeaderValue(field, QVariant());
            else
                m_controller->setHeaderValue(field, SqlDate::startOfDay(none ? m_context.clock.today() : d));
        });
        return edit;
    }
    case HeaderEditorDef::Kind::Check: {
        auto *box = new QCheckBox(def.label, parent);
        const QString field = def.field;
        // Stored as 1 or 0; refreshView shows 1 or "true" as checked.
        connect(box, &QCheckBox::toggled, this, [this, field](bool on) {
            if (!m_refreshing)
                m_controller->setHeaderValue(field, on ? 1 : 0);
        });
        return box;
    }
    case HeaderEditorDef::Kind::Lookup:
    case HeaderEditorDef::Kind::Choice: {
        auto *edit = new LookupEdit(parent);
        // The drop-down shows the archive's captions, and dates as dates.
        QList<QueryRowsModel::Column> cols;
        // A caption falls back to the column name when listCaptions is shorter; columns {code,
        // name} with captions {编号} show 编号 and name.
        for (int i = 0; i < def.listColumns.size(); ++i) {
            const QString &c = def.listColumns[i];
            QueryRowsModel::Column col{c, def.listCaptions.value(i, c)};
            if (def.listDateColumns.contains(c, Qt::CaseInsensitive))
                col.kind = QueryRowsModel::Column::Kind::Date;
            cols.append(col);
        }
        QAbstractItemModel *list = nullptr;
        if (!def.fixedChoices.isEmpty()) {
            // The values as rows of their own, in the order given.
            auto *rows = new QueryRowsModel(cols, this);
            QStringList selects;
            QVariantList values;
            for (int i = 0; i < def.fixedChoices.size(); ++i) {
                // Each fixed value becomes one row numbered by its position and bound as a
                // parameter, cast to VARCHAR of four times its length but at least 4; choices
                // {"现金", "转账"} give two SELECTs with n 0 and 1 and VARCHAR(8), and the outer ORDER
                // BY n keeps the given order.
                selects << QStringLiteral("SELECT %1 AS n, CAST(? AS VARCHAR(%2)) AS %3")
                               .arg(i)
                               .arg(qMax<qsizetype>(1, def.fixedChoices[i].size()) * 4)
                               .arg(def.listKey);
                values << def.fixedChoices[i];
            }
            rows->load(m_context.session.db(),
                       QStringLiteral("SELECT %1 FROM (%2) c ORDER BY n").arg(def.listKey, selects.join(QLatin1String(" UNION ALL "))),
                       values);
            list = rows;
        } else if (def.listInStoredOrder) {
            // A list in the order its rows were stored (payment methods, a
            // table without a key of its own): that order is the key the
            // blocks are read by.
            auto *rows = new BlockQueryModel(cols, this);
            rows->setBlockSize(BlockQueryModel::ListBlockSize);
            BlockQueryModel::Source source;
            // The dialect's stored-order expression is exposed as stored_at, so it can serve as
            // the block key and the order.
            source.from = QStringLiteral("(SELECT %1, %2 AS stored_at FROM %3) q")
                              .arg(def.listColumns.join(QLatin1String(", ")),
                                   Dialect::of(m_context.session.db()).storedOrder(), def.listTable);
            source.fields = def.listColumns;
            source.keyColumns = {QStringLiteral("stored_at")};
            source.where = def.listWhere;
            source.order = {{QStringLiteral("stored_at")}};
            rows->setSource(m_context.session.db(), source);
            list = rows;
        } else {
            // An archive by its key, read in blocks as the drop-down scrolls,
            // however many rows it has.
            auto *rows = new BlockQueryModel(cols, this);
            rows->setBlockSize(BlockQueryModel::ListBlockSize);
            BlockQueryModel::Source source;
            source.from = def.listTable;
            source.fields = def.listColumns;
            source.keyColumns = {def.listKey};
            source.where = def.listWhere;
            source.order = {{def.listKey}};
            rows->setSource(m_context.session.db(), source);
            list = rows;
        }
        // The list models are parented to the form, not to the editor.
        m_lists.insert(def.name, list);
        edit->setListModel(list);
        // indexOf gives -1 when listKey or listDisplay is not among listColumns.
        edit->setKeyColumn(def.listColumns.indexOf(def.listKey));
        edit->setDisplayColumn(def.listColumns.indexOf(def.listDisplay));
        edit->setFreeText(def.kind == HeaderEditorDef::Kind::Choice);
        const QString field = def.field;
        // In a payment document the partner editor goes through changePaymentPartner rather than a
        // plain setHeaderValue.
        const bool fillsLines = m_kind.lines == DocumentKind::Lines::Payment && field == m_kind.partnerField;
        connect(edit, &LookupEdit::keyChosen, this, [this, field, fillsLines](const QVariant &key) {
            if (m_refreshing)
                return;
            if (fillsLines)
                m_controller->changePaymentPartner(key);
            else
                m_controller->setHeaderValue(field, key);
        });
        return edit;
    }
    case HeaderEditorDef::Kind::Amount: {
        auto *edit = new QLineEdit(parent);
        edit->setAlignment(Qt::AlignRight);
        const QString field = def.field;
        connect(edit, &QLineEdit::textEdited, this, [this, field](const QString &t) {
            if (m_refreshing)
                return;
            // Only numbers are taken; other text is refused when typing ends.
            // The controller refuses one beyond the column and rounds the rest;
            // what is being typed is left as it stands while the record follows.
            if (const auto d = TypedText::number(t, true)) {
                // m_typingAmount keeps the refresh set off by this change from rewriting the box,
                // so typing "12." stays "12." rather than turning into "12.00".
                m_typingAmount = true;
                m_controller->setHeaderValue(field, QVariant::fromValue(*d));
                m_typingAmount = false;
            }
        });
        // A box left with text that isn't a number is refused, and refuseNonNumber restores the
        // stored amount.
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] { refuseNonNumber(edit); });
        // Registered so that finishTyping checks every amount box and refuseNonNumber can find the
        // box's header field.
        m_amountEditors.append(edit);
        m_editorFields.insert(edit, field);
        return edit;
    }
    case HeaderEditorDef::Kind::Text: {
        auto *edit = new QLineEdit(parent);
        // A maxLength of zero or less leaves QLineEdit's default limit.
        if (def.maxLength > 0)
            edit->setMaxLength(def.maxLength);
        const QString field = def.field;
        connect(edit, &QLineEdit::textEdited, this, [this, field](const QString &t) {
            if (!m_refreshing)
                m_controller->setHeaderValue(field, t);
        });
        return edit;
    }
    }
    return nullptr;
}

// Lays out three editors per row, each as a label column and an editor column (grid columns 0–5).
// The state label sits in column 6 beside the editor rows, and the button row runs below them
// across all seven columns. The text editor of field bz is kept out of the grid and goes into a
// remark panel under the lines.
void DocumentForm::buildHeader(QVBoxLayout *outer)
{
    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("Panel1"));
    auto *topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(0, 0, 0, 0);
    auto *panel = new QWidget(top);
    panel->setObjectName(QStringLiteral("Panel4"));
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    int slot = 0;
    QWidget *remark = nullptr;
    QString remarkLabel;
    QWidget *previous = nullptr;
    for (const HeaderEditorDef &def : m_kind.editors) {
        // Made in the panel they stand in: moving a drop-down there later
        // would polish it and its list a second time.
        QWidget *w = makeEditor(def, panel);
        w->setObjectName(def.name);
        m_editors.insert(def.name, w);
        // The filter is on the editor and all its children, so eventFilter's Enter handling also
        // matches keys from inner widgets such as the number box's line edit.
        w->installEventFilter(this);
        for (QWidget *child : w->findChildren<QWidget *>())
            child->installEventFilter(this);
        if (def.kind == HeaderEditorDef::Kind::Text && def.field == QLatin1String("bz")) {
            remark = w;
            remarkLabel = def.label;
            continue;
        }
        // Slot to cell: slot 4 lands in row 1, label in column 2 and editor in column 3.
        const int row = slot / 3, col = (slot % 3) * 2;
        // A check box carries its caption itself.
        auto *label = new QLabel(def.kind == HeaderEditorDef::Kind::Check ? QString() : def.label, panel);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, row, col);
        grid->addWidget(w, row, col + 1);
        w->setMinimumWidth(110);
        // Tab order follows the slot order; the remark is not chained in.
        if (previous)
            setTabOrder(previous, w);
        previous = w;
        ++slot;
    }
    // The state stands beside the editor rows only, however many there are:
    // the button row below them is the whole width's.
    const int editorRows = qMax(1, (slot + 2) / 3);
    m_state = new QLabel(panel);
    m_state->setObjectName(QStringLiteral("DBText1"));
    m_state->setAlignment(Qt::AlignCenter);
    m_state->setMinimumWidth(80);
    m_state->setStyleSheet(QStringLiteral("color: red; border: 2px solid red; border-radius: 12px; padding: 2px 8px;"));
    grid->addWidget(m_state, 0, 6, editorRows, 1);

    auto *buttons = new QHBoxLayout;
    const QList<std::pair<const char *, const char *>> defs = {
        {"Bit2", "上单&U"}, {"Bit3", "下单&D"}, {"Bit5", "新开单&N"}, {"Bit6", "保存&S"},
        // Alt+D belongs to 下单; 删除 keeps its button without a second accelerator.
        {"Bit8", "删除"},   {"Bit7", "取消&C"}, {"BitBtn6", "打印&P"}, {"BitBtn3", "退出&X"}};
    for (const auto &[name, caption] : defs) {
        auto *b = new QPushButton(QString::fromUtf8(caption), panel);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::TabFocus);
        m_buttons.insert(QLatin1String(name), b);
        buttons->addWidget(b);
    }
    // The button row is the first row under the editors, spanning columns 0 to 6.
    grid->addLayout(buttons, editorRows, 0, 1, 7);
    // Stretches on both sides keep the panel centred at its own width.
    topRow->addStretch();
    topRow->addWidget(panel);
    topRow->addStretch();
    outer->addWidget(top);

    // Every act starts from what the user typed: an open cell editor and the
    // amount box are taken (or refused) first.
    auto onClick = [this](const char *name, std::function<void()> act) {
        connect(m_buttons.value(QLatin1String(name)), &QPushButton::clicked, this, [this, act] {
            if (finishTyping())
                act();
        });
    };
    onClick("Bit2", [this] { m_controller->prior(); });
    onClick("Bit3", [this] { m_controller->next(); });
    // After a new document, focus goes to the editor of the kind's second descriptor; with fewer
    // descriptors value(1) gives an empty name and no widget.
    onClick("Bit5", [this] {
        if (m_controller->newDocument())
            if (QWidget *first = m_editors.value(m_kind.editors.value(1).name))
                first->setFocus();
    });
    onClick("Bit6", [this] { m_controller->save(); });
    onClick("Bit7", [this] { m_controller->cancel(); });
    onClick("Bit8", [this] {
        // Focus moves to the Ed1 editor, when the kind has one, before the delete.
        if (QWidget *number = m_editors.value(QStringLiteral("Ed1")))
            number->setFocus();
        m_controller->deleteDocument();
    });
    onClick("BitBtn6", [this] {
        if (m_controller->mayPrint())
            runSatellite(m_kind.print);
    });
    // Unlike the other buttons, exit is not gated by finishTyping here; closeEvent applies that
    // check when the window receives a close event.
    connect(m_buttons.value(QStringLiteral("BitBtn3")), &QPushButton::clicked, this, [this] { closeChildWindow(this); });

    if (remark) {
        auto *bottom = new QWidget(this);
        bottom->setObjectName(QStringLiteral("Panel2"));
        auto *row = new QHBoxLayout(bottom);
        row->setContentsMargins(4, 0, 4, 0);
        row->addWidget(new QLabel(remarkLabel, bottom));
        row->addWidget(remark, 1);
        // Parked under a placeholder key; buildGrid takes it out and adds it below the grid, and
        // refreshView never reaches it because it loops over descriptors.
        m_editors.insert(QStringLiteral("__remarkPanel"), bottom);
    }
}

// Builds the line grid over the controller's line record set: scales come from the line table's
// numeric columns, only switchable columns are editable, and text typed in a cell goes to the
// controller by row and field.
void DocumentForm::buildGrid(QVBoxLayout *outer)
{
    // Numbers at the places their line column keeps.
    QList<LineColumnDef> columns = m_kind.columns;
    // Works on a copy, so m_kind.columns keeps its own scales.
    takeNumericScales(columns, {m_kind.lineTable});
    QList<RecordSetModel::Column> cols;
    for (const LineColumnDef &c : columns)
        cols.append({c.field, c.caption, c.scale});
    m_lineModel = new RecordSetModel(m_controller->lines(), cols, this);
    // Editability is set by position, so the model's columns follow m_kind.columns one to one.
    for (int i = 0; i < m_kind.columns.size(); ++i)
        m_lineModel->setEditable(i, m_kind.columns[i].switchable);
    m_lineModel->setTextHandler([this](int row, const QString &field, const QString &text) {
        m_controller->lineTextTyped(row, field, text);
    });
    m_grid = new LineGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setModel(m_lineModel);
    for (int i = 0; i < columns.size(); ++i) {
        const LineColumnDef &c = columns[i];
        m_grid->setColumnWidth(i, c.width);
        if (c.footer == LineColumnDef::Footer::Text)
            m_grid->setFooterText(i, c.footerText);
        else if (c.footer == LineColumnDef::Footer::Sum)
            m_grid->setFooterSum(i, c.scale < 0 ? 2 : c.scale);
    }
    outer->addWidget(m_grid, 1);
    // take removes the placeholder, so m_editors holds only real editors from here on.
    if (QWidget *bottom = m_editors.take(QStringLiteral("__remarkPanel")))
        outer->addWidget(bottom);

    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current, const QModelIndex &) {
                if (m_refreshing || !current.isValid())
                    return;
                const int row = current.row(), column = current.column();
                m_controller->lineRowChanged(row);
                // Storing the line left reads the lines again, which loses
                // the grid's place: the cell clicked stays the current one.
                const QModelIndex clicked = m_lineModel->index(row, column);
                // The clicked cell is restored only when the controller took that row as current;
                // otherwise the grid stays where the refresh put it.
                if (m_controller->lines().currentIndex() == row && m_grid->currentIndex() != clicked)
                    m_grid->setCurrentIndex(clicked);
            });
    // Whether Enter on the last row appends a line depends on the kind.
    m_grid->setEnterAppends(m_kind.enterStartsLine);
    connect(m_grid, &LineGrid::appendRequested, this, [this] { m_controller->appendLine(); });
    // A line finished by Enter on its last cell is stored at once.
    connect(m_grid, &LineGrid::rowFinished, this, [this] { m_controller->storePendingLine(); });
    connect(m_grid, &LineGrid::cellDoubleClicked, this, [this](int, int) { commandTriggered(QStringLiteral("N9")); });
    connect(m_grid, &LineGrid::keyPressedInGrid, this, [this](QKeyEvent *e) {
        // The main keyboard's minus deletes the line, never while a cell is being typed.
        if (m_kind.lines == DocumentKind::Lines::Goods && e->key() == Qt::Key_Minus
            && !(e->modifiers() & Qt::KeypadModifier) && !m_grid->isEditing()) {
            e->accept();
            commandTriggered(QStringLiteral("N10"));
        }
    });
}

// Each command becomes an action on the form with a shortcut valid in any of its child widgets.
// The popup follows the kind's popupOrder: "-" adds a separator, and names without an action are
// skipped, so one order can serve kinds with different command sets.
void DocumentForm::buildCommands()
{
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu1"));
    for (const CommandDef &def : commandDefs(m_kind)) {
        auto *a = new QAction(def.caption, this);
        a->setObjectName(QLatin1String(def.name));
        a->setShortcut(def.key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a); // the shortcuts work from any control of the window
        const QString name = QLatin1String(def.name);
        connect(a, &QAction::triggered, this, [this, name] { commandTriggered(name); });
        m_commands.insert(name, a);
    }
    for (const QString &item : m_kind.popupOrder) {
        if (item == QLatin1String("-"))
            m_popup->addSeparator();
        else if (QAction *a = m_commands.value(item))
            m_popup->addAction(a);
    }
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { m_popup->popup(mapToGlobal(p)); });
    // The grid reports positions in its viewport, so the mapping goes through the viewport.
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { m_popup->popup(m_grid->viewport()->mapToGlobal(p)); });
}

// Runs a registered dialog through the context's dialog runner and returns its result, or 0 when
// the registry makes none. Dialogs the registry marks as kept are made once, stored under the
// lower-cased window name and reopened on later runs; the others are destroyed after the run. The
// view is refreshed after every run.
int DocumentForm::runSatellite(const QString &window)
{
    const bool keep = m_satellites.keeps(window);
    // QPointer becomes null if a kept dialog has been deleted, in which case a new one is made.
    QPointer<QDialog> kept = keep ? m_keptDialogs.value(window.toLower()) : nullptr;
    std::unique_ptr<QDialog> made;
    if (kept) {
        m_satellites.reopen(window, *kept);
    } else {
        made.reset(m_satellites.create(window, *this));
        if (!made)
            return 0;
    }
    QDialog &dialog = kept ? *kept : *made;
    // Satellites work through the controller, which keeps the window's rows
    // current; nothing is re-read here (a pending header edit stays).
    const int result = m_context.dialogs.run(dialog);
    if (keep && made)
        m_keptDialogs.insert(window.toLower(), made.release()); // a child of this form
    made.reset();
    refreshView();
    return result;
}

// Commits an open cell editor, then checks the amount boxes in order; it returns false at the
// first box whose text is refused.
bool DocumentForm::finishTyping()
{
    m_grid->commitOpenEditor();
    for (QLineEdit *e : std::as_const(m_amountEditors))
        if (!refuseNonNumber(e))
            return false;
    return true;
}

// Returns true when there is nothing to refuse: during a refresh, while already refusing, for a
// read-only box, or when the text is a number. m_refusing blocks re-entry, since the error prompt
// can take focus and end editing, which calls back here.
bool DocumentForm::refuseNonNumber(QLineEdit *edit)
{
    if (m_refreshing || m_refusing || edit->isReadOnly() || TypedText::number(edit->text(), true))
        return true;
    // The amount stays as stored; the box shows it again.
    m_refusing = true;
    m_context.prompt.error(nullptr, QStringLiteral("“%1”不是有效的数字.").arg(edit->text()));
    const QString stored = [&] {
        const auto d = Decimal::fromVariant(m_controller->header().value(m_editorFields.value(edit)));
        // The stored amount is shown with 2 decimals, or as empty when it is null.
        return d ? d->toString(2) : QString();
    }();
    edit->setText(stored);
    m_refusing = false;
    return false;
}

// Dispatches a command by name after typing is finished. The dialog commands check that the
// controller allows them, and most also check that the dialog is registered; N2 relies on
// runSatellite returning 0 when no dialog can be made.
void DocumentForm::commandTriggered(const QString &name)
{
    if (!finishTyping())
        return;
    DocumentController &c = *m_controller;
    if (name == QLatin1String("Bit1"))
        c.first();
    else if (name == QLatin1String("Bit4"))
        c.last();
    else if (name == QLatin1String("N2")) {
        if (c.mayRenumber())
            runSatellite(m_kind.renumber);
    } else if (name == QLatin1String("N4")) {
        // N4 deletes the current line for payments; for goods it opens the source dialog.
        if (m_kind.lines == DocumentKind::Lines::Payment)
            c.deleteLine();
        else if (m_satellites.contains(m_kind.source) && c.mayCopySource())
            runSatellite(m_kind.source);
    } else if (name == QLatin1String("N9")) {
        if (m_satellites.contains(m_kind.picker) && c.mayPick())
            runSatellite(m_kind.picker);
    } else if (name == QLatin1String("N10")) {
        c.deleteLine();
    } else if (name == QLatin1String("N3")) {
        // Direct approval needs no dialog; otherwise the approve dialog must be enabled,
        // registered and allowed.
        if (m_kind.approval == DocumentKind::Approval::Direct)
            c.approveDirect();
        else if (c.approveEnabled() && m_satellites.contains(m_kind.approve) && c.mayApprove())
            runSatellite(m_kind.approve);
    } else if (name == QLatin1String("N13")) {
        if (m_satellites.contains(m_kind.find) && c.mayFind())
            runSatellite(m_kind.find);
    }
    // 历史价格 (N11) has no behaviour.
}

// Copies the controller's state into the widgets: header values (blank without a document),
// read-only states, the state label from zt, button and command enablement, locked line columns
// and the current grid row. m_refreshing stops re-entry and makes the editors' handlers ignore the
// signals these writes emit.
void DocumentForm::refreshView()
{
    if (m_refreshing)
        return;
    m_refreshing = true;
    DocumentController &c = *m_controller;
    RecordSet &h = c.header();
    const bool editable = c.headerEditorsEditable();
    for (const HeaderEditorDef &def : m_kind.editors) {
        QWidget *w = m_editors.value(def.name);
        if (!w)
            continue;
        const QVariant v = c.hasDocument() ? h.value(def.field) : QVariant();
        switch (def.kind) {
        case HeaderEditorDef::Kind::Number:
            // The text is set only when it differs, and the cursor goes to 0 so the start of the
            // number shows.
            if (auto *e = w->findChild<QLineEdit *>(); e && e->text() != v.toString()) {
                e->setText(v.toString());
                e->setCursorPosition(0);
            }
            break;
        case HeaderEditorDef::Kind::Date:
            if (auto *e = qobject_cast<QDateEdit *>(w)) {
                const QDateTime dt = v.toDateTime();
                // With no document, or a null date where empty is allowed, the blank minimum is
                // shown; a null required date shows today without writing it, since the handler
                // ignores the change during a refresh.
                if (!c.hasDocument() || (def.allowsEmpty && !dt.isValid()))
                    e->setDate(e->minimumDate());
                else
                    e->setDate(dt.isValid() ? dt.date() : m_context.clock.today());
                if (e->isReadOnly() == editable) // the spin box lays itself out again even when unchanged
                    e->setReadOnly(!editable);
            }
            break;
        case HeaderEditorDef::Kind::Lookup:
        case HeaderEditorDef::Kind::Choice:
            if (auto *e = qobject_cast<LookupEdit *>(w)) {
                e->setKey(v);
                e->setReadOnly(!editable);
            }
            break;
        case HeaderEditorDef::Kind::Amount:
            if (auto *e = qobject_cast<QLineEdit *>(w)) {
                const auto d = Decimal::fromVariant(v);
                const QString shown = d ? d->toString(2) : QString();
                const auto typed = TypedText::number(e->text(), true);
                // While the box has focus and holds a number equal to the stored one, the typed
                // text is kept; typing 5.5 stored as 5.50 leaves "5.5", but a stored value rounded
                // to something else replaces it.
                if (!m_typingAmount && (!e->hasFocus() || !typed || !d || *typed != *d))
                    e->setText(shown);
                e->setReadOnly(!editable);
            }
            break;
        case HeaderEditorDef::Kind::Check:
            if (auto *e = qobject_cast<QCheckBox *>(w)) {
                const QString t = v.toString().trimmed();
                e->setChecked(t == QLatin1String("1") || t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
                e->setEnabled(editable);
            }
            break;
        case HeaderEditorDef::Kind::Text:
            if (auto *e = qobject_cast<QLineEdit *>(w)) {
                if (e->text() != v.toString()) {
                    e->setText(v.toString());
                    if (!e->hasFocus())
                        e->setCursorPosition(0); // a text longer than the box shows its start
                }
                e->setReadOnly(!editable);
            }
            break;
        }
    }
    m_state->setText(c.hasDocument() ? h.value(QStringLiteral("zt")).toString() : QString());

    // The navigator flags decide which moves and edits are offered.
    const NavigatorState n = c.navigator();
    m_buttons.value(QStringLiteral("Bit2"))->setEnabled(n.prior);
    m_buttons.value(QStringLiteral("Bit3"))->setEnabled(n.next);
    m_buttons.value(QStringLiteral("Bit5"))->setEnabled(c.newEnabled());
    m_buttons.value(QStringLiteral("Bit6"))->setEnabled(n.post);
    m_buttons.value(QStringLiteral("Bit7"))->setEnabled(n.cancel);
    m_buttons.value(QStringLiteral("Bit8"))->setEnabled(n.remove);
    // Print is enabled only while a print dialog is registered.
    m_buttons.value(QStringLiteral("BitBtn6"))->setEnabled(m_satellites.contains(m_kind.print));
    m_commands.value(QStringLiteral("Bit1"))->setEnabled(n.first);
    m_commands.value(QStringLiteral("Bit4"))->setEnabled(n.last);
    const bool direct = m_kind.approval == DocumentKind::Approval::Direct;
    m_commands.value(QStringLiteral("N3"))->setEnabled(c.approveEnabled()
                                                       && (direct || m_satellites.contains(m_kind.approve)));
    // A kind without approval (orders close by the database) does not offer it.
    m_commands.value(QStringLiteral("N3"))->setVisible(direct || !m_kind.approve.isEmpty());
    // Commands whose dialogs are not there are not offered.
    auto offer = [this](const char *command, const QString &satellite) {
        if (QAction *a = m_commands.value(QLatin1String(command)))
            a->setEnabled(m_satellites.contains(satellite));
    };
    offer("N2", m_kind.renumber);
    offer("N13", m_kind.find);
    // N4 and N9 are offered as goods commands only for goods kinds; for payments N4 keeps its line
    // deletion enabled.
    if (m_kind.lines == DocumentKind::Lines::Goods) {
        offer("N4", m_kind.source);
        m_commands.value(QStringLiteral("N4"))->setVisible(!m_kind.source.isEmpty());
        offer("N9", m_kind.picker);
    }

    const bool linesOpen = c.lineColumnsEditable();
    // Switchable columns are locked whenever the controller closes the lines to editing.
    for (int i = 0; i < m_kind.columns.size(); ++i)
        if (m_kind.columns[i].switchable)
            m_grid->setColumnLocked(i, !linesOpen);
    const int line = c.lines().currentIndex();
    // Moves the grid to the controller's current line and keeps the column; the bounds check skips
    // an index of -1 or one beyond the model's rows.
    if (line >= 0 && line < m_lineModel->rowCount()) {
        const QModelIndex current = m_grid->currentIndex();
        if (!current.isValid() || current.row() != line)
            m_grid->setCurrentIndex(m_lineModel->index(line, current.isValid() ? current.column() : 0));
    }
    m_refreshing = false;
}

// Finds the visible, enabled button whose & mnemonic matches an Alt key pressed in this window;
// the keypad modifier is ignored when checking for Alt alone. Alt+D, for example, returns the 下单&D
// button Bit3.
QPushButton *DocumentForm::buttonForAccelerator(QObject *watched, QEvent *event) const
{
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return nullptr;
    auto *target = qobject_cast<QWidget *>(watched);
    // Only widgets of this window itself (a satellite dialog is a window of its own).
    if (!target || target->window() != window() || (target != this && !isAncestorOf(target)))
        return nullptr;
    const auto *key = static_cast<QKeyEvent *>(event);
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier)
        return nullptr;
    const QKeySequence pressed(key->modifiers() | key->key());
    for (QPushButton *b : m_buttons)
        if (b->isVisible() && b->isEnabled() && QKeySequence::mnemonic(b->text()) == pressed)
            return b;
    return nullptr;
}

bool DocumentForm::eventFilter(QObject *watched, QEvent *event)
{
    // In this window its own buttons' accelerators win over the main menu's:
    // the override keeps the menu bar from taking the key, the key press clicks.
    if (QPushButton *b = buttonForAccelerator(watched, event)) {
        event->accept();
        if (event->type() == QEvent::KeyPress)
            b->click();
        // Both the override and the press are consumed, so the key reaches neither the menu bar
        // nor the focused widget.
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            for (const HeaderEditorDef &def : m_kind.editors) {
                QWidget *editor = m_editors.value(def.name);
                auto *target = qobject_cast<QWidget *>(watched);
                // The first descriptor whose editor is the target or contains it decides what
                // Enter does.
                if (!editor || !target || (editor != target && !editor->isAncestorOf(target)))
                    continue;
                if (auto *lookup = qobject_cast<LookupEdit *>(editor); lookup && lookup->view()->isVisible())
                    return false; // Enter in an open drop-down picks a row
                // Enter moves on: to the next editor, or from the last ones to the lines.
                if (def.enterToGrid)
                    m_grid->setFocus();
                else
                    focusNextChild();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DocumentForm::closeEvent(QCloseEvent *event)
{
    // Nothing typed is dropped on the way out: a line being edited is stored
    // (the grid is left), a header being edited is saved or cancelled as the
    // user answers. A line or header the database refuses keeps the window open.
    if (!finishTyping() || !m_controller->storePendingLine()) {
        event->ignore();
        return;
    }
    // Answering no cancels the header edit; a failed save keeps the window open.
    if (m_controller->headerEditing()) {
        if (m_context.prompt.question(nullptr, QStringLiteral("提示"), QStringLiteral("单据已修改,是否要保存?"))) {
            if (!m_controller->save()) {
                event->ignore();
                return;
            }
        } else {
            m_controller->cancel();
        }
    }
    event->accept();
}

} // namespace tevaro
