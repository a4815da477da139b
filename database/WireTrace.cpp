/*
 * Captures libpq's protocol trace of a connection into an in-memory stream. newLines() hands out
 * only complete lines not taken before, and finish() stops tracing and returns whatever is left.
 */
#include "WireTrace.h"

#include <libpq-fe.h>

#include <cstdlib>

namespace tevaro {

WireTrace::WireTrace(void *connection)
{
    if (!connection)
        return;
    m_file = open_memstream(&m_text, &m_size);
    if (!m_file)
        return;
    PQtrace(static_cast<PGconn *>(connection), m_file);
    m_connection = connection;
}

WireTrace::~WireTrace()
{
    finish();
    std::free(m_text);
}

QByteArray WireTrace::newLines()
{
    if (!m_file)
        return {};
    std::fflush(m_file);
    const QByteArray text(m_text + m_taken, qsizetype(m_size - m_taken));
    // A partial last line stays for the next call; with no newline at all, end is 0 and nothing is
    // taken.
    const qsizetype end = text.lastIndexOf('\n') + 1;
    m_taken += size_t(end);
    return text.left(end);
}

QByteArray WireTrace::finish()
{
    if (!m_connection)
        return {};
    PQuntrace(static_cast<PGconn *>(m_connection));
    m_connection = nullptr;
    std::fclose(m_file);
    m_file = nullptr;
    const QByteArray rest(m_text + m_taken, qsizetype(m_size - m_taken));
    m_taken = m_size;
    return rest;
}

} // namespace tevaro
