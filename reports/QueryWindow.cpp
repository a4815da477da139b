#include "QueryWindow.h"

#include "DbError.h"
#include "BackgroundReaders.h"
#include "BlockQueryModel.h"
#include "ChildWindow.h"
#include "DialogRunner.h"
#include "FlowLayout.h"
#include "GridActions.h"
#include "Clock.h"
#include "DataGrid.h"
#include "GridProxyModel.h"
#include "Prompt.h"
#include "Session.h"
#include "SqlDate.h"
#include "TablePreview.h"
#include "TypedText.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QKeyEvent>
#include <numeric>
#include <QTabWidget>
#include <QSplitter>
#include <QSqlError>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tevaro {

namespace {

QList<QueryRowsModel::Column> modelColumns(const QList<QueryKind::Column> &columns)
{
    QList<QueryRowsModel::Column> out;
    for (const QueryKind::Column &c : columns)
        out.append({c.field, c.caption, c.kind, c.scale});
    return out;
}

// The columns whose footer needs their sum.
QStringList summedFields(const QList<QueryKind::Column> &columns)
{
    QStringList out;
    for (const QueryKind::Column &c : columns)
        if (c.footerSum || c.footerAverage)
            out << c.field;
    return out;
}

struct RowsOf
{
    QString from;
    QString select;
    QStringList groupBy;
    QStringList keyColumns;
    QString sumsFrom;
    bool keyMayBeNull = false;
};

// What the grid reads: the view itself under the condition, or its rows
// grouped. Grouped rows with a key of their own (columns of the select list
// that tell the groups apart) are read by that key like any view. Rows
// without a key are ordered by every column read after the window's order:
// grouped rows by their grouping columns, which tell them apart (and may be
// NULL); plain rows by every shown column, where identical rows may repeat.
// So a block that follows another is read by keyset, and no block sorts or
// numbers the whole result to find its rows. Grouped rows are filtered
// before they are grouped.
//
// A query's grouped or keyless rows are computed once (`computeOnce`): a
// block of them read from the view would group the lines again, or sort the
// whole result, for every block, sort, group and jump.
BlockQueryModel::Source rowSource(const RowsOf &rows, const QList<KeysetOrder::Term> &order,
                                  const QList<QueryKind::Column> &columns, const QString &condition,
                                  const QVariantList &params, bool computeOnce)
{
    BlockQueryModel::Source source;
    for (const QueryKind::Column &c : columns)
        source.fields << c.field;
    source.order = order;
    if (!rows.groupBy.isEmpty()) {
        source.grouped.select = rows.select.isEmpty() ? QStringLiteral("v.*") : rows.select;
        source.grouped.from = rows.from + QLatin1String(" v");
        if (!condition.isEmpty())
            source.grouped.from += QLatin1String(" WHERE ") + condition;
        source.grouped.by = rows.groupBy;
        source.from = QStringLiteral("(SELECT %1 FROM %2 GROUP BY %3) q")
                          .arg(source.grouped.select, source.grouped.from, rows.groupBy.join(QLatin1String(", ")));
        source.fromParams = params;
        source.keyColumns = rows.keyColumns.isEmpty() ? rows.groupBy : rows.keyColumns;
        source.keyMayBeNull = rows.keyColumns.isEmpty() || rows.keyMayBeNull;
        for (const QString &k : source.keyColumns)
            if (!source.fields.contains(k))
                source.fields << k;
    } else if (!rows.keyColumns.isEmpty()) {
        source.from = rows.from;
        for (const QString &k : rows.keyColumns)
            if (!source.fields.contains(k))
                source.fields << k;
        source.keyColumns = rows.keyColumns;
        source.aggregateFrom = rows.sumsFrom;
        source.where = condition;
        source.whereParams = params;
    } else {
        source.from = rows.from;
        source.where = condition;
        source.whereParams = params;
        source.keyColumns = source.fields;
        source.keyMayBeNull = true;
        source.rowsRepeat = true;
        source.aggregateFrom = rows.sumsFrom;
    }
    source.computeOnce = computeOnce && (!rows.groupBy.isEmpty() || rows.keyColumns.isEmpty());
    return source;
}

} // namespace

