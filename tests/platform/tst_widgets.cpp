/*
 * Tests the LineGrid and LookupEdit widgets and the wait cursor shown during busy retries.
 * LineGrid tests fill a QStandardItemModel with fill, attach it, often show the grid through
 * showGrid so key and mouse events reach it, and then check footer figures, column widths, editing
 * locks, Enter navigation, the key hook and captured edit text. LookupEdit tests mostly load
 * archiveRows through setUpLookup, with the key in column 0 and the name in column 1, and check
 * the shown text, the held key, keyChosen and returnPressed. The last test drives BusyRetry::run
 * after BusyCursor::install and watches the application's override cursor.
 */
#include "BusyCursor.h"
#include "BusyRetry.h"
#include "LineGrid.h"
#include "LookupEdit.h"

#include <QApplication>
#include <QCursor>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QWheelEvent>

#include <functional>

using tevaro::LineGrid;
using tevaro::LookupEdit;
namespace BusyCursor = tevaro::BusyCursor;
using tevaro::BusyRetry;
using tevaro::DbErrorKind;

Q_DECLARE_METATYPE(Qt::KeyboardModifiers)
Q_DECLARE_METATYPE(QAbstractItemView::ScrollMode)

namespace {

// A table of values; an invalid QVariant leaves the cell NULL.
void fill(QStandardItemModel &model, const QList<QVariantList> &rows, int columns)
{
    // clear also drops the header labels, so a test that needs captions sets them again after each
    // fill.
    model.clear();
    model.setColumnCount(columns);
    for (const QVariantList &row : rows) {
        QList<QStandardItem *> items;
        for (int c = 0; c < columns; ++c) {
            auto *item = new QStandardItem;
            // An invalid QVariant or a row shorter than columns leaves the item with no EditRole
            // data.
            if (c < row.size() && row[c].isValid())
                item->setData(row[c], Qt::EditRole);
            items << item;
        }
        model.appendRow(items);
    }
}

// A model that counts how often the view asks it to store its pending row.
class CountingModel : public QStandardItemModel
{
public:
    using QStandardItemModel::QStandardItemModel;
    // Only counts the view's requests; nothing is stored, and true reports success.
    bool submit() override
    {
        ++submits;
        return true;
    }
    int submits = 0;
};

QString cell(const QAbstractItemModel &m, int row, int column)
{
    return m.index(row, column).data(Qt::EditRole).toString();
}

QString at(const QModelIndex &i)
{
    return QStringLiteral("%1,%2").arg(i.row()).arg(i.column());
}

// Types as a user would: the first key opens the cell editor, the others go
// to that editor.
void type(LineGrid &grid, const QString &text)
{
    for (const QChar ch : text) {
        // The open editor is the index widget of the current cell; checking isEditing before each
        // key is what lets one call type several characters.
        QWidget *target = grid.isEditing() ? grid.indexWidget(grid.currentIndex()) : &grid;
        // toLatin1 limits typed text to Latin-1 characters; the tests type only digits, dots and
        // letters.
        QTest::keyClick(target, ch.toLatin1());
    }
}

void showGrid(LineGrid &grid, int width = 400, int height = 200)
{
    grid.resize(width, height);
    grid.show();
    // Making the grid the active window lets QTest key clicks reach the focused widget.
    QApplication::setActiveWindow(&grid);
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
}

QList<QVariantList> archiveRows()
{
    // The second key is stored in lowercase so the tests can tell the row's own key from a key
    // given in another case.
    return {{QStringLiteral("G01"), QStringLiteral("Alpha Trading"), QStringLiteral("north")},
            {QStringLiteral("g02"), QStringLiteral("Beta Supply"), QStringLiteral("south")},
            {QStringLiteral("G03"), QStringLiteral("Gamma"), QStringLiteral("east")}};
}

void setUpLookup(LookupEdit &edit)
{
    edit.setListRows(archiveRows());
    edit.setKeyColumn(0);
    edit.setDisplayColumn(1);
}

} // namespace

class TestWidgets : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void footerFigures_data();
    void footerFigures();
    void footerFollowsModel();
    void footerStaysInLine_data();
    void footerStaysInLine();
    void columnsFitTheGrid();
    void captionsAreNeverCut();
    void headerMeasuredAsShown();
    void codesAndDatesAreNeverCut();
    void lockedColumns_data();
    void lockedColumns();
    void lockingClosesEditor();
    void enterWalksCells_data();
    void enterWalksCells();
    void enterCommitsEditor();
    void keyHook_data();
    void keyHook();
    void capturedText();
    void doubleClick();

    void lookupShowsName_data();
    void lookupShowsName();
    void lookupFollowsList();
    void lookupSameKeyShownAgain();
    void lookupPick_data();
    void lookupPick();
    void lookupReadOnly();
    void lookupInventsNoKey();
    void lookupFreeText();
    void lookupListColumns();
    void waitCursorWhileBusyIsRetried();
    void lookupWidthOfShortList();
};

// ---- LineGrid ---------------------------------------------------------------

void TestWidgets::footerFigures_data()
{
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QString>("sum");
    QTest::addColumn<QString>("average");
    // Figures are summed in decimal, so 0.1 + 0.2 is exactly 0.30, and the average 0.15.
    QTest::newRow("0.1 + 0.2") << QVariantList{0.1, 0.2} << 2 << "0.30" << "0.15";
    QTest::newRow("ten dimes") << QVariantList(10, 0.1) << 2 << "1.00" << "0.10";
    // NULL counts toward neither sum nor average: 3.75 over two values is 1.875, rounded to 1.88.
    QTest::newRow("NULL ignored") << QVariantList{1.5, QVariant(), 2.25} << 2 << "3.75" << "1.88";
    // -1.005 rounds away from zero to -1.01, which needs the literal decimal value rather than the
    // nearest double.
    QTest::newRow("half away from zero") << QVariantList{-1.005} << 2 << "-1.01" << "-1.01";
    // Text cells are parsed and abc is skipped, so 10.006 is averaged over two values to 5.003.
    QTest::newRow("text, unreadable ignored")
        << QVariantList{QStringLiteral("10.005"), QStringLiteral("0.001"), QStringLiteral("abc")} << 3 << "10.006"
        << "5.003";
    // Totals beyond the digits a double holds stay exact.
    QTest::newRow("beyond double digits")
        << QVariantList{QStringLiteral("9999999999999999.99"), QStringLiteral("0.01")} << 2
        << "10000000000000000.00" << "5000000000000000.00";
    // At scale 0 the sum 2.9 rounds to 3 and the average 1.45 to 1.
    QTest::newRow("whole units") << QVariantList{2.5, 0.4} << 0 << "3" << "1";
    // With no values the sum is zero at the scale and the average is empty rather than zero.
    QTest::newRow("no rows") << QVariantList{} << 2 << "0.00" << "";
    QTest::newRow("only NULL") << QVariantList{QVariant(), QVariant()} << 2 << "0.00" << "";
}

