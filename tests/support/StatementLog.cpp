#include "StatementLog.h"

#include "Dialect.h"
#include "NativeHandle.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdlib>

namespace tevaro::test {

namespace {

int onStatement(unsigned type, void *context, void *, void *sql)
{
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
        if (sqlite3_trace_v2(static_cast<sqlite3 *>(handle), SQLITE_TRACE_STMT, onStatement, this) == SQLITE_OK)
            m_sqlite = handle;
    } else {
        auto *pg = static_cast<PGconn *>(handle);
        m_wire = open_memstream(&m_wireText, &m_wireSize);
        if (m_wire) {
            PQtrace(pg, m_wire);
            m_pg = pg;
        }
    }
}

StatementLog::~StatementLog()
{
    if (m_sqlite)
        sqlite3_trace_v2(static_cast<sqlite3 *>(m_sqlite), 0, nullptr, nullptr);
    if (m_pg) {
        PQuntrace(static_cast<PGconn *>(m_pg));
        std::fclose(m_wire);
    }
    std::free(m_wireText);
}

void StatementLog::note(const char *sql)
{
    // Triggers' statements come as comments ("-- TRIGGER ...").
    if (sql && qstrncmp(sql, "--", 2) != 0)
        m_statements << QString::fromUtf8(sql);
}

QStringList StatementLog::statements()
{
    if (m_pg) {
        // Lines of the trace: "timestamp<TAB>F<TAB>length<TAB>Query<TAB> "text"".
        std::fflush(m_wire);
        const QByteArray wire(m_wireText + m_wireRead, qsizetype(m_wireSize - m_wireRead));
        const qsizetype end = wire.lastIndexOf('\n') + 1;
        m_wireRead += size_t(end);
        for (const QByteArray &line : wire.left(end).split('\n')) {
            const QList<QByteArray> f = line.split('\t');
            if (f.size() >= 5 && f.at(1) == "F" && f.at(3) == "Query")
                m_statements << QString::fromUtf8(f.mid(4).join('\t').trimmed());
        }
    }
    return m_statements;
}

void StatementLog::clear()
{
    statements();
    m_statements.clear();
}

} // namespace tevaro::test
