/*
 * Measures opening every trade and stock document window, and then its find dialog, through a real
 * session whose prompts, dialogs and commands are scripted. Every window is opened once per round,
 * and the rounds are repeated so a change in the machine's load weighs on each window alike. Each
 * window keeps two TracedRuns, one for opening and one for the find dialog, begun and ended around
 * each act. At the end each window yields two results: median and slowest time, added memory and
 * traced SQL.
 */
#include "WindowOpenBench.h"

#include "BenchSeams.h"
#include "Clock.h"
#include "DocumentForm.h"
#include "Prompt.h"
#include "Session.h"
#include "StockKinds.h"
#include "StockWindows.h"
#include "TracedRuns.h"
#include "TradeKinds.h"
#include "TradeWindows.h"
#include "WindowContext.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QSqlQuery>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tevaro::bench {

namespace {

// Shows nothing: it keeps the last message so a failure to open the find dialog can quote it, and
// it answers every question with no.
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
        // Names are matched without regard to case. A name that matches no window ends the run
        // with an error rather than measuring nothing.
        windows.removeIf([this](const Window &w) { return w.kind->window.compare(m_only, Qt::CaseInsensitive) != 0; });
        if (windows.isEmpty()) {
            *error = QStringLiteral("no document window %1").arg(m_only);
            return false;
        }
    }

    // Per window: its opening, then its find dialog.
    struct Measured
    {
        std::unique_ptr<TracedRuns> open, find;
        int rows = 0;
    };
    std::vector<Measured> measured;
    for (const Window &w : windows) {
        // The header table's row count is read once, and it stays 0 if the query fails.
        Measured m{std::make_unique<TracedRuns>(m_db, m_runs), std::make_unique<TracedRuns>(m_db, m_runs)};
        QSqlQuery q(m_db);
        if (q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(w.kind->headerTable)) && q.next())
            m.rows = q.value(0).toInt();
        measured.push_back(std::move(m));
    }

    // Round by round every window once, so the machine's load weighs alike.
    const int rounds = measured.empty() ? 0 : measured.front().open->count();
    for (int run = 0; run < rounds; ++run) {
        for (qsizetype i = 0; i < windows.size(); ++i) {
            TracedRuns &open = *measured[i].open;
            TracedRuns &find = *measured[i].find;
            open.begin(run);
            // A fresh form each round, destroyed at the end of the iteration, so no round reuses
            // an earlier form.
            auto form = std::make_unique<DocumentForm>(*windows[i].kind, context, *windows[i].satellites);
            paintOnce(*form);
            // The opening time stops after the first paint, before the events queued by opening
            // are processed.
            open.end();
            QCoreApplication::processEvents();

            QAction *command = form->command(QStringLiteral("N13"));
            if (!command) {
                *error = QStringLiteral("%1 has no find command").arg(windows[i].kind->window);
                return false;
            }
            // The scripted dialogs intercept the find dialog: its timer stops once it has painted,
            // and rejecting it closes it without a search.
            dialogs.script = [&](QDialog &d) {
                paintOnce(d);
                find.end();
                return int(QDialog::Rejected);
            };
            find.begin(run);
            command->trigger();
            QCoreApplication::processEvents();
            // The script is cleared so that no later dialog runs this closure, which refers to
            // this round's find.
            dialogs.script = nullptr;
            // If the script never ran, the command opened no dialog, and the prompt's last message
            // may tell why.
            if (!find.ended()) {
                *error = QStringLiteral("the find dialog of %1 did not open (%2)")
                             .arg(windows[i].kind->window, prompt.lastText);
                return false;
            }
        }
    }
    results->clear();
    for (qsizetype i = 0; i < windows.size(); ++i) {
        const DocumentKind &kind = *windows[i].kind;
        const QString name = kind.caption + QStringLiteral(" (") + kind.window + QLatin1Char(')');
        // Each window yields two results, opening first and then its find dialog, both under the
        // caption-and-window name.
        for (const auto &[what, runs] : {std::pair{QStringLiteral("open "), measured[i].open.get()},
                                         std::pair{QStringLiteral("find dialog of "), measured[i].find.get()}})
            results->append({what + name, measured[i].rows, m_runs, runs->medianMs(), runs->slowestMs(),
                             runs->addedMb(), runs->sql()});
    }
    return true;
}

} // namespace tevaro::bench
