#include "DialogRunner.h"
#include "DocumentController.h"
#include "DocumentForm.h"
#include "LineGrid.h"
#include "MainForm.h"
#include "MasterdataWindows.h"
#include "QueryWindow.h"
#include "ReportWindows.h"
#include "StockWindows.h"
#include "WindowHost.h"
#include "WindowRegistry.h"
#include "Workstation.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tevaro;
using test::Workstation;

namespace {

QStringList shop()
{
    return {QStringLiteral("INSERT INTO LBDA (lbid, lbname) VALUES (1, '饮料')"),
            QStringLiteral("INSERT INTO CKDA (code, name) VALUES ('01', '主仓')"),
            QStringLiteral("INSERT INTO CZYDA (czyid, czyname) VALUES ('SYSTEM', '系统管理员')"),
            QStringLiteral("INSERT INTO DQDA (dqid, dqname) VALUES (1, '华东')"),
            QStringLiteral("INSERT INTO KHDA (code, name, dq) VALUES ('10001', '客户一', '华东')"),
            QStringLiteral("INSERT INTO SPDA (code, name, lb, jldw, bzgg, jhj) VALUES ('1001', '可乐', '饮料', '瓶', 12, 2)")};
}

// Runs every dialog for real, in its own event loop, as the program does.
class RealDialogs final : public DialogRunner
{
public:
    int run(QDialog &dialog) override { return dialog.exec(); }
};

// The main window with the windows of the stock, the archives and the
// reports; dialogs run by script or for real.
struct Office
{
    Workstation ws{shop()};
    WindowRegistry registry;
    RealDialogs realDialogs;
    std::unique_ptr<MainForm> main;
    bool real = false;

    explicit Office(bool realDialogsToo = false) : real(realDialogsToo)
    {
        StockWindows::registerWindows(registry);
        MasterdataWindows::registerWindows(registry);
        ReportWindows::registerWindows(registry);
        main = std::make_unique<MainForm>(ws.session, ws.prompt, ws.dialogs, ws.clock, registry);
        main->resize(1200, 760);
        QVERIFY(test::showActive(*main));
    }

    QWidget *open(const QString &window)
    {
        DialogRunner &dialogs = real ? static_cast<DialogRunner &>(realDialogs) : ws.dialogs;
        const WindowContext context{ws.session, ws.prompt, dialogs, ws.clock, *main};
        QWidget *w = main->host().openOrRaise(window, [&] { return registry.create(window, context); });
        QCoreApplication::processEvents();
        return w;
    }
};

QAction *actionOf(QWidget *window, const QString &caption)
{
    for (QAction *a : window->findChildren<QAction *>())
        if (a->text() == caption)
            return a;
    return nullptr;
}

// A saved count document of warehouse 01 (or another document of the stock
// form), shown with its line grid focused.
DocumentForm *newStockDocument(Office &o, const QString &window)
{
    auto *f = qobject_cast<DocumentForm *>(o.open(window));
    if (!f)
        return nullptr;
    QTest::mouseClick(f->button("Bit5"), Qt::LeftButton); // 新开单
    f->controller().setHeaderValue(QStringLiteral("ck"), QStringLiteral("01"));
    QTest::mouseClick(f->button("Bit6"), Qt::LeftButton); // 保存
    f->grid()->setFocus();
    return f;
}

} // namespace

class TestWindowFaults : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { TEVARO_REQUIRE_BACKEND(); }
    void exportAddsTheFormatsEnding_data();
    void exportAddsTheFormatsEnding();
    void enterAfterACountAddsNoEmptyLine_data();
    void enterAfterACountAddsNoEmptyLine();
    void aWindowStaysWhileItsDialogIsOpen_data();
    void aWindowStaysWhileItsDialogIsOpen();
};

void TestWindowFaults::exportAddsTheFormatsEnding_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    QTest::newRow("stock report, Excel") << "kcda" << "Excel格式" << "kc" << "kc.xlsx";
    QTest::newRow("stock report, text") << "kcda" << "Text格式" << "kc" << "kc.txt";
    QTest::newRow("stock report, HTML") << "kcda" << "Html格式" << "kc" << "kc.Html";
    QTest::newRow("stock report, an ending typed") << "kcda" << "Excel格式" << "kc.xls" << "kc.xls";
    QTest::newRow("customers, Excel") << "khda" << "Excel格式" << "kh" << "kh.xlsx";
    QTest::newRow("customers, text with its own ending") << "khda" << "Text格式" << "kh.csv" << "kh.csv";
}

