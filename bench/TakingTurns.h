#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tevaro::bench {

// Processes that measure in turns, so that each sees the same state of a
// shared machine as the others: one runs while the rest wait. Before every
// measured run a process says "turn" on its output and waits for "go" on its
// input; the processes are let go one run at a time, the first of each
// round alternating (a b b a a b ...), so a load that comes or goes weighs
// on each alike. Each keeps its own memory.
class TakingTurns
{
public:
    // In the measuring process: waits for its turn. With the input closed
    // (run alone) it runs freely.
    static void await();

    // Starts `program` once per argument list and lets them run in turns.
    // `outputs` gets each process's lines other than its turns. False when
    // one could not run or ended with a failure.
    static bool run(const QString &program, const QList<QStringList> &arguments, QList<QStringList> *outputs);
};

} // namespace tevaro::bench
