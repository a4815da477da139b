/*
 * Drives the master-data archive windows against a live database, checking both the widgets and
 * the stored rows. Each test builds a Fixture, which is a Workstation seeded with the rows from
 * masters() plus any extra SQL. It opens list or edit windows over that workstation's context and
 * works them through buttons, menu actions, key clicks and typed text. Prompts and dialogs are
 * scripted through the fixture: answers go into prompt.answers and dialog scripts into
 * dialogs.scripts before the action that needs them. Afterwards prompt.shown and dialogs.ran tell
 * what appeared. Data-driven tests pair each slot with a _data slot whose columns QFETCH reads
 * back.
 */
#include "ArchiveEditWindow.h"
#include "ArchiveEditor.h"
#include "ArchiveGridModel.h"
#include "ArchiveKinds.h"
#include "ArchiveListWindow.h"
#include "GridHeader.h"
#include "ArchiveTable.h"
#include "BusyRetry.h"
#include "ChooserDialog.h"
#include "DataGrid.h"
#include "GridPreviewDialog.h"
#include "GridProxyModel.h"
#include "KitPickerDialog.h"
#include "KitRecipeWindow.h"
#include "PdfTextReader.h"
#include "QueryRowsModel.h"
#include "Workstation.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

using namespace tevaro;
using namespace tevaro::test;

namespace {

// Seed rows that every Fixture starts from: one category, region 1 with child region 2 (sjdqid 1),
// one department, warehouses 01 and 02, one supplier and one staff member. There are two
// customers, and only K01 carries a balance (ye 5). There are four goods: A1 and A2 plain, K9 a
// kit (zhsp 1) and Z9 out of use (sybz 0). Later expectations count on these codes, for example
// four goods and two customers.
QStringList masters()
{
    return {QStringLiteral("INSERT INTO LBDA (lbid, lbname) VALUES (1, '饮料')"),
            QStringLiteral("INSERT INTO DQDA (dqid, dqname) VALUES (1, '华东')"),
            QStringLiteral("INSERT INTO DQDA (dqid, dqname, sjdqid) VALUES (2, '上海', 1)"),
            QStringLiteral("INSERT INTO BMDA (bmname) VALUES ('销售部')"),
            QStringLiteral("INSERT INTO CKDA (code, name) VALUES ('01', '主仓')"),
            QStringLiteral("INSERT INTO CKDA (code, name) VALUES ('02', '分仓')"),
            QStringLiteral("INSERT INTO GHSDA (code, name, dq) VALUES ('G01', '供应商甲', '华东')"),
            QStringLiteral("INSERT INTO RYDA (code, name, bm) VALUES ('01', '张三', '销售部')"),
            QStringLiteral("INSERT INTO KHDA (code, name, dq, ye) VALUES ('K01', '客户甲', '华东', 5)"),
            QStringLiteral("INSERT INTO KHDA (code, name, dq) VALUES ('K02', '客户乙', '上海')"),
            QStringLiteral("INSERT INTO SPDA (code, name, lb, mainghs, jhj, zhsp, sybz) VALUES ('A1', '可乐', '饮料', 'G01', 2, 0, 1)"),
            QStringLiteral("INSERT INTO SPDA (code, name, lb, zhsp, sybz) VALUES ('A2', '雪碧', '饮料', 0, 1)"),
            QStringLiteral("INSERT INTO SPDA (code, name, lb, zhsp, sybz) VALUES ('K9', '礼盒', '饮料', 1, 1)"),
            QStringLiteral("INSERT INTO SPDA (code, name, lb, zhsp, sybz) VALUES ('Z9', '停售', '饮料', 0, 0)")};
}

// Workstation seeded with masters() followed by the extra statements, so extras may update or
// refer to seed rows, as the UPDATE of staff 01 in staffCopyKeepsAnEmptyDate does.
struct Fixture : Workstation
{
    // With no extra statements the database holds only the seed rows.
    explicit Fixture(const QStringList &extra = {}) : Workstation(masters() + extra) {}

    // The caller owns the window, and it is destroyed when the unique_ptr leaves scope.
    std::unique_ptr<ArchiveListWindow> open(const ArchiveListKind &kind)
    {
        return std::make_unique<ArchiveListWindow>(kind, context());
    }
    // Both helpers read the first value of the query through account.scalar; count converts with
    // toInt, so a NULL or non-numeric result reads as 0.
    int count(const QString &sql, const QVariantList &params = {}) { return account.scalar(sql, params).toInt(); }
    QString text(const QString &sql, const QVariantList &params = {}) { return account.scalar(sql, params).toString(); }
};

// Fills an edit-window box the way typing would; QVERIFY here only returns from this helper, so a
// box that is no QLineEdit fails the test while the caller goes on.
void type(QWidget *box, const QString &text)
{
    // Comes back null for combo boxes and other non-line-edit widgets.
    auto *e = qobject_cast<QLineEdit *>(box);
    QVERIFY(e);
    // As typed: the box's own text signals, then leaving the box.
    e->setText(text);
    // setText alone never emits textEdited, so the signal is emitted by hand for the window to
    // treat the change as typed input.
    Q_EMIT e->textEdited(text);
    Q_EMIT e->editingFinished();
}

} // namespace

// QTest runs these slots in declaration order, and each *_data slot supplies the rows of the slot
// of the same name without the suffix.
class TestArchives : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before every other slot, so the backend requirement is checked before any Fixture
    // opens a database.
    void initTestCase() { TEVARO_REQUIRE_BACKEND(); }
    void listsOpenWithTheirColumns();
    void deleteAsksAndKeepsRowsInUse_data();
    void deleteAsksAndKeepsRowsInUse();
    void deleteWaitsForAWriterInFlight_data();
    void deleteWaitsForAWriterInFlight();
    void showItemTogglesItsOwnColumn();
    void inPlaceEditWritesAndBalanceStaysReadOnly();
    void newCodeSkipsTakenCodes();
    void saveChecksAndDuplicates_data();
    void saveChecksAndDuplicates();
    void staffCopyKeepsAnEmptyDate();
    void closingCancelsAPendingChange();
    void regionChooserFromTheBox();
    void goodsCodeCopyAndNetPrice();
    void figuresStandRight_data();
    void figuresStandRight();
    void netCostPrice_data();
    void netCostPrice();
    void kitRecipes();
    void componentPickerByClicksAndKeys();
    void listPreviewPdfReadsAsPrinted();
};

