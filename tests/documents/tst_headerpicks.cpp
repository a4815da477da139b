#include "Decimal.h"
#include "ArchiveEditWindow.h"
#include "ArchiveKinds.h"
#include "ArchiveListWindow.h"
#include "ArchiveTable.h"
#include "DocumentForm.h"
#include "FakePrompt.h"
#include "LookupEdit.h"
#include "SourcePickerDialog.h"
#include "StockKinds.h"
#include "TestEnv.h"
#include "TradeKinds.h"
#include "TradeWindows.h"
#include "Workstation.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTest>

using namespace tevaro;

namespace {

// Several salesmen, so the first row is never the one chosen by chance; a
// staff member who is no salesman; three of every partner and warehouse.
const QStringList kMasters = {
    "INSERT INTO LBDA (lbid, lbname) VALUES (1, '饮料')",
    "INSERT INTO CKDA (code, name) VALUES ('01', '主仓')",
    "INSERT INTO CKDA (code, name) VALUES ('02', '二号仓')",
    "INSERT INTO CKDA (code, name) VALUES ('03', '三号仓')",
    "INSERT INTO GHSDA (code, name) VALUES ('G01', '供应商甲')",
    "INSERT INTO GHSDA (code, name) VALUES ('G02', '供应商乙')",
    "INSERT INTO GHSDA (code, name) VALUES ('G03', '供应商丙')",
    "INSERT INTO KHDA (code, name) VALUES ('K01', '客户甲')",
    "INSERT INTO KHDA (code, name) VALUES ('K02', '客户乙')",
    "INSERT INTO KHDA (code, name) VALUES ('K03', '客户丙')",
    "INSERT INTO RYDA (code, name, ywybz) VALUES ('1011', '王五', 1)",
    "INSERT INTO RYDA (code, name, ywybz) VALUES ('1012', '李四', 1)",
    "INSERT INTO RYDA (code, name, ywybz) VALUES ('1013', '张三', 1)",
    "INSERT INTO RYDA (code, name, ywybz) VALUES ('1020', '赵六', 0)",
    "INSERT INTO CZYDA (czyid, czyname) VALUES ('SYSTEM', '系统管理员')",
    "INSERT INTO FKFS (FKFS) VALUES ('现金')",
    "INSERT INTO FKFS (FKFS) VALUES ('支票')",
    "INSERT INTO FKFS (FKFS) VALUES ('汇款')",
    "INSERT INTO FPLX (fpname) VALUES ('增值税发票')",
    "INSERT INTO FPLX (fpname) VALUES ('普通发票')",
    "INSERT INTO SPDA (code, name, lb, jldw, bzgg, jhj, lsj) VALUES ('A1', '可乐', '饮料', '瓶', 12, 2.00, 3.00)",
    // What a payment to G02 settles.
    "INSERT INTO CGSH001 (code, kdrq, ghs, ck, ywy, kdr, zje, yfje, zt) "
    "VALUES ('R1', '2026-12-01 00:00:00.000', 'G02', '01', '1011', 'SYSTEM', 100, 0, '审核入账')",
    // An open purchase order of G03 for 选择订单.
    "INSERT INTO CGDD001 (code, ghs, zt, zzzx, kdr) VALUES ('D1', 'G03', '正在执行', 0, 'SYSTEM')",
    "INSERT INTO CGDD002 (code, spcode, spname, jldw, bzgg, js, ss, sl, dj, sui, je, shsl) "
    "VALUES ('D1', 'A1', '可乐', '瓶', 12, 0, 5, 5, 2, 0, 10, 0)",
};

struct Window
{
    const char *name;
    const DocumentKind &(*kind)();
};

const Window kWindows[] = {
    {"采购收货单", &TradeKinds::purchaseReceipt}, {"销售出货单", &TradeKinds::salesShipment},
    {"采购订货单", &TradeKinds::purchaseOrder},   {"销售订货单", &TradeKinds::salesOrder},
    {"采购付款单", &TradeKinds::purchasePayment}, {"销售收款单", &TradeKinds::salesCollection},
    {"采购退货单", &TradeKinds::purchaseReturn},  {"领料单", &StockKinds::requisition},
};

const DocumentKind &kindNamed(const QString &name)
{
    for (const Window &w : kWindows)
        if (name == QString::fromUtf8(w.name))
            return w.kind();
    qFatal("no such window");
}

// What the header is doing when the user opens the drop-down.
enum class State
{
    New,         // 新开单: a numbered header, still being edited
    Saved,       // 新开单, 保存: browsing the stored header
    Editing,     // saved, then something typed into the remark
    AfterSource, // saved, then 选择订单 copied an order's lines
    AfterPrior,  // saved, then 上单 to a document stored before
};

// How the user takes a row.
enum class Way
{
    Click,       // opens the list with the mouse and clicks the row
    DoubleClick, // the same, with a double-click on the row
    ListEnter,   // opens the list with the mouse, Down to the row, Enter
    DownEnter,   // on the closed editor: Down until the row shows, Enter
    TypeEnter,   // on the closed editor: types the start of the name, Enter
};

struct Fixture : test::Workstation
{
    std::unique_ptr<DocumentForm> form;

