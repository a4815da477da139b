/*
 * Collects the SQL text a single connection runs, either through SQLite's statement trace or
 * through a server connection's wire trace. SQLite statements arrive through note() while the log
 * lives; wire lines are read and parsed only when statements() or clear() is called.
 */
#include "StatementLog.h"

#include "Dialect.h"
#include "NativeHandle.h"
#include "WireTrace.h"

#include <sqlite3.h>

namespace tevaro::test {

namespace {

int onStatement(unsigned type, void *context, void *, void *sql)
{
    // For SQLITE_TRACE_STMT the last argument is the statement's text; the return value is ignored
    // by SQLite.
    if (type == SQLITE_TRACE_STMT)
        static_cast<StatementLog *>(context)->note(static_cast<const char *>(sql));
    return 0;
}

} // namespace

StatementLog::StatementLog(const QSqlDatabase &db)
{
    void *handle = db.isOpen() ? nativeHandle(db) : nullptr;
    if (!handle)
        return;
    if (Dialect::of(db).backend() == Backend::Sqlite) {
        // This replaces any trace already set on the connection; on failure m_sqlite stays null
        // and isLogging() reports false.
        if (sqlite3_trace_v2(static_cast<sqlite3 *>(handle), SQLITE_TRACE_STMT, onStatement, this) == SQLITE_OK)
            m_sqlite = handle;
    } else {
        m_wire = std::make_unique<WireTrace>(handle);
        // Dropping a trace that did not start keeps isLogging() false.
        if (!m_wire->isTracing())
            m_wire.reset();
    }
}

StatementLog::~StatementLog()
{
    // A mask of 0 removes the hook so SQLite no longer calls back into this destroyed object.
    if (m_sqlite)
        sqlite3_trace_v2(static_cast<sqlite3 *>(m_sqlite), 0, nullptr, nullptr);
}

void StatementLog::note(const char *sql)
{
    // Triggers' statements come as comments ("-- TRIGGER ...").
    if (sql && qstrncmp(sql, "--", 2) != 0)
        m_statements << QString::fromUtf8(sql);
}

QStringList StatementLog::statements()
{
    if (m_wire) {
        // Lines of the trace: "timestamp<TAB>F<TAB>length<TAB>Query<TAB> "text"".
        for (const QByteArray &line : m_wire->newLines().split('\n')) {
            const QList<QByteArray> f = line.split('\t');
            // Fields from the fifth on are joined again with tabs because the query text may
            // itself contain tabs. For example, "t\tF\t9\tQuery\t \"SELECT 1\"" yields "\"SELECT
            // 1\"", with the trace's quotes kept.
            if (f.size() >= 5 && f.at(1) == "F" && f.at(3) == "Query")
                m_statements << QString::fromUtf8(f.mid(4).join('\t').trimmed());
        }
    }
    return m_statements;
}

void StatementLog::clear()
{
    // Drains pending wire lines first; otherwise they would reappear after the clear.
    statements();
    m_statements.clear();
}

} // namespace tevaro::test
