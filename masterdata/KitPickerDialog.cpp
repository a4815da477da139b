/*
 * Shows goods from SPDA that pass the zhsp = 0 AND sybz = 1 filter in a grid that can be sorted
 * and filtered, and hands the code of the focused row to the caller's callback. Rows come from a
 * BlockQueryModel keyed on code, seen through a GridProxyModel whose header sorting and filtering
 * run in the database, so a view row must be mapped back to a source row before a value is read.
 * Choosing does not close the dialog, so the callback can run many times before 退出 rejects it.
 */
#include "KitPickerDialog.h"

#include "BlockQueryModel.h"
#include "GridHeader.h"
#include "GridProxyModel.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

namespace tevaro {

KitPickerDialog::KitPickerDialog(const QSqlDatabase &db, Chosen chosen, QWidget *parent)
    : QDialog(parent), m_grid(new QTableView(this)), m_chosen(std::move(chosen))
{
    using Kind = QueryRowsModel::Column::Kind;
    setObjectName(QStringLiteral("xzzhsp"));
    setWindowTitle(QStringLiteral("选择商品"));
    m_rows = new BlockQueryModel({{QStringLiteral("code"), QStringLiteral("货品编码")},
                                  {QStringLiteral("name"), QStringLiteral("品名称")},
                                  {QStringLiteral("lb"), QStringLiteral("类别")},
                                  {QStringLiteral("jldw"), QStringLiteral("计量单位")},
                                  {QStringLiteral("barcode"), QStringLiteral("条码")},
                                  {QStringLiteral("lsj"), QStringLiteral("零售价"), Kind::Number, 2},
                                  {QStringLiteral("hyj"), QStringLiteral("会员价"), Kind::Number, 2},
                                  {QStringLiteral("pfj"), QStringLiteral("批发价"), Kind::Number, 2},
                                  {QStringLiteral("cxj"), QStringLiteral("促销价"), Kind::Number, 2},
                                  {QStringLiteral("czsp"), QStringLiteral("是否称重"), Kind::Check}},
                                 this);
    // Block reads are keyed on the goods code and ordered by it, so the grid starts in code order.
    BlockQueryModel::Source s;
    s.from = QStringLiteral("SPDA");
    s.keyColumns = {QStringLiteral("code")};
    s.where = QStringLiteral("zhsp = 0 AND sybz = 1");
    s.order = {{QStringLiteral("code")}};
    m_rows->setSource(db, s);
    m_grid->setObjectName(QStringLiteral("dxDBGrid1"));
    // Header clicks sort and the header drop-downs filter, both in the database.
    m_proxy = new GridProxyModel(this);
    m_proxy->setSourceModel(m_rows);
    m_grid->setModel(m_proxy);
    GridHeader::install(m_grid, m_proxy);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    // The first row is made current at once so 选择 works without a click; an empty result leaves no
    // current row, and then 选择 does nothing.
    if (m_proxy->rowCount() > 0)
        m_grid->setCurrentIndex(m_proxy->index(0, 0));

    auto *pick = new QPushButton(QStringLiteral("选择&S"), this);
    pick->setObjectName(QStringLiteral("BitBtn1"));
    // Enter anywhere in the dialog presses 选择; 退出 is kept from becoming the default button when it
    // takes focus.
    pick->setDefault(true);
    auto *exit = new QPushButton(QStringLiteral("退出"), this);
    exit->setObjectName(QStringLiteral("BitBtn3"));
    exit->setAutoDefault(false);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(pick);
    row->addWidget(exit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(row);
    resize(820, 460);
    move(1, 1); // the top-left corner, clear of the recipe window
    connect(pick, &QPushButton::clicked, this, &KitPickerDialog::choose);
    connect(m_grid, &QTableView::doubleClicked, this, &KitPickerDialog::choose);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
}

void KitPickerDialog::choose()
{
    // Only the focused row, whatever else is selected.
    const int row = currentRow();
    if (row < 0)
        return;
    // The code is read from the source model by column name, so neither grid column order nor
    // proxy sorting affects it; the dialog stays open afterwards.
    m_chosen(m_rows->value(row, QStringLiteral("code")).toString());
}

int KitPickerDialog::currentRow() const
{
    // Sorting reorders the view, so callers must use this mapped source row and not the view row.
    return m_proxy->sourceRow(m_grid->currentIndex());
}

} // namespace tevaro