    explicit Fixture(const DocumentKind &kind) : Workstation(kMasters)
    {
        // A document stored before this window opened, for 上单.
        account.exec(QStringLiteral("INSERT INTO %1 (code, kdrq, zt) VALUES ('20261201001', '2026-12-01 00:00:00.000', ?)")
                         .arg(kind.headerTable),
                     {kind.newState});
        form = std::make_unique<DocumentForm>(kind, context(), TradeWindows::satellites());
        form->resize(900, 500);
        QVERIFY(test::showActive(*form));
    }
    DocumentController &doc() { return form->controller(); }
    void click(const char *button) { QTest::mouseClick(form->button(QLatin1String(button)), Qt::LeftButton); }
    QVariant stored(const QString &field)
    {
        return account.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE code = ?").arg(field, doc().kind().headerTable),
                              {doc().currentCode()});
    }

    void enter(State state)
    {
        click("Bit5");
        if (state == State::New)
            return;
        if (state == State::AfterSource)
            doc().setHeaderValue(QStringLiteral("ck"), QStringLiteral("01"));
        click("Bit6");
        switch (state) {
        case State::Editing: {
            auto *remark = qobject_cast<QLineEdit *>(form->editor(QStringLiteral("Ed7")));
            remark->setFocus();
            QTest::keyClicks(remark, QStringLiteral("x"));
            QVERIFY(doc().headerEditing());
            break;
        }
        case State::AfterSource:
            dialogs.scripts << [](QDialog &d) {
                auto &picker = static_cast<SourcePickerDialog &>(d);
                QTest::mouseClick(picker.okButton(), Qt::LeftButton);
                return d.result();
            };
            QTest::keyClick(form.get(), Qt::Key_F9);
            QCOMPARE(account.scalar(QStringLiteral("SELECT COUNT(*) FROM CGSH002 WHERE code = ? AND ddcode = 'D1'"),
                                    {doc().currentCode()})
                         .toInt(),
                     1);
            break;
        case State::AfterPrior:
            click("Bit2");
            QCOMPARE(doc().currentCode(), QStringLiteral("20261201001"));
            break;
        default:
            break;
        }
        QCOMPARE(prompt.texts(), QStringList());
    }
};

int rowShowing(QComboBox *edit, const QString &name)
{
    for (int row = 0; row < edit->count(); ++row)
        if (edit->itemText(row) == name)
            return row;
    return -1;
}

// Opens the drop-down with the mouse, as a user does, and waits as long as a
// user's next click takes at least (a click at once would be taken for the
// opening one's second half).
QTableView *openList(QComboBox *edit)
{
    QStyleOptionComboBox option;
    option.initFrom(edit);
    option.editable = edit->isEditable();
    const QRect arrow = edit->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, edit);
    QTest::mouseClick(edit, Qt::LeftButton, {}, arrow.center());
    auto *list = qobject_cast<QTableView *>(edit->view());
    if (!list || !QTest::qWaitFor([list] { return list->isVisible(); }))
        return nullptr;
    QTest::qWait(3 * QApplication::doubleClickInterval());
    return list;
}

