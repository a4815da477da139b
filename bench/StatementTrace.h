#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <memory>

namespace tevaro {
class WireTrace;
}

namespace tevaro::bench {

// What a connection asks of its database while a trace lives, told by the
// engine's own hooks: SQLite's statement profile and row callbacks, libpq's
// trace of the wire protocol. It shows where the time of a step goes: in
// the SQL (how many statements, round trips and rows, and how long the
// client waited for them) or in the program around it.
//
// The SQL time is from each statement's start to its end as the client
// drives it, the reading of its rows included; tracing costs some time of
// its own, so a traced run is kept out of the timed ones.
class StatementTrace
{
public:
    struct Figures
    {
        int statements = 0;
        int roundTrips = 0; // PostgreSQL: requests the server answered; SQLite: 0 (in process)
        qint64 rows = 0;    // rows read
        double sqlMs = 0;
        // "23 statements, 23 round trips, 812 rows"
        QString describe() const;
    };
    // Runs a step is traced after its timed runs: the figures are their
    // medians, so one slow run does not stand for the step.
    static constexpr int kRuns = 3;
    static Figures median(const QList<Figures> &runs);

    explicit StatementTrace(QSqlDatabase db);
    ~StatementTrace();
    StatementTrace(const StatementTrace &) = delete;
    StatementTrace &operator=(const StatementTrace &) = delete;

    // False when the connection's engine cannot be traced (then figures() is empty).
    bool isTracing() const { return m_sqlite || m_wire; }
    // Ends the trace and returns what it saw.
    Figures finish();

    // Called by SQLite's trace hook.
    void noteSqlite(unsigned type, void *statement, void *detail);

private:
    void parseWire(const QByteArray &text);

    void *m_sqlite = nullptr; // sqlite3*
    std::unique_ptr<WireTrace> m_wire; // a server connection's
    QElapsedTimer m_clock;
    QHash<void *, qint64> m_started; // SQLite statements running, by handle: when they began (ns)
    Figures m_figures;
    bool m_finished = false;
};

} // namespace tevaro::bench
