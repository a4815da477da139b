#pragma once

#include <QSqlDatabase>
#include <QStringList>

#include <memory>

namespace tevaro {
class WireTrace;
}

namespace tevaro::test {

// The statements a connection runs while the log lives, as its engine is
// asked them: SQLite's statement hook, or libpq's trace of what the client
// sends (the driver prepares by SQL, so each statement's text is there).
// Other connections (a background count's) are not seen.
class StatementLog
{
public:
    explicit StatementLog(const QSqlDatabase &db);
    ~StatementLog();
    StatementLog(const StatementLog &) = delete;
    StatementLog &operator=(const StatementLog &) = delete;

    bool isLogging() const { return m_sqlite || m_wire; }
    // The texts run since the log began or was last cleared, in order.
    QStringList statements();
    void clear();

    // Called by SQLite's hook.
    void note(const char *sql);

private:
    void *m_sqlite = nullptr; // sqlite3*
    std::unique_ptr<WireTrace> m_wire; // a server connection's
    QStringList m_statements;
};

} // namespace tevaro::test
