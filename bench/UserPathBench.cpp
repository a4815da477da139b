/*
 * Measures the steps a user waits for through the real windows on one account set. Each step gets
 * a TracedRuns, begun at the act and ended when its result is painted or its message is shown. The
 * runs' medians become a UserPathResult. Every window shares one context made of a session, an
 * answering prompt, scripted dialogs and scripted commands. Approvals post a different unposted
 * receipt each run, taken from a list fetched up front. The receipt window and payment window they
 * use stay open to the end.
 */
#include "UserPathBench.h"

#include "ApproveDialog.h"
#include "ArchiveKinds.h"
#include "ArchiveListWindow.h"
#include "BenchSeams.h"
#include "BlockQueryModel.h"
#include "Clock.h"
#include "Dialect.h"
#include "DataGrid.h"
#include "GridProxyModel.h"
#include "DocumentForm.h"
#include "Prompt.h"
#include "Session.h"
#include "TracedRuns.h"
#include "Verdict.h"
#include "TradeKinds.h"
#include "TradeWindows.h"
#include "WindowContext.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QHeaderView>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTableView>
#include <QTimer>
#include <functional>
#include <memory>

namespace tevaro::bench {

namespace {

// The success message of an approval: an approval run ends only when exactly this text is shown.
const QString kApproved = QStringLiteral("此单据已审核入账成功.");
// How long a grid's background count is waited for between runs.
constexpr int kCountWaitMs = 120000;

// Message boxes answered at once; the last one's text kept.
class BenchPrompt final : public Prompt
{
public:
    // Keeps the text and calls shown, so a step can end its run at the moment a given message
    // appears.
    void message(QWidget *, const QString &, Icon, const QString &text) override
    {
        lastText = text;
        if (shown)
            shown();
    }
    // Every question is answered yes, so no confirmation halts a step.
    bool question(QWidget *, const QString &, const QString &) override { return true; }

