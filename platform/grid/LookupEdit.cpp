#include "LookupEdit.h"

#include "BlockQueryModel.h"

#include <QApplication>
#include <QCompleter>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QtMath>

namespace tevaro {

// The archive rows as they are, with the drop-down's own column captions:
// the caller's model is never written to.
class CaptionProxy final : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    void setCaptions(const QHash<int, QString> &captions)
    {
        m_captions = captions;
        if (columnCount() > 0)
            Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            const QString caption = m_captions.value(section);
            if (!caption.isEmpty())
                return caption;
        }
        return QIdentityProxyModel::headerData(section, orientation, role);
    }

private:
    QHash<int, QString> m_captions;
};

namespace {

bool isEnter(const QKeyEvent *e)
{
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

bool sameKey(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a.toString() == b.toString();
}

// The list's model when it is read in blocks (the database then answers
// the editor's searches).
BlockQueryModel *blocksOf(const QAbstractItemModel *proxy)
{
    auto *p = qobject_cast<const QIdentityProxyModel *>(proxy);
    return p ? qobject_cast<BlockQueryModel *>(p->sourceModel()) : nullptr;
}

} // namespace

LookupEdit::LookupEdit(QWidget *parent)
    : QComboBox(parent)
{
    m_proxy = new CaptionProxy(this);
    m_view = new QTableView;
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setWordWrap(false);
    m_view->verticalHeader()->hide();
    m_view->horizontalHeader()->setHighlightSections(false);
    setView(m_view);
    setModel(m_proxy);
    setInsertPolicy(NoInsert);
    // A drop-down of a dozen rows that scrolls, not one as tall as the screen.
    setMaxVisibleItems(12);
    setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));

    connect(this, qOverload<int>(&QComboBox::activated), this, &LookupEdit::onActivated);
    // Rows found by key are remembered until the list changes (connected
    // before showKey, which asks again at once).
    auto forget = [this] { m_rowOfKey.clear(); };
    connect(m_proxy, &QAbstractItemModel::modelReset, this, forget);
    connect(m_proxy, &QAbstractItemModel::layoutChanged, this, forget);
    connect(m_proxy, &QAbstractItemModel::rowsInserted, this, forget);
    connect(m_proxy, &QAbstractItemModel::rowsRemoved, this, forget);
    connect(m_proxy, &QAbstractItemModel::dataChanged, this, forget);
    connect(m_proxy, &QAbstractItemModel::modelReset, this, &LookupEdit::fitCompleter);
    // Connected after the combo box's own handlers, which pick a row of their
    // own when the list changes; the key decides.
    connect(m_proxy, &QAbstractItemModel::modelReset, this, &LookupEdit::showKey);
    connect(m_proxy, &QAbstractItemModel::layoutChanged, this, &LookupEdit::showKey);
    connect(m_proxy, &QAbstractItemModel::rowsInserted, this, &LookupEdit::showKey);
    connect(m_proxy, &QAbstractItemModel::rowsRemoved, this, &LookupEdit::showKey);
    connect(m_proxy, &QAbstractItemModel::dataChanged, this, &LookupEdit::showKey);
}

LookupEdit::~LookupEdit() = default;

void LookupEdit::setListModel(QAbstractItemModel *model)
{
    m_proxy->setSourceModel(model);
    listChanged();
    showKey();
}

void LookupEdit::listChanged()
{
    // Another list is measured again, as the combo box measures a new model.
    m_hint = QSize();
    updateGeometry();
    fitCompleter();
}

void LookupEdit::fitCompleter()
{
    QCompleter *completer = lineEdit() ? lineEdit()->completer() : nullptr;
    if (!completer)
        return;
    // Completing walks the rows in order until one begins with the text,
    // and the combo box completes its own text at every change of row. A
    // long list read in blocks is searched by halves when it is ordered by
    // the text shown (a few blocks in all), and otherwise not completed: the
    // typed name is still found by the database when typing ends.
    const BlockQueryModel *blocks = blocksOf(m_proxy);
    const bool longList = blocks && blocks->rowCount() > kMeasuredRows;
    const QList<KeysetOrder::Term> terms = blocks ? blocks->order().terms() : QList<KeysetOrder::Term>();
    const bool byShownText = !terms.isEmpty() && !terms.first().descending
                             && terms.first().column.compare(blocks->columns().value(m_displayColumn).field,
                                                             Qt::CaseInsensitive)
                                    == 0;
    QAbstractItemModel *model = longList && !byShownText ? nullptr : m_proxy;
    if (completer->model() != model)
        completer->setModel(model);
    completer->setCompletionColumn(m_displayColumn);
    completer->setModelSorting(longList ? QCompleter::CaseInsensitivelySortedModel : QCompleter::UnsortedModel);
}

