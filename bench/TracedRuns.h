#pragma once

#include "StatementTrace.h"

#include <QElapsedTimer>
#include <QList>
#include <QSqlDatabase>
#include <functional>
#include <memory>

namespace tevaro::bench {

// The runs of one measured step: the timed ones first, then
// StatementTrace::kRuns more with the step's statements traced (tracing
// costs time of its own, so a traced run is never timed). The step's
// figures are medians over its runs, so one slow run does not stand for it.
//
// A run is begun and ended by the step's code, at the act and at what the
// user waits for (the first frame painted, the message shown); runs of
// several steps may take turns in one loop.
class TracedRuns
{
public:
    // `awaitTurn`, when given, is called before each run begins: a bench
    // taking turns with another process waits there (TakingTurns).
    TracedRuns(QSqlDatabase db, int timedRuns, std::function<void()> awaitTurn = {});
    ~TracedRuns();
    TracedRuns(const TracedRuns &) = delete;
    TracedRuns &operator=(const TracedRuns &) = delete;

    // The timed runs and the traced ones after them.
    int count() const { return m_timed + StatementTrace::kRuns; }
    bool isTraced(int run) const { return run >= m_timed; }

    // Run `run` begins now: its clock, or its trace, starts.
    void begin(int run);
    // The run begun last ends now. Once per run: later calls until the next
    // begin() change nothing.
    void end();
    bool ended() const { return !m_running; }

    // The median and the slowest of the timed runs (0 without runs).
    double medianMs() const;
    double slowestMs() const;
    // Resident memory the first run added, and the process's after it.
    double addedMb() const { return m_addedMb; }
    double residentMb() const { return m_residentMb; }
    // What the traced runs asked of the database (medians).
    StatementTrace::Figures sql() const { return StatementTrace::median(m_traced); }

    // Resident memory of this process in MB.
    static double currentResidentMb();
    // The most this process has held resident so far, in MB.
    static double peakResidentMb();

private:
    QSqlDatabase m_db;
    int m_timed;
    std::function<void()> m_awaitTurn;
    int m_run = -1;
    bool m_running = false;
    double m_beforeMb = 0;
    double m_addedMb = 0;
    double m_residentMb = 0;
    QElapsedTimer m_clock;
    qint64 m_startNs = 0;
    std::unique_ptr<StatementTrace> m_trace;
    QList<double> m_times;
    QList<StatementTrace::Figures> m_traced;
};

} // namespace tevaro::bench