void TestWidgets::footerFigures()
{
    QFETCH(QVariantList, values);
    QFETCH(int, scale);
    QFETCH(QString, sum);
    QFETCH(QString, average);

    QStandardItemModel model;
    QList<QVariantList> rows;
    for (const QVariant &v : values)
        rows << QVariantList{QStringLiteral("x"), v, v};
    // Column 0 holds a fixed label, column 1 the values for the sum and column 2 the same values
    // for the average.
    fill(model, rows, 3);

    LineGrid grid;
    grid.setModel(&model);
    grid.setFooterText(0, QStringLiteral("合计"));
    grid.setFooterSum(1, scale);
    grid.setFooterAverage(2, scale);

    QCOMPARE(grid.footerText(0), QStringLiteral("合计"));
    QCOMPARE(grid.footerText(1), sum);
    QCOMPARE(grid.footerText(2), average);
}

void TestWidgets::footerFollowsModel()
{
    QStandardItemModel model;
    fill(model, {{QStringLiteral("a"), 1.1}, {QStringLiteral("b"), 2.2}}, 2);
    LineGrid grid;
    grid.setModel(&model);
    grid.setFooterSum(1);
    QCOMPARE(grid.footerText(1), QStringLiteral("3.30"));
    QCOMPARE(grid.footerText(0), QString()); // no footer configured

    // The footer recomputes on each model change: 5 replaces 1.1, and 5 + 2.2 = 7.20.
    model.setData(model.index(0, 1), QStringLiteral("5"));
    QCOMPARE(grid.footerText(1), QStringLiteral("7.20"));

    // The inserted row adds 0.05: 7.25.
    model.insertRow(1, {new QStandardItem(QStringLiteral("c")), new QStandardItem(QStringLiteral("0.05"))});
    QCOMPARE(grid.footerText(1), QStringLiteral("7.25"));

    // Removing the 5 leaves 0.05 + 2.2 = 2.25.
    model.removeRow(0);
    QCOMPARE(grid.footerText(1), QStringLiteral("2.25"));

    model.setData(model.index(0, 1), QVariant()); // the 0.05 line becomes NULL
    QCOMPARE(grid.footerText(1), QStringLiteral("2.20"));

    // No rows give 0.00 at the default scale, which the 3.30 above shows to be two.
    model.setRowCount(0);
    QCOMPARE(grid.footerText(1), QStringLiteral("0.00"));

    QStandardItemModel other;
    fill(other, {{QStringLiteral("z"), 4.5}, {QStringLiteral("y"), 4.5}}, 2);
    // Replacing the model moves the footer onto the new one: 4.5 + 4.5 = 9.00.
    grid.setModel(&other);
    QCOMPARE(grid.footerText(1), QStringLiteral("9.00"));
    model.appendRow({new QStandardItem(QStringLiteral("old")), new QStandardItem(QStringLiteral("100"))});
    QCOMPARE(grid.footerText(1), QStringLiteral("9.00")); // the old model no longer counts

    other.setRowCount(0); // a reset-like change after replacing the model
    QCOMPARE(grid.footerText(1), QStringLiteral("0.00"));

    // clearFooter removes the column's figure, leaving the same null text as a column that never
    // had a footer.
    grid.clearFooter(1);
    QCOMPARE(grid.footerText(1), QString());
}

void TestWidgets::footerStaysInLine_data()
{
    QTest::addColumn<QAbstractItemView::ScrollMode>("mode");
    QTest::newRow("per item") << QAbstractItemView::ScrollPerItem;
    QTest::newRow("per pixel") << QAbstractItemView::ScrollPerPixel;
}

void TestWidgets::footerStaysInLine()
{
    QFETCH(QAbstractItemView::ScrollMode, mode);
    QStandardItemModel model;
    QList<QVariantList> rows;
    for (int r = 0; r < 40; ++r)
        rows << QVariantList{r, r, r, r, r, r};
    fill(model, rows, 6);

    LineGrid grid;
    grid.setModel(&model);
    grid.setVerticalScrollMode(mode);
    // Fitting is off, so six 120-pixel columns overflow the 400-pixel grid and the horizontal
    // scroll bar has a range.
    grid.setColumnsFitted(false);
    for (int c = 0; c < 6; ++c) {
        grid.setColumnWidth(c, 120);
        // Scale 0 gives whole-number sums, and every column gets a footer cell to check.
        grid.setFooterSum(c, 0);
    }
    showGrid(grid);
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    // For each column the footer cell's left edge, in grid coordinates, must equal the top visible
    // data cell's, mapped from viewport coordinates, and its width the column's width.
    auto checkAligned = [&](const char *when) {
        for (int c = 0; c < 6; ++c) {
            const QRect data = grid.visualRect(model.index(grid.rowAt(0), c));
            const QPoint left = grid.viewport()->mapTo(&grid, data.topLeft());
            QVERIFY2(grid.footerCellRect(c).left() == left.x(), when);
            QVERIFY2(grid.footerCellRect(c).width() == grid.columnWidth(c), when);
        }
        // The footer sits on the bottom edge of the data area.
        QCOMPARE(grid.footerCellRect(0).bottom(), grid.viewport()->geometry().bottom());
    };
    checkAligned("at start");
    // Scrolling to the far right must shift the footer along with the data.
    grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
    QVERIFY(grid.horizontalScrollBar()->value() > 0);
    checkAligned("scrolled right");
    // Resizing section 4 changes the positions of the columns after it, which the footer must
    // follow.
    grid.horizontalHeader()->resizeSection(4, 200);
    checkAligned("column resized");

    // No row stays under the footer: the last row can be scrolled into view
    // above it, also by moving the current cell there.
    const int footerTop = grid.footerCellRect(0).top();
    // Bottom of row 39, the last row, in grid coordinates.
    auto lastRowBottom = [&] {
        const QRect r = grid.visualRect(model.index(39, 0));
        return grid.viewport()->mapTo(&grid, r.bottomLeft()).y();
    };
    // Each of the three ways of reaching the last row, scrollToBottom, making it current, and
    // scrollTo with PositionAtBottom, must leave it fully above the footer.
    grid.scrollToBottom();
    QVERIFY(lastRowBottom() < footerTop);
    grid.scrollToTop();
    grid.setCurrentIndex(model.index(39, 0));
    QVERIFY(lastRowBottom() < footerTop);
    grid.scrollToTop();
    grid.scrollTo(model.index(39, 0), QAbstractItemView::PositionAtBottom);
    QVERIFY(lastRowBottom() < footerTop);
}

