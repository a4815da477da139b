#include "FakePrompt.h"
#include "GridExport.h"
#include "GridPreviewDialog.h"
#include "GridTyping.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <numeric>

using namespace tevaro;
using test::FakePrompt;
using test::ScriptedDialogs;

namespace {

constexpr double PointsPerMm = 72.0 / 25.4;

// A word of a PDF page as a reader's text layer places it, in millimetres
// from the page's top-left corner.
struct Word
{
    QString text;
    QRectF box;
};

struct PdfPage
{
    QSizeF size; // millimetres
    QList<Word> words;

    const Word *find(const QString &text) const
    {
        for (const Word &w : words)
            if (w.text == text)
                return &w;
        return nullptr;
    }
};

// The pages of a PDF with their sizes and the words on them, as poppler's
// pdftotext reads them (empty when it cannot).
QList<PdfPage> pdfPages(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path,
                                          QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    static const QRegularExpression tag(QStringLiteral(
        R"re(<page width="([\d.]+)" height="([\d.]+)">|<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<PdfPage> pages;
    auto it = tag.globalMatch(QString::fromUtf8(p.readAllStandardOutput()));
    while (it.hasNext()) {
        const auto m = it.next();
        const auto mm = [&m](int i) { return m.captured(i).toDouble() / PointsPerMm; };
        if (!m.captured(1).isEmpty())
            pages.append(PdfPage{QSizeF(mm(1), mm(2)), {}});
        else if (!pages.isEmpty())
            pages.last().words.append(Word{m.captured(7), QRectF(QPointF(mm(3), mm(4)), QPointF(mm(5), mm(6)))});
    }
    return pages;
}

// Sixty numbered goods: more than one page on any paper offered.
QStandardItemModel *goodsModel()
{
    auto *model = new QStandardItemModel(60, 3);
    model->setHorizontalHeaderLabels({QStringLiteral("代号"), QStringLiteral("名称"), QStringLiteral("数量")});
    for (int r = 0; r < 60; ++r) {
        model->setItem(r, 0, new QStandardItem(QString::number(10000 + r)));
        model->setItem(r, 1, new QStandardItem(QStringLiteral("货品%1").arg(r)));
        auto *quantity = new QStandardItem;
        quantity->setData(100 + r, Qt::DisplayRole);
        model->setItem(r, 2, quantity);
    }
    return model;
}

// The field a form label stands before, as a user finds it.
template<class T>
T *field(QDialog &dialog, const QString &label)
{
    for (QLabel *l : dialog.findChildren<QLabel *>())
        if (l->text() == label)
            return qobject_cast<T *>(l->buddy());
    return nullptr;
}

} // namespace

class TestPageSetup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void setUpReachesThePrintedPages_data();
    void setUpReachesThePrintedPages();
};

void TestPageSetup::setUpReachesThePrintedPages_data()
{
    using Margins = QList<double>;
    QTest::addColumn<QString>("paper");          // typed into 纸张
    QTest::addColumn<bool>("turn");              // 方向 one step down: 横向
    QTest::addColumn<Margins>("margins");        // typed: left, top, right, bottom
    QTest::addColumn<QStringList>("texts");      // typed: 页眉左, 页眉右, 标题
    QTest::addColumn<bool>("clickFit");          // 缩放到页宽 clicked
    QTest::addColumn<QString>("button");         // 确定 or 取消
    QTest::addColumn<QSizeF>("sheet");           // printed, millimetres
    QTest::addColumn<Margins>("printedMargins");
    QTest::addColumn<QStringList>("printedTexts"); // page 2's header texts (%1: the page count) and the title
    QTest::addColumn<bool>("fitted");

    QTest::newRow("A4 横向 页宽") << "A4" << true << Margins{30, 25, 15, 20}
                                  << QStringList{"恒通商贸", "第[Page #]页/共[Total Pages]页", "客户清单"} << false
                                  << "BitBtn1" << QSizeF(297, 210) << Margins{30, 25, 15, 20}
                                  << QStringList{"恒通商贸", "第2页/共%1页", "客户清单"} << true;
    QTest::newRow("A5 纵向 原宽") << "A5" << false << Margins{10, 15, 20, 12}
                                  << QStringList{"Tevaro", "[Page #]/[Total Pages]", "日报"} << true << "BitBtn1"
                                  << QSizeF(148, 210) << Margins{10, 15, 20, 12}
                                  << QStringList{"Tevaro", "2/%1", "日报"} << false;
    QTest::newRow("取消") << "A3" << true << Margins{40, 40, 40, 40} << QStringList{"X", "Y", "Z"} << true
                          << "BitBtn2" << QSizeF(215.9, 279.4) << Margins{12.7, 12.7, 12.7, 12.7}
                          << QStringList{"【Tevaro软件】", "第2页共%1页", "货品档案表"} << true;
}

// 页面设置 from the preview, filled in by keys and clicks, then 输出PDF: the
// paper, its orientation, the margins, the header texts, the title and the
// fitting are read off the printed pages, not off the dialog.
void TestPageSetup::setUpReachesThePrintedPages()
{
    QFETCH(QString, paper);
    QFETCH(bool, turn);
    QFETCH(QList<double>, margins);
    QFETCH(QStringList, texts);
    QFETCH(bool, clickFit);
    QFETCH(QString, button);
    QFETCH(QSizeF, sheet);
    QFETCH(QList<double>, printedMargins);
    QFETCH(QStringList, printedTexts);
    QFETCH(bool, fitted);

    std::unique_ptr<QStandardItemModel> model(goodsModel());
    QVector<int> rows(model->rowCount());
    std::iota(rows.begin(), rows.end(), 0);
    GridPrintSettings settings;
    settings.title = QStringLiteral("货品档案表");
    FakePrompt prompt;
    ScriptedDialogs dialogs;
    GridPreviewDialog preview(GridPrintLayout(GridTable(model.get(), {0, 1, 2}, rows), settings), dialogs, prompt);

    dialogs.scripts << [&](QDialog &dlg) {
        auto *paperBox = field<QComboBox>(dlg, QStringLiteral("纸张："));
        auto *orientation = field<QComboBox>(dlg, QStringLiteral("方向："));
        [&] { QVERIFY(paperBox && orientation); }();
        QTest::keyClicks(paperBox, paper);
        if (turn)
            QTest::keyClick(orientation, Qt::Key_Down);
        const QStringList marginLabels = {QStringLiteral("左边距(毫米)："), QStringLiteral("上边距(毫米)："),
                                          QStringLiteral("右边距(毫米)："), QStringLiteral("下边距(毫米)：")};
        for (int i = 0; i < 4; ++i) {
            auto *box = field<QDoubleSpinBox>(dlg, marginLabels[i]);
            [&] { QVERIFY(box); }();
            box->selectAll();
            QTest::keyClicks(box, QString::number(margins[i]));
        }
        const QStringList textLabels = {QStringLiteral("页眉左："), QStringLiteral("页眉右："), QStringLiteral("标题：")};
        for (int i = 0; i < 3; ++i) {
            auto *box = field<QLineEdit>(dlg, textLabels[i]);
            [&] { QVERIFY(box); }();
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            test::typeText(box, texts[i]);
        }
        if (clickFit)
            QTest::mouseClick(dlg.findChild<QCheckBox *>(), Qt::LeftButton);
        QTest::mouseClick(dlg.findChild<QPushButton *>(button), Qt::LeftButton);
        return dlg.result();
    };
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("货品.pdf"));
    dialogs.scripts << [&pdf](QDialog &dlg) {
        qobject_cast<QFileDialog *>(&dlg)->selectFile(pdf);
        return int(QDialog::Accepted);
    };
    QTest::mouseClick(preview.findChild<QPushButton *>(QStringLiteral("pageSetup")), Qt::LeftButton);
    QTest::mouseClick(preview.findChild<QPushButton *>(QStringLiteral("pdf")), Qt::LeftButton);
    QCOMPARE(dialogs.ran, (QStringList{QStringLiteral("pageSetup"), QStringLiteral("SaveDialog1")}));
    QCOMPARE(prompt.texts(), QStringList{QStringLiteral("文件已成功导出.")});

