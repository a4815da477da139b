#pragma once

#include "QueryKind.h"
#include "WindowContext.h"

#include <QWidget>

class QDateEdit;
class QLineEdit;
class QPushButton;

namespace tevaro {

class LineGrid;
class BlockQueryModel;

// A read-only query over one view, configured by a QueryKind: filter boxes,
// an optional period, 查询 (the default button) and the result grid with its
// footer sums (summed by the database). Nothing is read until 查询.
class QueryWindow : public QWidget
{
    Q_OBJECT
public:
    QueryWindow(const QueryKind &kind, const WindowContext &context, QWidget *parent = nullptr);

    QLineEdit *filterBox(const QString &name) const;
    QDateEdit *startPicker() const { return m_start; }
    QDateEdit *endPicker() const { return m_end; }
    QPushButton *queryButton() const { return m_query; }
    QPushButton *printButton() const { return m_print; }
    LineGrid *grid() const { return m_grid; }
    BlockQueryModel *model() const { return m_model; }

    // The LIKE pattern of a typed text in the given style.
    static QString pattern(const QString &typed, QueryKind::Match match);

    void runQuery();

private:
    void showSums();

    const QueryKind &m_kind;
    WindowContext m_context;
    QList<QLineEdit *> m_boxes;
    QDateEdit *m_start = nullptr;
    QDateEdit *m_end = nullptr;
    QPushButton *m_query = nullptr;
    QPushButton *m_print = nullptr;
    LineGrid *m_grid = nullptr;
    BlockQueryModel *m_model = nullptr;
};

} // namespace tevaro