// The header keeps its measured size across rows read anew, but every change
// to what it shows is measured: the same size as a header measuring afresh
// over the same model, and the footer as tall.
void TestWidgets::headerMeasuredAsShown()
{
    QStandardItemModel model;
    const QStringList captions{QStringLiteral("单号"), QStringLiteral("金额"), QStringLiteral("备注")};
    fill(model, {{QStringLiteral("CG001"), 1, QStringLiteral("a")}}, 3);
    model.setHorizontalHeaderLabels(captions);
    LineGrid grid;
    grid.setModel(&model);
    grid.setFooterSum(1);
    showGrid(grid);
    QHeaderView *header = grid.horizontalHeader();
    // Builds a header that has never been laid out, gives it the grid header's font, sort
    // indicator and hidden sections, and returns its size hint as the reference measurement.
    auto afresh = [&] {
        QHeaderView plain(Qt::Horizontal);
        plain.setModel(&model);
        plain.setFont(header->font());
        plain.setSortIndicatorShown(header->isSortIndicatorShown());
        for (int c = 0; c < model.columnCount(); ++c)
            plain.setSectionHidden(c, header->isSectionHidden(c));
        return plain.sizeHint();
    };

    QFont large = header->font();
    large.setPointSizeF(large.pointSizeF() * 2);
    // The changes apply in turn on top of each other; only the first leaves the shown captions as
    // they were, so it alone is exempt from the size-change check below.
    const QList<std::pair<const char *, std::function<void()>>> changes{
        {"rows read anew",
         [&] {
             fill(model, {{QStringLiteral("CG002"), 2, QStringLiteral("b")}, {QStringLiteral("CG003"), 3, QString()}}, 3);
             model.setHorizontalHeaderLabels(captions);
         }},
        {"a caption on two lines", [&] { model.setHeaderData(1, Qt::Horizontal, QStringLiteral("单据\n金额")); }},
        {"a larger font", [&] { header->setFont(large); }},
        {"the two-line column hidden", [&] { grid.setColumnHidden(1, true); }},
        {"sort marks shown", [&] { header->setSortIndicatorShown(true); }},
    };
    QCOMPARE(header->sizeHint(), afresh());
    for (const auto &[what, change] : changes) {
        const QSize before = header->sizeHint();
        change();
        QCoreApplication::processEvents(); // the delayed layout places the footer
        const QSize measured = afresh();
        QVERIFY2(header->sizeHint() == measured, what);
        // The footer is as tall as the measured header, but never less than one line of the grid's
        // font plus 6 pixels.
        QVERIFY2(grid.footerCellRect(0).height() == std::max(measured.height(), grid.fontMetrics().height() + 6), what);
        if (QByteArray(what) != "rows read anew")
            QVERIFY2(measured != before, what); // each case shows a change
    }
}

// Codes and dates are read whole; a long name may be shortened.
void TestWidgets::codesAndDatesAreNeverCut()
{
    QStandardItemModel model;
    const QString name = QStringLiteral("上海市闵行区莘庄工业区申富路518号主仓库东门");
    fill(model, {{QStringLiteral("6938685101016"), name, QStringLiteral("2026-12-12"), QStringLiteral("08:00:00")}}, 4);
    LineGrid grid;
    grid.setModel(&model);
    // All four columns start at 40 pixels, narrower than any of the texts.
    for (int c = 0; c < 4; ++c)
        grid.setColumnWidth(c, 40);
    showGrid(grid, 360, 200);
    const QFontMetrics fm(grid.font());
    // The barcode, date and time columns must end up wider than their text, so each shows whole.
    for (int c : {0, 2, 3})
        QVERIFY2(grid.columnWidth(c) > fm.horizontalAdvance(cell(model, 0, c)), qPrintable(cell(model, 0, c)));
    // The long name column may stay narrower than its text, so it is the one shortened.
    QVERIFY(grid.columnWidth(1) < fm.horizontalAdvance(name));
}