QWidget *QueryWindow::labelled(const QString &label, const QList<QWidget *> &widgets)
{
    // One item of the filter row: a line never ends between a label and its box.
    auto *item = new QWidget(this);
    auto *row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    auto *caption = new QLabel(label, item);
    caption->setBuddy(widgets.value(0));
    row->addWidget(caption);
    for (QWidget *w : widgets)
        row->addWidget(w);
    return item;
}

QueryWindow::QueryWindow(const QueryKind &kind, const WindowContext &context, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_context(context)
{
    setObjectName(kind.window);
    setWindowTitle(kind.caption);
    resize(kind.size);

    // The boxes and buttons go on in a new line where the window is too
    // narrow for one: a label is never laid over its box, nor a date cut.
    auto *filters = new FlowLayout;
    filters->setContentsMargins(0, 0, 0, 0);
    for (const QueryKind::Filter &f : kind.filters) {
        auto *box = new QLineEdit(this);
        box->setObjectName(f.name);
        if (f.maxLength > 0)
            box->setMaxLength(f.maxLength);
        // However many buttons share the row, a box shows a code typed into
        // it (the row squeezed the stock warning report's three to 50 px).
        box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QString(kBoxDigits, QLatin1Char('0'))) + 12);
        filters->addWidget(labelled(f.label, {box}));
        m_boxes << box;
    }
    if (kind.period != QueryKind::Period::None) {
        const bool today = kind.period == QueryKind::Period::Today;
        const bool oneDay = kind.period == QueryKind::Period::WorkingDate;
        const QDate from = today    ? m_context.clock.today()
                           : oneDay ? m_context.session.periodEnd().date()
                                    : m_context.session.periodStart().date();
        const QDate to = today ? m_context.clock.today() : m_context.session.periodEnd().date();
        auto makePicker = [this](const char *name, const QDate &d) {
            auto *p = new QDateEdit(d, this);
            p->setObjectName(QLatin1String(name));
            p->setCalendarPopup(true);
            p->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
            return p;
        };
        m_start = makePicker("DateTimePicker1", from);
        const QString label = !kind.periodLabel.isEmpty() ? kind.periodLabel
                              : today || oneDay          ? QStringLiteral("日期：")
                                                         : QStringLiteral("时间段：");
        if (oneDay) {
            m_end = m_start; // the whole of the one day chosen
            filters->addWidget(labelled(label, {m_start}));
        } else {
            m_end = makePicker("DateTimePicker2", to);
            filters->addWidget(labelled(label, {m_start, new QLabel(QStringLiteral("至"), this), m_end}));
        }
    }
    if (kind.hasQuery) {
        m_query = new QPushButton(QStringLiteral("查询"), this);
        m_query->setObjectName(QStringLiteral("Button1"));
        m_query->setDefault(true);
        connect(m_query, &QPushButton::clicked, this, &QueryWindow::runQuery);
        filters->addWidget(m_query);
    }
    for (int i = 0; i < kind.alternates.size(); ++i) {
        auto *b = new QPushButton(kind.alternates[i].caption, this);
        b->setObjectName(kind.alternates[i].name);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, i] { runAlternate(i); });
        filters->addWidget(b);
        m_alternates << b;
    }
    if (kind.expandButtons) {
        m_expand = new QPushButton(QStringLiteral("全部展开"), this);
        m_expand->setObjectName(QStringLiteral("BitBtn1"));
        m_expand->setAutoDefault(false);
        m_collapse = new QPushButton(QStringLiteral("全部缩小"), this);
        m_collapse->setObjectName(QStringLiteral("BitBtn2"));
        m_collapse->setAutoDefault(false);
        filters->addWidget(m_expand);
        filters->addWidget(m_collapse);
    }
    if (kind.printable) {
        m_print = new QPushButton(QStringLiteral("打印"), this);
        m_print->setObjectName(QStringLiteral("Button2"));
        m_print->setAutoDefault(false);
        connect(m_print, &QPushButton::clicked, this, [this] {
            GridPrintSettings settings;
            settings.title = m_kind.printTitle;
            if (!everyRowCounted())
                return;
            QStringList footer;
            for (int c = 0; c < m_model->columnCount(); ++c)
                footer << m_grid->footerText(c);
            previewTable(*m_model, settings, m_context.dialogs, m_context.prompt, this, footer);
        });
        filters->addWidget(m_print);
    }
    if (kind.closable) {
        auto *close = new QPushButton(QStringLiteral("退出"), this);
        close->setObjectName(QStringLiteral("BitBtn4"));
        close->setAutoDefault(false);
        connect(close, &QPushButton::clicked, this, &QueryWindow::closeWindow);
        filters->addWidget(close);
    }

    m_model = new BlockQueryModel(modelColumns(kind.columns), this);
    // The first rows are shown at once; a large result's count and footer
    // sums follow from one aggregate query run meanwhile.
    m_model->setCountInBackground(true);
    // Its reader session opens while the user sets the filters.
    BackgroundReaders::prepare(m_context.session.db());
    m_model->setSums(summedFields(kind.columns));
    m_grid = makeGrid(QStringLiteral("dxDBGrid1"), m_model);
    m_grid->setGroupPanelVisible(kind.groupPanel);
    QList<GridProxyModel::GroupSummary> summaries;
    for (int i = 0; i < kind.columns.size(); ++i)
        if (!kind.columns[i].groupSummary.isEmpty())
            summaries.append({i, kind.columns[i].groupSummary});
    m_grid->proxy()->setGroupSummaries(summaries);
    m_grid->proxy()->setGroupFooters(!summaries.isEmpty());
    connect(m_model, &BlockQueryModel::sumsKnown, this, [this] { showSums(m_kind.columns, *m_model, *m_grid); });
    showSums(m_kind.columns, *m_model, *m_grid);
    // A header filter narrows the rows: the footer sums follow it.
    connect(m_grid->proxy(), &GridProxyModel::arrangementChanged, this, [this] {
        QHash<int, QString> filters;
        for (int c = 0; c < m_model->columnCount(); ++c)
            if (m_grid->proxy()->hasFilter(c))
                filters.insert(c, m_grid->proxy()->filterText(c));
        if (filters != m_summedFilters) {
            m_summedFilters = filters;
            showSums(m_kind.columns, *m_model, *m_grid);
        }
    });
    if (m_expand) {
        connect(m_expand, &QPushButton::clicked, m_grid, &DataGrid::expandAll);
        connect(m_collapse, &QPushButton::clicked, m_grid, &DataGrid::collapseAll);
        m_expand->click(); // as the window always did on opening (no rows yet)
    }

    auto *outer = new QVBoxLayout(this);
    if (!kind.categoryColumn.isEmpty()) {
        auto *splitter = new QSplitter(this);
        m_categories = new QTreeWidget(splitter);
        m_categories->setObjectName(QStringLiteral("dxDBTreeList1"));
        m_categories->setHeaderLabel(QStringLiteral("类别名称"));
        loadCategories();
        auto *right = new QWidget(splitter);
        auto *rightLayout = new QVBoxLayout(right);
        rightLayout->setContentsMargins(0, 0, 0, 0);
        rightLayout->addLayout(filters);
        rightLayout->addWidget(m_grid, 1);
        splitter->setSizes({150, kind.size.width() - 150});
        outer->addWidget(splitter);
    } else if (kind.detail.from.isEmpty()) {
        outer->addLayout(filters);
        outer->addWidget(m_grid, 1);
    } else {
        // 概要 holds the query and its rows, 明细 the rows of the current one.
        m_pages = new QTabWidget(this);
        m_pages->setObjectName(QStringLiteral("PageControl1"));
        auto *summary = new QWidget(m_pages);
        auto *summaryLayout = new QVBoxLayout(summary);
        summaryLayout->addLayout(filters);
        summaryLayout->addWidget(m_grid, 1);
        m_detailModel = new BlockQueryModel(modelColumns(kind.detail.columns), this);
        m_detailModel->setSums(summedFields(kind.detail.columns));
        m_detailGrid = makeGrid(QStringLiteral("dxDBGrid2"), m_detailModel);
        m_detailGrid->setGroupPanelVisible(false);
        m_pages->addTab(summary, QStringLiteral("概要"));
        m_pages->addTab(m_detailGrid, QStringLiteral("明细"));
        outer->addWidget(m_pages);
        connect(m_grid, &DataGrid::currentSourceRowChanged, this, &QueryWindow::showDetail);
        connect(m_pages, &QTabWidget::currentChanged, this, &QueryWindow::pageTurned);
        showDetail(-1);
    }
    if (kind.exportable) {
        setContextMenuPolicy(Qt::ActionsContextMenu);
        m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
        auto *output = new QAction(QStringLiteral("输出"), this);
        auto *menu = new QMenu(this);
        const QList<QPair<QString, GridExport::Format>> formats = {
            {QStringLiteral("Excel格式"), GridExport::Format::Excel},
            {QStringLiteral("Text格式"), GridExport::Format::Text},
            {QStringLiteral("Html格式"), GridExport::Format::Html}};
        for (const auto &[caption, format] : formats)
            connect(menu->addAction(caption), &QAction::triggered, this, [this, f = format] { exportRows(f); });
        output->setMenu(menu);
        addAction(output);
        m_grid->addAction(output);
    }
    // Never opened narrower than its row of boxes and buttons needs (they
    // would be laid over each other).
    resize(size().expandedTo(minimumSizeHint()));
    if (!m_boxes.isEmpty())
        m_boxes.first()->setFocus();
    if (kind.runsOnOpen)
        runQuery();
}

