#include "QueryWindow.h"

#include "Clock.h"
#include "LineGrid.h"
#include "Prompt.h"
#include "QueryRowsModel.h"
#include "Session.h"
#include "SqlDate.h"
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
    filters->addStretch();

    m_model = new QueryRowsModel(modelColumns(kind), this);
    m_grid = new LineGrid(this);
    m_grid->setObjectName(QStringLiteral("dxDBGrid1"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int i = 0; i < kind.columns.size(); ++i)
        if (kind.columns[i].footerSum)
            m_grid->setFooterSum(i, kind.columns[i].scale);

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
    if (!m_model->load(m_context.session.db(), m_kind.sql, params))
        m_context.prompt.error(this, m_model->lastError());
}

} // namespace tevaro