    const QList<PdfPage> pages = pdfPages(pdf);
    QVERIFY2(pages.size() >= 2, qPrintable(QString::number(pages.size())));
    for (const PdfPage &page : pages) {
        QVERIFY2(qAbs(page.size.width() - sheet.width()) < 0.5 && qAbs(page.size.height() - sheet.height()) < 0.5,
                 qPrintable(QStringLiteral("%1 x %2").arg(page.size.width()).arg(page.size.height())));
    }
    const double left = printedMargins[0], top = printedMargins[1];
    const double right = sheet.width() - printedMargins[2], bottom = sheet.height() - printedMargins[3];
    // Glyphs stand a little inside the box they are drawn in.
    const double slack = 1.0;
    const auto near = [slack](double actual, double expected) { return qAbs(actual - expected) < slack; };
    const auto where = [](const Word *w) {
        return w ? QStringLiteral("%1: %2,%3 - %4,%5")
                       .arg(w->text)
                       .arg(w->box.left())
                       .arg(w->box.top())
                       .arg(w->box.right())
                       .arg(w->box.bottom())
                 : QStringLiteral("missing");
    };

    // The header texts stand at the margins (the second page's shows its
    // number and the count); the title between them, below the top margin,
    // on the first page only.
    const PdfPage &second = pages.at(1);
    const Word *headerLeft = second.find(printedTexts[0]);
    const Word *headerRight = second.find(printedTexts[1].arg(pages.size()));
    QVERIFY2(headerLeft && near(headerLeft->box.left(), left), qPrintable(where(headerLeft)));
    QVERIFY2(headerRight && near(headerRight->box.right(), right), qPrintable(where(headerRight)));
    const Word *title = pages.at(0).find(printedTexts[2]);
    QVERIFY2(title && near(title->box.center().x(), (left + right) / 2) && title->box.top() >= top, qPrintable(where(title)));
    QVERIFY(!second.find(printedTexts[2]));

