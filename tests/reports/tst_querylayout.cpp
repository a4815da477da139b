#include "DataGrid.h"
#include "GridHeader.h"
#include "GridPreviewDialog.h"
#include "GridPrintLayout.h"
#include "GridProxyModel.h"
#include "MainForm.h"
#include "QueryWindow.h"
#include "ReportKinds.h"
#include "ReportWindows.h"
#include "WindowHost.h"
#include "WindowRegistry.h"
#include "Workstation.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDateEdit>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolTip>

using namespace tevaro;
using test::Workstation;

namespace {

const QString kFitting = QStringLiteral("天然矿泉水饮用水五百五十毫升装");                     // 15 characters
// 50 characters, the most a goods name holds.
const QString kLong = QStringLiteral("特级天然矿泉水饮用水五百五十毫升装十二瓶一箱家庭分享装礼盒限定版本春节特供款高端商务宴请专用团购装A");

// Two goods without a unit, one with a name of usual length and one
// with a very long one; a stocktake result for both, with the barcode and
// the large figures a warehouse has.
QStringList shop()
{
    return {QStringLiteral("INSERT INTO LBDA (lbid, lbname) VALUES (1, '碳酸饮料饮品')"),
            QStringLiteral("INSERT INTO CKDA (code, name) VALUES ('01', '城北第二分仓')"),
            QStringLiteral("INSERT INTO SPDA (code, name, lb, jhj, barcode) VALUES ('1001', '%1', '碳酸饮料饮品', 1234.56, '6938685101016')").arg(kFitting),
            QStringLiteral("INSERT INTO SPDA (code, name, lb, jhj) VALUES ('1002', '%1', '碳酸饮料饮品', 3)").arg(kLong),
            QStringLiteral("INSERT INTO pdykb (spcode, zcsl, spsl, yksl, ckcode) VALUES ('1001', 12345, 12000, -345, '01')"),
            QStringLiteral("INSERT INTO pdykb (spcode, zcsl, spsl, yksl, ckcode) VALUES ('1002', 5, 4, -1, '01')")};
}

// The program's main window, at the size it first opens with (not maximised)
// or maximised on a screen of 1366 × 768, with the query windows.
struct Office
{
    Workstation ws{shop()};
    WindowRegistry registry;
    std::unique_ptr<MainForm> main;

    explicit Office(const QSize &size)
    {
        ReportWindows::registerWindows(registry);
        main = std::make_unique<MainForm>(ws.session, ws.prompt, ws.dialogs, ws.clock, registry);
        if (size.isValid())
            main->resize(size);
        QVERIFY(test::showActive(*main));
    }

    // Opens a window as its menu command does.
    QWidget *open(const QString &window)
    {
        const WindowContext context{ws.session, ws.prompt, ws.dialogs, ws.clock, *main};
        QWidget *w = main->host().openOrRaise(window, [&] { return registry.create(window, context); });
        QCoreApplication::processEvents();
        return w;
    }
};

const QSize kFirstSize; // the size the main window gives itself
const QSize kScreen(1366, 768 - 30);

// The controls of a window's filter rows: labels, boxes, date pickers and
// buttons (not the parts of its grids, trees and pickers).
QList<QWidget *> filterControls(QWidget *window)
{
    QList<QWidget *> out;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window)
            || !(qobject_cast<QLabel *>(w) || qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractSpinBox *>(w)
                 || qobject_cast<QPushButton *>(w)))
            continue;
        bool part = false;
        for (QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
            part = part || qobject_cast<DataGrid *>(p) || qobject_cast<QAbstractSpinBox *>(p)
                   || qobject_cast<QAbstractItemView *>(p);
        if (!part)
            out << w;
    }
    return out;
}

QString named(QWidget *w)
{
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    if (auto *b = qobject_cast<QPushButton *>(w))
        return b->text();
    return w->objectName();
}

