#include "DialogButtons.h"
#include "FindDialog.h"

#include "DocumentController.h"
#include "GridHeader.h"
#include "GridProxyModel.h"
#include "Prompt.h"
#include "BlockQueryModel.h"
#include "Session.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tevaro {

FindDialog::FindDialog(const FindDialogDef &def, DocumentController &document, QWidget *parent)
    : QDialog(parent), m_document(document)
{
    setObjectName(def.window);
    setWindowTitle(def.caption);
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);

    // Rows are read in blocks as the grid shows them; header sorts and
    // filters are done by the database. The view's name comes from our own
    // descriptors.
    m_model = new BlockQueryModel(def.columns, this);
    m_model->setBlockSize(BlockQueryModel::ListBlockSize);
    BlockQueryModel::Source source;
    source.from = def.view;
    source.keyColumns = {QStringLiteral("code")};
    source.order = {{QStringLiteral("code")}};
    source.countFrom = def.countTable;
    if (!m_model->setSource(document.context().session.db(), source))
        document.context().prompt.error(this, m_model->lastError());
    m_proxy = new GridProxyModel(this);
    m_proxy->setSourceModel(m_model);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("dxDBGrid1"));
    m_grid->setModel(m_proxy);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Header clicks sort (Shift adds a column), each header has a filter
    // drop-down; the query's order holds until a column is chosen.
    GridHeader::install(m_grid, m_proxy);
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    // Widths from the first rows only: fitting to every row would read them all.
    m_grid->horizontalHeader()->setResizeContentsPrecision(30);
    m_grid->resizeColumnsToContents();
    if (m_proxy->rowCount() > 0)
        m_grid->selectRow(0);

    const DialogButtons buttons = makeDialogButtons(this);
    m_ok = buttons.ok;
    m_cancel = buttons.cancel;

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons.row);
    resize(760, 420);

    connect(m_ok, &QPushButton::clicked, this, &FindDialog::confirm);
    connect(m_grid, &QTableView::doubleClicked, this, &FindDialog::confirm);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString FindDialog::selectedCode() const
{
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid())
        return QString();
    return m_model->value(m_proxy->mapToSource(current).row(), QStringLiteral("code")).toString();
}

void FindDialog::confirm()
{
    // A number the form does not hold (made elsewhere since it opened) leaves
    // the form where it is.
    const QString code = selectedCode();
    if (!code.isEmpty())
        m_document.locate(code);
    accept();
}

} // namespace tevaro