// A grid too narrow for its captions scrolls sideways rather than cut them;
// one wide enough still fits its columns to its width.
void TestWidgets::captionsAreNeverCut()
{
    QStandardItemModel model;
    fill(model, {{QStringLiteral("XS001"), 1, 2, 3, 4, 5}}, 6);
    model.setHorizontalHeaderLabels({QStringLiteral("销售单号"), QStringLiteral("开单日期"), QStringLiteral("单据金额"),
                                     QStringLiteral("已付金额"), QStringLiteral("发票类型"), QStringLiteral("业务员")});
    LineGrid grid;
    grid.setModel(&model);
    // Sorting is on, so the header also needs room for a sort indicator.
    grid.setSortingEnabled(true);
    for (int c = 0; c < 6; ++c)
        grid.setColumnWidth(c, 40);
    showGrid(grid, 300, 200);
    const QFontMetrics fm(grid.horizontalHeader()->font());
    for (int c = 0; c < 6; ++c)
        QVERIFY2(grid.columnWidth(c) > fm.horizontalAdvance(model.headerData(c, Qt::Horizontal).toString()),
                 qPrintable(model.headerData(c, Qt::Horizontal).toString()));
    // Six captions cannot fit 300 pixels at full width, so the grid scrolls sideways instead.
    QVERIFY(grid.horizontalScrollBar()->maximum() > 0);

    // Captions in a larger font are measured in that font.
    QFont large = grid.horizontalHeader()->font();
    large.setPointSizeF(large.pointSizeF() * 2);
    grid.horizontalHeader()->setFont(large);
    // Resizing by one pixel makes the grid lay out its columns again under the new font.
    grid.resize(301, 200);
    const QFontMetrics largeFm(large);
    for (int c = 0; c < 6; ++c)
        QVERIFY2(grid.columnWidth(c) > largeFm.horizontalAdvance(model.headerData(c, Qt::Horizontal).toString()),
                 qPrintable(model.headerData(c, Qt::Horizontal).toString()));

    // At 1200 pixels the captions fit, so the columns are fitted again and fill the viewport
    // exactly.
    grid.resize(1200, 200);
    int total = 0;
    for (int c = 0; c < 6; ++c)
        total += grid.columnWidth(c);
    QCOMPARE(total, grid.viewport()->width());
}

void TestWidgets::columnsFitTheGrid()
{
    QStandardItemModel model;
    fill(model, {{1, 2, 3, 4}}, 4);
    LineGrid grid;
    grid.setModel(&model);
    // The widths 50, 150, 50 and 50 set the proportions the fitted layout keeps.
    grid.setColumnWidth(0, 50);
    grid.setColumnWidth(1, 150);
    grid.setColumnWidth(2, 50);
    grid.setColumnWidth(3, 50);
    showGrid(grid, 500, 200);

    auto total = [&] {
        int sum = 0;
        for (int c = 0; c < 4; ++c)
            sum += grid.columnWidth(c);
        return sum;
    };
    // Fitting spreads the viewport width over the columns; column 1 started at three times column
    // 0 and must stay more than twice as wide.
    QCOMPARE(total(), grid.viewport()->width());
    QVERIFY(grid.columnWidth(1) > 2 * grid.columnWidth(0)); // proportions kept

    grid.resize(800, 200);
    QCOMPARE(total(), grid.viewport()->width());

    grid.horizontalHeader()->resizeSection(0, 300); // as a user would drag it
    // A width set by dragging is kept as given, and the other columns absorb the difference so the
    // total still fits.
    QCOMPARE(grid.columnWidth(0), 300);
    QCOMPARE(total(), grid.viewport()->width());

    // With fitting off, a resize leaves every width as it was.
    grid.setColumnsFitted(false);
    const int before = total();
    grid.resize(600, 200);
    QCOMPARE(total(), before);
}

void TestWidgets::lockedColumns_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::newRow("typing") << "typing";
    QTest::newRow("F2") << "F2";
    QTest::newRow("edit()") << "edit()";
}

void TestWidgets::lockedColumns()
{
    QFETCH(QString, trigger);
    QStandardItemModel model;
    fill(model, {{QStringLiteral("A1"), 1, 2}, {QStringLiteral("A2"), 3, 4}}, 3);
    for (int r = 0; r < 2; ++r)
        model.item(r, 2)->setEditable(false); // read-only by the model itself
    LineGrid grid;
    grid.setModel(&model);
    showGrid(grid);

    // Tries to open an editor on row 0 of the column with the trigger under test, closes any
    // editor with Escape, and reports whether the outcome matched with no editor left open.
    auto tryEdit = [&](int column, bool expectOpen) {
        grid.setCurrentIndex(model.index(0, column));
        if (trigger == QLatin1String("typing"))
            type(grid, QStringLiteral("3")); // also the start of row 1's text in column 1
        else if (trigger == QLatin1String("F2"))
            QTest::keyClick(&grid, Qt::Key_F2);
        else {
            // QAbstractItemView::edit logs this warning when the index cannot be edited; declaring
            // it keeps the expected refusal from failing the test.
            if (!expectOpen)
                QTest::ignoreMessage(QtWarningMsg, "edit: editing failed");
            grid.edit(model.index(0, column));
        }
        const bool opened = grid.isEditing();
        if (opened)
            QTest::keyClick(grid.indexWidget(model.index(0, column)), Qt::Key_Escape);
        return opened == expectOpen && !grid.isEditing();
    };

    // With column 1 locked, none of the three triggers may open it, and its cell keeps 1.
    grid.setColumnLocked(1, true);
    QVERIFY(grid.isColumnLocked(1));
    QVERIFY(tryEdit(1, false));
    QCOMPARE(cell(model, 0, 1), QStringLiteral("1"));
    QCOMPARE(at(grid.currentIndex()), QStringLiteral("0,1")); // typing did not jump to a row
    QVERIFY(tryEdit(0, true)); // other columns unaffected

    grid.setColumnLocked(1, false);
    QVERIFY(!grid.isColumnLocked(1));
    QVERIFY(tryEdit(1, true));
    QVERIFY(tryEdit(2, false)); // unlocking does not override the model's flags
}

void TestWidgets::lockingClosesEditor()
{
    QStandardItemModel model;
    fill(model, {{QStringLiteral("A1"), 1}}, 2);
    LineGrid grid;
    grid.setModel(&model);
    showGrid(grid);
    // Watches editTextCaptured, which must not fire for text discarded by locking.
    QSignalSpy captured(&grid, &LineGrid::editTextCaptured);

    grid.setCurrentIndex(model.index(0, 1));
    type(grid, QStringLiteral("9"));
    QVERIFY(grid.isEditing());
    // Locking the column being edited closes the editor at once and drops the typed 9, so the
    // model still holds 1.
    grid.setColumnLocked(1, true);
    QVERIFY(!grid.isEditing());
    QCOMPARE(cell(model, 0, 1), QStringLiteral("1"));
    QCOMPARE(captured.count(), 0);
}