// Every control lies inside the window, none over another, each at least as
// wide as it needs; labels and dates shown whole. Empty when all is well.
QStringList layoutFaults(QWidget *window)
{
    QStringList faults;
    const QList<QWidget *> controls = filterControls(window);
    QList<QRect> rects;
    for (QWidget *c : controls)
        rects << QRect(c->mapTo(window, QPoint(0, 0)), c->size());
    for (int i = 0; i < controls.size(); ++i) {
        QWidget *c = controls[i];
        if (!window->rect().contains(rects[i]))
            faults << QStringLiteral("%1 outside the window").arg(named(c));
        const bool whole = qobject_cast<QLabel *>(c) || qobject_cast<QDateEdit *>(c);
        const int needed = whole ? c->sizeHint().width() : c->minimumSizeHint().width();
        if (c->width() < needed)
            faults << QStringLiteral("%1 %2 px wide, needs %3").arg(named(c)).arg(c->width()).arg(needed);
        for (int j = i + 1; j < controls.size(); ++j)
            if (rects[i].intersects(rects[j]))
                faults << QStringLiteral("%1 over %2").arg(named(c), named(controls[j]));
    }
    return faults;
}

// The source row of the goods with that code in a query window's result.
int rowOf(QueryWindow *w, const QString &code)
{
    const int column = 1; // 编码
    for (int r = 0; r < w->grid()->sourceModel()->rowCount(); ++r)
        if (w->grid()->sourceModel()->index(r, column).data().toString() == code)
            return r;
    return -1;
}

int columnOf(const QueryKind &kind, const char *field)
{
    for (int c = 0; c < kind.columns.size(); ++c)
        if (kind.columns[c].field == QLatin1String(field))
            return c;
    return -1;
}

} // namespace

class TestQueryLayout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { TEVARO_REQUIRE_BACKEND(); }
    void cleanup() { QToolTip::hideText(); }
    void labelsNeverCoverTheirBoxes_data();
    void labelsNeverCoverTheirBoxes();
    void columnsFitWhatTheyShow_data();
    void columnsFitWhatTheyShow();
    void gainLossPrintoutKeepsItsCaptions();
};

void TestQueryLayout::labelsNeverCoverTheirBoxes_data()
{
    QTest::addColumn<QSize>("mainSize");
    QTest::addColumn<QString>("window");
    QList<QString> windows;
    for (const QueryKind *kind : ReportKinds::all())
        windows << kind->window;
    windows << ReportKinds::slotSales().window;
    for (const QString &w : windows) {
        QTest::addRow("%s at first size", qPrintable(w)) << kFirstSize << w;
        QTest::addRow("%s at 1366x768", qPrintable(w)) << kScreen << w;
    }
}

// At the main window's first size the filter rows are laid out in as many
// lines as they need: no label over its box, no date cut short.
void TestQueryLayout::labelsNeverCoverTheirBoxes()
{
    QFETCH(QSize, mainSize);
    QFETCH(QString, window);
    Office o(mainSize);
    QWidget *w = o.open(window);
    QVERIFY(w);
    // Each page of a window of pages in turn.
    auto *pages = qobject_cast<QTabWidget *>(w->findChild<QTabWidget *>(QStringLiteral("PageControl1")));
    const int count = pages && !qobject_cast<QueryWindow *>(w) ? pages->count() : 1;
    for (int p = 0; p < count; ++p) {
        if (count > 1) {
            pages->setCurrentIndex(p);
            QCoreApplication::processEvents();
        }
        const QStringList faults = layoutFaults(w);
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("window %1 × %2: ").arg(w->width()).arg(w->height())
                                              + faults.join(QStringLiteral("; "))));
    }
}

void TestQueryLayout::columnsFitWhatTheyShow_data()
{
    QTest::addColumn<QSize>("mainSize");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("cut");
    QTest::newRow("a usual name at 1366x768 shows whole") << kScreen << QStringLiteral("1001") << false;
    QTest::newRow("a very long name at 1366x768 is cut") << kScreen << QStringLiteral("1002") << true;
    QTest::newRow("a usual name at the first size is cut") << kFirstSize << QStringLiteral("1001") << true;
}

