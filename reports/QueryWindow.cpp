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
    for (int i = 0; i < kind.alternates.size(); ++i) {
        auto *b = new QPushButton(kind.alternates[i].caption, this);
        b->setObjectName(kind.alternates[i].name);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, i] { runAlternate(i); });
        filters->addWidget(b);
        m_alternates << b;
    }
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
    if (!m_kind.condition.isEmpty())
        parts << m_kind.condition;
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
    for (int i = 0; i < m_kind.filters.size(); ++i) {
        const QueryKind::Filter &f = m_kind.filters[i];
        if (f.columns.isEmpty())
            continue;
        const Condition c = condition(m_boxes[i]->text(), f.match, f.columns, f.emptyAddsNothing);
        if (!c.text.isEmpty()) {
            parts << c.text;
            params << c.params;
        }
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
    run(parts.join(QLatin1String(" AND ")), params);
}

void QueryWindow::run(const QString &condition, const QVariantList &params)
{
    BlockQueryModel::Source source;
    for (const QueryKind::Column &c : m_kind.columns)
        source.fields << c.field;
    source.order = m_kind.order;
    if (m_kind.keyColumns.isEmpty()) {
        // Rows without a key of their own are numbered, in an order that
        // takes every shown column, so each block reads the same numbering.
        QStringList order;
        for (const KeysetOrder::Term &t : m_kind.order)
            order << t.column + (t.descending ? QLatin1String(" DESC") : QString());
        for (const QueryKind::Column &c : m_kind.columns)
            if (!order.contains(c.field))
                order << c.field;
        source.from = QStringLiteral("(SELECT v.*, ROW_NUMBER() OVER (ORDER BY %1) AS row_no FROM %2 v%3) q")
                          .arg(order.join(QLatin1String(", ")), m_kind.from,
                               condition.isEmpty() ? QString() : QLatin1String(" WHERE ") + condition);
        source.fromParams = params;
        source.keyColumns = {QStringLiteral("row_no")};
        source.fields << QStringLiteral("row_no");
    } else {
        source.from = m_kind.from;
        for (const QString &k : m_kind.keyColumns)
            if (!source.fields.contains(k))
                source.fields << k;
        source.keyColumns = m_kind.keyColumns;
        source.where = condition;
        source.whereParams = params;
    }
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