void LookupEdit::setListRows(const QList<QVariantList> &rows)
{
    if (!m_rows)
        m_rows = new QStandardItemModel(this);
    m_rows->clear();
    for (const QVariantList &row : rows) {
        QList<QStandardItem *> items;
        for (const QVariant &value : row) {
            auto *item = new QStandardItem;
            item->setData(value, Qt::EditRole);
            items << item;
        }
        m_rows->appendRow(items);
    }
    if (m_proxy->sourceModel() != m_rows)
        m_proxy->setSourceModel(m_rows);
    listChanged();
    showKey();
}

void LookupEdit::setKeyColumn(int column)
{
    m_keyColumn = column;
    showKey();
}

void LookupEdit::setDisplayColumn(int column)
{
    m_displayColumn = column;
    setModelColumn(column);
    listChanged();
    showKey();
}

void LookupEdit::setListColumns(const QList<int> &columns, const QStringList &captions)
{
    m_listColumns = columns;
    QHash<int, QString> byColumn;
    for (int i = 0; i < columns.size() && i < captions.size(); ++i)
        byColumn.insert(columns[i], captions[i]);
    m_proxy->setCaptions(byColumn);
}

void LookupEdit::setKey(const QVariant &key)
{
    // A window shows its document again after every act, mostly with the
    // same keys: a key already shown as it would be is left as it is (the
    // list's own changes show the key again through its signals).
    const bool same = sameKey(key, m_key);
    m_key = key;
    if (!same || !showsKey())
        showKey();
}

bool LookupEdit::showsKey() const
{
    const int row = rowOfKey(m_key);
    if (currentIndex() != row)
        return false;
    if (!m_freeText || !lineEdit())
        return true;
    return lineEdit()->text() == (row >= 0 ? itemText(row) : (m_key.isNull() ? QString() : m_key.toString()));
}

void LookupEdit::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    if (readOnly)
        hidePopup();
    if (QLineEdit *line = lineEdit())
        line->setReadOnly(readOnly);
}

void LookupEdit::setFreeText(bool freeText)
{
    if (freeText == m_freeText)
        return;
    m_freeText = freeText;
    setEditable(freeText);
    if (QLineEdit *line = lineEdit()) {
        line->setReadOnly(m_readOnly);
        connect(line, &QLineEdit::editingFinished, this, &LookupEdit::takeTypedText);
    }
    fitCompleter();
    showKey();
}

QVariant LookupEdit::keyAt(int row) const
{
    return m_proxy->index(row, m_keyColumn).data(Qt::EditRole);
}

int LookupEdit::rowOfKey(const QVariant &key) const
{
    if (key.isNull())
        return -1;
    const QString wanted = key.toString();
    const auto known = m_rowOfKey.constFind(wanted.toLower());
    if (known != m_rowOfKey.constEnd())
        return *known;
    int found = -1;
    const BlockQueryModel *blocks = blocksOf(m_proxy);
    if (blocks && blocks->source().keyColumns.size() == 1
        && blocks->source().keyColumns.first().compare(blocks->columns().value(m_keyColumn).field, Qt::CaseInsensitive) == 0) {
        // An archive read in blocks: the database finds the key (without
        // regard to case, as the key columns compare) rather than every row
        // being read.
        found = blocks->rowOfKey({wanted});
    } else if (blocks && !blocks->columns().value(m_keyColumn).field.isEmpty()) {
        // A list read in blocks by another key: the first row holding it.
        found = blocks->locate(blocks->columns().value(m_keyColumn).field, wanted);
    } else {
        for (int row = 0; row < m_proxy->rowCount(); ++row) {
            const QVariant value = keyAt(row);
            if (!value.isNull() && value.toString().compare(wanted, Qt::CaseInsensitive) == 0) {
                found = row;
                break;
            }
        }
    }
    m_rowOfKey.insert(wanted.toLower(), found);
    return found;
}