// The current stock report fits its columns to what they show: a column
// without values takes only its caption, names take what the window leaves,
// and a name cut short shows whole in its tooltip.
void TestQueryLayout::columnsFitWhatTheyShow()
{
    QFETCH(QSize, mainSize);
    QFETCH(QString, code);
    QFETCH(bool, cut);
    Office o(mainSize);
    auto *w = qobject_cast<QueryWindow *>(o.open(QStringLiteral("kcda")));
    QVERIFY(w);
    QTest::mouseClick(w->queryButton(), Qt::LeftButton);
    DataGrid *grid = w->grid();
    QTRY_COMPARE(grid->sourceModel()->rowCount(), 2);
    QCoreApplication::processEvents();
    const QueryKind &kind = ReportKinds::currentStock();
    const int name = columnOf(kind, "spname");
    const int unit = columnOf(kind, "jldw"); // no goods has one
    QCOMPARE(grid->columnWidth(unit), grid->header()->captionWidth(unit));
    QVERIFY(grid->columnWidth(name) >= grid->header()->captionWidth(name));

    QAbstractItemView *view = grid->view();
    const QModelIndex cell = grid->proxy()->mapFromSource(grid->sourceModel()->index(rowOf(w, code), name));
    QVERIFY(cell.isValid());
    const QString text = cell.data().toString();
    QVERIFY(text == kFitting || text == kLong);
    if (!cut)
        QVERIFY(grid->columnWidth(name) > view->fontMetrics().horizontalAdvance(text));
    // A name widens its column past a few characters only as far as the
    // window has room; those few it shows however narrow the window.
    const int few = view->fontMetrics().horizontalAdvance(QString(DataGrid::kWordFloor, QChar(0x540D)))
                    + CellWidthMeasurer::cellPadding(view);
    QVERIFY(grid->columnWidth(name) >= few);
    int total = 0;
    for (int c : grid->visibleColumns())
        total += grid->columnWidth(c);
    if (grid->columnWidth(name) > few)
        QVERIFY(total <= view->viewport()->width());

    const QPoint at = view->visualRect(cell).center();
    QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &help);
    if (cut)
        QTRY_COMPARE(QToolTip::text(), text);
    else
        QVERIFY(!QToolTip::isVisible() || QToolTip::text().isEmpty());
    // A code shown whole has no tooltip.
    const QModelIndex codeCell = cell.siblingAtColumn(columnOf(kind, "spcode"));
    const QPoint codeAt = view->visualRect(codeCell).center();
    QHelpEvent codeHelp(QEvent::ToolTip, codeAt, view->viewport()->mapToGlobal(codeAt));
    QApplication::sendEvent(view->viewport(), &codeHelp);
    QTRY_VERIFY(!QToolTip::isVisible() || QToolTip::text() != text);
}

// The printed gains and losses keep every caption and figure whole, fifteen
// columns on a page's width: names are shortened, or the type made smaller,
// instead.
void TestQueryLayout::gainLossPrintoutKeepsItsCaptions()
{
    Office o(kScreen);
    auto *w = qobject_cast<QueryWindow *>(o.open(QStringLiteral("pdykcx")));
    QVERIFY(w);
    QTest::mouseClick(w->queryButton(), Qt::LeftButton);
    QTRY_COMPARE(w->grid()->sourceModel()->rowCount(), 2);
    QStringList faults;
    bool previewed = false;
    o.ws.dialogs.scripts << [&](QDialog &d) {
        previewed = true;
        const GridPrintLayout &layout = static_cast<GridPreviewDialog &>(d).layout();
        QFont bold = layout.font();
        bold.setBold(true);
        const QFontMetricsF fm(bold);
        const QList<double> widths = layout.columnWidths();
        const QAbstractItemModel *model = w->grid()->sourceModel();
        for (int c = 0; c < widths.size(); ++c) {
            const QString caption = model->headerData(c, Qt::Horizontal).toString();
            if (fm.elidedText(caption, Qt::ElideRight, widths[c] - 8) != caption)
                faults << caption;
            // Figures print whole too.
            const QModelIndex first = model->index(0, c);
            const bool figure = Qt::Alignment(first.data(Qt::TextAlignmentRole).toInt()) & Qt::AlignRight;
            const QString text = first.data().toString();
            if (figure && QFontMetricsF(layout.font()).elidedText(text, Qt::ElideRight, widths[c] - 8) != text)
                faults << text;
        }
        if (layout.font().pixelSize() < 8)
            faults << QStringLiteral("type of %1 px").arg(layout.font().pixelSize());
        return int(QDialog::Rejected);
    };
    QTest::mouseClick(w->printButton(), Qt::LeftButton);
    QVERIFY(previewed);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral(", "))));
}

QTEST_MAIN(TestQueryLayout)
#include "tst_querylayout.moc"