void TestWidgets::enterWalksCells_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("ownerAppends");
    QTest::addColumn<QString>("path");
    // Column 1 is hidden, so Enter walks 0,0, 0,2, 1,0, 1,2; the fourth press is at the last
    // visible cell and asks the owner for a new row.
    const QString walk = QStringLiteral("0,0 0,2 1,0 1,2");
    QTest::newRow("Enter, owner appends") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << true
                                          << walk + QStringLiteral(" 2,0");
    QTest::newRow("keypad Enter, owner appends")
        << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << true << walk + QStringLiteral(" 2,0");
    // When the owner adds no row, the current cell stays on the last one, 1,2.
    QTest::newRow("Enter, owner declines") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << false
                                           << walk + QStringLiteral(" 1,2");
}

void TestWidgets::enterWalksCells()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, ownerAppends);
    QFETCH(QString, path);

    QStandardItemModel model;
    fill(model, {{1, 2, 3}, {4, 5, 6}}, 3);
    LineGrid grid;
    grid.setModel(&model);
    grid.setColumnHidden(1, true); // hidden columns are passed over
    showGrid(grid);
    int requests = 0;
    // The owner appends inside the signal, so the grid can move onto the new row's first cell
    // within the same key press.
    connect(&grid, &LineGrid::appendRequested, &grid, [&] {
        ++requests;
        if (ownerAppends)
            model.appendRow({new QStandardItem, new QStandardItem, new QStandardItem});
    });

    grid.setCurrentIndex(model.index(0, 0));
    QStringList seen{at(grid.currentIndex())};
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(&grid, Qt::Key(key), modifiers);
        seen << at(grid.currentIndex());
    }
    QCOMPARE(seen.join(QLatin1Char(' ')), path);
    // Only the press at the last cell asks for a row, and it asks once.
    QCOMPARE(requests, 1);
    QVERIFY(!grid.isEditing()); // moving opens no editor
    QCOMPARE(model.rowCount(), ownerAppends ? 3 : 2);
}

void TestWidgets::enterCommitsEditor()
{
    CountingModel model;
    fill(model, {{1, 2}, {3, 4}}, 2);
    LineGrid grid;
    grid.setModel(&model);
    showGrid(grid);
    QSignalSpy appends(&grid, &LineGrid::appendRequested);

    grid.setCurrentIndex(model.index(0, 0));
    // Counted from here, so any submits while setting up the grid do not count.
    const int submitsBefore = model.submits;
    type(grid, QStringLiteral("42"));
    QVERIFY(grid.isEditing());
    QTest::keyClick(grid.indexWidget(model.index(0, 0)), Qt::Key_Return);
    QVERIFY(!grid.isEditing());
    QCOMPARE(cell(model, 0, 0), QStringLiteral("42"));
    // Enter in an editor commits 42 and moves right to 0,1, staying on row 0.
    QCOMPARE(at(grid.currentIndex()), QStringLiteral("0,1"));
    QCOMPARE(model.submits, submitsBefore); // still on the same row

    // Last cell of a row: the row is left, so the model is asked once to store it.
    type(grid, QStringLiteral("7"));
    QTest::keyClick(grid.indexWidget(model.index(0, 1)), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(cell(model, 0, 1), QStringLiteral("7"));
    QCOMPARE(at(grid.currentIndex()), QStringLiteral("1,0"));
    QCOMPARE(model.submits, submitsBefore + 1);

    // Last cell of the grid: committed first, then the owner is asked.
    grid.setCurrentIndex(model.index(1, 1));
    // Overwritten by the handler with the value the model held when appendRequested fired; 8
    // proves the edit was committed before the request.
    int valueWhenAsked = -1;
    connect(&grid, &LineGrid::appendRequested, &grid, [&] { valueWhenAsked = cell(model, 1, 1).toInt(); });
    type(grid, QStringLiteral("8"));
    QTest::keyClick(grid.indexWidget(model.index(1, 1)), Qt::Key_Return);
    QCOMPARE(appends.count(), 1);
    QCOMPARE(valueWhenAsked, 8);
}

void TestWidgets::keyHook_data()
{
    QTest::addColumn<bool>("editorOpen");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<QString>("editorText"); // null: no editor afterwards
    // Main-keyboard minus with no editor is taken by the owner's handler: one delete, one row
    // left, no editor.
    QTest::newRow("minus, no editor") << false << Qt::KeyboardModifiers() << true << QString();
    // Keypad minus is declined by the handler, so the grid takes it as typing and opens an editor
    // holding '-'.
    QTest::newRow("keypad minus, no editor")
        << false << Qt::KeyboardModifiers(Qt::KeypadModifier) << false << QStringLiteral("-");
    // With an editor open the handler sees isEditing and declines, so minus is typed after the 5.
    QTest::newRow("minus in an editor") << true << Qt::KeyboardModifiers() << false << QStringLiteral("5-");
}

void TestWidgets::keyHook()
{
    QFETCH(bool, editorOpen);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, deleted);
    QFETCH(QString, editorText);

    QStandardItemModel model;
    fill(model, {{1, 2}, {3, 4}}, 2);
    LineGrid grid;
    grid.setModel(&model);
    showGrid(grid);
    // The owner's rule: the main keyboard's minus deletes the line, but not
    // while a cell is being typed into.
    int deletes = 0;
    // keyPressedInGrid hands each key to the owner; in the accepted case no editor opens
    // afterwards, so accepting stops the grid's own handling.
    connect(&grid, &LineGrid::keyPressedInGrid, &grid, [&](QKeyEvent *e) {
        if (e->key() == Qt::Key_Minus && !(e->modifiers() & Qt::KeypadModifier) && !grid.isEditing()) {
            ++deletes;
            model.removeRow(grid.currentIndex().row());
            e->accept();
        }
    });

    const QModelIndex target = model.index(1, 0);
    grid.setCurrentIndex(target);
    QWidget *receiver = &grid;
    if (editorOpen) {
        type(grid, QStringLiteral("5"));
        receiver = grid.indexWidget(target);
        QVERIFY(receiver);
    }
    // The key goes to the editor when one is open, else to the grid itself.
    QTest::keyClick(receiver, Qt::Key_Minus, modifiers);

    QCOMPARE(deletes, deleted ? 1 : 0);
    QCOMPARE(model.rowCount(), deleted ? 1 : 2);
    QCOMPARE(grid.isEditing(), !editorText.isNull());
    if (!editorText.isNull())
        QCOMPARE(qobject_cast<QLineEdit *>(grid.indexWidget(target))->text(), editorText);
}

