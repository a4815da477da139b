/*
 * Maintains goods promotions: the top strip composes one promotion and the grid lists xscx_v, read
 * in blocks keyed on id. Entering a code and leaving the box looks the goods up by code or
 * barcode, fills its name and prices and enables 确定; 确定 inserts into xscx_t, reloads and clears
 * the strip for the next code. 删除 removes the grid's current row by id after asking, and 打印
 * previews the model's rows as a table.
 */
#include "PromotionsWindow.h"

#include "BlockQueryModel.h"
#include "ChildWindow.h"
#include "Clock.h"
#include "DbError.h"
#include "Dialect.h"
#include "LineGrid.h"
#include "Prompt.h"
#include "Session.h"
#include "SqlDate.h"
#include "TablePreview.h"
#include "TypedText.h"

#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace tevaro {

namespace {

using Kind = QueryRowsModel::Column::Kind;

// Shown in the name label whenever no goods has been found.
const QString kNoName = QStringLiteral("商品名称");

// Only the time of day of a daily start or end means anything; the date is
// the fixed base date.
const QDate kBaseDate(1900, 1, 1);

// The column order fixes the width list in the constructor, which is indexed by column number.
QList<QueryRowsModel::Column> gridColumns()
{
    return {{QStringLiteral("spcode"), QStringLiteral("商品编码")},
            {QStringLiteral("name"), QStringLiteral("商品名称")},
            {QStringLiteral("jldw"), QStringLiteral("单位")},
            {QStringLiteral("barcode"), QStringLiteral("条形码")},
            {QStringLiteral("lsj"), QStringLiteral("原价"), Kind::Number, 2},
            {QStringLiteral("cxj"), QStringLiteral("促销价"), Kind::Number, 2},
            {QStringLiteral("rq_s"), QStringLiteral("开始日期"), Kind::Date},
            {QStringLiteral("rq_e"), QStringLiteral("结束日期"), Kind::Date},
            {QStringLiteral("time_s"), QStringLiteral("开始时间"), Kind::Time},
            {QStringLiteral("time_e"), QStringLiteral("结束时间"), Kind::Time}};
}

// Both the main Return key and the keypad Enter count.
bool isEnter(QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

PromotionsWindow::PromotionsWindow(const WindowContext &context, QWidget *parent)
    : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("xscxwh"));
    setWindowTitle(QStringLiteral("商品促销维护"));
    resize(632, 465);

    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("Edit1"));
    m_code->installEventFilter(this);
    m_name = new QLabel(kNoName, this);
    m_name->setObjectName(QStringLiteral("Label2"));
    m_retail = new QLineEdit(this);
    m_retail->setObjectName(QStringLiteral("Edit2"));
    m_retail->setReadOnly(true);
    m_price = new QLineEdit(this);
    m_price->setObjectName(QStringLiteral("RxCalcEdit1"));
    m_price->setAlignment(Qt::AlignRight);
    m_price->installEventFilter(this);
    auto makeDate = [this](const char *name) {
        auto *d = new QDateEdit(m_context.clock.today(), this);
        d->setObjectName(QLatin1String(name));
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        return d;
    };
    m_firstDay = makeDate("DateTimePicker1");
    m_lastDay = makeDate("DateTimePicker2");
    auto makeTime = [this](const char *name, const QTime &t) {
        auto *e = new QTimeEdit(t, this);
        e->setObjectName(QLatin1String(name));
        e->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        return e;
    };
    // The default daily window is 07:01:01 to 23:59:59; both dates start at today from the context
    // clock.
    m_start = makeTime("DateTimePicker3", QTime(7, 1, 1));
    m_end = makeTime("DateTimePicker4", QTime(23, 59, 59));
    m_add = new QPushButton(QStringLiteral("确定"), this);
    m_add->setObjectName(QStringLiteral("Button1"));
    // Stays disabled until lookUp finds the goods, so an unknown code cannot be added.
    m_add->setEnabled(false);
    m_add->setAutoDefault(false);
    connect(m_add, &QPushButton::clicked, this, &PromotionsWindow::add);
    m_delete = new QPushButton(QStringLiteral("删除"), this);
    m_delete->setObjectName(QStringLiteral("Button2"));
    m_delete->setAutoDefault(false);
    connect(m_delete, &QPushButton::clicked, this, &PromotionsWindow::remove);
    m_print = new QPushButton(QStringLiteral("打印&P"), this);
    m_print->setObjectName(QStringLiteral("BitBtn4"));
    m_print->setAutoDefault(false);
    connect(m_print, &QPushButton::clicked, this, &PromotionsWindow::print);

    auto *top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("商品编码："), this), 0, 0);
    top->addWidget(m_code, 0, 1);
    top->addWidget(m_name, 0, 2, 1, 2);
    top->addWidget(new QLabel(QStringLiteral("原价："), this), 0, 4);
    top->addWidget(m_retail, 0, 5);
    top->addWidget(new QLabel(QStringLiteral("促销价："), this), 0, 6);
    top->addWidget(m_price, 0, 7);
    top->addWidget(new QLabel(QStringLiteral("促销时间："), this), 1, 0);
    top->addWidget(m_firstDay, 1, 1);
    top->addWidget(new QLabel(QStringLiteral("至"), this), 1, 2);
    top->addWidget(m_lastDay, 1, 3);
    top->addWidget(m_start, 1, 4, 1, 2);
    top->addWidget(new QLabel(QStringLiteral("至"), this), 1, 6);
    top->addWidget(m_end, 1, 7);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_add);
    buttons->addWidget(m_delete);
    buttons->addWidget(m_print);

    m_model = new BlockQueryModel(gridColumns(), this);
    m_grid = new LineGrid(this);
    m_grid->setObjectName(QStringLiteral("dxDBGrid1"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One width per grid column; a column added to gridColumns needs a width here as well.
    const int widths[] = {70, 110, 40, 105, 55, 55, 85, 85, 65, 65};
    for (int c = 0; c < m_model->columnCount(); ++c)
        m_grid->horizontalHeader()->resizeSection(c, widths[c]);

    auto *outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addLayout(buttons);
    outer->addWidget(m_grid, 1);
    reload();
    m_code->setFocus();
}

bool PromotionsWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_code) {
        if (isEnter(event)) {
            m_price->setFocus(); // leaves the box, which looks the goods up
            return true;
        }
        if (event->type() == QEvent::FocusOut) {
            // Only a move inside the window leaves the box; going to another window does not.
            if (focusStaysIn(this))
                lookUp();
        }
    } else if (watched == m_price && isEnter(event)) {
        // Enter in the price box only moves focus to 确定, and only when it is enabled; it never
        // adds by itself, and the key is consumed either way.
        if (m_add->isEnabled())
            m_add->setFocus();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void PromotionsWindow::lookUp()
{
    const QString typed = TypedText::code(m_code->text());
    if (typed.isEmpty())
        return;
    // A goods code is preferred to another record's barcode that reads the same.
    QSqlQuery q(m_context.session.db());
    // Only the first row is used: typing 123 when goods A has code 123 and goods B has barcode 123
    // ranks A as 0 and B as 1, so A is taken; among several barcode matches the lowest code wins.
    q.prepare(QStringLiteral("SELECT name, lsj, code, cxj FROM SPDA WHERE code = ? OR barcode = ? "
                             "ORDER BY CASE WHEN code = ? THEN 0 ELSE 1 END, code"));
    q.addBindValue(typed);
    q.addBindValue(typed);
    q.addBindValue(typed);
    if (!q.exec()) {
        m_context.prompt.error(this, errorText(q.lastError()));
        return;
    }
    if (q.next()) {
        m_name->setText(q.value(0).toString());
        const auto retail = Decimal::fromVariant(q.value(1));
        m_retail->setText(retail ? retail->toString(2) : QString());
        // The box is rewritten with the goods code, so a scanned barcode is replaced by the code
        // that add will insert.
        m_code->setText(q.value(2).toString());
        const auto promotion = Decimal::fromVariant(q.value(3));
        // The goods' stored promotion price, if any, is offered as the starting price; a null
        // value leaves the box blank.
        m_price->setText(promotion ? promotion->toString(2) : QString());
        m_add->setEnabled(true);
        return;
    }
    m_context.prompt.error(this, QStringLiteral("没有此商品."), QStringLiteral("错误"));
    m_name->setText(kNoName);
    m_retail->clear();
    m_add->setEnabled(false);
    // lookUp runs inside the box's focus-out while focus is still moving; refocusing once control
    // returns to the event loop lets that move finish first, and the check skips it when focus has
    // left the window. With the box as context, the call is dropped if the box is gone.
    QTimer::singleShot(0, m_code, [this, box = m_code] {
        if (focusStaysIn(this))
            box->setFocus();
    });
}

void PromotionsWindow::add()
{
    const QString code = TypedText::code(m_code->text());
    if (code.isEmpty())
        return;
    // Zero is accepted; only text that is not a number or a negative value is refused, and focus
    // goes back to the price box.
    const std::optional<Decimal> price = TypedText::number(m_price->text(), true);
    if (!price) {
        m_context.prompt.warn(this, QStringLiteral("请输入正确的促销价。"));
        m_price->setFocus();
        return;
    }
    if (price->isNegative()) {
        m_context.prompt.warn(this, QStringLiteral("促销价不能小于零。"));
        m_price->setFocus();
        return;
    }
    QSqlDatabase db = m_context.session.db();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO xscx_t (spcode, cxj, rq_s, rq_e, time_s, time_e) VALUES (?, ?, ?, ?, ?, ?)"));
    q.addBindValue(code);
    // The price is bound with four decimal places, as an exact decimal where the dialect binds
    // exact decimals.
    q.addBindValue(price->toBindValue(Dialect::of(db).bindsExactDecimals(), 4));
    q.addBindValue(SqlDate::bindDate(m_firstDay->date()));
    q.addBindValue(SqlDate::bindDate(m_lastDay->date()));
    q.addBindValue(SqlDate::bind(QDateTime(kBaseDate, m_start->time())));
    q.addBindValue(SqlDate::bind(QDateTime(kBaseDate, m_end->time())));
    if (!q.exec()) {
        // The inputs stay, so the operator can correct them.
        if (classifyError(q.lastError(), Dialect::of(db).backend()) == DbErrorKind::Unique)
            m_context.prompt.error(this, QStringLiteral("该商品已经设置了促销，不能重复设置。"));
        else
            m_context.prompt.error(this, errorText(q.lastError()));
        return;
    }
    reload();
    // The new promotion has the highest id: the last row.
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(m_model->rowCount() - 1, 0));
    // Clearing disables 确定 again and returns focus to the code box for the next entry.
    clearEntry();
}

