/*
 * Lets the user pick goods for the document's lines. goodsInUse describes the SPDA rows with sybz
 * = 1 and their columns. The dialog reads those rows in blocks and sorts them in the database.
 * Each search box moves the selection to the first row whose own field begins with what was typed.
 * Adding (button or double-click) appends a line through DocumentController and keeps the dialog
 * open. 确定 puts the goods into the current line, or appends them once something was added, then
 * closes. m_added is what links these two paths.
 */
#include "ItemPickerDialog.h"

#include "BlockQueryModel.h"
#include "DocumentController.h"
#include "Prompt.h"
#include "Session.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tevaro {

namespace PickerKinds {

// The field list is split on ", ", so the names must stay separated exactly so. No parameters are
// bound because the filter has none. The price field goes on to the line unchanged.
PickerKind goodsInUse(const QString &window, const QString &caption, const QString &priceField)
{
    using C = QueryRowsModel::Column;
    PickerKind k;
    k.window = window;
    k.caption = caption;
    k.from = QStringLiteral("SPDA");
    k.fields = QStringLiteral("code, name, lb, jldw, bzgg, barcode, jhj, lsj, hyj, pfj, jqj, cxbz, cxj, zhsp, czsp, czspbm, "
                              "kcsx, kcxx")
                   .split(QStringLiteral(", "));
    k.where = QStringLiteral("sybz = 1");
    k.params = [](const DocumentController &) { return QVariantList(); };
    k.columns = {
        {QStringLiteral("code"), QStringLiteral("货品编码")},   {QStringLiteral("name"), QStringLiteral("货品名称")},
        {QStringLiteral("lb"), QStringLiteral("类别")},         {QStringLiteral("jldw"), QStringLiteral("单位")},
        {QStringLiteral("bzgg"), QStringLiteral("包装"), C::Kind::Number, 0},
        {QStringLiteral("barcode"), QStringLiteral("条形码")},
        {QStringLiteral("jhj"), QStringLiteral("进货价"), C::Kind::Number},
        {QStringLiteral("lsj"), QStringLiteral("零售价"), C::Kind::Number},
        {QStringLiteral("hyj"), QStringLiteral("会员价"), C::Kind::Number},
        {QStringLiteral("pfj"), QStringLiteral("批发价"), C::Kind::Number},
        {QStringLiteral("jqj"), QStringLiteral("加权价"), C::Kind::Number},
        {QStringLiteral("cxbz"), QStringLiteral("是否促销"), C::Kind::Check},
        {QStringLiteral("cxj"), QStringLiteral("促销价"), C::Kind::Number},
        {QStringLiteral("zhsp"), QStringLiteral("是否组合"), C::Kind::Check},
        {QStringLiteral("czsp"), QStringLiteral("是否秤重"), C::Kind::Check},
        {QStringLiteral("czspbm"), QStringLiteral("秤重编码")},
        {QStringLiteral("kcsx"), QStringLiteral("库存上限"), C::Kind::Number, 0},
        {QStringLiteral("kcxx"), QStringLiteral("库存下限"), C::Kind::Number, 0},
    };
    k.priceField = priceField;
    return k;
}

} // namespace PickerKinds