void TestWidgets::capturedText()
{
    QStandardItemModel model;
    fill(model, {{QStringLiteral("A"), 3.0}, {QStringLiteral("B"), 4.0}}, 2);
    LineGrid grid;
    grid.setModel(&model);
    grid.setFooterSum(1);
    showGrid(grid);

    struct Capture
    {
        int row, column;
        QString text, modelValueThen;
    };
    QList<Capture> captures;
    // Records each capture with the model's value at that moment, to tell whether the signal comes
    // before the write.
    connect(&grid, &LineGrid::editTextCaptured, &grid, [&](int row, int column, const QString &text) {
        captures.append({row, column, text, cell(model, row, column)});
    });
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

    // Typed and committed by Enter: captured before the model has it.
    grid.setCurrentIndex(model.index(0, 1));
    type(grid, QStringLiteral("12.5"));
    QTest::keyClick(grid.indexWidget(model.index(0, 1)), Qt::Key_Return);
    QCOMPARE(captures.size(), 1);
    QCOMPARE(captures[0].row, 0);
    QCOMPARE(captures[0].column, 1);
    QCOMPARE(captures[0].text, QStringLiteral("12.5"));
    // The model still held 3 when the text was captured.
    QCOMPARE(captures[0].modelValueThen, QStringLiteral("3"));
    QCOMPARE(cell(model, 0, 1), QStringLiteral("12.5"));
    // The footer picks up the committed value: 12.5 + 4 = 16.50.
    QCOMPARE(grid.footerText(1), QStringLiteral("16.50"));

    // Opened and left untouched: nothing captured, nothing written.
    captures.clear();
    changes.clear();
    grid.setCurrentIndex(model.index(1, 1));
    QTest::keyClick(&grid, Qt::Key_F2);
    QVERIFY(grid.isEditing());
    QTest::keyClick(grid.indexWidget(model.index(1, 1)), Qt::Key_Return);
    QCOMPARE(captures.size(), 0);
    // Text left unchanged is neither captured nor written, so dataChanged stays silent.
    QCOMPARE(changes.count(), 0);

    // Typed, then left by moving up: captured once, written once.
    grid.setCurrentIndex(model.index(1, 1));
    type(grid, QStringLiteral("0"));
    QTest::keyClick(grid.indexWidget(model.index(1, 1)), Qt::Key_Up);
    QVERIFY(!grid.isEditing());
    QCOMPARE(captures.size(), 1);
    QCOMPARE(captures[0].text, QStringLiteral("0"));
    QCOMPARE(changes.count(), 1);
    // Leaving by Up commits as Enter does, one capture and one write, then moves from row 1 to row
    // 0.
    QCOMPARE(at(grid.currentIndex()), QStringLiteral("0,1"));

    // An emptied cell is captured as empty text.
    captures.clear();
    QTest::keyClick(&grid, Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(grid.indexWidget(model.index(0, 1)));
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(captures.size(), 1);
    // Cleared text is captured, and as empty text.
    QCOMPARE(captures[0].text, QString());
}

void TestWidgets::doubleClick()
{
    QStandardItemModel model;
    fill(model, {{1, 2, 3}, {4, 5, 6}}, 3);
    LineGrid grid;
    grid.setModel(&model);
    showGrid(grid, 400, 300);
    QSignalSpy clicks(&grid, &LineGrid::cellDoubleClicked);

    // Centre of cell 1,2 in viewport coordinates, where the mouse events are sent.
    const QPoint onCell = grid.visualRect(model.index(1, 2)).center();
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, onCell);
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(clicks.last().at(0).toInt(), 1);
    QCOMPARE(clicks.last().at(1).toInt(), 2);
    QVERIFY(!grid.isEditing());

    const QPoint belowRows(onCell.x(), grid.visualRect(model.index(1, 2)).bottom() + 40);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, belowRows);
    QCOMPARE(clicks.count(), 2);
    // A double click below the last row still emits, with -1 for both row and column.
    QCOMPARE(clicks.last().at(0).toInt(), -1);
    QCOMPARE(clicks.last().at(1).toInt(), -1);
    // An editor delayed by the double-click interval (a click on the current
    // cell) is due before this timer, which runs a little longer than that
    // interval's coarse timer can be late, and timers fire in order.
    QTimer after;
    after.setTimerType(Qt::PreciseTimer);
    after.setSingleShot(true);
    QSignalSpy done(&after, &QTimer::timeout);
    // Waits 5% longer than the double-click interval plus 10 ms; a 400 ms interval gives 430 ms.
    after.start(QApplication::doubleClickInterval() * 21 / 20 + 10);
    // The wait limit of ten intervals lets a slow run still see the timer fire.
    QVERIFY(done.wait(10 * QApplication::doubleClickInterval()));
    QVERIFY(!grid.isEditing());
}

// ---- LookupEdit ---------------------------------------------------------------

void TestWidgets::lookupShowsName_data()
{
    QTest::addColumn<QVariant>("key");
    QTest::addColumn<QString>("shown");
    QTest::newRow("same case") << QVariant(QStringLiteral("G01")) << "Alpha Trading";
    // Keys match regardless of case: g01 finds the G01 row, and G02 finds the row stored as g02.
    QTest::newRow("key typed lower") << QVariant(QStringLiteral("g01")) << "Alpha Trading";
    QTest::newRow("key stored lower") << QVariant(QStringLiteral("G02")) << "Beta Supply";
    // An unmatched key and a NULL key both show empty text.
    QTest::newRow("no such key") << QVariant(QStringLiteral("X9")) << "";
    QTest::newRow("NULL") << QVariant() << "";
}

void TestWidgets::lookupShowsName()
{
    QFETCH(QVariant, key);
    QFETCH(QString, shown);
    LookupEdit edit;
    setUpLookup(edit);
    QSignalSpy chosen(&edit, &LookupEdit::keyChosen);

    // A different key is set first, so each case must change the shown text, also to empty.
    edit.setKey(QStringLiteral("G03"));
    edit.setKey(key);
    QCOMPARE(edit.currentText(), shown);
    QCOMPARE(edit.key(), key); // kept as given, also when no row has it
    QCOMPARE(chosen.count(), 0);
}

