#include "TakingTurns.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>
#include <memory>
#include <vector>

namespace tevaro::bench {

namespace {

const QByteArray kTurn = QByteArrayLiteral("turn");
const QByteArray kGo = QByteArrayLiteral("go\n");

struct Turner
{
    std::unique_ptr<QProcess> process;
    QStringList lines;
    bool waiting = false; // it said "turn" and waits for "go"

    // Reads its output up to its next turn (true) or its end (false).
    bool untilTurn()
    {
        for (;;) {
            while (process->canReadLine()) {
                const QByteArray line = process->readLine().trimmed();
                if (line == kTurn)
                    return waiting = true;
                lines << QString::fromUtf8(line);
            }
            if (process->state() == QProcess::NotRunning || !process->waitForReadyRead(-1)) {
                // Lines written last may still wait in the buffer.
                if (process->state() != QProcess::NotRunning)
                    process->waitForFinished(-1);
                for (const QByteArray &line : process->readAll().split('\n'))
                    if (!line.trimmed().isEmpty())
                        lines << QString::fromUtf8(line.trimmed());
                return waiting = false;
            }
        }
    }
};

} // namespace

void TakingTurns::await()
{
    static bool alone = false;
    if (alone)
        return;
    std::fputs("turn\n", stdout);
    std::fflush(stdout);
    char answer[16];
    if (!std::fgets(answer, sizeof answer, stdin))
        alone = true;
    // What arrived while it waited is handled before its run, not in it.
    QCoreApplication::processEvents();
}

bool TakingTurns::run(const QString &program, const QList<QStringList> &arguments, QList<QStringList> *outputs)
{
    std::vector<Turner> turners;
    for (const QStringList &args : arguments) {
        Turner t;
        t.process = std::make_unique<QProcess>();
        t.process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        t.process->start(program, args);
        turners.push_back(std::move(t));
    }
    for (Turner &t : turners)
        if (t.process->waitForStarted(-1))
            t.untilTurn();
    const int n = int(turners.size());
    for (int k = 0;; ++k) {
        // a b b a a b ...: round k / n, its first alternating.
        const int round = k / n, at = k % n;
        const int first = round % 2 ? n - 1 - at : at;
        int chosen = -1;
        for (int i = 0; i < n && chosen < 0; ++i)
            if (turners[(first + i) % n].waiting)
                chosen = (first + i) % n;
        if (chosen < 0)
            break;
        Turner &t = turners[chosen];
        t.process->write(kGo);
        t.process->waitForBytesWritten(-1);
        t.untilTurn();
    }
    bool ok = true;
    outputs->clear();
    for (Turner &t : turners) {
        ok = ok && t.process->exitStatus() == QProcess::NormalExit && t.process->exitCode() == 0
             && t.process->error() != QProcess::FailedToStart;
        outputs->append(t.lines);
    }
    return ok;
}

} // namespace tevaro::bench