// Opens every archive list kind and checks its title, column count, first header and column
// widths, plus the delete and print buttons; it then spot-checks goods, staff and members lists.
void TestArchives::listsOpenWithTheirColumns()
{
    // Long telephone, fax and identity numbers give the width checks on those columns real values
    // to measure.
    Fixture f({QStringLiteral("INSERT INTO KHDA (code, name, lxdh, cz) VALUES ('K03', '客户丙', '0512-62904912', "
                              "'0512-62904913')"),
               QStringLiteral("INSERT INTO RYDA (code, name, dh, sfzhm) VALUES ('02', '李四', '0755-65812300', "
                              "'31011219780808086X')")});
    for (const ArchiveListKind *kind : ArchiveKinds::all()) {
        auto list = f.open(*kind);
        QCOMPARE(list->windowTitle(), kind->caption);
        // The proxy shows exactly the kind's columns, none added or dropped.
        QCOMPARE(list->grid()->proxy()->columnCount(), kind->columns.size());
        QCOMPARE(list->grid()->view()->model()->headerData(0, Qt::Horizontal).toString(), kind->columns[0].caption);
        // Every caption reads whole beside its filter button, and so do
        // telephone numbers and identity numbers.
        const QFontMetrics header(list->grid()->header()->font());
        const QFontMetrics cells(list->grid()->view()->font());
        for (int c = 0; c < kind->columns.size(); ++c) {
            const int width = list->grid()->columnWidth(c);
            // A column must be wider than its caption plus 34 pixels; a caption 60 pixels wide
            // needs a width above 94.
            QVERIFY2(width > header.horizontalAdvance(kind->columns[c].caption) + 2 * 17,
                     qPrintable(kind->caption + QLatin1Char('/') + kind->columns[c].caption));
            for (int r = 0; r < list->grid()->proxy()->rowCount(); ++r) {
                const QString value = list->grid()->proxy()->index(r, c).data().toString();
                // Only these four fields are measured cell by cell, each needing 8 pixels to
                // spare; other columns may clip their values.
                if (QStringList{"lxdh", "cz", "dh", "sfzhm"}.contains(kind->columns[c].field))
                    QVERIFY2(width > cells.horizontalAdvance(value) + 8, qPrintable(value));
            }
        }
        // 删除 follows the row count; 打印 opens the archive's print dialog.
        QCOMPARE(list->button(QStringLiteral("BitBtn3"))->isEnabled(), list->table().count() > 0);
        // Print stays enabled even on an empty list, unlike delete.
        QVERIFY(list->button(QStringLiteral("BitBtn4"))->isEnabled());
        // Cleared so that the comparison below sees only the dialog this click opens.
        f.dialogs.ran.clear();
        QTest::mouseClick(list->button(QStringLiteral("BitBtn4")), Qt::LeftButton);
        QCOMPARE(f.dialogs.ran, QStringList{kind->printDialog});
    }
    // All four seed goods are listed, including the kit K9 and the out-of-use Z9.
    auto goods = f.open(ArchiveKinds::goods());
    QCOMPARE(goods->table().count(), 4);
    // The supplier's name comes with the row.
    QCOMPARE(goods->grid()->view()->model()->index(0, 7).data().toString(), QStringLiteral("供应商甲"));
    // Check columns are exported as their mark.
    auto staff = f.open(ArchiveKinds::staff());
    // Row 0 is staff member 01, and column 12 is read through the grid's table as exported text.
    QCOMPARE(staff->grid()->table().text(0, 12), QStringLiteral("√"));
    auto members = f.open(ArchiveKinds::members());
    // The members archive has no seed rows, so delete starts disabled.
    QVERIFY(!members->button(QStringLiteral("BitBtn3"))->isEnabled()); // empty archive
    // The members popup offers the Excel1 action but no N3 submenu.
    QVERIFY(members->popupMenu()->findChild<QAction *>(QStringLiteral("Excel1")));
    QVERIFY(!members->popupMenu()->findChild<QMenu *>(QStringLiteral("N3")));
}

// Each row gives the kind, the code to delete, optional SQL that makes the row used, the answer to
// the confirmation, the expected question and whether the row must be gone.
void TestArchives::deleteAsksAndKeepsRowsInUse_data()
{
    QTest::addColumn<const ArchiveListKind *>("kind");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("use");     // what names the row before the delete
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("deleted");
    // A shipment header naming customer K01, warehouse 01 and staff 01; it serves both the
    // customer and the warehouse cases.
    const QString inSales = QStringLiteral("INSERT INTO XSCH001 (code, KH, ck, ywy) VALUES ('X1', 'K01', '01', '01')");
    // Answering No leaves the row with only the one confirmation shown.
    QTest::newRow("No keeps the customer") << &ArchiveKinds::customers() << "K01" << "" << false
                                           << "真的要删除客户档案吗?  代号:K01 名称:客户甲" << false;
    QTest::newRow("customer on a shipment") << &ArchiveKinds::customers() << "K01" << inSales << true
                                            << "真的要删除客户档案吗?  代号:K01 名称:客户甲" << false;
    QTest::newRow("free customer") << &ArchiveKinds::customers() << "K01" << "" << true
                                   << "真的要删除客户档案吗?  代号:K01 名称:客户甲" << true;
    // The line needs its header X1, which the test body inserts first whenever use mentions
    // XSCH002.
    QTest::newRow("goods on a line") << &ArchiveKinds::goods() << "A1"
                                     << "INSERT INTO XSCH002 (code, spcode, sl) VALUES ('X1', 'A1', 1)" << true
                                     << "真的要删除仓库档案吗?  代号:A1 名称:可乐" << false;
    QTest::newRow("goods in a kit") << &ArchiveKinds::goods() << "A1"
                                    << "INSERT INTO ZHSPDA (code, spcode, sl) VALUES ('K9', 'A1', 1)" << true
                                    << "真的要删除仓库档案吗?  代号:A1 名称:可乐" << false;
    // The update can only block the delete if a stock row for A1 in warehouse 02 already exists;
    // the next case shows that stock rows left at zero do not block it.
    QTest::newRow("goods in stock") << &ArchiveKinds::goods() << "A1"
                                    << "UPDATE SPKCDA SET kcsl = 2 WHERE spcode = 'A1' AND ckcode = '02'" << true
                                    << "真的要删除仓库档案吗?  代号:A1 名称:可乐" << false;
    QTest::newRow("goods with zero stock rows") << &ArchiveKinds::goods() << "A1" << "" << true
                                                << "真的要删除仓库档案吗?  代号:A1 名称:可乐" << true;
    // A till's warehouse row naming 02 keeps that warehouse.
    QTest::newRow("tills' warehouse") << &ArchiveKinds::warehouses() << "02" << "INSERT INTO POSCK (code) VALUES ('02')"
                                      << true << "真的要删除仓库档案吗?  代号:02 名称:分仓" << false;
    // inSales names warehouse 01, so that one is in use.
    QTest::newRow("warehouse of a document") << &ArchiveKinds::warehouses() << "01" << inSales << true
                                             << "真的要删除仓库档案吗?  代号:01 名称:主仓" << false;
    QTest::newRow("free warehouse") << &ArchiveKinds::warehouses() << "02" << "" << true
                                    << "真的要删除仓库档案吗?  代号:02 名称:分仓" << true;
}

