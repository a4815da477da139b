/*
 * Lets the user pick a source order and copies its lines into the current document. The upper grid
 * lists orders, read in blocks from the kind's order list. Moving its current row reloads the
 * lower grid with that order's lines. OK turns those lines into document lines and hands them to
 * the controller together with the order's partner. Depending on the kind's copy mode, lines are
 * copied as they stand, or cut to their outstanding quantity with the amount recomputed through
 * LineValues.
 */
#include "DialogButtons.h"
#include "SourcePickerDialog.h"

#include "BlockQueryModel.h"
#include "Decimal.h"
#include "DocumentController.h"
#include "GoodsLookup.h"
#include "LineArithmetic.h"
#include "LineGrid.h"
#include "Prompt.h"
#include "SchemaSource.h"
#include "Session.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tevaro {

namespace {

// Any value that Decimal::fromVariant cannot turn into a number counts as 0 in the arithmetic
// below.
Decimal dec(const QVariant &v)
{
    return Decimal::fromVariant(v).value_or(Decimal(0));
}

// Both grids select one whole row at a time and cannot be edited.
void setUpGrid(QTableView *grid)
{
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setDefaultSectionSize(22);
}

} // namespace

SourcePickerDialog::SourcePickerDialog(const SourcePickerKind &kind, DocumentController &document, QWidget *parent)
    : QDialog(parent), m_kind(kind), m_document(document)
{
    setObjectName(kind.window);
    setWindowTitle(kind.caption);
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);

    // The documents' and their lines' numbers at the places their tables keep.
    QList<QueryRowsModel::Column> orderColumns = kind.orderColumns;
    // Order columns take their places from the header table of the order lines; line columns take
    // theirs from the line table itself.
    takeNumericScales(orderColumns, {documentHeaderOf(kind.orderLineTable)});
    m_orders = new BlockQueryModel(orderColumns, this);
    QList<QueryRowsModel::Column> lineColumns = kind.lineColumns;
    takeNumericScales(lineColumns, {kind.orderLineTable});
    m_lines = new QueryRowsModel(lineColumns, this);

    m_orderGrid = new QTableView(this);
    m_orderGrid->setObjectName(QStringLiteral("dxDBGrid1"));
    m_orderGrid->setModel(m_orders);
    setUpGrid(m_orderGrid);
    m_orderGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Widths from the rows in view and a few more: fitting to every row
    // would read them all.
    m_orderGrid->horizontalHeader()->setResizeContentsPrecision(30);

    m_lineGrid = new LineGrid(this);
    m_lineGrid->setObjectName(QStringLiteral("dxDBGrid2"));
    m_lineGrid->setModel(m_lines);
    setUpGrid(m_lineGrid);
    // Only the quantity and amount columns get a footer total, at the scale taken for that column.
    for (int c = 0; c < lineColumns.size(); ++c) {
        const QString &field = lineColumns[c].field;
        if (field == kind.quantityField || field == kind.amountField)
            m_lineGrid->setFooterSum(c, lineColumns[c].scale);
    }

    const DialogButtons buttons = makeDialogButtons(this);
    m_ok = buttons.ok;
    m_cancel = buttons.cancel;

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_orderGrid, 1);
    layout->addWidget(m_lineGrid, 1);
    layout->addLayout(buttons.row);
    resize(548, 420);

    connect(m_ok, &QPushButton::clicked, this, &SourcePickerDialog::takeOrder);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Any change of the current order row, including the selectRow at the end of the constructor,
    // reloads the lower grid.
    connect(m_orderGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { loadLines(); });

    // The listed fields are read together with the order's partner column, which takeOrder passes
    // on. Keying and ordering by code give the blocks a stable order.
    BlockQueryModel::Source source;
    source.from = kind.orderList;
    for (const QueryRowsModel::Column &c : kind.orderColumns)
        source.fields << c.field;
    source.fields << kind.orderPartner;
    source.keyColumns = {QStringLiteral("code")};
    source.where = kind.listWhere;
    source.whereParams = kind.listParams;
    source.order = {{QStringLiteral("code")}};
    // A failed query is reported, but the dialog still opens with an empty list.
    if (!m_orders->setSource(document.context().session.db(), source))
        document.context().prompt.error(this, m_orders->lastError());
    if (m_orders->rowCount() > 0)
        m_orderGrid->selectRow(0); // loads its lines
}

// Returns an empty map when no order row is current.
QVariantMap SourcePickerDialog::selectedOrder() const
{
    const QModelIndex current = m_orderGrid->currentIndex();
    return current.isValid() ? m_orders->rowValues(current.row()) : QVariantMap();
}

void SourcePickerDialog::loadLines()
{
    const QVariantMap order = selectedOrder();
    // The order's lines are read by its code, in id order.
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE code = ? ORDER BY id")
                            .arg(m_kind.lineFields, m_kind.orderLineTable);
    // Without an order the query finds no line.
    if (!m_lines->load(m_document.context().session.db(), sql, {order.value(QStringLiteral("code"))}))
        m_document.context().prompt.error(this, m_lines->lastError());
}

