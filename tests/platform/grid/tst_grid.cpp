#include "CellWidthMeasurer.h"
#include "DataGrid.h"
#include "Decimal.h"
#include "FakePrompt.h"
#include "GridActions.h"
#include "GridExport.h"
#include "GridHeader.h"
#include "GroupPanel.h"
#include "GridPreviewDialog.h"
#include "GridPrintLayout.h"
#include "GridProxyModel.h"
#include "LineGrid.h"

#include <QAbstractTableModel>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QFileDialog>
#include <QProcess>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QAbstractItemModelTester>
#include <QTest>
#include <QTreeView>
#include <QMenu>
#include <QMimeData>
#include <QToolButton>
#include <QSignalSpy>
#include <numeric>

using namespace tevaro;
using namespace tevaro::test;

namespace {

// Rows of values, shown the way the archive grids show them: decimals at two
// places, dates as days, NULL as nothing.
class ValuesModel : public QAbstractTableModel
{
public:
    ValuesModel(QStringList captions, QList<QVariantList> rows) : m_captions(captions), m_rows(rows) {}
    int rowCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : m_rows.size(); }
    int columnCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : m_captions.size(); }
    QVariant data(const QModelIndex &i, int role) const override
    {
        const QVariant v = m_rows[i.row()][i.column()];
        if (role == Qt::EditRole)
            return v;
        if (role != Qt::DisplayRole || v.isNull())
            return QVariant();
        if (v.metaType() == QMetaType::fromType<Decimal>())
            return v.value<Decimal>().toString(2);
        if (v.metaType().id() == QMetaType::QDateTime)
            return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd"));
        return v.toString();
    }
    QVariant headerData(int s, Qt::Orientation o, int role) const override
    {
        return o == Qt::Horizontal && role == Qt::DisplayRole ? m_captions.value(s) : QVariant();
    }
    void setValue(int row, int column, const QVariant &v)
    {
        m_rows[row][column] = v;
        Q_EMIT dataChanged(index(row, column), index(row, column));
    }
    bool removeRows(int row, int count, const QModelIndex &p = {}) override
    {
        beginRemoveRows(p, row, row + count - 1);
        m_rows.remove(row, count);
        endRemoveRows();
        return true;
    }

private:
    QStringList m_captions;
    QList<QVariantList> m_rows;
};

Decimal dec(const char *t)
{
    return *Decimal::parse(QString::fromLatin1(t));
}

// The awkward values an export must survive.
ValuesModel *awkwardModel()
{
    return new ValuesModel({QStringLiteral("代号"), QStringLiteral("名称"), QStringLiteral("欠款"), QStringLiteral("建档日期")},
                           {{QStringLiteral("001"), QStringLiteral("甲,乙 \"总店\""), QVariant::fromValue(dec("1234.5")),
                             QDateTime(QDate(2026, 3, 1), QTime(0, 0))},
                            {QStringLiteral("002"), QStringLiteral("=SUM(A1:A2)"), QVariant::fromValue(dec("-0.25")), QVariant()},
                            {QStringLiteral("003"), QStringLiteral("两行\n文字"), QVariant(), QVariant()}});
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray unzip(const QString &zip, const QString &member)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, member});
    p.waitForFinished();
    return p.readAllStandardOutput();
}

ValuesModel *numberedModel(int rows)
{
    QList<QVariantList> data;
    for (int i = 0; i < rows; ++i)
        data.append({QString::number(10000 + i), QStringLiteral("货品%1").arg(i), QVariant::fromValue(Decimal(i))});
    return new ValuesModel({QStringLiteral("代号"), QStringLiteral("名称"), QStringLiteral("数量")}, data);
}

} // namespace

class TestGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void exportFormats();
    void longTextExportIsWrittenWhole();
    void exportToUnwritablePathKeepsOldFile();
    void exportThroughTheMenuAction();
    void sortFilterAndGroup();
    void rowsShownInBatches();
    void gridColumnsAndCurrentRow();
    void printPagesAndHeaders_data();
    void printPagesAndHeaders();
    void previewWritesPdf();
    void wideColumnsGiveWayFirst();
    void captionsStayWholeBesideTheFilterButton();
    void footerFigureOfAPartlyShownColumn();
    void shownCodesFiguresAndCaptionsAreWhole();
    void headerClicksAndGroupPanelDrops();
    void ungroupedRowsAreLaidOutOnlyInSight();
    void columnsAndCurrentRowStayAcrossGrouping();
    void groupingReadsEachBlockOnce();
    void wholeTextWidths();
};