void choose(QComboBox *edit, const QString &name, Way way)
{
    const int row = rowShowing(edit, name);
    QVERIFY2(row >= 0, qPrintable(name));
    edit->setFocus();
    switch (way) {
    case Way::Click:
    case Way::DoubleClick: {
        QTableView *list = openList(edit);
        QVERIFY(list);
        const QModelIndex index = list->model()->index(row, edit->modelColumn());
        list->scrollTo(index);
        const QPoint p = list->visualRect(index).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, p);
        if (way == Way::DoubleClick) {
            // The rest of a double-click as the window system delivers it.
            QTest::mousePress(list->viewport(), Qt::LeftButton, {}, p);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, p);
            QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, p);
        }
        break;
    }
    case Way::ListEnter: {
        QTableView *list = openList(edit);
        QVERIFY(list);
        for (int i = 0; i <= edit->count() && list->currentIndex().row() != row; ++i)
            QTest::keyClick(list, list->currentIndex().row() < row ? Qt::Key_Down : Qt::Key_Up);
        QCOMPARE(list->currentIndex().row(), row);
        QTest::keyClick(list, Qt::Key_Return);
        break;
    }
    case Way::DownEnter:
        for (int i = 0; i <= edit->count() && edit->currentText() != name; ++i)
            QTest::keyClick(edit, edit->currentIndex() < row ? Qt::Key_Down : Qt::Key_Up);
        QTest::keyClick(edit, Qt::Key_Return);
        break;
    case Way::TypeEnter:
        // Characters as a keyboard's input method hands them over.
        for (QChar c : name)
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::keyClick(edit, Qt::Key_Return);
        break;
    }
    QVERIFY(!edit->view()->isVisible());
}

} // namespace

Q_DECLARE_METATYPE(State)
Q_DECLARE_METATYPE(Way)

class TestHeaderPicks : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A user's clicks come well apart; the tests' need not wait as long.
    void initTestCase() { QApplication::setDoubleClickInterval(100); }
    void init() { TEVARO_REQUIRE_BACKEND(); }
    void chosenRowIsStored_data();
    void chosenRowIsStored();
    void paymentTakesEveryPickOfOneVisit();
    void chosenSupplierOfGoodsIsStored_data();
    void chosenSupplierOfGoodsIsStored();
};

