#include "QueryWindow.h"

#include "BlockQueryModel.h"
#include "Clock.h"
#include "LineGrid.h"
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
#include <QVBoxLayout>

namespace tevaro {

namespace {

QList<QueryRowsModel::Column> modelColumns(const QueryKind &kind)
{
    QList<QueryRowsModel::Column> out;
    for (const QueryKind::Column &c : kind.columns)
        out.append({c.field, c.caption, c.kind, c.scale});
    return out;
}

} // namespace

QueryWindow::QueryWindow(const QueryKind &kind, const WindowContext &context, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_context(context)
{
    setObjectName(kind.window);
    setWindowTitle(kind.caption);
    resize(kind.size);

    auto *filters = new QHBoxLayout;
    for (const QueryKind::Filter &f : kind.filters) {
        auto *box = new QLineEdit(this);
        box->setObjectName(f.name);
        if (f.maxLength > 0)
            box->setMaxLength(f.maxLength);
        filters->addWidget(new QLabel(f.label, this));
        filters->addWidget(box);
        m_boxes << box;
    }
    if (kind.period != QueryKind::Period::None) {
        const bool today = kind.period == QueryKind::Period::Today;
        const QDate from = today ? m_context.clock.today() : m_context.session.periodStart().date();
        const QDate to = today ? m_context.clock.today() : m_context.session.periodEnd().date();
        auto makePicker = [this](const char *name, const QDate &d) {
            auto *p = new QDateEdit(d, this);
            p->setObjectName(QLatin1String(name));
            p->setCalendarPopup(true);
            p->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
            return p;
        };
        m_start = makePicker("DateTimePicker1", from);
        m_end = makePicker("DateTimePicker2", to);
        filters->addWidget(new QLabel(today ? QStringLiteral("日期：") : QStringLiteral("时间段："), this));
        filters->addWidget(m_start);
        filters->addWidget(new QLabel(QStringLiteral("至"), this));
        filters->addWidget(m_end);
    }
    m_query = new QPushButton(QStringLiteral("查询"), this);
    m_query->setObjectName(QStringLiteral("Button1"));
    m_query->setDefault(true);
    connect(m_query, &QPushButton::clicked, this, &QueryWindow::runQuery);
    filters->addWidget(m_query);
    m_print = new QPushButton(QStringLiteral("打印"), this);
    m_print->setObjectName(QStringLiteral("Button2"));
    m_print->setAutoDefault(false);
    connect(m_print, &QPushButton::clicked, this, [this] {
        GridPrintSettings settings;
        settings.title = m_kind.printTitle;
        previewTable(*m_model, settings, m_context.dialogs, m_context.prompt, this);
    });
    filters->addWidget(m_print);
    filters->addStretch();

    m_model = new BlockQueryModel(modelColumns(kind), this);
    m_grid = new LineGrid(this);
    m_grid->setObjectName(QStringLiteral("dxDBGrid1"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSortingEnabled(true);
    showSums();

    auto *outer = new QVBoxLayout(this);
    outer->addLayout(filters);
    outer->addWidget(m_grid, 1);
    if (!m_boxes.isEmpty())
        m_boxes.first()->setFocus();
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

void QueryWindow::runQuery()
{
    QVariantList params;
    for (const QString &name : m_kind.bindOrder) {
        if (name == QLatin1String("rq1")) {
            params << SqlDate::bind(SqlDate::startOfDay(m_start->date()));
        } else if (name == QLatin1String("rq2")) {
            params << SqlDate::bind(SqlDate::endOfDay(m_end->date()));
        } else {
            for (int i = 0; i < m_kind.filters.size(); ++i)
                if (m_kind.filters[i].name == name)
                    params << pattern(m_boxes[i]->text(), m_kind.filters[i].match);
        }
    }
    BlockQueryModel::Source source;
    source.from = m_kind.from;
    for (const QueryKind::Column &c : m_kind.columns)
        source.fields << c.field;
    for (const QString &k : m_kind.keyColumns)
        if (!source.fields.contains(k))
            source.fields << k;
    source.keyColumns = m_kind.keyColumns;
    source.order = m_kind.order;
    source.where = m_kind.condition;
    source.whereParams = params;
    if (!m_model->setSource(m_context.session.db(), source))
        m_context.prompt.error(this, m_model->lastError());
    showSums();
}

void QueryWindow::showSums()
{
    // Over every row of the result, not only the rows read so far.
    for (int i = 0; i < m_kind.columns.size(); ++i) {
        const QueryKind::Column &c = m_kind.columns[i];
        if (!c.footerSum)
            continue;
        const std::optional<Decimal> sum =
            m_model->source().from.isEmpty() ? std::optional<Decimal>(Decimal(0)) : m_model->sum(c.field, c.scale);
        m_grid->setFooterText(i, sum ? sum->toString(c.scale) : QString());
    }
}

} // namespace tevaro
