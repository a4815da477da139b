#pragma once

#include "DbError.h"

#include <QElapsedTimer>
#include <QString>
#include <functional>

namespace tevaro {

// A busy or deadlocked database is a passing state between workstations, not
// an error of the act: the act (one whole transaction, rolled back before it
// returns) runs again after a short, growing and slightly random pause. Only
// when it stays busy does the user hear of it, in words.
//
// Every wait is bounded: one statement waits at most StatementWaitMs for a
// lock (the embedded engine's busy timeout, the server's lock_timeout), and
// no try is begun once the act has been at it for ActWaitMs, so an act held
// up by another workstation's lock ends in words within about 15 s instead of
// waiting as long as the lock is held.
class BusyRetry
{
public:
    static constexpr int Attempts = 6;
    static constexpr int StatementWaitMs = 2000;
    static constexpr int ActWaitMs = 12000;

    // The time an act has spent on its tries so far.
    class Budget
    {
    public:
        Budget() { m_started.start(); }
        // Whether the act may begin another try after pause number `retry`.
        bool allowsRetry(int retry) const;

    private:
        QElapsedTimer m_started;
    };

    // What the user reads when the database stayed busy.
    static QString message();

    // Runs `attempt` until it returns something other than DbErrorKind::Busy,
    // at most Attempts times and not past the act's time; returns what the
    // last run returned (None: done).
    static DbErrorKind run(const std::function<DbErrorKind()> &attempt);
    // The pause before retry number `retry` (0 for the first), in milliseconds.
    static int pauseMs(int retry);
    // Waits before retry number `retry`, telling the waiting hook first.
    static void pause(int retry);
    // Called before every pause between tries, so a program with windows can
    // show that it waits (the database layer has no cursor of its own);
    // nothing by default.
    static void setWaitingHook(std::function<void()> hook);
};

} // namespace tevaro
