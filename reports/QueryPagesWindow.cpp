/*
 * Builds a tabbed window with one QueryWindow per entry of the kind's pages, each tab titled by
 * its entry and every page given the same window context.
 */
#include "QueryPagesWindow.h"

#include "QueryWindow.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace tevaro {

QueryPagesWindow::QueryPagesWindow(const QueryPagesKind &kind, const WindowContext &context, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(kind.window);
    setWindowTitle(kind.caption);
    resize(kind.size);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    for (const auto &[title, page] : kind.pages) {
        auto *w = new QueryWindow(*page, context, m_tabs);
        m_tabs->addTab(w, title);
        // Kept in tab order, so page(index) returns the page shown on that tab.
        m_pages << w;
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
}

} // namespace tevaro