    QString lastText;
    std::function<void()> shown; // when a message is shown
};

QStringList unpostedReceipts(QSqlDatabase db, int n)
{
    QSqlQuery q(db);
    // Receipts not yet approved that have a supplier, a warehouse, a clerk, a positive total and
    // at least one line, newest code first, at most n of them; a failed query gives an empty list.
    q.prepare(QStringLiteral("SELECT h.code FROM CGSH001 h WHERE h.zt <> ? AND h.ghs IS NOT NULL AND h.ck IS NOT NULL "
                             "AND h.ywy IS NOT NULL AND h.zje > 0 "
                             "AND EXISTS (SELECT 1 FROM CGSH002 l WHERE l.code = h.code) ORDER BY h.code DESC LIMIT ?"));
    q.addBindValue(QStringLiteral("审核入账"));
    q.addBindValue(n);
    QStringList out;
    if (q.exec())
        while (q.next())
            out << q.value(0).toString();
    return out;
}

} // namespace

QString UserPathTarget::goal() const
{
    // Only the limits that are set are listed: {100, 30} gives "<= 100 ms, <= 30 MB added", and
    // sameAsSmaller adds "smaller within 20%" from kGrowth 0.2.
    QStringList parts = {QStringLiteral("<= %1 ms").arg(ms)};
    if (addedMb >= 0)
        parts << QStringLiteral("<= %1 MB added").arg(addedMb);
    if (residentMb >= 0)
        parts << QStringLiteral("<= %1 MB in all").arg(residentMb);
    if (sameAsSmaller)
        parts << QStringLiteral("smaller within %1%").arg(qRound(kGrowth * 100));
    return parts.join(QStringLiteral(", "));
}

QString UserPathTarget::judge(const UserPathResult &r, const UserPathResult *smaller) const
{
    using B = Verdict::Bound;
    // The step's own SQL (its traced runs): the floor of the step.
    const Verdict::Part sql{QStringLiteral("SQL"), r.sql.sqlMs, -1, r.sql.describe()};
    QList<QString> verdicts = {Verdict::time(r.ms, ms, B::AtMost, {sql})};
    if (addedMb >= 0)
        verdicts << Verdict::added(r.addedMb, addedMb, QStringLiteral("%1 rows").arg(r.sql.rows));
    if (residentMb >= 0)
        verdicts << Verdict::memory(r.residentMb, residentMb, B::AtMost, QStringLiteral("before it opened"),
                                    r.residentMb - r.addedMb);
    // Growth is judged only when the smaller account set's result is given.
    if (sameAsSmaller && smaller)
        verdicts << Verdict::growth(smaller->ms, r.ms, kGrowth,
                                    {QStringLiteral("SQL"), smaller->sql.sqlMs, -1, smaller->sql.describe()}, sql);
    return Verdict::all(verdicts);
}

QString UserPathResult::toLine() const
{
    return QStringList{step,
                       QString::number(runs),
                       QString::number(ms),
                       QString::number(addedMb),
                       QString::number(residentMb),
                       QString::number(sql.statements),
                       QString::number(sql.roundTrips),
                       QString::number(sql.rows),
                       QString::number(sql.sqlMs),
                       QString::number(target.ms),
                       QString::number(target.addedMb),
                       QString::number(target.residentMb),
                       QString::number(int(target.sameAsSmaller))}
        .join(QLatin1Char('\t'));
}

bool UserPathResult::fromLine(const QString &line, UserPathResult *out)
{
    const QStringList f = line.split(QLatin1Char('\t'));
    // Any other field count is refused, and out is left as it was.
    if (f.size() != 13)
        return false;
    UserPathResult r;
    r.step = f[0];
    r.runs = f[1].toInt();
    r.ms = f[2].toDouble();
    r.addedMb = f[3].toDouble();
    r.residentMb = f[4].toDouble();
    r.sql.statements = f[5].toInt();
    r.sql.roundTrips = f[6].toInt();
    r.sql.rows = f[7].toLongLong();
    r.sql.sqlMs = f[8].toDouble();
    r.target.ms = f[9].toDouble();
    r.target.addedMb = f[10].toDouble();
    r.target.residentMb = f[11].toDouble();
    // Only the text "1" sets sameAsSmaller, matching the int that toLine writes.
    r.target.sameAsSmaller = f[12] == QLatin1String("1");
    *out = r;
    return true;
}

UserPathBench::UserPathBench(const QString &accountSet, QSqlDatabase db, int runs)
    : m_accountSet(accountSet), m_db(std::move(db)), m_runs(runs)
{
}

bool UserPathBench::run(QList<UserPathResult> *results, QString *error)
{
    Session session;
    session.setConnection(m_accountSet, m_db.connectionName());
    {
        // An operator of the account set (payments name their author).
        QSqlQuery q(m_db);
        // The lowest operator id in CZYDA, or SYSTEM when the query fails or gives no row.
        session.setOperatorId(q.exec(QStringLiteral("SELECT MIN(czyid) FROM CZYDA")) && q.next() ? q.value(0).toString()
                                                                                             : QStringLiteral("SYSTEM"));
    }
    SystemClock systemClock;
    session.resetPeriod(systemClock.today());
    BenchPrompt prompt;
    ScriptedDialogs dialogs;
    ScriptedCommands commands;
    const WindowContext context{session, prompt, dialogs, systemClock, commands};
    const DocumentKind &receipt = TradeKinds::purchaseReceipt();
    auto measured = [&](const QString &step, const UserPathTarget &target, const TracedRuns &runs) {
        results->append({step, target, m_runs, runs.medianMs(), runs.addedMb(), runs.residentMb(), runs.sql()});
    };

    // Each kind of approval: a receipt per run, timed or traced.
    const int perKind = TracedRuns(m_db, m_runs).count();
    // One receipt is needed per approval run of each kind, plus one more that stays unposted for
    // the picker and find dialog: if count() is 8, that is 17 receipts.
    const QStringList receipts = unpostedReceipts(m_db, 2 * perKind + 1);
    if (receipts.size() < 2 * perKind + 1) {
        *error = QStringLiteral("the account set has %1 unposted receipts; %2 are needed (generate it anew)")
                     .arg(receipts.size())
                     .arg(2 * perKind + 1);
        return false;
    }

    // Opening the receipt window.
    {
        TracedRuns runs(m_db, m_runs, m_awaitTurn);
        for (int i = 0; i < runs.count(); ++i) {
            runs.begin(i);
            // The window is built inside the timing and destroyed at the end of the iteration,
            // after end(), so its teardown is not timed.
            auto form = std::make_unique<DocumentForm>(receipt, context, TradeWindows::satellites());
            paintOnce(*form);
            runs.end();
        }
        measured(QStringLiteral("open the purchase receipt window"), {}, runs);
    }

    // The goods list: opening it, and sorting it by name from its header.
    {
        // Both share run indices, so a sort run is traced exactly when the open run before it is.
        TracedRuns open(m_db, m_runs, m_awaitTurn), sort(m_db, m_runs, m_awaitTurn);
        for (int i = 0; i < open.count(); ++i) {
            open.begin(i);
            auto list = std::make_unique<ArchiveListWindow>(ArchiveKinds::goods(), context);
            list->resize(1000, 600);
            paintOnce(*list);
            open.end();
            sort.begin(i);
            // Sorts the list just opened by its column 1; grab() renders it, so the sort is timed
            // up to a painted frame.
            list->grid()->proxy()->sortBy(1, false);
            list->grab();
            sort.end();
        }
        measured(QStringLiteral("open the goods list"), {}, open);
        measured(QStringLiteral("sort the goods list by name"), {}, sort);
    }

    // The windows of the approvals stay open, as a user keeps them.
    auto form = std::make_unique<DocumentForm>(receipt, context, TradeWindows::satellites());
    std::unique_ptr<DocumentForm> payments;
    // Only N55 opens a window: the payment form, which is created and painted once and handed back
    // on every later call.
    commands.open = [&](const QString &item) -> QWidget * {
        if (item != QLatin1String("N55")) // 采购付款单, the receipt's payment window
            return nullptr;
        if (!payments) {
            payments = std::make_unique<DocumentForm>(TradeKinds::purchasePayment(), context, TradeWindows::satellites());
            paintOnce(*payments);
        }
        return payments.get();
    };
    paintOnce(*form);
    // Opening the payment window before the approvals keeps its creation out of their timing.
    commands.open(QStringLiteral("N55"));

    // As the user waits for it, at every size alike.
    const UserPathTarget approval{Dialect::of(m_db).backend() == Backend::Sqlite ? 2.0 : 5.0, -1, -1, true};
    for (const bool pay : {false, true}) {
        TracedRuns runs(m_db, m_runs, m_awaitTurn);
        for (int i = 0; i < runs.count(); ++i) {
            // Runs without payment take receipts 0 to perKind − 1 and runs with payment take the
            // next perKind, so no receipt is approved twice.
            const QString code = receipts[(pay ? perKind : 0) + i];
            if (!form->controller().locate(code)) {
                *error = QStringLiteral("receipt %1 not found by the window").arg(code);
                return false;
            }
            // Events from locating the receipt are handled before the clock starts.
            QCoreApplication::processEvents();
            // Answers the approve dialog: without payment the amount is set to 0 before
            // confirming. Any other dialog is rejected.
            dialogs.script = [pay](QDialog &d) {
                auto *dialog = qobject_cast<ApproveDialog *>(&d);
                if (!dialog)
                    return int(QDialog::Rejected);
                if (!pay)
                    dialog->amountBox()->setText(QStringLiteral("0")); // it starts as the total
                dialog->confirm();
                return d.result();
            };
            prompt.lastText.clear();
            // The click on 审核入账 to the success message.
            prompt.shown = [&] {
                if (prompt.lastText == kApproved)
                    runs.end();
            };
            runs.begin(i);
            form->command(QStringLiteral("N3"))->trigger();
            prompt.shown = nullptr;
            // A run still going means the success message never came; the last message shown goes
            // into the error.
            if (!runs.ended()) {
                *error = QStringLiteral("approving %1: %2").arg(code, prompt.lastText);
                return false;
            }
            QCoreApplication::processEvents();
        }
        measured(pay ? QStringLiteral("approve a receipt with its payment") : QStringLiteral("approve a receipt"),
                 approval, runs);
    }

    // The goods picker and the find dialog, from a receipt still open.
    if (!form->controller().locate(receipts.last())) {
        *error = QStringLiteral("receipt %1 not found by the window").arg(receipts.last());
        return false;
    }
    struct Dialog
    {
        QString command;
        QString step;
        UserPathTarget target;
    };
    // The picker reads the goods: its first rows, and only its blocks kept.
    for (const Dialog &dialog : {Dialog{QStringLiteral("N9"), QStringLiteral("open the goods picker"), {100, 30}},
                                 Dialog{QStringLiteral("N13"), QStringLiteral("open the find dialog"), {}}}) {
        // The picker's target is 100 ms and 30 MB added; the find dialog takes the default 50 ms.
        // The script paints the dialog, ends the run there and rejects it, so each open is timed
        // to its first paint and the dialog closes again.
        TracedRuns runs(m_db, m_runs, m_awaitTurn);
        dialogs.script = [&](QDialog &d) {
            paintOnce(d);
            runs.end();
            return int(QDialog::Rejected);
        };
        for (int i = 0; i < runs.count(); ++i) {
            runs.begin(i);
            form->command(dialog.command)->trigger();
            // A run that has not ended means the command showed no dialog.
            if (!runs.ended()) {
                *error = QStringLiteral("%1 did not open").arg(dialog.step);
                return false;
            }
            QCoreApplication::processEvents();
        }
        // The script refers to this iteration's runs, so it is cleared before they go out of
        // scope.
        dialogs.script = nullptr;
        measured(dialog.step, dialog.target, runs);
    }

    // A grid over every stock row.
    {
        TracedRuns runs(m_db, m_runs, m_awaitTurn);
        for (int i = 0; i < runs.count(); ++i) {
            runs.begin(i);
            using C = BlockQueryModel::Column;
            // Model and view are built inside the timing, so the step counts the setup and the
            // first query as well as the paint.
            BlockQueryModel model({C{QStringLiteral("ckname"), QStringLiteral("仓库")},
                                   C{QStringLiteral("spcode"), QStringLiteral("货品编码")},
                                   C{QStringLiteral("spname"), QStringLiteral("货品名称")},
                                   C{QStringLiteral("kcsl"), QStringLiteral("库存数量"), C::Kind::Number, 4},
                                   C{QStringLiteral("jhj"), QStringLiteral("进货价"), C::Kind::Number, 2}});
            model.setCountInBackground(true); // two million rows take longer to count than to show
            BlockQueryModel::Source source;
            source.from = QStringLiteral("SPKCDA_V");
            // Rows are keyed and ordered by warehouse code, then goods code.
            source.keyColumns = {QStringLiteral("ckcode"), QStringLiteral("spcode")};
            source.order = {{QStringLiteral("ckcode")}, {QStringLiteral("spcode")}};
            if (!model.setSource(m_db, source)) {
                *error = model.lastError();
                return false;
            }
            QTableView view;
            view.resize(1000, 600);
            view.verticalHeader()->setDefaultSectionSize(22);
            view.setModel(&model);
            paintOnce(view);
            // The run ends at the first paint of the rows in view, before the count is known.
            runs.end();
            // The count goes on after the first rows: waited for here, out of
            // the timing, so it does not weigh on the runs after this one (nor
            // on the other size's, taking turns).
            if (!model.isCountKnown()) {
                // Waits for countKnown or for kCountWaitMs (120 s), whichever comes first.
                QEventLoop counted;
                QObject::connect(&model, &BlockQueryModel::countKnown, &counted, &QEventLoop::quit);
                QTimer::singleShot(kCountWaitMs, &counted, &QEventLoop::quit);
                counted.exec();
            }
        }
        // The target is a 200 ms median, no limit on added memory, and 150 MB resident in all
        // after the first run.
        measured(QStringLiteral("grid over the stock view"), {200, -1, 150}, runs);
    }
    return true;
}

} // namespace tevaro::bench