void QueryWindow::loadCategories()
{
    // Read-only: the tree only chooses what 查询 covers.
    QSqlQuery q(m_context.session.db());
    if (!q.exec(QStringLiteral("SELECT lbid, lbname, sjlbid FROM LBDA ORDER BY lbid"))) {
        m_context.prompt.error(this, errorText(q.lastError()));
        return;
    }
    QHash<int, QTreeWidgetItem *> byId;
    QList<QPair<QTreeWidgetItem *, QVariant>> parents;
    while (q.next()) {
        auto *item = new QTreeWidgetItem(QStringList{q.value(1).toString()});
        item->setData(0, Qt::UserRole, q.value(0));
        byId.insert(q.value(0).toInt(), item);
        parents.append({item, q.value(2)});
    }
    for (const auto &[item, parent] : parents) {
        QTreeWidgetItem *up = parent.isNull() ? nullptr : byId.value(parent.toInt());
        // A parent that is missing, the item itself or one of its own
        // descendants leaves the item at the top.
        for (QTreeWidgetItem *p = up; p; p = p->parent())
            if (p == item)
                up = nullptr;
        if (up)
            up->addChild(item);
        else
            m_categories->addTopLevelItem(item);
    }
    m_categories->expandAll();
    if (m_categories->topLevelItemCount() > 0)
        m_categories->setCurrentItem(m_categories->topLevelItem(0));
}