void TestWidgets::lookupFollowsList()
{
    QStandardItemModel list;
    LookupEdit edit;
    edit.setListModel(&list);
    edit.setKeyColumn(0);
    edit.setDisplayColumn(1);
    edit.setKey(QStringLiteral("g03"));
    // With an empty list the key matches nothing and the editor shows nothing.
    QCOMPARE(edit.currentText(), QString());

    fill(list, archiveRows(), 3); // rows arrive after the key
    // Filling the list afterwards resolves the held key, case aside, to Gamma.
    QCOMPARE(edit.currentText(), QStringLiteral("Gamma"));
    // Inserting above shifts Gamma to row 3 without changing what is shown.
    list.insertRow(0, {new QStandardItem(QStringLiteral("G00")), new QStandardItem(QStringLiteral("Zero"))});
    QCOMPARE(edit.currentText(), QStringLiteral("Gamma"));
    // Row 3 is now Gamma's row, and renaming it updates the shown text.
    list.setData(list.index(3, 1), QStringLiteral("Gamma Ltd"));
    QCOMPARE(edit.currentText(), QStringLiteral("Gamma Ltd"));
    // Removing the matched row clears the text but keeps the key.
    list.removeRow(3);
    QCOMPARE(edit.currentText(), QString());
    QCOMPARE(edit.key(), QVariant(QStringLiteral("g03")));
}

// A window shows its document again after every act: the same key given
// again puts back whatever else the editor came to show.
void TestWidgets::lookupSameKeyShownAgain()
{
    LookupEdit edit;
    setUpLookup(edit);
    // Free text lets the line edit hold text that names no row.
    edit.setFreeText(true);
    edit.setKey(QStringLiteral("G01"));
    QCOMPARE(edit.currentText(), QStringLiteral("Alpha Trading"));
    edit.lineEdit()->setText(QStringLiteral("Alp")); // typed, not taken
    edit.setKey(QStringLiteral("G01"));
    QCOMPARE(edit.currentText(), QStringLiteral("Alpha Trading"));
    // Choosing row 2 changes what is shown; setKey with G01 must bring Alpha Trading back.
    edit.setCurrentIndex(2);
    edit.setKey(QStringLiteral("G01"));
    QCOMPARE(edit.currentText(), QStringLiteral("Alpha Trading"));
    edit.setKey(QStringLiteral("X9")); // no row has it: shown as given
    edit.lineEdit()->setText(QStringLiteral("X"));
    edit.setKey(QStringLiteral("X9"));
    QCOMPARE(edit.currentText(), QStringLiteral("X9"));
    // An unmatched key selects no row.
    QCOMPARE(edit.currentIndex(), -1);
}

void TestWidgets::lookupPick_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("click") << "click";
    QTest::newRow("double-click") << "double-click";
    QTest::newRow("Enter") << "Enter";
}

void TestWidgets::lookupPick()
{
    QFETCH(QString, how);
    LookupEdit edit;
    setUpLookup(edit);
    edit.setKey(QStringLiteral("G01"));
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QSignalSpy chosen(&edit, &LookupEdit::keyChosen);

    edit.showPopup();
    QTableView *list = edit.listView();
    QVERIFY(QTest::qWaitForWindowExposed(list->window()));
    // Row 1, the g02 row, in the name column.
    const QModelIndex row = list->model()->index(1, 1);
    const QPoint p = list->visualRect(row).center();
    if (how == QLatin1String("click")) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, p);
    } else if (how == QLatin1String("double-click")) {
        // As the window system delivers it.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, p);
        // The pick must happen once over the whole click, press, double-click and release
        // sequence.
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, p);
    } else {
        list->setCurrentIndex(row);
        QTest::keyClick(list, Qt::Key_Return);
    }

    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.last().at(0), QVariant(QStringLiteral("g02"))); // the row's own key
    QCOMPARE(edit.key(), QVariant(QStringLiteral("g02")));
    QCOMPARE(edit.currentText(), QStringLiteral("Beta Supply"));
    // Picking closes the popup.
    QVERIFY(!list->isVisible());
}

void TestWidgets::lookupReadOnly()
{
    LookupEdit edit;
    setUpLookup(edit);
    edit.setKey(QStringLiteral("G01"));
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QSignalSpy chosen(&edit, &LookupEdit::keyChosen);
    QSignalSpy enter(&edit, &LookupEdit::returnPressed);

    // Read-only blocks each way of choosing tried below: showPopup, Down, typing and a click.
    edit.setReadOnly(true);
    edit.showPopup();
    QVERIFY(!edit.listView()->isVisible());
    QTest::keyClick(&edit, Qt::Key_Down);
    QTest::keyClicks(&edit, QStringLiteral("Beta"));
    QTest::mouseClick(&edit, Qt::LeftButton);
    QVERIFY(!edit.listView()->isVisible());
    QCOMPARE(edit.key(), QVariant(QStringLiteral("G01")));
    QCOMPARE(edit.currentText(), QStringLiteral("Alpha Trading"));
    QCOMPARE(chosen.count(), 0);
    QTest::keyClick(&edit, Qt::Key_Return); // Enter still moves on
    QCOMPARE(enter.count(), 1);

    edit.setReadOnly(false);
    // Once writable again, Down steps from the G01 row to the next, g02, and emits keyChosen.
    QTest::keyClick(&edit, Qt::Key_Down);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(edit.key(), QVariant(QStringLiteral("g02")));
}