void TestGrid::exportFormats()
{
    std::unique_ptr<ValuesModel> model(awkwardModel());
    const GridTable table(model.get(), {0, 1, 2, 3}, {0, 1, 2});
    QTemporaryDir dir;

    const QString txt = dir.filePath(QStringLiteral("a.txt"));
    QString error;
    QVERIFY(GridExport::write(GridExport::Format::Text, txt, table, QStringLiteral("客户档案表"), &error));
    QCOMPARE(readAll(txt), QByteArray("\xEF\xBB\xBF") + QStringLiteral("代号,名称,欠款,建档日期\r\n"
                                                                        "001,\"甲,乙 \"\"总店\"\"\",1234.50,2026-03-01\r\n"
                                                                        "002,=SUM(A1:A2),-0.25,\r\n"
                                                                        "003,\"两行\n文字\",,\r\n").toUtf8());

    const QString html = dir.filePath(QStringLiteral("a.Html"));
    QVERIFY(GridExport::write(GridExport::Format::Html, html, table, QStringLiteral("<客户>"), &error));
    const QString page = QString::fromUtf8(readAll(html));
    QVERIFY(page.contains(QStringLiteral("<meta charset=\"utf-8\">")));
    QVERIFY(page.contains(QStringLiteral("<title>&lt;客户&gt;</title>")));
    QVERIFY(page.contains(QStringLiteral("<td>甲,乙 &quot;总店&quot;</td>")));
    QVERIFY(page.contains(QStringLiteral("<td align=\"right\">1234.50</td>")));
    QVERIFY(!page.contains(QStringLiteral("<客户>")));

    const QString xlsx = dir.filePath(QStringLiteral("a.xlsx"));
    QVERIFY2(GridExport::write(GridExport::Format::Excel, xlsx, table, QStringLiteral("客户档案表"), &error), qPrintable(error));
    const QString sheet = QString::fromUtf8(unzip(xlsx, QStringLiteral("xl/worksheets/sheet1.xml")));
    // Texts are written in the sheet's rows (inline) or in the shared table.
    const QString strings = QString::fromUtf8(unzip(xlsx, QStringLiteral("xl/sharedStrings.xml"))) + sheet;
    QVERIFY(sheet.contains(QStringLiteral("<v>1234.5</v>")));   // a number stays a number
    QVERIFY(sheet.contains(QStringLiteral("<v>-0.25</v>")));
    QVERIFY(!sheet.contains(QStringLiteral("<f>")));             // no formula
    QVERIFY(strings.contains(QStringLiteral("=SUM(A1:A2)")));    // the text as a string
    QVERIFY(strings.contains(QStringLiteral("甲,乙 &quot;总店&quot;")) || strings.contains(QStringLiteral("甲,乙 \"总店\"")));
    QVERIFY(strings.contains(QStringLiteral("2026-03-01")));
    QVERIFY(!sheet.contains(QStringLiteral("r=\"C4\"")));       // NULL writes no cell
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3); // no temporary left
}

// A text export of many rows is written in pieces: every line comes whole
// and in order, each value quoted as it would be on its own.
void TestGrid::longTextExportIsWrittenWhole()
{
    QList<QVariantList> rows;
    QByteArray expected = QByteArray("\xEF\xBB\xBF") + QStringLiteral("代号,名称,欠款\r\n").toUtf8();
    for (int i = 0; i < 30000; ++i) {
        const QString name = i % 7 == 0 ? QStringLiteral("货品,\"%1\"").arg(i) : QStringLiteral("货品%1").arg(i);
        const Decimal owed = Decimal(i) * dec("-0.25");
        rows.append({QString::number(100000 + i), name, i % 5 == 0 ? QVariant() : QVariant::fromValue(owed)});
        const QString quoted = i % 7 == 0 ? QStringLiteral("\"货品,\"\"%1\"\"\"").arg(i) : name;
        expected += QStringLiteral("%1,%2,%3\r\n").arg(100000 + i).arg(quoted, i % 5 == 0 ? QString() : owed.toString(2)).toUtf8();
    }
    ValuesModel model({QStringLiteral("代号"), QStringLiteral("名称"), QStringLiteral("欠款")}, rows);
    QVector<int> all(rows.size());
    std::iota(all.begin(), all.end(), 0);
    QTemporaryDir dir;
    const QString txt = dir.filePath(QStringLiteral("long.txt"));
    QString error;
    QVERIFY(GridExport::write(GridExport::Format::Text, txt, GridTable(&model, {0, 1, 2}, all), QString(), &error));
    QVERIFY(expected.size() > 512 * 1024); // many pieces
    QCOMPARE(readAll(txt), expected);
}

void TestGrid::exportToUnwritablePathKeepsOldFile()
{
    std::unique_ptr<ValuesModel> model(awkwardModel());
    const GridTable table(model.get(), {0, 1}, {0});
    QTemporaryDir dir;
    for (auto format : {GridExport::Format::Excel, GridExport::Format::Text, GridExport::Format::Html}) {
        QString error;
        QVERIFY(!GridExport::write(format, dir.filePath(QStringLiteral("missing/x.out")), table, QString(), &error));
        QVERIFY(error.startsWith(QStringLiteral("文件不能写入")));
    }
    // A target that is a folder: refused, and no temporary file is left beside it.
    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    for (auto format : {GridExport::Format::Excel, GridExport::Format::Text, GridExport::Format::Html}) {
        QString error;
        QVERIFY(!GridExport::write(format, dir.filePath(QStringLiteral("folder")), table, QString(), &error));
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("folder")});
}

