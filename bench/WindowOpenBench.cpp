#include "WindowOpenBench.h"

#include "BenchSeams.h"
#include "Clock.h"
#include "DocumentForm.h"
#include "Prompt.h"
#include "Session.h"
#include "StockKinds.h"
#include "StockWindows.h"
#include "Timing.h"
#include "TradeKinds.h"
#include "TradeWindows.h"
#include "UserPathBench.h"
#include "WindowContext.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <algorithm>
#include <functional>
#include <memory>

namespace tevaro::bench {

namespace {

class QuietPrompt final : public Prompt
{
public:
    void message(QWidget *, const QString &, Icon, const QString &text) override { lastText = text; }
    bool question(QWidget *, const QString &, const QString &) override { return false; }
    QString lastText;
};

struct Window
{
    const DocumentKind *kind;
    const Satellites *satellites;
};

} // namespace

WindowOpenBench::WindowOpenBench(const QString &accountSet, QSqlDatabase db, int runs, const QString &only)
    : m_accountSet(accountSet), m_db(std::move(db)), m_runs(runs), m_only(only)
{
}

bool WindowOpenBench::run(QList<WindowOpenResult> *results, QString *error)
{
    QElapsedTimer clock;
    clock.start();
    auto nowMs = [&] { return clock.nsecsElapsed() / 1e6; };
    Session session;
    session.setConnection(m_accountSet, m_db.connectionName());
    SystemClock systemClock;
    session.resetPeriod(systemClock.today());
    QuietPrompt prompt;
    ScriptedDialogs dialogs;
    ScriptedCommands commands;
    const WindowContext context{session, prompt, dialogs, systemClock, commands};

    QList<Window> windows;
    for (const DocumentKind *k : {&TradeKinds::purchaseOrder(), &TradeKinds::salesOrder(), &TradeKinds::purchaseReceipt(),
                                  &TradeKinds::salesShipment(), &TradeKinds::purchaseReturn(), &TradeKinds::salesReturn(),
                                  &TradeKinds::purchasePayment(), &TradeKinds::salesCollection()})
        windows.append({k, &TradeWindows::satellites()});
    for (const DocumentKind *k : StockKinds::all())
        windows.append({k, &StockWindows::satellites()});
    if (!m_only.isEmpty()) {
        windows.removeIf([this](const Window &w) { return w.kind->window.compare(m_only, Qt::CaseInsensitive) != 0; });
        if (windows.isEmpty()) {
            *error = QStringLiteral("no document window %1").arg(m_only);
            return false;
        }
    }

    // Per window: its opening, then its find dialog.
    QList<WindowOpenResult> out;
    QList<QList<double>> times;
    for (const Window &w : windows) {
        int rows = 0;
        QSqlQuery q(m_db);
        if (q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(w.kind->headerTable)) && q.next())
            rows = q.value(0).toInt();
        for (const QString &what : {QStringLiteral("open "), QStringLiteral("find dialog of ")}) {
            WindowOpenResult r;
            r.step = what + w.kind->caption + QStringLiteral(" (") + w.kind->window + QLatin1Char(')');
            r.rows = rows;
            r.runs = m_runs;
            out.append(r);
            times.append(QList<double>());
        }
    }

    // Round by round every window once, so the machine's load weighs alike.
    // The rounds after the timed ones are traced, not timed.
    QList<QList<StatementTrace::Figures>> traces(out.size());
    for (int run = 0; run < m_runs + StatementTrace::kRuns; ++run) {
        const bool traced = run >= m_runs;
        for (int i = 0; i < windows.size(); ++i) {
            WindowOpenResult &open = out[2 * i];
            WindowOpenResult &find = out[2 * i + 1];
            double mb = UserPathBench::residentMb();
            std::unique_ptr<StatementTrace> trace;
            if (traced)
                trace = std::make_unique<StatementTrace>(m_db);
            const double t0 = nowMs();
            auto form = std::make_unique<DocumentForm>(*windows[i].kind, context, *windows[i].satellites);
            paintOnce(*form);
            if (traced)
                traces[2 * i] << trace->finish();
            else
                times[2 * i] << nowMs() - t0;
            if (run == 0)
                open.addedMb = UserPathBench::residentMb() - mb;
            QCoreApplication::processEvents();

            QAction *command = form->command(QStringLiteral("N13"));
            if (!command) {
                *error = QStringLiteral("%1 has no find command").arg(windows[i].kind->window);
                return false;
            }
            double t1 = 0;
            bool opened = false;
            mb = UserPathBench::residentMb();
            if (traced)
                trace = std::make_unique<StatementTrace>(m_db);
            dialogs.script = [&](QDialog &d) {
                paintOnce(d);
                if (traced) {
                    traces[2 * i + 1] << trace->finish();
                    opened = true;
                    return int(QDialog::Rejected);
                }
                times[2 * i + 1] << nowMs() - t1;
                if (run == 0)
                    find.addedMb = UserPathBench::residentMb() - mb;
                opened = true;
                return int(QDialog::Rejected);
            };
            t1 = nowMs();
            command->trigger();
            QCoreApplication::processEvents();
            dialogs.script = nullptr;
            if (!opened) {
                *error = QStringLiteral("the find dialog of %1 did not open (%2)")
                             .arg(windows[i].kind->window, prompt.lastText);
                return false;
            }
        }
    }
    for (int i = 0; i < out.size(); ++i) {
        out[i].ms = median(times[i]);
        out[i].maxMs = times[i].isEmpty() ? 0 : *std::max_element(times[i].begin(), times[i].end());
        out[i].sql = StatementTrace::median(traces[i]);
    }
    *results = out;
    return true;
}

} // namespace tevaro::bench
