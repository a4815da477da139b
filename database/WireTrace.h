#pragma once

#include <QByteArray>

#include <cstdio>

namespace tevaro {

// libpq's trace of what a server connection sends and receives, kept in
// memory while this lives: one line per message,
// "timestamp<TAB>F|B<TAB>length<TAB>message ...". For tools that want to
// see a connection's statements (the bench, the tests); the program never
// traces.
class WireTrace
{
public:
    // `connection` is the engine's own PGconn (see nativeHandle()).
    explicit WireTrace(void *connection);
    ~WireTrace();
    WireTrace(const WireTrace &) = delete;
    WireTrace &operator=(const WireTrace &) = delete;

    bool isTracing() const { return m_connection; }
    // The whole lines traced since the last call.
    QByteArray newLines();
    // Ends the trace; the lines not yet taken.
    QByteArray finish();

private:
    void *m_connection = nullptr;
    FILE *m_file = nullptr;
    char *m_text = nullptr;
    size_t m_size = 0;
    size_t m_taken = 0;
};

} // namespace tevaro