ItemPickerDialog::ItemPickerDialog(const PickerKind &kind, DocumentController &document, QWidget *parent)
    : QDialog(parent), m_kind(kind), m_document(document)
{
    setObjectName(kind.window);
    setWindowTitle(kind.caption);
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    // However many goods there are, only the rows shown are read; a header
    // click sorts in the database (the code breaks ties).
    m_model = new BlockQueryModel(kind.columns, this);
    BlockQueryModel::Source source;
    source.from = kind.from;
    source.fields = kind.fields;
    source.keyColumns = {kind.keyColumn};
    source.where = kind.where;
    // Parameters are taken from the document when the dialog opens; a kind without them binds
    // none.
    source.whereParams = kind.params ? kind.params(document) : QVariantList();
    source.order = KeysetOrder::parse(kind.orderBy);
    // A failed source is reported, but the dialog is still built and shows an empty grid.
    if (!m_model->setSource(document.context().session.db(), source))
        document.context().prompt.error(this, m_model->lastError());
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("dxDBGrid2"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // No column is marked, so the rows stay in the kind's own order until a header is clicked.
    m_grid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder); // the kind's order until a click
    m_grid->setSortingEnabled(true);
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    // Widths from the first rows only: fitting to every row would read them all.
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_grid->horizontalHeader()->setResizeContentsPrecision(30);
    m_grid->resizeColumnsToContents();
    // The first row is selected so that 确定 has goods to take at once.
    if (m_model->rowCount() > 0)
        m_grid->selectRow(0);

    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("Edit1"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("Edit2"));
    m_barcode = new QLineEdit(this);
    m_barcode->setObjectName(QStringLiteral("Edit3"));
    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_ok->setObjectName(QStringLiteral("BitBtn1"));
    // Only 确定 is default: the other two do not take Enter when focused, so Enter takes the current
    // goods.
    m_ok->setDefault(true);
    m_add = new QPushButton(QStringLiteral("添加到单据"), this);
    m_add->setObjectName(QStringLiteral("BitBtn2"));
    m_add->setAutoDefault(false);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(QStringLiteral("BitBtn3"));
    m_cancel->setAutoDefault(false);

    auto *search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("商品编码："), this));
    search->addWidget(m_code);
    search->addWidget(new QLabel(QStringLiteral("商品名称："), this));
    search->addWidget(m_name);
    search->addWidget(new QLabel(QStringLiteral("条形码："), this));
    search->addWidget(m_barcode);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_add);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(search);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(720, 420);

    // Each box searches its own field on every keystroke, independently of the others.
    connect(m_code, &QLineEdit::textChanged, this, [this](const QString &t) { locate(m_kind.codeField, t); });
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString &t) { locate(m_kind.nameField, t); });
    connect(m_barcode, &QLineEdit::textChanged, this, [this](const QString &t) { locate(m_kind.barcodeField, t); });
    connect(m_add, &QPushButton::clicked, this, &ItemPickerDialog::addToDocument);
    connect(m_grid, &QTableView::doubleClicked, this, &ItemPickerDialog::addToDocument);
    connect(m_ok, &QPushButton::clicked, this, &ItemPickerDialog::takeIntoLine);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int ItemPickerDialog::listedCount() const
{
    return m_model->rowCount();
}

void ItemPickerDialog::locate(const QString &field, const QString &text)
{
    // The first row, in the order shown, whose field begins with the text
    // (found by the database); without a match the position stays.
    if (text.isEmpty())
        return;
    const int row = m_model->locate(field, text, true);
    if (row < 0)
        return;
    m_grid->selectRow(row);
    // The selection alone would not bring a row read from a later block into view.
    m_grid->scrollTo(m_model->index(row, 0));
}

// Returns an empty map when no row is current, and both callers then do nothing.
QVariantMap ItemPickerDialog::currentGoods() const
{
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid())
        return {};
    QVariantMap goods = m_model->rowValues(current.row());
    // A list of stock rows names its goods spcode/spname: the line takes
    // the goods' code and name whatever the list calls them.
    goods.insert(QStringLiteral("code"), goods.value(m_kind.codeField));
    goods.insert(QStringLiteral("name"), goods.value(m_kind.nameField));
    return goods;
}

// m_added is set only when the line was actually added; the dialog stays open for more.
void ItemPickerDialog::addToDocument()
{
    const QVariantMap goods = currentGoods();
    if (!goods.isEmpty() && m_document.addGoodsLine(goods, m_kind.priceField))
        m_added = true;
}

void ItemPickerDialog::takeIntoLine()
{
    // The line current when the picker opened takes the goods; once goods
    // were added from here, the line current is one of those, and 确定 adds
    // its goods too rather than putting them in place of the last added.
    const QVariantMap goods = currentGoods();
    if (!goods.isEmpty()) {
        if (m_added)
            m_document.addGoodsLine(goods, m_kind.priceField);
        else
            m_document.replaceCurrentLineGoods(goods, m_kind.priceField);
    }
    // The dialog closes even when nothing was chosen or the line was not changed.
    accept();
}

} // namespace tevaro
