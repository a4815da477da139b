#pragma once

#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace tevaro {

// Runs read-only work beside the user's connection, in threads of their own
// (a Qt connection is used only by the thread that opened it). Each thread
// keeps its own clone of the source connection open for the next piece of
// work: a server session costs a new server process, its log-in, its set-up
// and a cold catalog cache, several times what a small count costs itself.
//
// Per source connection name the threads share one queue; an idle thread
// takes the next piece, a new thread is started only when all are busy, up
// to a few. They end when the source is closed through Connections or when
// the application ends; a source reopened under the same name for another
// database gets threads of its own.
class BackgroundReaders
{
public:
    // Called in a reader thread with that thread's connection, or nullptr
    // when it cannot be opened.
    using Job = std::function<void(QSqlDatabase *db)>;

    static constexpr int maxPerSource = 3;

    // Starts a reader for `source` unless it has one, so that its session is
    // open before the first piece of work comes (a window opening its grid).
    static void prepare(const QSqlDatabase &source);
    // Queues `job` for `source`, which must be open. Called from the thread
    // that owns `source`.
    static void run(const QSqlDatabase &source, Job job);
    // Ends the readers of a source: queued work is dropped, work running is
    // waited for, their sessions are closed.
    static void close(const QString &connectionName);
    // Ends every reader (at exit).
    static void closeAll();
    // Connections the readers have opened for a source name so far, those
    // still opening included.
    static int opened(const QString &connectionName);
    // Readers of a source at work on a piece now.
    static int busy(const QString &connectionName);
};

} // namespace tevaro