void TestWidgets::lookupInventsNoKey()
{
    LookupEdit edit;
    setUpLookup(edit);
    edit.setKey(QStringLiteral("G01"));
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QSignalSpy chosen(&edit, &LookupEdit::keyChosen);
    QSignalSpy enter(&edit, &LookupEdit::returnPressed);

    // Zeta names no row; Enter only emits returnPressed, and the key stays G01.
    QTest::keyClicks(&edit, QStringLiteral("Zeta"));
    QTest::keyClick(&edit, Qt::Key_Return);
    // Nor does the wheel turning over the closed editor change it.
    QWheelEvent wheel(QPointF(5, 5), edit.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // One wheel notch down, delta -120, sent straight to the closed editor.
    QApplication::sendEvent(&edit, &wheel);
    QCOMPARE(edit.key(), QVariant(QStringLiteral("G01")));
    QCOMPARE(edit.currentText(), QStringLiteral("Alpha Trading"));
    QCOMPARE(chosen.count(), 0);
    QCOMPARE(enter.count(), 1);
}

void TestWidgets::lookupFreeText()
{
    LookupEdit edit;
    // A single-column list; the checks below show each row's text used as both key and shown text.
    edit.setListRows({{QStringLiteral("增值税发票")}, {QStringLiteral("VAT")}});
    edit.setFreeText(true);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QSignalSpy chosen(&edit, &LookupEdit::keyChosen);

    edit.setKey(QStringLiteral("收据")); // a stored text outside the list is shown as it is
    QCOMPARE(edit.currentText(), QStringLiteral("收据"));
    edit.setKey(QStringLiteral("增值税发票"));
    QCOMPARE(edit.currentText(), QStringLiteral("增值税发票"));

    edit.lineEdit()->clear();
    // insert adds text without key events, as an input method does, and Enter must still take it.
    edit.lineEdit()->insert(QStringLiteral("手写单")); // typed through an input method
    QTest::keyClick(&edit, Qt::Key_Return);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.last().at(0), QVariant(QStringLiteral("手写单")));
    QCOMPARE(edit.key(), QVariant(QStringLiteral("手写单")));

    edit.lineEdit()->clear();
    // The typed vat matches the VAT row case-insensitively, and the key becomes the row's own VAT.
    QTest::keyClicks(edit.lineEdit(), QStringLiteral("vat")); // names a row, case aside
    QTest::keyClick(&edit, Qt::Key_Return);
    QCOMPARE(chosen.count(), 2);
    QCOMPARE(edit.key(), QVariant(QStringLiteral("VAT")));

    // Read-only ignores typing, and Enter picks nothing, so chosen stays at two and the key at
    // VAT.
    edit.setReadOnly(true);
    QTest::keyClicks(edit.lineEdit(), QStringLiteral("x"));
    QTest::keyClick(&edit, Qt::Key_Return);
    QCOMPARE(chosen.count(), 2);
    QCOMPARE(edit.key(), QVariant(QStringLiteral("VAT")));
}

// On a short list the editor is as wide as a combo box measuring every row.
void TestWidgets::lookupWidthOfShortList()
{
    QList<QVariantList> rows;
    QStringList names;
    for (int i = 0; i < LookupEdit::kMeasuredRows; ++i) {
        // The name tails repeat one character i % 9 times, so the names differ in width and the
        // size depends on measuring all of them.
        names << QStringLiteral("供货商%1").arg(QString(i % 9, QChar(0x540d)));
        rows.append({QString::number(i), names.last()});
    }
    LookupEdit edit;
    edit.setListRows(rows);
    edit.setDisplayColumn(1);
    // A plain combo box with the same style sheet and names is the reference for both size hints.
    QComboBox plain;
    plain.setStyleSheet(edit.styleSheet());
    plain.addItems(names);
    QCOMPARE(edit.sizeHint(), plain.sizeHint());
    QCOMPARE(edit.minimumSizeHint(), plain.minimumSizeHint());
}

void TestWidgets::lookupListColumns()
{
    QStandardItemModel list;
    fill(list, {{QStringLiteral("G01"), QStringLiteral("Alpha"), QStringLiteral("north"), QStringLiteral("555")}}, 4);
    list.setHorizontalHeaderLabels({QStringLiteral("code"), QStringLiteral("name"), QStringLiteral("dq"),
                                    QStringLiteral("lxdh")});
    LookupEdit edit;
    edit.setListModel(&list);
    edit.setDisplayColumn(1);
    // Shows columns 1, 0 and 2 in that order and hides the rest; the captions apply in that order,
    // 名称 for column 1 and a null caption that keeps column 0's model caption.
    edit.setListColumns({1, 0, 2}, {QStringLiteral("名称"), QString()});
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    edit.showPopup();

    const QTableView *view = edit.listView();
    const QHeaderView *header = view->horizontalHeader();
    QCOMPARE(header->logicalIndex(0), 1);
    QCOMPARE(header->logicalIndex(1), 0);
    QCOMPARE(header->logicalIndex(2), 2);
    // Column 3, not listed, is hidden.
    QVERIFY(view->isColumnHidden(3));
    QVERIFY(!view->isColumnHidden(2));
    QCOMPARE(view->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("名称"));
    QCOMPARE(view->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("code"));
    QCOMPARE(list.headerData(1, Qt::Horizontal).toString(), QStringLiteral("name")); // caller's model untouched
    edit.hidePopup();
}

// ---- Busy database --------------------------------------------------------

// The pointer says "waiting" while an act is tried again, and only then: an
// act that is not busy leaves it alone, and the event loop gives it back.
void TestWidgets::waitCursorWhileBusyIsRetried()
{
    BusyCursor::install();
    auto shape = [] {
        const QCursor *c = QGuiApplication::overrideCursor();
        return c ? int(c->shape()) : -1;
    };
    QList<int> seen;
    // An act that succeeds at once: the cursor is never overridden, during or after.
    QCOMPARE(BusyRetry::run([&] {
                 seen << shape();
                 return DbErrorKind::None;
             }),
             DbErrorKind::None);
    QCOMPARE(shape(), -1);
    int tries = 0;
    QCOMPARE(BusyRetry::run([&] {
                 seen << shape();
                 // Busy twice, then a unique-key failure: run retries while the result is Busy and
                 // returns the first other result.
                 return ++tries < 3 ? DbErrorKind::Busy : DbErrorKind::Unique;
             }),
             DbErrorKind::Unique);
    // The first try of each act sees no override; the wait cursor appears only from the second try
    // on, once a retry is under way.
    QCOMPARE(seen, (QList<int>{-1, -1, int(Qt::WaitCursor), int(Qt::WaitCursor)}));
    QCoreApplication::processEvents();
    QCOMPARE(shape(), -1);
    // Leaves no waiting hook set for the tests that follow.
    BusyRetry::setWaitingHook({});
}

QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