void TestHeaderPicks::chosenRowIsStored_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("field");
    QTest::addColumn<State>("state");
    QTest::addColumn<Way>("way");
    QTest::addColumn<QString>("name");  // the row's text in the editor
    QTest::addColumn<QString>("key");   // what must be stored

    const QList<std::pair<const char *, State>> states = {{"new", State::New},
                                                          {"saved", State::Saved},
                                                          {"editing", State::Editing},
                                                          {"after 选择订单", State::AfterSource},
                                                          {"after 上单", State::AfterPrior}};
    const QList<std::pair<const char *, Way>> ways = {{"click", Way::Click},
                                                      {"double-click", Way::DoubleClick},
                                                      {"list Enter", Way::ListEnter},
                                                      {"Down+Enter", Way::DownEnter},
                                                      {"typing+Enter", Way::TypeEnter}};
    // The salesman of a receipt: every way on the stored header, and a click
    // in every state.
    for (const auto &[wayName, way] : ways)
        QTest::addRow("采购收货单 业务员 saved %s", wayName)
            << "采购收货单" << "Ed4" << "ywy" << State::Saved << way << "张三" << "1013";
    for (const auto &[stateName, state] : states)
        if (state != State::Saved)
            QTest::addRow("采购收货单 业务员 %s click", stateName)
                << "采购收货单" << "Ed4" << "ywy" << state << Way::Click << "张三" << "1013";

    struct Other
    {
        const char *window, *editor, *field;
        State state;
        Way way;
        const char *name, *key;
    };
    const Other others[] = {
        {"采购收货单", "Ed3", "ghs", State::Saved, Way::Click, "供应商乙", "G02"},
        {"采购收货单", "Ed5", "ck", State::Saved, Way::DownEnter, "三号仓", "03"},
        {"采购收货单", "Ed6", "fplx", State::Saved, Way::Click, "普通发票", "普通发票"},
        {"销售出货单", "Ed3", "KH", State::AfterPrior, Way::DoubleClick, "客户丙", "K03"},
        {"销售出货单", "Ed4", "ywy", State::Editing, Way::TypeEnter, "李四", "1012"},
        {"采购退货单", "Ed4", "ywy", State::Saved, Way::Click, "张三", "1013"},
        {"采购订货单", "Ed4", "ywy", State::Saved, Way::Click, "张三", "张三"}, // orders keep the name
        {"采购订货单", "Ed3", "ghs", State::AfterPrior, Way::ListEnter, "供应商丙", "G03"},
        {"销售订货单", "Ed3", "kh", State::Saved, Way::DoubleClick, "客户乙", "K02"},
        {"销售订货单", "Ed4", "ywy", State::New, Way::DownEnter, "李四", "李四"},
        {"采购付款单", "Ed3", "ghs", State::Saved, Way::DoubleClick, "供应商乙", "G02"},
        {"采购付款单", "Ed4", "ywy", State::Saved, Way::Click, "张三", "1013"},
        {"采购付款单", "Ed6", "fkfs", State::Saved, Way::DownEnter, "汇款", "汇款"},
        {"采购付款单", "Ed4", "ywy", State::AfterPrior, Way::ListEnter, "李四", "1012"},
        {"销售收款单", "Ed3", "kh", State::Saved, Way::TypeEnter, "客户乙", "K02"},
        {"销售收款单", "Ed6", "fkfs", State::New, Way::Click, "支票", "支票"},
        {"领料单", "Ed4", "ywy", State::Saved, Way::Click, "张三", "1013"},
        {"领料单", "Ed3", "ck", State::Editing, Way::TypeEnter, "二号仓", "02"},
    };
    for (const Other &o : others)
        QTest::addRow("%s %s %s", o.window, o.editor, o.name)
            << QString::fromUtf8(o.window) << o.editor << o.field << o.state << o.way << QString::fromUtf8(o.name)
            << QString::fromUtf8(o.key);
}

// Whatever the header is doing and however the row is taken, the row's own
// key is written, the editor shows the row, and 保存 stores it.
void TestHeaderPicks::chosenRowIsStored()
{
    QFETCH(QString, window);
    QFETCH(QString, editor);
    QFETCH(QString, field);
    QFETCH(State, state);
    QFETCH(Way, way);
    QFETCH(QString, name);
    QFETCH(QString, key);
    Fixture f(kindNamed(window));
    QVERIFY(f.account.ok());
    f.enter(state);
    if (QTest::currentTestFailed())
        return;
    auto *edit = qobject_cast<LookupEdit *>(f.form->editor(editor));
    QVERIFY(edit);
    choose(edit, name, way);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(edit->currentText(), name);
    QCOMPARE(f.doc().header().value(field).toString(), key);
    const DocumentKind &kind = kindNamed(window);
    if (kind.lines == DocumentKind::Lines::Payment && field == kind.partnerField) {
        // A payment's partner is stored at once, with the lines it settles.
        QVERIFY(!f.doc().headerEditing());
        const QString settled = key == QLatin1String("G02") ? QStringLiteral("R1") : QString();
        QCOMPARE(f.account.scalar(QStringLiteral("SELECT MAX(cgdh) FROM %1 WHERE code = ?").arg(kind.lineTable),
                                  {f.doc().currentCode()}).toString(),
                 settled);
    } else {
        QVERIFY(f.form->button(QStringLiteral("Bit6"))->isEnabled());
        f.click("Bit6");
    }
    QCOMPARE(f.prompt.texts(), QStringList());
    QCOMPARE(f.stored(field).toString(), key);
    QCOMPARE(edit->currentText(), name);
}