void PromotionsWindow::clearEntry()
{
    m_add->setEnabled(false);
    m_code->clear();
    m_retail->clear();
    m_price->clear();
    m_name->setText(kNoName);
    m_code->setFocus();
}

void PromotionsWindow::remove()
{
    if (m_model->rowCount() == 0)
        return;
    // With no current index the first row is used, so 删除 always has a target when the grid has
    // rows.
    const int row = std::max(0, m_grid->currentIndex().row());
    if (!m_context.prompt.ask(this, QStringLiteral("是否删除当前记录？")))
        return;
    QSqlQuery q(m_context.session.db());
    q.prepare(QStringLiteral("DELETE FROM xscx_t WHERE id = ?"));
    // The id is the model's key column, read by name even though the grid shows no id column.
    q.addBindValue(m_model->value(row, QStringLiteral("id")));
    if (!q.exec()) {
        m_context.prompt.error(this, errorText(q.lastError()));
        return;
    }
    reload();
}

void PromotionsWindow::print()
{
    GridPrintSettings settings;
    settings.title = QStringLiteral("促销商品表");
    settings.pageSize = QPageSize(QPageSize::A4);
    settings.orientation = QPageLayout::Portrait;
    // Margins are in millimetres: 10 at the sides and 12.7 at top and bottom.
    settings.marginsMm = QMarginsF(10, 12.7, 10, 12.7);
    settings.headerMm = 6.35;
    settings.footerMm = 6.35;
    settings.headerLeft.clear();
    settings.centred = true;
    settings.fitToWidth = true;
    previewTable(*m_model, settings, m_context.dialogs, m_context.prompt, this);
}

void PromotionsWindow::reload()
{
    BlockQueryModel::Source s;
    s.from = QStringLiteral("xscx_v");
    s.keyColumns = {QStringLiteral("id")};
    // Setting the source again re-reads the view; on failure the error is shown and the cursor
    // step still runs on whatever rows the model then holds.
    if (!m_model->setSource(m_context.session.db(), s))
        m_context.prompt.error(this, m_model->lastError());
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, 0));
}

} // namespace tevaro
