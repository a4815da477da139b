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
#include "Timing.h"
#include "Verdict.h"
#include "TradeKinds.h"
#include "TradeWindows.h"
#include "WindowContext.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTableView>
#include <functional>
#include <memory>
#include <unistd.h>

namespace tevaro::bench {

namespace {

const QString kApproved = QStringLiteral("此单据已审核入账成功.");

// Message boxes answered at once; the time of the last one kept.
class BenchPrompt final : public Prompt
{
public:
    explicit BenchPrompt(const QElapsedTimer &clock) : m_clock(clock) {}
    void message(QWidget *, const QString &, Icon, const QString &text) override
    {
        lastText = text;
        lastAtNs = m_clock.nsecsElapsed();
        if (shown)
            shown();
    }
    bool question(QWidget *, const QString &, const QString &) override { return true; }

    QString lastText;
    qint64 lastAtNs = 0;
    std::function<void()> shown; // when a message is shown

private:
    const QElapsedTimer &m_clock;
};

QStringList unpostedReceipts(QSqlDatabase db, int n)
{
    QSqlQuery q(db);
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
    r.target.sameAsSmaller = f[12] == QLatin1String("1");
    *out = r;
    return true;
}

UserPathBench::UserPathBench(const QString &accountSet, QSqlDatabase db, int runs)
    : m_accountSet(accountSet), m_db(std::move(db)), m_runs(runs)
{
}

double UserPathBench::residentMb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

bool UserPathBench::run(QList<UserPathResult> *results, QString *error)
{
    QElapsedTimer clock;
    clock.start();
    auto nowMs = [&] { return clock.nsecsElapsed() / 1e6; };
    Session session;
    session.setConnection(m_accountSet, m_db.connectionName());
    {
        // An operator of the account set (payments name their author).
        QSqlQuery q(m_db);
        session.setOperatorId(q.exec(QStringLiteral("SELECT MIN(czyid) FROM CZYDA")) && q.next() ? q.value(0).toString()
                                                                                             : QStringLiteral("SYSTEM"));
    }
    SystemClock systemClock;
    session.resetPeriod(systemClock.today());
    BenchPrompt prompt(clock);
    ScriptedDialogs dialogs;
    ScriptedCommands commands;
    const WindowContext context{session, prompt, dialogs, systemClock, commands};
    const DocumentKind &receipt = TradeKinds::purchaseReceipt();

    // Each kind of approval: a receipt per run, timed or traced.
    const int runs = m_runs + StatementTrace::kRuns;
    const int perKind = runs;
    const QStringList receipts = unpostedReceipts(m_db, 2 * perKind + 1);
    if (receipts.size() < 2 * perKind + 1) {
        *error = QStringLiteral("the account set has %1 unposted receipts; %2 are needed (generate it anew)")
                     .arg(receipts.size())
                     .arg(2 * perKind + 1);
        return false;
    }
    // The runs after the timed ones are traced (i >= m_runs); a step's
    // figures are their medians.
    std::unique_ptr<StatementTrace> trace;
    QHash<QString, QList<StatementTrace::Figures>> traced; // by step
    auto startTrace = [&](int i) {
        if (i >= m_runs)
            trace = std::make_unique<StatementTrace>(m_db);
    };
    auto endTrace = [&](UserPathResult *r) {
        if (trace) {
            traced[r->step] << trace->finish();
            r->sql = StatementTrace::median(traced[r->step]);
        }
        trace.reset();
    };

    // Opening the receipt window.
    {
        UserPathResult r{QStringLiteral("open the purchase receipt window"), {}, m_runs};
        QList<double> times;
        for (int i = 0; i < runs; ++i) {
            const double mb = residentMb();
            startTrace(i);
            const double t0 = nowMs();
            auto form = std::make_unique<DocumentForm>(receipt, context, TradeWindows::satellites());
            paintOnce(*form);
            if (i >= m_runs) {
                endTrace(&r);
                continue;
            }
            times << nowMs() - t0;
            if (i == 0) {
                r.addedMb = residentMb() - mb;
                r.residentMb = residentMb();
            }
        }
        r.ms = median(times);
        results->append(r);
    }

    // The goods list: opening it, and sorting it by name from its header.
    {
        UserPathResult open{QStringLiteral("open the goods list"), {}, m_runs};
        UserPathResult sort{QStringLiteral("sort the goods list by name"), {}, m_runs};
        QList<double> openTimes, sortTimes;
        for (int i = 0; i < runs; ++i) {
            const double mb = residentMb();
            startTrace(i);
            double t0 = nowMs();
            auto list = std::make_unique<ArchiveListWindow>(ArchiveKinds::goods(), context);
            list->resize(1000, 600);
            paintOnce(*list);
            endTrace(&open);
            if (i < m_runs)
                openTimes << nowMs() - t0;
            if (i == 0) {
                open.addedMb = residentMb() - mb;
                open.residentMb = residentMb();
            }
            startTrace(i);
            t0 = nowMs();
            list->grid()->proxy()->sortBy(1, false);
            list->grab();
            endTrace(&sort);
            if (i < m_runs)
                sortTimes << nowMs() - t0;
        }
        open.ms = median(openTimes);
        sort.ms = median(sortTimes);
        results->append(open);
        results->append(sort);
    }

    // The windows of the approvals stay open, as a user keeps them.
    auto form = std::make_unique<DocumentForm>(receipt, context, TradeWindows::satellites());
    std::unique_ptr<DocumentForm> payments;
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
    commands.open(QStringLiteral("N55"));

    for (const bool pay : {false, true}) {
        // As the user waits for it, at every size alike.
        const UserPathTarget approval{Dialect::of(m_db).backend() == Backend::Sqlite ? 2.0 : 5.0, -1, -1, true};
        UserPathResult r{pay ? QStringLiteral("approve a receipt with its payment") : QStringLiteral("approve a receipt"),
                         approval, m_runs};
        QList<double> times;
        for (int i = 0; i < runs; ++i) {
            const QString code = receipts[(pay ? perKind : 0) + i];
            if (!form->controller().locate(code)) {
                *error = QStringLiteral("receipt %1 not found by the window").arg(code);
                return false;
            }
            QCoreApplication::processEvents();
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
            startTrace(i);
            if (trace)
                prompt.shown = [&] { endTrace(&r); };
            const double t0 = nowMs();
            form->command(QStringLiteral("N3"))->trigger();
            prompt.shown = nullptr;
            endTrace(&r);
            if (prompt.lastText != kApproved) {
                *error = QStringLiteral("approving %1: %2").arg(code, prompt.lastText);
                return false;
            }
            if (i < m_runs)
                times << prompt.lastAtNs / 1e6 - t0;
            QCoreApplication::processEvents();
        }
        r.ms = median(times);
        results->append(r);
    }

    // The goods picker and the find dialog, from a receipt still open.
    if (!form->controller().locate(receipts.last())) {
        *error = QStringLiteral("receipt %1 not found by the window").arg(receipts.last());
        return false;
    }
    for (const QString &command : {QStringLiteral("N9"), QStringLiteral("N13")}) {
        // The picker reads the goods: its first rows, and only its blocks kept.
        UserPathResult r{command == QLatin1String("N9") ? QStringLiteral("open the goods picker")
                                                        : QStringLiteral("open the find dialog"),
                         command == QLatin1String("N9") ? UserPathTarget{100, 30} : UserPathTarget{},
                         m_runs};
        QList<double> times;
        for (int i = 0; i < runs; ++i) {
            double t0 = 0;
            const double mb = residentMb();
            dialogs.script = [&](QDialog &d) {
                paintOnce(d);
                if (i >= m_runs) {
                    endTrace(&r);
                    return int(QDialog::Rejected);
                }
                times << nowMs() - t0;
                if (i == 0) {
                    r.addedMb = residentMb() - mb;
                    r.residentMb = residentMb();
                }
                return int(QDialog::Rejected);
            };
            startTrace(i);
            t0 = nowMs();
            form->command(command)->trigger();
            endTrace(&r);
            QCoreApplication::processEvents();
        }
        if (times.size() != m_runs) {
            *error = QStringLiteral("%1 did not open").arg(r.step);
            return false;
        }
        r.ms = median(times);
        results->append(r);
    }

    // A grid over every stock row.
    {
        UserPathResult r{QStringLiteral("grid over the stock view"), UserPathTarget{200, -1, 150}, m_runs};
        QList<double> times;
        for (int i = 0; i < runs; ++i) {
            const double mb = residentMb();
            startTrace(i);
            const double t0 = nowMs();
            using C = BlockQueryModel::Column;
            BlockQueryModel model({C{QStringLiteral("ckname"), QStringLiteral("仓库")},
                                   C{QStringLiteral("spcode"), QStringLiteral("货品编码")},
                                   C{QStringLiteral("spname"), QStringLiteral("货品名称")},
                                   C{QStringLiteral("kcsl"), QStringLiteral("库存数量"), C::Kind::Number, 4},
                                   C{QStringLiteral("jhj"), QStringLiteral("进货价"), C::Kind::Number, 2}});
            model.setCountInBackground(true); // two million rows take longer to count than to show
            BlockQueryModel::Source source;
            source.from = QStringLiteral("SPKCDA_V");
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
            if (i >= m_runs) {
                endTrace(&r);
                continue;
            }
            times << nowMs() - t0;
            if (i == 0) {
                r.addedMb = residentMb() - mb;
                r.residentMb = residentMb();
            }
        }
        r.ms = median(times);
        results->append(r);
    }
    return true;
}

} // namespace tevaro::bench