    // The grid starts at the top margin and fills the page down to the
    // bottom one: the next row would cross it.
    const Word *caption = second.find(QStringLiteral("代号"));
    QVERIFY2(caption && caption->box.top() >= top && caption->box.top() < top + 3, qPrintable(where(caption)));
    QList<const Word *> codes;
    for (const Word &w : pages.at(0).words)
        if (w.text.startsWith(QLatin1String("100")) && w.text.size() == 5)
            codes << &w;
    QVERIFY(codes.size() > 2);
    // A row's text stands in the middle of its cell, and cells follow each
    // other by the pitch (read off the glyphs to a few tenths of a millimetre).
    const double pitch = codes.at(1)->box.top() - codes.at(0)->box.top();
    const double lastCellBottom = codes.last()->box.center().y() + pitch / 2;
    QVERIFY2(lastCellBottom <= bottom + 0.3 && lastCellBottom + pitch > bottom - 0.3,
             qPrintable(where(codes.last()) + QStringLiteral(" pitch %1").arg(pitch)));

    // Fitted, the grid spans the margins; else it stands centred between them.
    const Word *firstCode = second.find(QString::number(10000 + codes.size()));
    const Word *firstQuantity = second.find(QString::number(100 + codes.size()));
    QVERIFY2(firstCode && firstQuantity, qPrintable(where(firstCode) + QLatin1Char(' ') + where(firstQuantity)));
    const double gapLeft = firstCode->box.left() - left;
    const double gapRight = right - firstQuantity->box.right();
    if (fitted) {
        QVERIFY2(gapLeft > 0 && gapLeft < 2 && gapRight > 0 && gapRight < 2, qPrintable(QStringLiteral("%1 %2").arg(gapLeft).arg(gapRight)));
    } else {
        QVERIFY2(gapLeft > 10 && near(gapLeft, gapRight), qPrintable(QStringLiteral("%1 %2").arg(gapLeft).arg(gapRight)));
    }
}

QTEST_MAIN(TestPageSetup)
#include "tst_pagesetup.moc"