// A new payment: the supplier double-clicked, a salesman clicked, the method
// taken by Down+Enter, one after the other; 保存 stores exactly these three.
void TestHeaderPicks::paymentTakesEveryPickOfOneVisit()
{
    Fixture f(TradeKinds::purchasePayment());
    QVERIFY(f.account.ok());
    f.enter(State::New);
    choose(qobject_cast<LookupEdit *>(f.form->editor(QStringLiteral("Ed3"))), QStringLiteral("供应商乙"), Way::DoubleClick);
    choose(qobject_cast<LookupEdit *>(f.form->editor(QStringLiteral("Ed4"))), QStringLiteral("张三"), Way::Click);
    choose(qobject_cast<LookupEdit *>(f.form->editor(QStringLiteral("Ed6"))), QStringLiteral("汇款"), Way::DownEnter);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(f.form->button(QStringLiteral("Bit6"))->isEnabled());
    f.click("Bit6");
    QCOMPARE(f.prompt.texts(), QStringList());
    QCOMPARE(f.stored(QStringLiteral("ghs")).toString(), QStringLiteral("G02"));
    QCOMPARE(f.stored(QStringLiteral("ywy")).toString(), QStringLiteral("1013"));
    QCOMPARE(f.stored(QStringLiteral("fkfs")).toString(), QStringLiteral("汇款"));
    QCOMPARE(f.account.scalar(QStringLiteral("SELECT cgdh FROM CGFK002 WHERE code = ?"), {f.doc().currentCode()}).toString(),
             QStringLiteral("R1"));
}

void TestHeaderPicks::chosenSupplierOfGoodsIsStored_data()
{
    QTest::addColumn<bool>("editing"); // 修改 pressed first, or the row only shown
    QTest::addColumn<Way>("way");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("key");
    QTest::newRow("shown, click") << false << Way::Click << "供应商乙" << "G02";
    QTest::newRow("shown, double-click") << false << Way::DoubleClick << "供应商丙" << "G03";
    QTest::newRow("shown, Down+Enter") << false << Way::DownEnter << "供应商乙" << "G02";
    QTest::newRow("editing, list Enter") << true << Way::ListEnter << "供应商丙" << "G03";
    QTest::newRow("editing, typing+Enter") << true << Way::TypeEnter << "供应商乙" << "G02";
}

// The goods archive's main supplier: the chosen row's code is what 保存 stores.
void TestHeaderPicks::chosenSupplierOfGoodsIsStored()
{
    QFETCH(bool, editing);
    QFETCH(Way, way);
    QFETCH(QString, name);
    QFETCH(QString, key);
    test::Workstation w(kMasters);
    QVERIFY(w.account.ok());
    ArchiveListWindow list(ArchiveKinds::goods(), w.context());
    ArchiveEditWindow edit(ArchiveKinds::goods().edit, list.table(), w.context(), &list);
    QVERIFY(test::showActive(edit));
    QCOMPARE(list.table().value(QStringLiteral("code")).toString(), QStringLiteral("A1"));
    if (editing)
        QTest::mouseClick(edit.button(QStringLiteral("wwDBNavigator1Edit")), Qt::LeftButton);
    auto *supplier = qobject_cast<QComboBox *>(edit.box(QStringLiteral("mainghs")));
    QVERIFY(supplier);
    choose(supplier, name, way);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(supplier->currentText(), name);
    QVERIFY(edit.button(QStringLiteral("wwDBNavigator1Post"))->isEnabled());
    QTest::mouseClick(edit.button(QStringLiteral("wwDBNavigator1Post")), Qt::LeftButton);
    QCOMPARE(w.prompt.texts(), QStringList());
    QCOMPARE(w.account.scalar(QStringLiteral("SELECT mainghs FROM SPDA WHERE code = 'A1'")).toString(), key);
    QCOMPARE(supplier->currentText(), name);
}

QTEST_MAIN(TestHeaderPicks)
#include "tst_headerpicks.moc"