void TestGrid::exportThroughTheMenuAction()
{
    std::unique_ptr<ValuesModel> model(awkwardModel());
    DataGrid grid;
    grid.setSourceModel(model.get());
    grid.setColumnVisible(3, false);
    FakePrompt prompt;
    ScriptedDialogs dialogs;
    GridActions actions(grid, prompt, dialogs);
    QTemporaryDir dir;
    auto saveAs = [](const QString &path) {
        return [path](QDialog &d) {
            auto &fd = static_cast<QFileDialog &>(d);
            if (fd.nameFilters() != QStringList{QStringLiteral("Text文件 (*.txt)")} && !path.endsWith(QLatin1String("x")))
                return int(QDialog::Rejected);
            fd.selectFile(path);
            return int(QDialog::Accepted);
        };
    };
    dialogs.scripts << saveAs(dir.filePath(QStringLiteral("out")));
    actions.exportGrid(GridExport::Format::Text);
    QCOMPARE(prompt.last(), QStringLiteral("文件已成功导出."));
    QCOMPARE(prompt.shown.last().icon, Prompt::Icon::Information);
    // Hidden columns are not written; a name typed without an ending gets the format's.
    QVERIFY(readAll(dir.filePath(QStringLiteral("out.txt"))).startsWith(QByteArray("\xEF\xBB\xBF") + QStringLiteral("代号,名称,欠款\r\n").toUtf8()));

    prompt.clear();
    dialogs.scripts << saveAs(dir.filePath(QStringLiteral("none/out.x")));
    actions.exportGrid(GridExport::Format::Excel);
    QCOMPARE(prompt.shown.size(), 1);
    QCOMPARE(prompt.shown.last().icon, Prompt::Icon::Error);
    QVERIFY(prompt.last() != QStringLiteral("文件已成功导出."));

    prompt.clear();
    actions.exportGrid(GridExport::Format::Html); // save dialog cancelled
    QVERIFY(prompt.shown.isEmpty());
}