int LookupEdit::rowOfDisplay(const QString &text, bool prefix) const
{
    if (const BlockQueryModel *blocks = blocksOf(m_proxy)) {
        // The database finds the name, without regard to case as its columns
        // compare; what was typed is matched literally, wildcards and all.
        const QString field = blocks->columns().value(m_displayColumn).field;
        if (!field.isEmpty())
            return blocks->locate(field, text, prefix);
    }
    for (int row = 0; row < m_proxy->rowCount(); ++row) {
        const QString shown = m_proxy->index(row, m_displayColumn).data().toString();
        if (prefix ? shown.startsWith(text, Qt::CaseInsensitive) : shown.compare(text, Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

void LookupEdit::searchTyped(const QString &text)
{
    // Keys typed in quick succession spell the beginning of a name shown,
    // whatever column the drop-down lists first; a pause starts anew.
    if (!m_sinceTyped.isValid() || m_sinceTyped.elapsed() > QApplication::keyboardInputInterval())
        m_typedSearch.clear();
    m_sinceTyped.start();
    m_typedSearch += text;
    int row = rowOfDisplay(m_typedSearch, true);
    if (row < 0 && m_typedSearch != text) {
        m_typedSearch = text;
        row = rowOfDisplay(text, true);
    }
    if (row >= 0 && row != rowOfKey(m_key))
        onActivated(row);
}

void LookupEdit::showKey()
{
    if (m_showing)
        return;
    m_showing = true;
    const int row = rowOfKey(m_key);
    setCurrentIndex(row);
    if (m_freeText && row < 0)
        setEditText(m_key.isNull() ? QString() : m_key.toString());
    m_showing = false;
}

void LookupEdit::onActivated(int row)
{
    if (m_readOnly || row < 0) {
        showKey();
        return;
    }
    m_key = keyAt(row);
    showKey();
    emitChosen();
}

void LookupEdit::emitChosen()
{
    // The owner is handed a key of its own, never this editor's: writing it
    // shows the record again, and the record, still holding the old key
    // while it starts being edited, gives this editor its key back before
    // the chosen one is written.
    const QVariant chosen = m_key;
    Q_EMIT keyChosen(chosen);
}

void LookupEdit::takeTypedText()
{
    if (!m_freeText || m_readOnly || !lineEdit())
        return;
    const QString text = lineEdit()->text();
    const int row = text.isEmpty() ? -1 : rowOfDisplay(text);
    const QVariant typed = row >= 0 ? keyAt(row) : (text.isEmpty() ? QVariant() : QVariant(text));
    if (sameKey(typed, m_key)) {
        showKey();
        return;
    }
    m_key = typed;
    showKey();
    emitChosen();
}

void LookupEdit::arrangeListColumns()
{
    const int columns = m_proxy->columnCount();
    QHeaderView *header = m_view->horizontalHeader();
    for (int c = 0; c < columns; ++c)
        m_view->setColumnHidden(c, !m_listColumns.isEmpty() && !m_listColumns.contains(c));
    int position = 0;
    for (int c : std::as_const(m_listColumns)) {
        if (c < 0 || c >= columns || header->visualIndex(c) < position)
            continue; // out of range, or listed twice
        header->moveSection(header->visualIndex(c), position++);
    }
    // Widths from the first rows, as the closed editor's: fitting a long
    // list to every row would read it whole.
    header->setResizeContentsPrecision(kMeasuredRows);
    m_view->resizeColumnsToContents();
    int width = 2 * m_view->frameWidth() + m_view->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < columns; ++c) {
        if (!m_view->isColumnHidden(c))
            width += m_view->columnWidth(c);
    }
    m_view->setMinimumWidth(width);
}

void LookupEdit::showPopup()
{
    if (m_readOnly)
        return;
    arrangeListColumns();
    QComboBox::showPopup();
    const int row = rowOfKey(m_key);
    if (row >= 0)
        m_view->selectRow(row);
}

QSize LookupEdit::sizeHint() const
{
    if (m_hint.isValid())
        return m_hint;
    // As the combo box measures itself when first shown, but over the first
    // rows only: it would read every row of a long list to find the widest.
    const QFontMetrics &fm = fontMetrics();
    QSize hint;
    const int rows = std::min(count(), kMeasuredRows);
    if (rows == 0)
        hint.setWidth(7 * fm.horizontalAdvance(QLatin1Char('x')));
    for (int row = 0; row < rows; ++row)
        hint.setWidth(std::max(hint.width(), fm.boundingRect(itemText(row)).width()));
    if (!placeholderText().isEmpty())
        hint.setWidth(std::max(hint.width(), fm.boundingRect(placeholderText()).width()));
    hint.setHeight(std::max(qCeil(QFontMetricsF(fm).height()), 14) + 2);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    m_hint = style()->sizeFromContents(QStyle::CT_ComboBox, &option, hint, this);
    return m_hint;
}

QSize LookupEdit::minimumSizeHint() const
{
    return sizeHint();
}

void LookupEdit::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_hint = QSize();
    QComboBox::changeEvent(event);
}

void LookupEdit::keyPressEvent(QKeyEvent *event)
{
    if (isEnter(event)) {
        takeTypedText();
        event->accept();
        Q_EMIT returnPressed();
        return;
    }
    if (m_readOnly) {
        event->ignore();
        return;
    }
    const QString text = event->text();
    if (!m_freeText && !text.isEmpty() && text.at(0).isPrint()
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        searchTyped(text);
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void LookupEdit::wheelEvent(QWheelEvent *event)
{
    event->ignore();
}

} // namespace tevaro
