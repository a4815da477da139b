#pragma once

#include "GridExport.h"
#include "QueryKind.h"
#include "WindowContext.h"

#include <QWidget>

class QDateEdit;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace tevaro {

class DataGrid;
class BlockQueryModel;

// A read-only query over one view, configured by a QueryKind: filter boxes,
// an optional period, 查询 (the default button) and the result grid with its
// footer sums (summed by the database). Nothing is read until 查询. With a
// group panel, headers dragged onto it group the rows in the database: group
// rows with their summaries, members read as they are shown.
class QueryWindow : public QWidget
{
    Q_OBJECT
public:
    QueryWindow(const QueryKind &kind, const WindowContext &context, QWidget *parent = nullptr);
    // A filter box is never narrower than this many digits.
    static constexpr int kBoxDigits = 10;

    QLineEdit *filterBox(const QString &name) const;
    QDateEdit *startPicker() const { return m_start; }
    QDateEdit *endPicker() const { return m_end; }
    QPushButton *queryButton() const { return m_query; }
    QPushButton *printButton() const { return m_print; }
    DataGrid *grid() const { return m_grid; }
    BlockQueryModel *model() const { return m_model; }
    QTabWidget *pages() const { return m_pages; }
    QTreeWidget *categories() const { return m_categories; }
    BlockQueryModel *detailModel() const { return m_detailModel; }
    DataGrid *detailGrid() const { return m_detailGrid; }
    QPushButton *expandButton() const { return m_expand; }
    QPushButton *collapseButton() const { return m_collapse; }

    // The LIKE pattern of a typed text in the given style.
    static QString pattern(const QString &typed, QueryKind::Match match);

    // A bound condition for a typed text in a style over columns (any may
    // match); empty when the box adds no condition.
    struct Condition
    {
        QString text;
        QVariantList params;
    };
    static Condition condition(const QString &typed, QueryKind::Match match, const QStringList &columns,
                               bool emptyAddsNothing);

    void runQuery();
    // Writes every row of the result after a save dialog (the 输出 items).
    void exportRows(GridExport::Format format);
    // Runs the alternate query of that index (its button).
    void runAlternate(int index);
    QPushButton *alternateButton(int index) const { return m_alternates.value(index); }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The rows counted before they are printed or written; false (told) when
    // they cannot be.
    bool everyRowCounted();
    void closeWindow();
    // A label with the boxes it names, kept together on one line.
    QWidget *labelled(const QString &label, const QList<QWidget *> &widgets);
    void run(const QString &condition, const QVariantList &params);
    void loadCategories();
    DataGrid *makeGrid(const QString &name, BlockQueryModel *model);
    void showDetail(int row);
    void pageTurned(int page);
    static void showSums(const QList<QueryKind::Column> &columns, const BlockQueryModel &model, DataGrid &grid);

    const QueryKind &m_kind;
    WindowContext m_context;
    QList<QLineEdit *> m_boxes;
    QDateEdit *m_start = nullptr;
    QDateEdit *m_end = nullptr;
    QPushButton *m_query = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_expand = nullptr;
    QPushButton *m_collapse = nullptr;
    QList<QPushButton *> m_alternates;
    DataGrid *m_grid = nullptr;
    QHash<int, QString> m_summedFilters; // header filters the footer sums were taken under
    BlockQueryModel *m_model = nullptr;
    QTabWidget *m_pages = nullptr;
    QTreeWidget *m_categories = nullptr;
    DataGrid *m_detailGrid = nullptr;
    BlockQueryModel *m_detailModel = nullptr;
};

} // namespace tevaro