void TestGrid::sortFilterAndGroup()
{
    ValuesModel model({QStringLiteral("地区"), QStringLiteral("名称"), QStringLiteral("欠款")},
                      {{QStringLiteral("北京"), QStringLiteral("b"), QVariant::fromValue(dec("10"))},
                       {QStringLiteral("上海"), QStringLiteral("a"), QVariant::fromValue(dec("9.5"))},
                       {QStringLiteral("北京"), QStringLiteral("a"), QVariant::fromValue(dec("100"))},
                       {QVariant(), QStringLiteral("c"), QVariant()}});
    GridProxyModel proxy;
    proxy.setSourceModel(&model);
    QCOMPARE(proxy.dataRowsInOrder(), (QVector<int>{0, 1, 2, 3}));

    // Numbers by value (9.5 < 10 < 100), empty first; a second click turns the order.
    proxy.sortBy(2, false);
    QCOMPARE(proxy.dataRowsInOrder(), (QVector<int>{3, 1, 0, 2}));
    proxy.sortBy(2, false);
    QCOMPARE(proxy.dataRowsInOrder(), (QVector<int>{2, 0, 1, 3}));
    // Two keys: region, then name.
    proxy.sortBy(0, false);
    proxy.sortBy(1, true);
    QCOMPARE(proxy.sortKeys().size(), 2);
    const QVector<int> byRegionName = proxy.dataRowsInOrder();
    QCOMPARE(byRegionName.first(), 3);
    QCOMPARE(proxy.mapToSource(proxy.index(0, 1)).row(), 3);
    QVERIFY(byRegionName.indexOf(2) == byRegionName.indexOf(0) - 1); // 北京 a before 北京 b

    // A filter keeps the equal rows; the drop-down lists what the other filters keep.
    proxy.setFilter(0, QStringLiteral("北京"));
    QCOMPARE(proxy.dataRowsInOrder(), (QVector<int>{2, 0}));
    QCOMPARE(proxy.distinctTexts(1), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    QCOMPARE(proxy.distinctTexts(0).size(), 3); // its own filter is not applied to its list
    proxy.setFilter(0, QString());              // blanks
    QCOMPARE(proxy.dataRowsInOrder(), (QVector<int>{3}));
    proxy.clearFilters();
    proxy.setSortKeys({});

    // Grouping: group rows with their counts, data rows below them.
    proxy.addGroupColumn(0);
    QCOMPARE(proxy.rowCount(), 3);
    const QModelIndex g = proxy.index(2, 0);
    QVERIFY(proxy.isGroupRow(g));
    QCOMPARE(proxy.data(g, Qt::DisplayRole).toString(), QStringLiteral("地区 : 北京 (2)"));
    QCOMPARE(proxy.rowCount(g), 2);
    QCOMPARE(proxy.sourceRow(proxy.index(1, 0, g)), 2);
    QCOMPARE(proxy.parent(proxy.index(1, 0, g)), g);
    QCOMPARE(proxy.mapFromSource(model.index(2, 1)), proxy.index(1, 1, g));
    QCOMPARE(proxy.dataRowCount(), 4);
    proxy.setGroupSums({2});
    QCOMPARE(proxy.data(proxy.index(2, 0), Qt::DisplayRole).toString(), QStringLiteral("地区 : 北京 (2)  欠款合计: 110.00"));
    QCOMPARE(proxy.data(proxy.index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("地区 :  (1)  欠款合计: 0.00"));
    proxy.addGroupColumn(1);
    QCOMPARE(proxy.rowCount(proxy.index(2, 0)), 2); // 北京 → a, b
    proxy.setGroupColumns({});
    QCOMPARE(proxy.rowCount(), 4);
    QVERIFY(!proxy.parent(proxy.index(0, 0)).isValid());
}

// Rows passing through a batch at a time: the view is given the batch, the
// rows of export and print are every row, a row asked for is shown with its
// batch, and grouping shows every row in its group.
void TestGrid::rowsShownInBatches()
{
    QList<QVariantList> rows;
    for (int i = 0; i < 10; ++i)
        rows << QVariantList{QString::number(i % 3), QString::number(i)};
    ValuesModel model({QStringLiteral("组"), QStringLiteral("编号")}, rows);
    GridProxyModel proxy;
    proxy.setSourceModel(&model);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    proxy.setRowBatch(4);
    QCOMPARE(proxy.rowCount(), 4);
    QVERIFY(!proxy.index(4, 0).isValid());
    QVERIFY(!proxy.mapFromSource(model.index(9, 1)).isValid());
    QCOMPARE(proxy.dataRowsInOrder().size(), 10);
    QCOMPARE(proxy.dataRowCount(), 10);
    QVERIFY(proxy.hasMoreRows());
    proxy.showMoreRows();
    QCOMPARE(proxy.rowCount(), 8);
    proxy.showRowsUpTo(9);
    QCOMPARE(proxy.rowCount(), 10);
    QVERIFY(!proxy.hasMoreRows());
    QCOMPARE(proxy.mapFromSource(model.index(9, 1)), proxy.index(9, 1));
    proxy.addGroupColumn(0);
    int members = 0;
    for (int g = 0; g < proxy.rowCount(); ++g)
        members += proxy.rowCount(proxy.index(g, 0));
    QCOMPARE(members, 10);
    proxy.setGroupColumns({});
    QCOMPARE(proxy.rowCount(), 4); // arranged anew: the first batch again
    // Rows going, shown or not, leave the batch shown whole.
    model.removeRows(8, 1);
    QCOMPARE(proxy.rowCount(), 4);
    model.removeRows(0, 1);
    QCOMPARE(proxy.rowCount(), 4);
    QCOMPARE(proxy.index(3, 1).data().toString(), QStringLiteral("4"));
    QCOMPARE(proxy.dataRowCount(), 8);
}

void TestGrid::gridColumnsAndCurrentRow()
{
    std::unique_ptr<ValuesModel> model(awkwardModel());
    DataGrid grid;
    grid.resize(600, 300);
    grid.setSourceModel(model.get());
    QSignalSpy moved(&grid, &DataGrid::currentSourceRowChanged);
    grid.setCurrentSourceRow(2);
    QCOMPARE(grid.currentSourceRow(), 2);
    QCOMPARE(moved.last().first().toInt(), 2);
    grid.proxy()->sortBy(0, false);
    grid.proxy()->sortBy(0, false); // descending: 003 first
    grid.setCurrentSourceRow(0);
    QCOMPARE(grid.view()->currentIndex().row(), 2);

    FakePrompt prompt;
    ScriptedDialogs dialogs;
    GridActions actions(grid, prompt, dialogs);
    QMenu menu;
    QAction *name = actions.addColumnItem(&menu, QStringLiteral("N5"), QStringLiteral("名称"), {1});
    QAction *date = actions.addColumnItem(&menu, QStringLiteral("N6"), QStringLiteral("日期"), {3});
    name->trigger();
    QCOMPARE(grid.visibleColumns(), (QList<int>{0, 2, 3}));
    QVERIFY(!name->isChecked());
    QVERIFY(date->isChecked());
    name->trigger();
    QCOMPARE(grid.visibleColumns(), (QList<int>{0, 1, 2, 3}));

    grid.proxy()->addGroupColumn(0);
    grid.collapseAll();
    QVERIFY(!grid.treeView()->isExpanded(grid.proxy()->index(0, 0)));
    grid.expandAll();
    QVERIFY(grid.treeView()->isExpanded(grid.proxy()->index(0, 0)));
    QCOMPARE(grid.table().rowCount(), 3);
}

void TestGrid::printPagesAndHeaders_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pages"); // -1: exactly what one full page and one more row need
    QTest::newRow("one row") << 1 << 1;
    QTest::newRow("one full page") << -1 << 1;
    QTest::newRow("a row more") << -2 << 2;
    QTest::newRow("1000 rows") << 1000 << -3;
}

void TestGrid::printPagesAndHeaders()
{
    QFETCH(int, rows);
    QFETCH(int, pages);
    GridPrintSettings settings;
    settings.title = QStringLiteral("客户档案表");
    std::unique_ptr<ValuesModel> probe(numberedModel(1));
    const int firstPage = GridPrintLayout(GridTable(probe.get(), {0, 1, 2}, {0}), settings).rowsOnFirstPage();
    QVERIFY(firstPage > 20);
    if (rows == -1)
        rows = firstPage;
    if (rows == -2)
        rows = firstPage + 1;
    std::unique_ptr<ValuesModel> model(numberedModel(rows));
    QVector<int> all(rows);
    std::iota(all.begin(), all.end(), 0);
    GridPrintLayout layout(GridTable(model.get(), {0, 1, 2}, all), settings);
    if (pages == -3)
        pages = 1 + (rows - layout.rowsOnFirstPage() + layout.rowsPerPage() - 1) / layout.rowsPerPage();
    QCOMPARE(layout.pageCount(), pages);
    QCOMPARE(layout.headerLeftText(0), QStringLiteral("【Tevaro软件】"));
    QCOMPARE(layout.headerRightText(pages - 1), QStringLiteral("第%1页共%1页").arg(pages));
    int total = 0;
    for (int p = 0; p < pages; ++p)
        total += layout.rowCountOf(p);
    QCOMPARE(total, rows);
    QVERIFY(layout.rowsPerPage() > layout.rowsOnFirstPage()); // the title only on the first page
    // Letter with 12.7 mm margins; columns fitted to the printable width.
    QCOMPARE(qRound(layout.sheetSize().width()), 816);
    double width = 0;
    for (double w : layout.columnWidths())
        width += w;
    QCOMPARE(qRound(width), qRound(816 - 2 * 12.7 * 96 / 25.4));
}

void TestGrid::previewWritesPdf()
{
    std::unique_ptr<ValuesModel> model(numberedModel(1000));
    QVector<int> all(1000);
    std::iota(all.begin(), all.end(), 0);
    GridPrintSettings settings;
    settings.title = QStringLiteral("货品档案表");
    FakePrompt prompt;
    ScriptedDialogs dialogs;
    GridPreviewDialog preview(GridPrintLayout(GridTable(model.get(), {0, 1, 2}, all), settings), dialogs, prompt);
    preview.showPage(3);
    QCOMPARE(preview.currentPage(), 3);
    QPixmap shot = preview.grab(); // paints only the page shown
    QVERIFY(!shot.isNull());
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("grid.pdf"));
    QString error;
    QVERIFY2(preview.writePdf(pdf, &error), qPrintable(error));
    const QByteArray bytes = readAll(pdf);
    QVERIFY(bytes.startsWith("%PDF"));
    QCOMPARE(int(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page ")
                 + bytes.count("/Type /Page/")),
             preview.layout().pageCount());
}