// Seeds the usage, makes the code current, clicks delete with one queued answer, then checks the
// prompts, the database and the list count.
void TestArchives::deleteAsksAndKeepsRowsInUse()
{
    QFETCH(const ArchiveListKind *, kind);
    QFETCH(QString, code);
    QFETCH(QString, use);
    QFETCH(bool, answer);
    QFETCH(QString, question);
    QFETCH(bool, deleted);
    Fixture f;
    // The goods-line case needs the shipment header X1, inserted here so that use stays a single
    // statement.
    if (use.contains(QLatin1String("XSCH002")))
        QVERIFY(f.account.exec(QStringLiteral("INSERT INTO XSCH001 (code, KH, ck, ywy) VALUES ('X1', 'K01', '01', '01')")));
    if (!use.isEmpty())
        QVERIFY(f.account.exec(use));
    auto list = f.open(*kind);
    // locate makes the row current, so BitBtn3 acts on it.
    QVERIFY(list->table().locate(QStringLiteral("code"), code));
    // Row count before the delete, compared below against rows - 1 or rows.
    const int rows = list->table().count();
    // One answer for the confirmation question.
    f.prompt.answers << answer;
    QTest::mouseClick(list->button(QStringLiteral("BitBtn3")), Qt::LeftButton);
    // The first prompt is always the confirmation with code and name, asked as a question.
    QCOMPARE(f.prompt.shown.first().text, question);
    QCOMPARE(f.prompt.shown.first().icon, Prompt::Icon::Question);
    const QString table = kind->table;
    // Counts the code in the kind's own table: 0 when deleted, 1 when kept.
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE code = ?").arg(table), {code}), deleted ? 0 : 1);
    QCOMPARE(list->table().count(), deleted ? rows - 1 : rows);
    // A Yes that still kept the row adds a second prompt, the in-use warning; No, or a delete that
    // went through, shows exactly one prompt.
    if (answer && !deleted) {
        QCOMPARE(f.prompt.last(), QStringLiteral("某些档案正在使用中,不能删除."));
        QCOMPARE(f.prompt.shown.last().icon, Prompt::Icon::Warning);
    } else {
        QCOMPARE(f.prompt.shown.size(), 1);
    }
    // Deleting goods also removes its stock rows in SPKCDA.
    if (deleted && kind == &ArchiveKinds::goods())
        QCOMPARE(f.count("SELECT COUNT(*) FROM SPKCDA WHERE spcode = ?", {code}), 0);
}

// The writes run inside an open transaction on a second connection, so they hold their locks while
// the delete is tried.
void TestArchives::deleteWaitsForAWriterInFlight_data()
{
    QTest::addColumn<const ArchiveListKind *>("kind");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("writes"); // another workstation's, not yet committed
    // The shipment line needs its header, so both rows go into the same transaction.
    QTest::newRow("goods on a line being saved")
        << &ArchiveKinds::goods() << "A2"
        << QStringList{QStringLiteral("INSERT INTO XSCH001 (code, KH, ck, ywy) VALUES ('X1', 'K01', '01', '01')"),
                       QStringLiteral("INSERT INTO XSCH002 (code, spcode, sl) VALUES ('X1', 'A2', 1)")};
    QTest::newRow("goods put into a kit")
        << &ArchiveKinds::goods() << "A2"
        << QStringList{QStringLiteral("INSERT INTO ZHSPDA (code, spcode, sl) VALUES ('K9', 'A2', 1)")};
    QTest::newRow("warehouse of a requisition being saved")
        << &ArchiveKinds::warehouses() << "02"
        << QStringList{QStringLiteral("INSERT INTO CKLL001 (code, ck) VALUES ('L1', '02')")};
    QTest::newRow("customer of a shipment being saved")
        << &ArchiveKinds::customers() << "K02"
        << QStringList{QStringLiteral("INSERT INTO XSCH001 (code, KH, ck, ywy) VALUES ('X1', 'K02', '01', '01')")};
}

void TestArchives::deleteWaitsForAWriterInFlight()
{
    // A delete that came while the row was being named elsewhere neither goes
    // ahead unseen (the other workstation's commit would leave a code whose
    // record is gone) nor says the row is in use: the database stayed busy.
    QFETCH(const ArchiveListKind *, kind);
    QFETCH(QString, code);
    QFETCH(QStringList, writes);
    Fixture f;
    auto list = f.open(*kind);
    QVERIFY(list->table().locate(QStringLiteral("code"), code));
    // A second connection named "writer" plays the other workstation.
    QSqlDatabase other = f.account.openAnother(QStringLiteral("writer"));
    QSqlQuery writer(other);
    // beginWrite comes from the backend's dialect and opens the transaction that stays open until
    // the COMMIT below.
    QVERIFY(writer.exec(f.account.dialect().beginWrite()));
    // Every write must succeed on its own; on failure the message is the driver's error text.
    for (const QString &sql : writes)
        QVERIFY2(writer.exec(sql), qPrintable(writer.lastError().text()));
    // This workstation gives up waiting at once, so each try ends quickly.
    QVERIFY(QSqlQuery(f.account.db()).exec(backend() == Backend::Postgres ? QStringLiteral("SET lock_timeout = 1")
                                                            : QStringLiteral("PRAGMA busy_timeout = 0")));
    // Yes to the confirmation, so the delete really tries to run.
    f.prompt.answers << true;
    QTest::mouseClick(list->button(QStringLiteral("BitBtn3")), Qt::LeftButton);
    // Committed only after the click returns, so the delete ran while the writer still held its
    // locks.
    QVERIFY(writer.exec(QStringLiteral("COMMIT")));
    // The row survives the busy database.
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE code = ?").arg(kind->table), {code}), 1);
    // The last prompt is BusyRetry's message, not the in-use warning.
    QCOMPARE(f.prompt.last(), BusyRetry::message());
    // After the refused delete the list matches the database's row count.
    QCOMPARE(list->table().count(), f.count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(kind->table)));
}