// 输出 with a file name typed without an ending saves the file with the
// format's ending; an ending typed is kept.
void TestWindowFaults::exportAddsTheFormatsEnding()
{
    QFETCH(QString, window);
    QFETCH(QString, item);
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    Office o;
    QWidget *w = o.open(window);
    QVERIFY(w);
    if (auto *q = qobject_cast<QueryWindow *>(w))
        QTest::mouseClick(q->queryButton(), Qt::LeftButton);
    QTemporaryDir dir;
    o.ws.dialogs.scripts << [&](QDialog &d) {
        auto &files = static_cast<QFileDialog &>(d);
        files.setDirectory(dir.path());
        files.show();
        auto *name = files.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!name)
            return int(QDialog::Rejected);
        QTest::keyClicks(name, typed);
        QTest::keyClick(name, Qt::Key_Return);
        return files.result();
    };
    QAction *output = actionOf(w, item);
    QVERIFY(output);
    output->trigger();
    QVERIFY(o.ws.dialogs.scripts.isEmpty());
    QCOMPARE(o.ws.prompt.last(), QStringLiteral("文件已成功导出."));
    QVERIFY2(QFile::exists(dir.filePath(saved)), qPrintable(QDir(dir.path()).entryList(QDir::Files).join(", ")));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{saved});
}

void TestWindowFaults::enterAfterACountAddsNoEmptyLine_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("cellsAfter"); // cells after the quantity
    QTest::addColumn<int>("lines");      // after Enter on the last cell
    QTest::newRow("count document: Enter after the quantity") << "pdlr" << 0 << 1;
    QTest::newRow("stock-in: Enter after the amount starts a line") << "sprk" << 2 << 2;
}

// In 盘点数据录入 Enter after a line's quantity leaves no empty line behind;
// Down on the last line still starts one. A document whose lines go on past
// the quantity starts a new line from its last cell as before.
void TestWindowFaults::enterAfterACountAddsNoEmptyLine()
{
    QFETCH(QString, window);
    QFETCH(int, cellsAfter);
    QFETCH(int, lines);
    Office o;
    DocumentForm *f = newStockDocument(o, window);
    QVERIFY(f);
    LineGrid *grid = f->grid();
    QCOMPARE(grid->model()->rowCount(), 0);
    QTest::keyClick(grid, Qt::Key_1); // the first key opens the new line's code
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("001"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(f->controller().lines().text("spname"), QStringLiteral("可乐"));
    for (int i = 0; i < 5; ++i) // name, unit, pack, packs, loose units
        QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(grid->model()->headerData(grid->currentIndex().column(), Qt::Horizontal).toString(), QStringLiteral("数量"));
    QTest::keyClick(grid, Qt::Key_F2);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("30"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    for (int i = 0; i < cellsAfter; ++i)
        QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(grid->model()->rowCount(), lines);
    const QString table = f->controller().kind().lineTable;
    QCOMPARE(o.ws.account.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(), 1);
    QCOMPARE(o.ws.account.scalar(QStringLiteral("SELECT sl FROM %1").arg(table)).toDouble(), 30.0);
    if (lines == 1) {
        QCOMPARE(grid->currentIndex().row(), 0);
        QTest::keyClick(grid, Qt::Key_Down); // on to the next goods
        QCOMPARE(grid->model()->rowCount(), 2);
    }
}

void TestWindowFaults::aWindowStaysWhileItsDialogIsOpen_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("button");
    QTest::newRow("count document, print dialog") << "pdlr" << "BitBtn6";
    QTest::newRow("customers, print dialog") << "khda" << "BitBtn4";
    QTest::newRow("stock report, print preview") << "kcda" << "Button2";
}

// 窗口 › 全部关闭 reached while a window's modal dialog is open leaves that
// window open under its dialog (it is not freed while the dialog runs on
// it); once the dialog is closed, 全部关闭 closes it.
void TestWindowFaults::aWindowStaysWhileItsDialogIsOpen()
{
    QFETCH(QString, window);
    QFETCH(QString, button);
    Office o(true);
    // A document to print, where the window holds documents.
    QWidget *opened = o.open(window);
    if (qobject_cast<DocumentForm *>(opened))
        opened = newStockDocument(o, window);
    QPointer<QWidget> w = opened;
    QVERIFY(w);
    auto *press = w->findChild<QPushButton *>(button);
    QVERIFY(press && press->isEnabled());
    // Once the dialog runs: 全部关闭 from within its event loop, then the
    // dialog is closed.
    bool ran = false;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, o.main.get(), [&] {
        QWidget *open = QApplication::activeModalWidget();
        if (!open)
            return;
        watch.stop();
        ran = true;
        o.main->runCommand(QStringLiteral("N85"));
        open->close();
    });
    watch.start();
    QTest::mouseClick(press, Qt::LeftButton);
    watch.stop();
    QVERIFY(ran);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(w);
    QCOMPARE(o.main->host().windows(), QList<QWidget *>{w.data()});

    o.main->runCommand(QStringLiteral("N85"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!w);
    QVERIFY(o.main->host().windows().isEmpty());
}

QTEST_MAIN(TestWindowFaults)
#include "tst_windowfaults.moc"
