#pragma once

#include "QueryKind.h"
#include "WindowContext.h"

#include <QWidget>

class QTabWidget;

namespace tevaro {

class QueryWindow;

// A window of several query pages, each a query window of its own kind.
class QueryPagesWindow : public QWidget
{
    Q_OBJECT
public:
    QueryPagesWindow(const QueryPagesKind &kind, const WindowContext &context, QWidget *parent = nullptr);

    QTabWidget *tabs() const { return m_tabs; }
    QueryWindow *page(int index) const { return m_pages.value(index); }

private:
    QTabWidget *m_tabs = nullptr;
    QList<QueryWindow *> m_pages;
};

} // namespace tevaro