void TestArchives::showItemTogglesItsOwnColumn()
{
    Fixture f;
    auto list = f.open(ArchiveKinds::customers());
    // N6 is checkable and starts checked, matching the region column, which is visible at first.
    auto *region = list->popupMenu()->findChild<QAction *>(QStringLiteral("N6"));
    QVERIFY(region && region->isCheckable() && region->isChecked());
    const QList<int> all = list->grid()->visibleColumns();
    // The first trigger hides column 2 only; the second brings back exactly the original list of
    // visible columns.
    region->trigger();
    QList<int> without = all;
    without.removeAll(2);
    QCOMPARE(list->grid()->visibleColumns(), without);
    region->trigger();
    QCOMPARE(list->grid()->visibleColumns(), all);
    // Grouped by region, each group row adds up the opening and running balances.
    list->grid()->proxy()->addGroupColumn(2);
    QStringList groups;
    for (int r = 0; r < list->grid()->proxy()->rowCount(); ++r)
        groups << list->grid()->proxy()->index(r, 0).data().toString();
    // 华东 holds K01 alone, since K02 belongs to the child region 上海 and groups apart; the opening
    // balances sum to 0.00 and K01's ye gives 5.00.
    QVERIFY(groups.contains(QStringLiteral("所属地区 : 华东 (1)  期初欠款合计: 0.00  欠款合计: 5.00")));
    // The goods' supplier item hides the code and the name together.
    auto goods = f.open(ArchiveKinds::goods());
    // N27 hides columns 6 and 7 together, while column 8 stays visible.
    goods->popupMenu()->findChild<QAction *>(QStringLiteral("N27"))->trigger();
    QVERIFY(!goods->grid()->isColumnVisible(6));
    QVERIFY(!goods->grid()->isColumnVisible(7));
    QVERIFY(goods->grid()->isColumnVisible(8));
}

void TestArchives::inPlaceEditWritesAndBalanceStaysReadOnly()
{
    Fixture f;
    auto list = f.open(ArchiveKinds::customers());
    QAbstractItemModel *grid = list->grid()->view()->model();
    // Column 8 is the balance, which the grid never lets you edit.
    QVERIFY(!(grid->flags(grid->index(0, 8)) & Qt::ItemIsEditable)); // ye
    QVERIFY(grid->flags(grid->index(0, 1)) & Qt::ItemIsEditable);
    // setData succeeds but only buffers the edit; the database still holds the old name until the
    // row is left.
    QVERIFY(grid->setData(grid->index(0, 1), QStringLiteral("客户丙"), Qt::EditRole));
    QCOMPARE(grid->index(0, 1).data().toString(), QStringLiteral("客户丙"));
    QCOMPARE(f.text("SELECT name FROM KHDA WHERE code = 'K01'"), QStringLiteral("客户甲")); // not yet
    // Leaving row 0 for row 1 writes the pending change.
    list->grid()->setCurrentSourceRow(1); // leaving the row writes it
    QCOMPARE(f.text("SELECT name FROM KHDA WHERE code = 'K01'"), QStringLiteral("客户丙"));
    // The in-place edit leaves the balance at 5.
    QCOMPARE(f.text("SELECT ye FROM KHDA WHERE code = 'K01'").toDouble(), 5.0);
    // A failed write keeps the row in edit state, with the platform's error.
    QVERIFY(grid->setData(grid->index(1, 1), QStringLiteral("客户丙"), Qt::EditRole));
    list->grid()->setCurrentSourceRow(0);
    // This is the first prompt of the test, and it carries the Error icon.
    QCOMPARE(f.prompt.shown.size(), 1);
    QCOMPARE(f.prompt.shown.last().icon, Prompt::Icon::Error);
    // The failed row stays in edit state and remains current at row 1.
    QVERIFY(list->table().isEditing());
    QCOMPARE(list->table().currentRow(), 1);
    // Header sorts and filters are the database's: the rows stay passed
    // through and the current row keeps its key.
    list->table().cancel();
    // sortBy is called twice on column 1, and the checks below see names in descending order.
    list->grid()->proxy()->sortBy(1, false);
    list->grid()->proxy()->sortBy(1, false); // name, descending
    // K02 now shows first, yet dataRowsInOrder stays 0, 1: the database returned the rows already
    // sorted and the proxy passes them straight through.
    QCOMPARE(grid->index(0, 1).data().toString(), QStringLiteral("客户乙"));
    QCOMPARE(list->grid()->proxy()->dataRowsInOrder(), (QVector<int>{0, 1}));
    // The current row kept its key K02, which now sits at source row 0.
    QCOMPARE(list->table().text(QStringLiteral("code")), QStringLiteral("K02"));
    QCOMPARE(list->grid()->currentSourceRow(), 0);
    QCOMPARE(list->grid()->proxy()->distinctTexts(2), (QStringList{QStringLiteral("上海"), QStringLiteral("华东")}));
    // Filtering on 华东 narrows the table itself to one row, K01, which becomes current.
    list->grid()->proxy()->setFilter(2, QStringLiteral("华东"));
    QCOMPARE(list->table().count(), 1);
    QCOMPARE(list->table().text(QStringLiteral("code")), QStringLiteral("K01"));
    // Clearing every filter brings back both customers.
    list->grid()->proxy()->clearFilters();
    QCOMPARE(list->table().count(), 2);
    // Enter opens the cell's editor.
    QVERIFY(showActive(*list));
    list->grid()->view()->setFocus();
    list->grid()->view()->setCurrentIndex(list->grid()->view()->model()->index(0, 1));
    // Return on cell (0, 1) opens a line editor inside the viewport, holding the name of the first
    // row in the current order.
    QTest::keyClick(list->grid()->view(), Qt::Key_Return);
    auto *editor = list->grid()->view()->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor && editor->isVisible());
    QCOMPARE(editor->text(), QStringLiteral("客户乙")); // the first row in the name order
    // The goods code is not edited in the grid.
    auto goods = f.open(ArchiveKinds::goods());
    // Column 0 of the goods grid, the code, is not editable.
    QVERIFY(!(goods->grid()->view()->model()->flags(goods->grid()->view()->model()->index(0, 0)) & Qt::ItemIsEditable));
}