// Whether a column is given a width or fitted to its values, its caption is
// read whole between the sort mark and the filter button.
void TestGrid::captionsStayWholeBesideTheFilterButton()
{
    QStandardItemModel model(1, 3);
    model.setHorizontalHeaderLabels({QStringLiteral("总金额"), QStringLiteral("业务员名称"), QStringLiteral("单据状态")});
    for (int c = 0; c < 3; ++c)
        model.setItem(0, c, new QStandardItem(QStringLiteral("1")));
    GridProxyModel proxy;
    proxy.setSourceModel(&model);
    QTableView fitted;
    fitted.setModel(&proxy);
    GridHeader *header = GridHeader::install(&fitted, &proxy);
    fitted.resizeColumnsToContents();
    DataGrid given;
    given.setSourceModel(&model);
    for (int c = 0; c < 3; ++c)
        given.setColumnWidth(c, 30);
    const QFontMetrics fm(header->font());
    for (int c = 0; c < 3; ++c) {
        const int least = fm.horizontalAdvance(model.headerData(c, Qt::Horizontal).toString()) + 2 * 17;
        QVERIFY2(fitted.columnWidth(c) > least, qPrintable(model.headerData(c, Qt::Horizontal).toString()));
        QVERIFY2(given.columnWidth(c) > least, qPrintable(model.headerData(c, Qt::Horizontal).toString()));
    }
}

// A footer figure under a column scrolled partly out of sight stands whole at
// the edge of the part in sight (drawn at the column's far edge, out of sight,
// it showed nothing or its first digits), for both grids with a footer.
void TestGrid::footerFigureOfAPartlyShownColumn()
{
    QStandardItemModel model(2, 4);
    model.setHorizontalHeaderLabels({QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙"), QStringLiteral("丁")});
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c)
            model.setItem(r, c, new QStandardItem(QStringLiteral("2283.95")));
    const auto check = [](QAbstractItemView *view, QWidget *grid, int column) {
        grid->resize(460, 200);
        grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid));
        auto *footer = grid->findChild<QWidget *>(QStringLiteral("footer"));
        QVERIFY(footer && footer->isVisible());
        // Dark pixels of the footer between two of its x positions.
        const auto ink = [footer](int from, int to) {
            const QImage image = footer->grab().toImage();
            int n = 0;
            for (int y = 2; y < image.height(); ++y)
                for (int x = qMax(0, from); x < qMin(image.width(), to); ++x)
                    n += qGray(image.pixel(x, y)) < 128;
            return n;
        };
        QScrollBar *bar = view->horizontalScrollBar();
        const int origin = footer->mapFromGlobal(view->viewport()->mapToGlobal(QPoint(0, 0))).x();
        const int shown = view->viewport()->width();
        bar->setValue(bar->maximum()); // the column in sight whole
        QCoreApplication::processEvents();
        const int whole = ink(0, footer->width());
        QVERIFY(whole > 0);
        bar->setValue(0);               // its far part out of sight
        QCoreApplication::processEvents();
        const int left = origin + view->visualRect(view->model()->index(0, column)).left();
        QVERIFY(left > origin && left + 80 < origin + shown);
        QVERIFY(view->visualRect(view->model()->index(0, column)).right() > shown);
        QCOMPARE(ink(left, origin + shown), whole);
        QCOMPARE(ink(origin + shown, footer->width()), 0); // nothing under the scroll bar
    };

    DataGrid data;
    data.setSourceModel(&model);
    for (int c = 0; c < 4; ++c)
        data.setColumnWidth(c, 160);
    data.setFooterText(2, QStringLiteral("4567.90"));
    check(data.view(), &data, 2);

    LineGrid lines;
    lines.setModel(&model);
    lines.setColumnsFitted(false);
    for (int c = 0; c < 4; ++c)
        lines.setColumnWidth(c, 160);
    lines.setFooterSum(2);
    QCOMPARE(lines.footerText(2), QStringLiteral("4567.90"));
    check(&lines, &lines, 2);
}