bool QueryWindow::everyRowCounted()
{
    // Every row, not only those shown before the count came. Rows that
    // cannot be counted would be printed or written as if the first were all.
    if (m_model->waitForCount() || m_model->source().from.isEmpty())
        return true; // counted, or nothing queried yet
    m_context.prompt.error(this, m_model->lastError());
    return false;
}

void QueryWindow::exportRows(GridExport::Format format)
{
    QFileDialog dialog(this);
    GridActions::prepareSaveDialog(dialog, format);
    if (m_context.dialogs.run(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // Every row (the export reads them in order, a few blocks held at a time).
    if (!everyRowCounted())
        return;
    QList<int> columns;
    for (int c = 0; c < m_model->columnCount(); ++c)
        columns << c;
    QVector<int> rows(m_model->rowCount());
    std::iota(rows.begin(), rows.end(), 0);
    QString error;
    if (GridExport::write(format, dialog.selectedFiles().first(), GridTable(m_model, columns, rows), m_kind.printTitle,
                          &error))
        m_context.prompt.info(this, QStringLiteral("文件已成功导出."));
    else
        m_context.prompt.error(this, error);
}

void QueryWindow::closeWindow()
{
    closeChildWindow(this);
}

void QueryWindow::keyPressEvent(QKeyEvent *event)
{
    if (m_kind.closable && event->key() == Qt::Key_Escape) {
        closeWindow();
        return;
    }
    QWidget::keyPressEvent(event);
}

DataGrid *QueryWindow::makeGrid(const QString &name, BlockQueryModel *model)
{
    // Read-only; header clicks sort and header filters narrow in the
    // database. Groups come closed, as a query shows them.
    auto *grid = new DataGrid(this);
    grid->setObjectName(name);
    grid->setExpandOnArrange(false);
    // Every row counted is shown at once: ungrouped rows sit in a table
    // view, which lays out only the rows in sight, so the scroll bar and
    // Ctrl+End reach the true last row (read from the end of the order).
    grid->setSourceModel(model);
    return grid;
}

void QueryWindow::pageTurned(int page)
{
    // The lines page without a sale to show them for turns back, once a
    // query has run (before it, the empty page stays).
    if (page == 0 || !m_kind.detail.leavesWithoutCurrent || m_model->source().from.isEmpty())
        return;
    const int row = m_grid->currentSourceRow();
    const QVariant link = row < 0 ? QVariant() : m_model->value(row, m_kind.detail.link);
    if (link.isNull() || link.toString().isEmpty())
        m_pages->setCurrentIndex(0);
}

void QueryWindow::showDetail(int row)
{
    const QueryKind::Detail &d = m_kind.detail;
    // No current row: a value no row holds, so the page is empty.
    const QVariant link = row < 0 ? QVariant(QMetaType(QMetaType::QString)) : m_model->value(row, d.link);
    const BlockQueryModel::Source source =
        rowSource({d.from, QString(), {}, d.keyColumns}, {}, d.columns, d.link + QLatin1String(" = ?"), {link}, false);
    if (!m_detailModel->setSource(m_context.session.db(), source))
        m_context.prompt.error(this, m_detailModel->lastError());
    showSums(d.columns, *m_detailModel, *m_detailGrid);
}

QLineEdit *QueryWindow::filterBox(const QString &name) const
{
    for (QLineEdit *b : m_boxes)
        if (b->objectName() == name)
            return b;
    return nullptr;
}

QString QueryWindow::pattern(const QString &typed, QueryKind::Match match)
{
    const QString t = TypedText::fold(typed);
    switch (match) {
    case QueryKind::Match::AsTyped:
        return t.isEmpty() ? QStringLiteral("%") : t;
    case QueryKind::Match::Prefix:
        return t + QLatin1Char('%');
    case QueryKind::Match::Suffix:
        return QLatin1Char('%') + t;
    }
    return t;
}

QueryWindow::Condition QueryWindow::condition(const QString &typed, QueryKind::Match match,
                                              const QStringList &columns, bool emptyAddsNothing)
{
    const QString text = TypedText::fold(typed);
    Condition out;
    QStringList parts;
    if (text.isEmpty()) {
        // "%" keeps every row with a value; said so, the planner can use it.
        if (emptyAddsNothing)
            return out;
        for (const QString &c : columns)
            parts << c + QLatin1String(" IS NOT NULL");
    } else {
        const QString p = pattern(text, match);
        if (!p.contains(QLatin1Char('%')) && !p.contains(QLatin1Char('_'))) {
            for (const QString &c : columns) {
                parts << c + QLatin1String(" = ?");
                out.params << p;
            }
        } else {
            QString escaped = p;
            escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
            for (const QString &c : columns) {
                parts << c + QLatin1String(" LIKE ? ESCAPE '\\'");
                out.params << escaped;
            }
        }
    }
    out.text = parts.size() > 1 ? QLatin1Char('(') + parts.join(QLatin1String(" OR ")) + QLatin1Char(')')
                                : parts.value(0);
    return out;
}

void QueryWindow::runQuery()
{
    QStringList parts;
    QVariantList params;
    for (int i = 0; i < m_kind.filters.size(); ++i) {
        const QueryKind::Filter &f = m_kind.filters[i];
        const Condition c = condition(m_boxes[i]->text(), f.match, f.columns, f.emptyAddsNothing);
        if (!c.text.isEmpty()) {
            parts << c.text;
            params << c.params;
        }
    }
    if (m_categories) {
        // The current category and all below it, walked by the database on
        // its bound id; UNION drops rows met before, so a loop of parents ends.
        parts << m_kind.categoryColumn
                     + QLatin1String(" IN (WITH RECURSIVE sub(id, name) AS (SELECT lbid, lbname FROM LBDA WHERE lbid = ?"
                                     " UNION SELECT c.lbid, c.lbname FROM LBDA c JOIN sub s ON c.sjlbid = s.id)"
                                     " SELECT name FROM sub)");
        QTreeWidgetItem *current = m_categories->currentItem();
        params << (current ? current->data(0, Qt::UserRole) : QVariant(QMetaType(QMetaType::Int)));
    }
    if (!m_kind.periodColumn.isEmpty()) {
        parts << m_kind.periodColumn + QLatin1String(" >= ? AND ") + m_kind.periodColumn + QLatin1String(" <= ?");
        params << SqlDate::bind(SqlDate::startOfDay(m_start->date()))
               << SqlDate::bind(SqlDate::endOfDay(m_end->date()));
    }
    run(parts.join(QLatin1String(" AND ")), params);
}

void QueryWindow::runAlternate(int index)
{
    const QueryKind::Alternate &a = m_kind.alternates.at(index);
    QStringList parts;
    QVariantList params;
    for (const auto &[name, match] : a.filters) {
        for (int i = 0; i < m_kind.filters.size(); ++i) {
            const QueryKind::Filter &f = m_kind.filters[i];
            if (f.name != name)
                continue;
            const Condition c = condition(m_boxes[i]->text(), match, f.columns, f.emptyAddsNothing);
            if (!c.text.isEmpty()) {
                parts << c.text;
                params << c.params;
            }
        }
    }
    if (!a.condition.isEmpty())
        parts << a.condition;
    if (a.bindWorkingDate)
        params << SqlDate::bind(m_context.session.periodEnd());
    run(parts.join(QLatin1String(" AND ")), params);
}

void QueryWindow::run(const QString &condition, const QVariantList &params)
{
    const BlockQueryModel::Source source = rowSource({m_kind.from, m_kind.select, m_kind.groupBy, m_kind.keyColumns, m_kind.sumsFrom,
                                                      m_kind.keyMayBeNull},
                                                     m_kind.order, m_kind.columns, condition, params, true);
    // The grid's sort, header filters and groups stay over the new rows.
    if (!m_model->setSource(m_context.session.db(), source, true))
        m_context.prompt.error(this, m_model->lastError());
    showSums(m_kind.columns, *m_model, *m_grid);
    if (m_kind.expandsAfterQuery)
        m_grid->expandAll();
    if (m_detailModel) {
        // The first row is current, as after opening any list.
        if (m_model->rowCount() > 0)
            m_grid->setCurrentSourceRow(0);
        else
            showDetail(-1);
    }
}

void QueryWindow::showSums(const QList<QueryKind::Column> &columns, const BlockQueryModel &model, DataGrid &grid)
{
    // Over every row of the result, not only the rows read so far.
    for (int i = 0; i < columns.size(); ++i) {
        const QueryKind::Column &c = columns[i];
        if (!c.footerSum && !c.footerAverage)
            continue;
        // Empty until a large result's sums arrive.
        std::optional<Decimal> value =
            model.source().from.isEmpty() ? std::optional<Decimal>(Decimal(0)) : model.summed(c.field, c.scale);
        if (value && c.footerAverage)
            value = model.rowCount() == 0 ? Decimal(0) : value->dividedBy(Decimal(model.rowCount()), c.scale);
        grid.setFooterText(i, value ? value->toString(c.scale) : QString());
    }
}

} // namespace tevaro