// Codes are proposed from the row count and skip upward past codes already taken, until a code
// would overflow the column.
void TestArchives::newCodeSkipsTakenCodes()
{
    QStringList rows;
    // Codes 10000 to 10034 plus K01 and K02 make 37 customers.
    for (int i = 0; i < 35; ++i) // with K01 and K02: 37 customers
        rows << QStringLiteral("INSERT INTO KHDA (code, name, dq) VALUES ('%1', 'k%1', '华东')").arg(10000 + i);
    Fixture f(rows);
    ArchiveTable table(f.account.db(), ArchiveKinds::customers());
    QVERIFY(table.open());
    ArchiveEditor editor(ArchiveKinds::customers().edit, table);
    QString error;
    // With 37 rows the proposal is 10037.
    QCOMPARE(editor.newCode(&error), QStringLiteral("10037"));
    QVERIFY(f.account.exec("INSERT INTO KHDA (code, name, dq) VALUES ('10038', 'x', '华东')"));
    // 38 rows now: 10038 is taken, so is nothing above it.
    QCOMPARE(editor.newCode(&error), QStringLiteral("10039"));
    QVERIFY(f.account.exec("INSERT INTO KHDA (code, name, dq) VALUES ('10039', 'y', '华东')"));
    QVERIFY(f.account.exec("INSERT INTO KHDA (code, name, dq) VALUES ('10040', 'z', '华东')"));
    QCOMPARE(editor.newCode(&error), QStringLiteral("10041"));
    // A code wider than the column is refused with a message, not a failed save.
    ArchiveEditKind wide = ArchiveKinds::customers().edit;
    // With codeBase 99990 and 40 rows the code reaches six digits, above 99999.
    wide.codeBase = 99990;
    ArchiveEditor wideEditor(wide, table);
    // An overflowing code comes back empty, with a message in error naming the 5-digit limit.
    QCOMPARE(wideEditor.newCode(&error), QString());
    QVERIFY(error.contains(QStringLiteral("超过5位")));
    // 增加 proposes the code in the new row.
    ArchiveEditWindow edit(ArchiveKinds::customers().edit, table, f.context());
    // insertRow starts an insert whose code is the proposal for the current 40 rows, 10041; insert
    // is disabled and post enabled while it lasts.
    edit.insertRow();
    QVERIFY(table.isInserting());
    QCOMPARE(table.text(QStringLiteral("code")), QStringLiteral("10041"));
    QVERIFY(!edit.button(QStringLiteral("wwDBNavigator1Insert"))->isEnabled());
    QVERIFY(edit.button(QStringLiteral("wwDBNavigator1Post"))->isEnabled());
}

// Each row types a code, name and region into a new customer and names the one warning expected,
// or "" when the save must succeed.
void TestArchives::saveChecksAndDuplicates_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("region");
    QTest::addColumn<QString>("message");
    // Three spaces count as a blank code.
    QTest::newRow("blank code") << "   " << "新客户" << "华东" << "请输入客户代号.";
    QTest::newRow("no name") << "K05" << "" << "华东" << "请输入客户名称.";
    QTest::newRow("no region") << "K05" << "新客户" << "" << "请输入客户所属地区.";
    QTest::newRow("name taken") << "K05" << "客户甲" << "华东" << "客户代号和名称不能有重复.";
    // An unknown region gives the same message as a duplicate name.
    QTest::newRow("region unknown") << "K05" << "新客户" << "华北" << "客户代号和名称不能有重复.";
    QTest::newRow("saved") << "K05" << "新客户" << "上海" << "";
}

void TestArchives::saveChecksAndDuplicates()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, region);
    QFETCH(QString, message);
    Fixture f;
    auto list = f.open(ArchiveKinds::customers());
    // The edit window works on the list's own table, so the list follows what it saves.
    ArchiveEditWindow edit(ArchiveKinds::customers().edit, list->table(), f.context(), list.get());
    edit.insertRow();
    type(edit.box(QStringLiteral("code")), code);
    type(edit.box(QStringLiteral("name")), name);
    type(edit.box(QStringLiteral("dq")), region);
    QTest::mouseClick(edit.button(QStringLiteral("wwDBNavigator1Post")), Qt::LeftButton);
    // Success means no prompt, the row stored, insert mode left, K05 current in the list and
    // insert enabled again.
    if (message.isEmpty()) {
        QVERIFY(f.prompt.shown.isEmpty());
        QCOMPARE(f.text("SELECT name FROM KHDA WHERE code = 'K05'"), name);
        QVERIFY(!list->table().isEditing());
        QCOMPARE(list->table().text(QStringLiteral("code")), QStringLiteral("K05")); // the list follows
        QVERIFY(edit.button(QStringLiteral("wwDBNavigator1Insert"))->isEnabled());
        return;
    }
    // Each failure shows exactly one warning and stays in insert mode with the typed name, leaving
    // the two seed customers untouched.
    QCOMPARE(f.prompt.texts(), QStringList{message});
    QCOMPARE(f.prompt.shown.last().icon, Prompt::Icon::Warning);
    QVERIFY(list->table().isInserting()); // the typed values stay for a correction
    QCOMPARE(list->table().text(QStringLiteral("name")), name);
    QCOMPARE(f.count("SELECT COUNT(*) FROM KHDA"), 2);
}

void TestArchives::staffCopyKeepsAnEmptyDate()
{
    // Staff member 01 gets a NULL birth date and salary but a hire date and post, so the copy can
    // show which values carry over.
    Fixture f({QStringLiteral("UPDATE RYDA SET xb = '男', jbgz = NULL, csrq = NULL, rzrq = '2020-05-01', zw = '经理' WHERE code = '01'")});
    auto list = f.open(ArchiveKinds::staff());
    ArchiveEditWindow edit(ArchiveKinds::staff().edit, list->table(), f.context(), list.get());
    // Button1 copies the current row into a new insert and is disabled while that insert lasts.
    QTest::mouseClick(edit.button(QStringLiteral("wwDBNavigator1Button1")), Qt::LeftButton);
    QVERIFY(list->table().isInserting());
    QVERIFY(!edit.button(QStringLiteral("wwDBNavigator1Button1"))->isEnabled());
    // Only code and name are typed; department, post and dates come from the copy.
    type(edit.box(QStringLiteral("code")), QStringLiteral("02"));
    type(edit.box(QStringLiteral("name")), QStringLiteral("李四"));
    edit.saveRow();
    QVERIFY(f.prompt.shown.isEmpty());
    QCOMPARE(f.text("SELECT bm FROM RYDA WHERE code = '02'"), QStringLiteral("销售部"));
    QCOMPARE(f.text("SELECT zw FROM RYDA WHERE code = '02'"), QStringLiteral("经理"));
    // A NULL date stays NULL in the copy.
    QCOMPARE(f.count("SELECT COUNT(*) FROM RYDA WHERE code = '02' AND csrq IS NULL"), 1);
    QVERIFY(f.text("SELECT rzrq FROM RYDA WHERE code = '02'").startsWith(QStringLiteral("2020-05-01")));
    QCOMPARE(f.text("SELECT jbgz FROM RYDA WHERE code = '02'").toDouble(), 0.0);
}

void TestArchives::closingCancelsAPendingChange()
{
    Fixture f;
    for (const ArchiveListKind *kind : {&ArchiveKinds::customers(), &ArchiveKinds::suppliers()}) {
        auto list = f.open(*kind);
        {
            // The edit window lives in its own scope, so it is destroyed after close() and before
            // the list checks.
            ArchiveEditWindow edit(kind->edit, list->table(), f.context(), list.get());
            // Typing a contact into the box puts the list's table into edit state.
            type(edit.box(QStringLiteral("lxr")), QStringLiteral("王五"));
            QVERIFY(list->table().isEditing());
            edit.close();
        }
        // Closing the edit window cancelled the pending change, so the list closes and nothing was
        // written.
        QVERIFY(!list->table().isEditing());
        QVERIFY(list->close());
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE lxr = '王五'").arg(kind->table)), 0);
    }
}

