/*
 * Times or traces the runs of one step. begin() waits for the turn and then starts either the
 * clock or a StatementTrace. end() stops it and keeps the time or the trace's figures. Run 0 also
 * records resident memory before and after.
 */
#include "TracedRuns.h"

#include "Timing.h"

#include <QFile>
#include <algorithm>
#include <unistd.h>

namespace tevaro::bench {

TracedRuns::TracedRuns(QSqlDatabase db, int timedRuns, std::function<void()> awaitTurn)
    : m_db(std::move(db)), m_timed(timedRuns), m_awaitTurn(std::move(awaitTurn))
{
    m_clock.start();
}

TracedRuns::~TracedRuns() = default;

double TracedRuns::currentResidentMb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    // The second field of statm is the count of resident pages: 25600 pages of 4096 bytes make 100
    // MB.
    return fields.value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double TracedRuns::peakResidentMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

void TracedRuns::begin(int run)
{
    if (m_awaitTurn)
        m_awaitTurn();
    m_run = run;
    m_running = true;
    if (run == 0)
        m_beforeMb = currentResidentMb();
    if (isTraced(run))
        m_trace = std::make_unique<StatementTrace>(m_db);
    // The clock starts last, so neither the wait for a turn nor the trace's creation is in the
    // time.
    m_startNs = m_clock.nsecsElapsed();
}

void TracedRuns::end()
{
    if (!m_running)
        return;
    const qint64 endNs = m_clock.nsecsElapsed();
    m_running = false;
    if (m_trace) {
        m_traced << m_trace->finish();
        m_trace.reset();
        return;
    }
    m_times << (endNs - m_startNs) / 1e6;
    if (m_run == 0) {
        m_residentMb = currentResidentMb();
        m_addedMb = m_residentMb - m_beforeMb;
    }
}

double TracedRuns::medianMs() const
{
    return median(m_times);
}

double TracedRuns::slowestMs() const
{
    return m_times.isEmpty() ? 0 : *std::max_element(m_times.begin(), m_times.end());
}

} // namespace tevaro::bench