// Columns that come at the header's default width (query windows give none)
// are widened to their caption and to the codes and figures of the rows on
// screen, also those scrolled into sight later; words may still be elided.
void TestGrid::shownCodesFiguresAndCaptionsAreWhole()
{
    const QString name = QString(60, QChar(0x540D)); // wider than the grid leaves it
    QStandardItemModel model(200, 3);
    model.setHorizontalHeaderLabels({QStringLiteral("条形码"), QStringLiteral("含税进价金额"), QStringLiteral("名称")});
    for (int r = 0; r < 200; ++r) {
        model.setItem(r, 0, new QStandardItem(r < 150 ? QStringLiteral("6900000001") : QStringLiteral("690000000012345678")));
        auto *figure = new QStandardItem(QStringLiteral("1.00"));
        figure->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        model.setItem(r, 1, figure);
        model.setItem(r, 2, new QStandardItem(name));
    }
    model.item(3, 1)->setText(QStringLiteral("-12345678901.25"));
    DataGrid grid;
    grid.setSourceModel(&model);
    grid.resize(600, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QCoreApplication::processEvents();
    QAbstractItemView *view = grid.view();
    const QFontMetrics fm(view->font());
    QVERIFY(grid.columnWidth(0) > fm.horizontalAdvance(QStringLiteral("6900000001")));
    QVERIFY(grid.columnWidth(0) < fm.horizontalAdvance(QStringLiteral("690000000012345678"))); // not on screen yet
    QVERIFY(grid.columnWidth(1) > fm.horizontalAdvance(QStringLiteral("-12345678901.25")));
    QVERIFY(grid.columnWidth(1) >= grid.header()->captionWidth(1));
    QVERIFY(grid.columnWidth(2) < fm.horizontalAdvance(name));
    view->scrollToBottom();
    QCoreApplication::processEvents();
    QVERIFY(grid.columnWidth(0) > fm.horizontalAdvance(QStringLiteral("690000000012345678")));
}

void TestGrid::wideColumnsGiveWayFirst()
{
    ValuesModel model({QStringLiteral("代号"), QStringLiteral("名称"), QStringLiteral("地址"), QStringLiteral("备注")},
                      {{QStringLiteral("10001"), QString(80, QChar(0x540D)), QString(60, QChar(0x5740)),
                        QString(60, QChar(0x5907))}});
    GridPrintSettings natural;
    natural.fitToWidth = false;
    const QList<double> own = GridPrintLayout(GridTable(&model, {0, 1, 2, 3}, {0}), natural).columnWidths();
    const QList<double> fitted = GridPrintLayout(GridTable(&model, {0, 1, 2, 3}, {0}), GridPrintSettings()).columnWidths();
    QCOMPARE(fitted[0], own[0]);          // the code keeps its width
    QVERIFY(fitted[1] < own[1]);
    QCOMPARE(fitted[1], fitted[3]);       // the wide ones share the rest
    QCOMPARE(qRound(fitted[0] + fitted[1] + fitted[2] + fitted[3]), qRound(816 - 2 * 12.7 * 96 / 25.4));
}

void TestGrid::headerClicksAndGroupPanelDrops()
{
    std::unique_ptr<ValuesModel> model(awkwardModel());
    DataGrid grid;
    grid.resize(700, 300);
    grid.setSourceModel(model.get());
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    GridHeader *header = grid.header();
    auto clickHeader = [header](int column, Qt::KeyboardModifiers keys = {}) {
        const QPoint at(header->sectionViewportPosition(column) + 8, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, keys, at);
    };
    clickHeader(2);                        // 欠款 ascending
    clickHeader(0, Qt::ShiftModifier);     // then 代号
    QCOMPARE(grid.proxy()->sortKeys(), (QList<GridProxyModel::SortKey>{{2, Qt::AscendingOrder}, {0, Qt::AscendingOrder}}));
    QCOMPARE(grid.proxy()->dataRowsInOrder(), (QVector<int>{2, 1, 0}));
    clickHeader(2, Qt::ControlModifier);   // 欠款 out again
    QCOMPARE(grid.proxy()->sortKeys(), (QList<GridProxyModel::SortKey>{{0, Qt::AscendingOrder}}));

    // A header dropped on the group panel groups by its column; its button ungroups.
    QMimeData mime;
    mime.setData(GridHeader::columnMimeType(), "3");
    QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(grid.groupPanel(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::MoveAction, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(grid.groupPanel(), &drop);
    QCOMPARE(grid.proxy()->groupColumns(), QList<int>{3});
    QCOMPARE(grid.proxy()->rowCount(), 2); // 2026-03-01 and the empty dates
    QVERIFY(grid.treeView()->isFirstColumnSpanned(0, {}));
    auto *ungroup = grid.groupPanel()->findChild<QToolButton *>(QStringLiteral("groupColumn3"));
    QVERIFY(ungroup);
    ungroup->click();
    QVERIFY(grid.proxy()->groupColumns().isEmpty());
    QCOMPARE(grid.proxy()->rowCount(), 3);
}

// Ungrouped, only the rows in sight are laid out: a sort over many rows asks
// the model about some rows of the first screen, not every row (a tree view
// asked each row whether it could have children, on every sort and reset).
void TestGrid::ungroupedRowsAreLaidOutOnlyInSight()
{
    struct Counted : ValuesModel
    {
        using ValuesModel::ValuesModel;
        mutable int asked = 0;
        Qt::ItemFlags flags(const QModelIndex &i) const override
        {
            ++asked;
            return ValuesModel::flags(i);
        }
    };
    QList<QVariantList> rows;
    for (int i = 0; i < 20000; ++i)
        rows.append({QString::number(90000 - i), QStringLiteral("货品%1").arg(i)});
    Counted model({QStringLiteral("代号"), QStringLiteral("名称")}, rows);
    DataGrid grid;
    grid.resize(600, 300);
    grid.setSourceModel(&model);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QCoreApplication::processEvents();
    model.asked = 0;
    grid.proxy()->sortBy(0, false);
    grid.grab();
    QCoreApplication::processEvents();
    QCOMPARE(grid.proxy()->index(0, 0).data().toString(), QStringLiteral("70001"));
    QVERIFY2(model.asked < 1000, qPrintable(QString::number(model.asked)));
}

// A source that reads its rows in blocks and keeps a few of them (as the
// archive lists' block model does) is read block by block when its rows are
// grouped and the groups are shown: members of a group lie scattered over
// the source, and reading them in the order shown (to group them, to add up
// their sums, to fit the first column to a thousand of them) read a block
// for nearly every row - seconds over 20,000 goods.
void TestGrid::groupingReadsEachBlockOnce()
{
    constexpr int blockSize = 50;
    struct Blocks : ValuesModel
    {
        using ValuesModel::ValuesModel;
        mutable QList<int> kept; // most recently read last
        mutable int read = 0;
        QVariant data(const QModelIndex &i, int role) const override
        {
            const int block = i.row() / blockSize;
            if (!kept.removeOne(block)) {
                ++read;
                if (kept.size() == 2)
                    kept.removeFirst();
            }
            kept.append(block);
            return ValuesModel::data(i, role);
        }
    };
    const int rows = 3000, groups = 20;
    QList<QVariantList> values;
    for (int i = 0; i < rows; ++i)
        values.append({QStringLiteral("C%1").arg(i % groups, 2, 10, QLatin1Char('0')), QStringLiteral("货品%1").arg(i),
                       QVariant::fromValue(Decimal(i))});
    Blocks model({QStringLiteral("类别"), QStringLiteral("名称"), QStringLiteral("数量")}, values);
    DataGrid grid;
    grid.resize(600, 300);
    grid.setSourceModel(&model);
    grid.proxy()->setGroupSums({2});
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QCoreApplication::processEvents();
    model.read = 0;
    grid.proxy()->addGroupColumn(0);
    grid.grab();
    QCoreApplication::processEvents();
    // Once through the source, and the rows in sight.
    QVERIFY2(model.read <= 2 * rows / blockSize + 50, qPrintable(QString::number(model.read)));
    // The same groups: in order, counted and summed, members in the source's order.
    GridProxyModel *proxy = grid.proxy();
    QCOMPARE(proxy->rowCount(), groups);
    const QModelIndex first = proxy->index(0, 0), last = proxy->index(groups - 1, 0);
    QCOMPARE(first.data().toString(), QStringLiteral("类别 : C00 (150)  数量合计: 223500.00"));
    QCOMPARE(last.data().toString(), QStringLiteral("类别 : C19 (150)  数量合计: 226350.00"));
    QCOMPARE(proxy->sourceRow(proxy->index(0, 0, first)), 0);
    QCOMPARE(proxy->sourceRow(proxy->index(149, 0, last)), rows - 1);
    QVERIFY(grid.treeView()->isExpanded(last));

    // Painting the same screen again reads nothing; a screen further down
    // reads at most a block per row come into sight; a value the source
    // changes is shown changed.
    QTreeView *tree = grid.treeView();
    model.read = 0;
    grid.grab();
    QCOMPARE(model.read, 0);
    const int inSight = tree->viewport()->height() / tree->visualRect(proxy->index(0, 0, first)).height() + 1;
    QVERIFY(inSight > 3);
    tree->verticalScrollBar()->setValue(tree->verticalScrollBar()->value() + tree->verticalScrollBar()->pageStep());
    grid.grab();
    QVERIFY2(model.read > 0 && model.read <= inSight, qPrintable(QString::number(model.read)));
    model.read = 0;
    grid.grab();
    QCOMPARE(model.read, 0);
    const QModelIndex shown = tree->indexAt(QPoint(5, tree->viewport()->height() / 2)).siblingAtColumn(1);
    const int row = proxy->sourceRow(shown);
    QVERIFY(row >= 0);
    model.setValue(row, 1, QStringLiteral("改过的名称"));
    QCOMPARE(shown.data().toString(), QStringLiteral("改过的名称"));
}

// Grouped rows are shown in a tree, ungrouped ones in a table again: the
// columns stay as the user left them (widths, order, a hidden column with the
// width it comes back with), rows are as high, the current row is reported
// from either view (Home and End go to the first and last row in both, Left
// and Right leave the current cell; the focus passes on without making a row
// current) and the grid's context menu is asked for from either.
void TestGrid::columnsAndCurrentRowStayAcrossGrouping()
{
    std::unique_ptr<ValuesModel> model(awkwardModel());
    DataGrid grid;
    grid.resize(700, 300);
    grid.setSourceModel(model.get());
    grid.setContextMenuPolicy(Qt::CustomContextMenu);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy moved(&grid, &DataGrid::currentSourceRowChanged);
    QSignalSpy menu(&grid, &QWidget::customContextMenuRequested);
    const auto askForMenu = [&grid] {
        QWidget *rows = grid.view()->viewport();
        QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(5, 5), rows->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(rows, &e);
    };
    QAbstractItemView *flat = grid.view();
    grid.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&grid));
    flat->setFocus();
    grid.setColumnWidth(1, 230);
    grid.setColumnWidth(3, 170);
    grid.setColumnVisible(3, false);
    grid.header()->moveSection(2, 0);
    const int rowHeight = flat->visualRect(grid.proxy()->index(0, 0)).height();
    QVERIFY(rowHeight > 0);

    grid.proxy()->setGroupColumns({0});
    QCOMPARE(grid.view(), static_cast<QAbstractItemView *>(grid.treeView()));
    QVERIFY(grid.treeView()->isVisible() && !flat->isVisible());
    // The focus passes on without making a row current.
    QVERIFY(grid.treeView()->hasFocus());
    QCOMPARE(grid.currentSourceRow(), -1);
    QVERIFY(moved.isEmpty());
    QCOMPARE(grid.visibleColumns(), (QList<int>{2, 0, 1}));
    QCOMPARE(grid.columnWidth(1), 230);
    const QModelIndex member = grid.proxy()->index(0, 0, grid.proxy()->index(0, 0));
    QCOMPARE(grid.treeView()->visualRect(member).height(), rowHeight);
    grid.setCurrentSourceRow(2);
    QCOMPARE(grid.currentSourceRow(), 2);
    QCOMPARE(moved.last().first().toInt(), 2);
    askForMenu();
    QCOMPARE(menu.count(), 1);
    grid.setColumnVisible(3, true);
    QCOMPARE(grid.columnWidth(3), 170);
    grid.setColumnWidth(3, 180);
    grid.setColumnVisible(3, false);

    const int movedBefore = moved.count();
    grid.proxy()->setGroupColumns({});
    QCOMPARE(grid.view(), flat);
    QVERIFY(flat->isVisible() && !grid.treeView()->isVisible());
    QVERIFY(flat->hasFocus());
    QCOMPARE(moved.count(), movedBefore);
    QCOMPARE(grid.visibleColumns(), (QList<int>{2, 0, 1}));
    QCOMPARE(grid.columnWidth(1), 230);
    QCOMPARE(flat->visualRect(grid.proxy()->index(1, 0)).height(), rowHeight);
    grid.setCurrentSourceRow(1);
    QCOMPARE(grid.currentSourceRow(), 1);
    QCOMPARE(moved.last().first().toInt(), 1);
    QTest::keyClick(flat, Qt::Key_End); // to the last row, as in the tree
    QCOMPARE(grid.currentSourceRow(), 2);
    QTest::keyClick(flat, Qt::Key_Home);
    QCOMPARE(grid.currentSourceRow(), 0);
    const int column = flat->currentIndex().column();
    QTest::keyClick(flat, Qt::Key_Right); // scrolls; the current cell stays
    QCOMPARE(flat->currentIndex().column(), column);
    QCOMPARE(grid.currentSourceRow(), 0);
    askForMenu();
    QCOMPARE(menu.count(), 2);
    grid.setColumnVisible(3, true);
    QCOMPARE(grid.columnWidth(3), 180);
}

// Figures and codes are measured to be shown whole, words not; a text is
// measured again in another font.
void TestGrid::wholeTextWidths()
{
    QStandardItemModel model(1, 4);
    auto *figure = new QStandardItem(QStringLiteral("1234.50"));
    figure->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    model.setItem(0, 0, figure);
    model.setItem(0, 1, new QStandardItem(QStringLiteral("A-100")));
    model.setItem(0, 2, new QStandardItem(QStringLiteral("可口可乐 330ml")));
    QFont small;
    small.setPixelSize(10);
    QFont large;
    large.setPixelSize(30);
    CellWidthMeasurer measure;
    const struct
    {
        int column;
        bool whole;
    } cases[] = {{0, true}, {1, true}, {2, false}, {3, false}};
    for (const auto &c : cases) {
        const QModelIndex cell = model.index(0, c.column);
        const int expected = c.whole ? QFontMetrics(small).horizontalAdvance(cell.data().toString()) : 0;
        QCOMPARE(measure.wholeAdvance(cell, small), expected);
    }
    const int inSmall = measure.advance(small, QStringLiteral("1234.50"));
    QVERIFY(measure.advance(large, QStringLiteral("1234.50")) > 2 * inSmall);
    QCOMPARE(measure.advance(small, QStringLiteral("1234.50")), inSmall);
}

QTEST_MAIN(TestGrid)
#include "tst_grid.moc"