QList<QVariantMap> SourcePickerDialog::outstandingLines(const QString &orderCode) const
{
    // The outstanding quantity is taken at the scale the document's lines
    // keep: it is what the line receives. The amount is that quantity at the
    // order's own price and tax, rounded once to the line's amount column
    // (the price the line stores may have fewer places than the order's).
    const TableDef &target = m_document.lines().table();
    // Gives the places of a column in the document's line table, or 2 when that table has no such
    // column.
    auto scaleOf = [&target](const char *field) {
        const ColumnDef *c = target.column(QLatin1String(field));
        return c ? c->writeScale() : 2;
    };
    // A width of 0, meaning no spname column, leaves names uncut.
    const ColumnDef *nameColumn = target.column(QStringLiteral("spname"));
    const int nameWidth = nameColumn ? nameColumn->length : 0;
    const QSqlDatabase db = m_document.context().session.db();

    QList<QVariantMap> out;
    for (int r = 0; r < m_lines->rowCount(); ++r) {
        const QVariantMap line = m_lines->rowValues(r);
        // As-stands copying takes the listed fields verbatim, cuts only the name to width and adds
        // the order code.
        if (m_kind.copy == SourcePickerKind::Copy::AsStands) {
            // A posted document's lines as they stand; those without a quantity are left out.
            if (dec(line.value(QStringLiteral("sl"))).sign() <= 0)
                continue;
            QVariantMap copied;
            for (const char *field : {"spcode", "spname", "jldw", "bzgg", "dj", "sl", "js", "ss", "sui", "je"})
                copied.insert(QLatin1String(field), line.value(QLatin1String(field)));
            QString name = line.value(QStringLiteral("spname")).toString();
            if (nameWidth > 0 && name.size() > nameWidth)
                copied.insert(QStringLiteral("spname"), name.left(nameWidth));
            // Each copied line records the order it came from in ddcode.
            copied.insert(QStringLiteral("ddcode"), orderCode);
            out.append(copied);
            continue;
        }
        // A null received quantity counts as 0: sl 10 and shsl 3.5 at two places leave 6.50 open.
        const Decimal open = (dec(line.value(QStringLiteral("sl"))) - dec(line.value(QStringLiteral("shsl")))).rounded(scaleOf("sl"));
        if (open.sign() <= 0)
            continue; // fully received (or more)
        const QString spcode = line.value(QStringLiteral("spcode")).toString();
        // A line is stored only for goods that exist, as when it is typed.
        if (!GoodsLookup::codeExists(db, spcode))
            continue;
        // The open quantity is split by the order's pack size, and the amount follows from the
        // order's price and tax. For example, open 7, pack 3, price 2 and tax 0 give 2 packs, 1
        // loose unit and an amount of 14.
        LineValues v(target);
        // Kept as optional: when fromVariant yields none, the line counts as having no packs.
        v.packSize = Decimal::fromVariant(line.value(QStringLiteral("bzgg")));
        v.price = dec(line.value(QStringLiteral("dj")));
        v.tax = dec(line.value(QStringLiteral("sui")));
        v.quantityTyped(open);
        QString name = line.value(QStringLiteral("spname")).toString();
        if (nameWidth > 0 && name.size() > nameWidth)
            name.truncate(nameWidth); // the document's lines keep shorter names
        out.append({
            {QStringLiteral("spcode"), spcode},
            {QStringLiteral("spname"), line.value(QStringLiteral("spname")).isNull() ? QVariant() : QVariant(name)},
            {QStringLiteral("jldw"), line.value(QStringLiteral("jldw"))},
            {QStringLiteral("bzgg"), line.value(QStringLiteral("bzgg"))},
            {QStringLiteral("dj"), QVariant::fromValue(v.price)},
            {QStringLiteral("sui"), QVariant::fromValue(v.tax)},
            {QStringLiteral("sl"), QVariant::fromValue(v.quantity)},
            {QStringLiteral("js"), QVariant::fromValue(v.packs)},
            {QStringLiteral("ss"), QVariant::fromValue(v.loose)},
            {QStringLiteral("je"), QVariant::fromValue(v.amount)},
            {QStringLiteral("ddcode"), orderCode},
        });
    }
    return out;
}

void SourcePickerDialog::takeOrder()
{
    const QVariantMap order = selectedOrder();
    // An order without lines copies nothing and leaves the document as it is.
    if (!order.isEmpty() && m_lines->rowCount() > 0) {
        const QString code = order.value(QStringLiteral("code")).toString();
        // The order's partner is looked up under the lower-cased partner column name and passed to
        // the document's partner field named by the kind, together with the built lines.
        m_document.copySourceLines(m_kind.documentPartner, order.value(m_kind.orderPartner.toLower()),
                                   outstandingLines(code));
    }
    // The dialog closes as accepted even when nothing was copied.
    accept();
}

} // namespace tevaro
