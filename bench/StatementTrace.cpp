#include "StatementTrace.h"

#include "Timing.h"

#include "Dialect.h"
#include "NativeHandle.h"
#include "WireTrace.h"

#include <QList>

#include <sqlite3.h>

#include <cstring>

namespace tevaro::bench {

namespace {

int onSqlite(unsigned type, void *context, void *statement, void *detail)
{
    static_cast<StatementTrace *>(context)->noteSqlite(type, statement, detail);
    return 0;
}

// Seconds since midnight of a trace line's "yyyy-mm-dd hh:mm:ss.uuuuuu"; -1 when unreadable.
double secondsOfDay(const QByteArray &stamp)
{
    const int space = stamp.indexOf(' ');
    const QList<QByteArray> hms = stamp.mid(space + 1).split(':');
    if (space < 0 || hms.size() != 3)
        return -1;
    bool ok1 = false, ok2 = false, ok3 = false;
    const double s = hms[0].toInt(&ok1) * 3600.0 + hms[1].toInt(&ok2) * 60.0 + hms[2].toDouble(&ok3);
    return ok1 && ok2 && ok3 ? s : -1;
}

} // namespace

QString StatementTrace::Figures::describe() const
{
    QString text = QStringLiteral("%1 statements").arg(statements);
    if (roundTrips > 0)
        text += QStringLiteral(", %1 round trips").arg(roundTrips);
    return text + QStringLiteral(", %1 rows").arg(rows);
}

StatementTrace::Figures StatementTrace::median(const QList<Figures> &runs)
{
    QList<double> statements, roundTrips, rows, ms;
    for (const Figures &f : runs) {
        statements << f.statements;
        roundTrips << f.roundTrips;
        rows << double(f.rows);
        ms << f.sqlMs;
    }
    Figures out;
    out.statements = int(bench::median(statements));
    out.roundTrips = int(bench::median(roundTrips));
    out.rows = qint64(bench::median(rows));
    out.sqlMs = bench::median(ms);
    return out;
}

StatementTrace::StatementTrace(QSqlDatabase db)
{
    void *handle = db.isOpen() ? nativeHandle(db) : nullptr;
    if (!handle)
        return;
    if (Dialect::of(db).backend() == Backend::Sqlite) {
        m_clock.start();
        if (sqlite3_trace_v2(static_cast<sqlite3 *>(handle), SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE | SQLITE_TRACE_ROW,
                             onSqlite, this)
            == SQLITE_OK)
            m_sqlite = handle;
    } else {
        m_wire = std::make_unique<WireTrace>(handle);
        if (!m_wire->isTracing())
            m_wire.reset();
    }
}

StatementTrace::~StatementTrace()
{
    finish();
}

// SQLite's own profile time counts whole milliseconds: the statement's start
// (its first step; later calls begin its triggers) and end are timed here.
void StatementTrace::noteSqlite(unsigned type, void *statement, void *)
{
    if (type == SQLITE_TRACE_ROW) {
        ++m_figures.rows;
    } else if (type == SQLITE_TRACE_STMT) {
        if (!m_started.contains(statement))
            m_started.insert(statement, m_clock.nsecsElapsed());
    } else if (type == SQLITE_TRACE_PROFILE) {
        ++m_figures.statements;
        const auto began = m_started.constFind(statement);
        if (began != m_started.cend()) {
            m_figures.sqlMs += double(m_clock.nsecsElapsed() - *began) / 1e6;
            m_started.erase(began);
        }
    }
}

StatementTrace::Figures StatementTrace::finish()
{
    if (m_finished)
        return m_figures;
    m_finished = true;
    if (m_sqlite)
        sqlite3_trace_v2(static_cast<sqlite3 *>(m_sqlite), 0, nullptr, nullptr);
    if (m_wire)
        parseWire(m_wire->finish());
    return m_figures;
}

// Lines of libpq's trace: "timestamp<TAB>F|B<TAB>length<TAB>message ...".
// A request ends with Sync (extended protocol) or is one Query (simple
// protocol); the server's ReadyForQuery answers it: the time between the
// two is what the client waited.
void StatementTrace::parseWire(const QByteArray &text)
{
    double asked = -1;
    for (const QByteArray &line : text.split('\n')) {
        const QList<QByteArray> f = line.split('\t');
        if (f.size() < 4)
            continue;
        const QByteArray &message = f.at(3);
        const bool fromClient = f.at(1) == "F";
        // Qt prepares by SQL (PREPARE, EXECUTE, DEALLOCATE): a statement
        // is what runs, the others are round trips of their own.
        const QByteArray sql = f.value(4).trimmed().mid(1, 12).toUpper();
        const bool preparing = sql.startsWith("PREPARE ") || sql.startsWith("DEALLOCATE ");
        if (fromClient && (message == "Execute" || (message == "Query" && !preparing)))
            ++m_figures.statements;
        if (fromClient && (message == "Sync" || message == "Query") && asked < 0)
            asked = secondsOfDay(f.at(0));
        if (!fromClient && message == "DataRow")
            ++m_figures.rows;
        if (!fromClient && message == "ReadyForQuery") {
            ++m_figures.roundTrips;
            const double answered = secondsOfDay(f.at(0));
            if (asked >= 0 && answered >= 0)
                m_figures.sqlMs += 1000.0 * (answered >= asked ? answered - asked : answered + 86400 - asked);
            asked = -1;
        }
    }
}

} // namespace tevaro::bench