void TestArchives::regionChooserFromTheBox()
{
    Fixture f;
    auto list = f.open(ArchiveKinds::customers());
    ArchiveEditWindow edit(ArchiveKinds::customers().edit, list->table(), f.context(), list.get());
    QWidget *region = edit.box(QStringLiteral("dq"));
    // Shift+Ctrl+Enter moves on without the chooser; Ctrl+Enter opens it on
    // the region whose name begins with the current one.
    QTest::keyClick(region, Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    // Shift+Ctrl+Enter runs no dialog at all.
    QVERIFY(f.dialogs.ran.isEmpty());
    QString positioned;
    // Runs when the chooser executes: it records the name it was positioned on, selects 上海 and
    // accepts.
    f.dialogs.scripts << [&positioned](QDialog &d) {
        auto &chooser = static_cast<ChooserDialog &>(d);
        positioned = chooser.chosenName();
        chooser.tree()->setCurrentItem(chooser.tree()->findItems(QStringLiteral("上海"), Qt::MatchRecursive).value(0));
        return int(QDialog::Accepted);
    };
    QTest::keyClick(region, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(f.dialogs.ran, QStringList{QStringLiteral("xzdq")});
    // K01 is current and its region is 华东, so the chooser opens there.
    QCOMPARE(positioned, QStringLiteral("华东"));
    QVERIFY(list->table().isEditing());
    // Accepting writes the chosen name into dq and leaves the row editing, with save enabled.
    QCOMPARE(list->table().text(QStringLiteral("dq")), QStringLiteral("上海"));
    QVERIFY(edit.button(QStringLiteral("wwDBNavigator1Post"))->isEnabled());
    edit.saveRow();
    QCOMPARE(f.text("SELECT dq FROM KHDA WHERE code = 'K01'"), QStringLiteral("上海"));
    // On an empty goods list the kit recipe has no goods to open.
    Fixture empty(QStringList{});
    QVERIFY(empty.account.exec("DELETE FROM SPDA"));
    auto goods = empty.open(ArchiveKinds::goods());
    ArchiveEditWindow goodsEdit(ArchiveKinds::goods().edit, goods->table(), empty.context(), goods.get());
    goodsEdit.openKitRecipe();
    // Opening a kit recipe with no current goods row only shows this message.
    QCOMPARE(empty.prompt.texts(), QStringList{QStringLiteral("没有选择货品.")});
}

void TestArchives::goodsCodeCopyAndNetPrice()
{
    QStringList rows;
    // 246 plus the four seed goods make 250, so the new goods gets code 100250 and the copy below
    // 100251.
    for (int i = 0; i < 246; ++i) // with the four of the fixture: 250 goods
        rows << QStringLiteral("INSERT INTO SPDA (code, name, lb) VALUES ('G%1', 'g%1', '饮料')").arg(i);
    Fixture f(rows);
    auto list = f.open(ArchiveKinds::goods());
    ArchiveEditWindow edit(ArchiveKinds::goods().edit, list->table(), f.context(), list.get());
    auto *code = qobject_cast<QLineEdit *>(edit.box(QStringLiteral("code")));
    // The code box is read-only except while a row is being inserted.
    QVERIFY(code->isReadOnly());
    edit.insertRow();
    QVERIFY(!code->isReadOnly());
    // A new goods row starts in use (sybz 1).
    QCOMPARE(list->table().value(QStringLiteral("sybz")).toInt(), 1);
    type(edit.box(QStringLiteral("name")), QStringLiteral("新货"));
    // Without a category the first save warns and stays inserting; prompts are cleared before the
    // retry.
    edit.saveRow();
    QCOMPARE(f.prompt.texts(), QStringList{QStringLiteral("请输入货品类别.")});
    f.prompt.clear();
    list->table().setValue(QStringLiteral("lb"), QStringLiteral("饮料"));
    edit.saveRow();
    QVERIFY(f.prompt.shown.isEmpty());
    QCOMPARE(f.count("SELECT COUNT(*) FROM SPDA WHERE code = '100250' AND name = '新货'"), 1);
    QVERIFY(code->isReadOnly());

    // 复制 carries exactly the listed fields.
    QVERIFY(f.account.exec("UPDATE SPDA SET jldw = '瓶', bzgg = 6, barcode = '690', suilu = 17, wsjj = 1.71, lsj = 3, hyj = 2.8, "
                           "pfj = 2.5, cxj = 2.2, cxbz = 1, czsp = 1, czspbm = '77', kcsx = 9, kcxx = 1, bz = '备' WHERE code = 'A1'"));
    // refresh re-reads A1 after the direct UPDATE, so the copy takes the new values.
    QVERIFY(list->table().refresh());
    QVERIFY(list->table().locate(QStringLiteral("code"), QStringLiteral("A1")));
    // copyRow starts an insert filled from the current row, A1.
    edit.copyRow();
    QVERIFY(list->table().isInserting());
    type(edit.box(QStringLiteral("name")), QStringLiteral("可乐二"));
    edit.saveRow();
    QVERIFY(f.prompt.shown.isEmpty());
    const QString copy = f.text("SELECT code FROM SPDA WHERE name = '可乐二'");
    QCOMPARE(copy, QStringLiteral("100251"));
    QSqlQuery q(f.account.db());
    // Columns 0 to 4, 7, 8 and 10 carry over: category, unit, pack size, main supplier, price,
    // wholesale price, stock limit and the czsp flag. Barcode (13), promotion price (15), czspbm
    // (17) and remark (18) stay NULL.
    QVERIFY(q.exec(QStringLiteral("SELECT lb, jldw, bzgg, mainghs, jhj, lsj, hyj, pfj, kcsx, kcxx, czsp, sybz, zhsp, "
                                  "barcode, suilu, cxj, cxbz, czspbm, bz FROM SPDA WHERE code = '%1'").arg(copy)));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("饮料"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("瓶"));
    QCOMPARE(q.value(2).toInt(), 6);
    QCOMPARE(q.value(3).toString(), QStringLiteral("G01"));
    QCOMPARE(q.value(4).toDouble(), 2.0);
    QCOMPARE(q.value(7).toDouble(), 2.5);
    QCOMPARE(q.value(8).toInt(), 9);
    QCOMPARE(q.value(10).toInt(), 1);
    QVERIFY(q.value(13).isNull());              // barcode
    QVERIFY(q.value(15).isNull());              // cxj
    QVERIFY(q.value(17).isNull() && q.value(18).isNull());

    // The main supplier shows by name; choosing one writes its code.
    auto *supplier = qobject_cast<QComboBox *>(edit.box(QStringLiteral("mainghs")));
    // A1's main supplier G01 shows by name; A2 has none and shows empty.
    QCOMPARE(supplier->currentText(), QStringLiteral("供应商甲"));
    QVERIFY(list->table().locate(QStringLiteral("code"), QStringLiteral("A2")));
    QCOMPARE(supplier->currentText(), QString());
    // Activating item 1 writes that supplier's code G01, not its name.
    Q_EMIT supplier->activated(1);
    QCOMPARE(list->table().text(QStringLiteral("mainghs")), QStringLiteral("G01"));
    // The net cost price follows the committed price and rate.
    edit.editRow();
    type(edit.box(QStringLiteral("jhj")), QStringLiteral("10"));
    // The rate is set as a Decimal straight on the table rather than typed.
    list->table().setValue(QStringLiteral("suilu"), QVariant::fromValue(Decimal(17)));
    edit.saveRow();
    // 10 / 1.17 is 8.547, which reads back as 8.55 from the stored column.
    QCOMPARE(f.text("SELECT wsjj FROM SPDA WHERE code = 'A2'").toDouble(), 8.55);
}

// Each row names an edit box and whether it must be right-aligned: figures are, text is not,
// whether the box is read-only or typed.
void TestArchives::figuresStandRight_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("right");
    QTest::newRow("加权价, shown only") << "jqj" << true;
    QTest::newRow("含税进价, typed") << "jhj" << true;
    QTest::newRow("条码, shown only") << "barcode" << false;
    QTest::newRow("货品名称, typed") << "name" << false;
}

void TestArchives::figuresStandRight()
{
    QFETCH(QString, field);
    QFETCH(bool, right);
    Fixture f;
    auto list = f.open(ArchiveKinds::goods());
    ArchiveEditWindow edit(ArchiveKinds::goods().edit, list->table(), f.context(), list.get());
    auto *box = qobject_cast<QLineEdit *>(edit.box(field));
    QVERIFY(box);
    QCOMPARE(bool(box->alignment() & Qt::AlignRight), right);
}

// Each row gives price, rate and the expected net to four places, and the cases match jhj / (1 +
// suilu / 100). For example, 117 at 17 gives 117 / 1.17 = 100.0000 and 10 at 17 gives 8.5470. A
// missing rate keeps 12.5, a missing price gives 0 and rate -100 would divide by zero.
void TestArchives::netCostPrice_data()
{
    QTest::addColumn<QVariant>("jhj");
    QTest::addColumn<QVariant>("suilu");
    QTest::addColumn<QString>("net"); // "" no change
    QTest::newRow("117 at 17") << QVariant(117) << QVariant(17) << "100.0000";
    QTest::newRow("10 at 17") << QVariant(10) << QVariant(17) << "8.5470";
    QTest::newRow("no rate") << QVariant(12.5) << QVariant() << "12.5000";
    QTest::newRow("no price") << QVariant() << QVariant(17) << "0.0000";
    QTest::newRow("rate -100") << QVariant(10) << QVariant(-100) << "";
}

void TestArchives::netCostPrice()
{
    QFETCH(QVariant, jhj);
    QFETCH(QVariant, suilu);
    QFETCH(QString, net);
    // netCostPrice gives no value for rate -100; that case is compared as an empty string.
    const auto d = ArchiveEditor::netCostPrice(jhj, suilu);
    QCOMPARE(d ? d->toString(4) : QString(), net);
}

void TestArchives::kitRecipes()
{
    Fixture f;
    auto list = f.open(ArchiveKinds::goods());
    ArchiveEditWindow edit(ArchiveKinds::goods().edit, list->table(), f.context(), list.get());
    // SpeedButton1 is the edit window's kit-recipe button.
    auto *kitButton = edit.findChild<QPushButton *>(QStringLiteral("SpeedButton1"));
    QVERIFY(list->table().locate(QStringLiteral("code"), QStringLiteral("A1")));
    // A1 is not a kit (zhsp 0), so only a message shows.
    QTest::mouseClick(kitButton, Qt::LeftButton);
    QCOMPARE(f.prompt.last(), QStringLiteral("此货品不是组合货品."));
    QVERIFY(list->table().locate(QStringLiteral("code"), QStringLiteral("K9")));
    // With K9 in edit state the recipe refuses until the row is saved or cancelled.
    edit.editRow();
    QTest::mouseClick(kitButton, Qt::LeftButton);
    QCOMPARE(f.prompt.last(), QStringLiteral("请先保存输入的数据."));
    edit.cancelRow();
    // After the cancel the click opens the recipe dialog, recorded as zhspda.
    QTest::mouseClick(kitButton, Qt::LeftButton);
    QCOMPARE(f.dialogs.ran, QStringList{QStringLiteral("zhspda")});

    // A recipe window for K9, built directly so its rows can be checked.
    KitRecipeWindow kit(f.account.db(), QStringLiteral("K9"), f.context());
    // The picker offers goods in use that are no kits.
    KitPickerDialog picker(f.account.db(), [&kit](const QString &c) { kit.addComponent(c); });
    QStringList offered;
    for (int r = 0; r < picker.rows()->rowCount(); ++r)
        offered << picker.rows()->value(r, QStringLiteral("code")).toString();
    // K9 is a kit and Z9 is out of use, so only A1 and A2 are offered.
    QCOMPARE(offered, (QStringList{QStringLiteral("A1"), QStringLiteral("A2")}));
    picker.grid()->setCurrentIndex(picker.proxy()->index(0, 0));
    // Choosing A1 twice and then A2 adds three separate rows, each with quantity 1.
    picker.choose();
    picker.choose();
    picker.grid()->setCurrentIndex(picker.proxy()->index(1, 0));
    picker.choose();
    // Its header filters narrow the goods offered.
    QCOMPARE(picker.proxy()->distinctTexts(0), offered);
    picker.proxy()->setFilter(1, QStringLiteral("雪碧"));
    QCOMPARE(picker.proxy()->rowCount(), 1);
    QCOMPARE(f.count("SELECT COUNT(*) FROM ZHSPDA WHERE code = 'K9' AND sl = 1"), 3);
    QCOMPARE(kit.rows()->rowCount(), 3);

    // The quantity of the current component.
    kit.grid()->setCurrentIndex(kit.rows()->index(2, 0));
    kit.quantityBox()->setText(QStringLiteral("2.5"));
    kit.quantityBox()->setModified(true);
    QTest::keyClick(kit.quantityBox(), Qt::Key_Return);
    QCOMPARE(kit.rows()->index(2, 2).data().toString(), QStringLiteral("2.500"));
    QCOMPARE(f.count("SELECT COUNT(*) FROM ZHSPDA WHERE spcode = 'A2' AND sl = 2.5"), 1);

    // 删除 takes every selected component, without a question.
    kit.grid()->selectionModel()->clearSelection();
    kit.grid()->selectRow(0);
    kit.grid()->selectionModel()->select(kit.rows()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    f.prompt.clear();
    kit.removeSelected();
    QVERIFY(f.prompt.shown.isEmpty());
    QCOMPARE(f.count("SELECT COUNT(*) FROM ZHSPDA"), 1);
    QCOMPARE(kit.rows()->rowCount(), 1);
}

// From the kit's 组合货品… the recipe's 增加 opens 选择商品: it offers the
// goods in use that are no kits, a click on a row and 选择 add that one with
// quantity 1 while it stays open, and Esc closes it.
void TestArchives::componentPickerByClicksAndKeys()
{
    // K8 is a kit out of use, so the picker must leave it out along with K9.
    Fixture f({QStringLiteral("INSERT INTO SPDA (code, name, lb, zhsp, sybz) VALUES ('K8', '旧礼盒', '饮料', 1, 0)")});
    auto list = f.open(ArchiveKinds::goods());
    ArchiveEditWindow edit(ArchiveKinds::goods().edit, list->table(), f.context(), list.get());
    // K9 is current, so the kit button opens its recipe.
    QVERIFY(list->table().locate(QStringLiteral("code"), QStringLiteral("K9")));
    // Returns each row's first columns texts joined by spaces.
    const auto rowsOf = [](QTableView *grid, int columns) {
        QStringList out;
        for (int r = 0; r < grid->model()->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < columns; ++c)
                cells << grid->model()->index(r, c).data().toString();
            out << cells.join(QLatin1Char(' '));
        }
        return out;
    };
    QTableView *recipe = nullptr;
    QString title;
    QStringList offered, recipeAfterChoice;
    bool openAfterChoice = false, closedByEsc = false;
    // The first script handles the recipe dialog: it keeps its grid, clicks BitBtn1 to open the
    // picker and then rejects. The second script runs inside that click, before this one returns.
    f.dialogs.scripts << [&](QDialog &dlg) {
        recipe = dlg.findChild<QTableView *>(QStringLiteral("dxDBGrid1"));
        QTest::mouseClick(dlg.findChild<QPushButton *>(QStringLiteral("BitBtn1")), Qt::LeftButton);
        return int(QDialog::Rejected);
    };
    f.dialogs.scripts << [&](QDialog &dlg) {
        // QVERIFY returns without a value, so it sits in a void lambda inside this int-returning
        // script.
        [&] { QVERIFY(test::showActive(dlg)); }();
        title = dlg.windowTitle();
        auto *grid = dlg.findChild<QTableView *>(QStringLiteral("dxDBGrid1"));
        offered = rowsOf(grid, 2);
        const QModelIndex second = grid->model()->index(1, 1);
        // Clicks the centre of row 1's name cell, A2, then BitBtn1 chooses it.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(second).center());
        QTest::mouseClick(dlg.findChild<QPushButton *>(QStringLiteral("BitBtn1")), Qt::LeftButton);
        // The picker stays open after a choice, and the recipe already shows A2 with quantity
        // 1.000.
        openAfterChoice = dlg.isVisible();
        recipeAfterChoice = rowsOf(recipe, 3);
        // Esc on the grid closes the picker as Rejected, and that result is returned to its exec.
        QTest::keyClick(grid, Qt::Key_Escape);
        closedByEsc = !dlg.isVisible() && dlg.result() == QDialog::Rejected;
        return dlg.result();
    };
    QTest::mouseClick(edit.findChild<QPushButton *>(QStringLiteral("SpeedButton1")), Qt::LeftButton);
    // The picker ran only from inside the recipe dialog, so the two appear in that order.
    QCOMPARE(f.dialogs.ran, (QStringList{QStringLiteral("zhspda"), QStringLiteral("xzzhsp")}));
    QCOMPARE(title, QStringLiteral("选择商品"));
    QCOMPARE(offered, (QStringList{QStringLiteral("A1 可乐"), QStringLiteral("A2 雪碧")}));
    QVERIFY(openAfterChoice);
    QCOMPARE(recipeAfterChoice, QStringList{QStringLiteral("A2 雪碧 1.000")});
    QVERIFY(closedByEsc);
    // Only the A2 line was added to K9, with quantity 1; the concatenation uses the || operator.
    QCOMPARE(f.text("SELECT code || '/' || spcode FROM ZHSPDA"), QStringLiteral("K9/A2"));
    QCOMPARE(f.count("SELECT COUNT(*) FROM ZHSPDA WHERE sl = 1"), 1);
    QCOMPARE(f.count("SELECT COUNT(*) FROM ZHSPDA"), 1);
}

// 打印预览 written to PDF reads as printed: title, names and page numbers,
// ideographs that the font draws like radicals (人, 小, 日, 页) too.
void TestArchives::listPreviewPdfReadsAsPrinted()
{
    // A staff member whose name has two of the ideographs named above, so the row check covers
    // them.
    Fixture f({QStringLiteral("INSERT INTO RYDA (code, name, bm) VALUES ('03', '小林日', '销售部')")});
    auto list = f.open(ArchiveKinds::staff());
    // The directory and the PDF are removed when dir leaves scope.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("人员.pdf"));
    // It starts non-empty and the script clears it only when the preview wrote the PDF, so a
    // failed write or another dialog leaves text to compare.
    QString written = QStringLiteral("not written");
    f.dialogs.scripts << [&](QDialog &dlg) {
        if (auto *preview = qobject_cast<GridPreviewDialog *>(&dlg); preview && preview->writePdf(pdf, &written))
            written.clear();
        return int(QDialog::Rejected);
    };
    // N20 opens the print preview, which the script handles.
    list->popupMenu()->findChild<QAction *>(QStringLiteral("N20"))->trigger();
    QCOMPARE(written, QString());
    const QStringList lines = test::pdfTextLines(pdf);
    const QString all = lines.join(QLatin1Char('\n'));
    QVERIFY2(lines.contains(QStringLiteral("人员档案表")), qPrintable(all));
    // One line must begin with code, name and department, and one must end with the page footer.
    QVERIFY2(!lines.filter(QRegularExpression(QStringLiteral("^03 小林日 销售部"))).isEmpty(), qPrintable(all));
    QVERIFY2(!lines.filter(QRegularExpression(QStringLiteral("第1页共1页$"))).isEmpty(), qPrintable(all));
}

QTEST_MAIN(TestArchives)
#include "tst_archives.moc"
