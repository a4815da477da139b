#include "BusyRetry.h"

#include <QRandomGenerator>
#include <QThread>

namespace tevaro {

QString BusyRetry::message()
{
    return QStringLiteral("数据库正忙，请稍后再试。");
}

namespace {

int basePauseMs(int retry)
{
    return 20 << qBound(0, retry, 6);
}

std::function<void()> &waitingHook()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace

int BusyRetry::pauseMs(int retry)
{
    // 20, 40, 80, 160, 320 ms plus up to half as much again, so two
    // workstations that collided do not collide again in step.
    const int base = basePauseMs(retry);
    return base + int(QRandomGenerator::global()->bounded(base / 2 + 1));
}

void BusyRetry::setWaitingHook(std::function<void()> hook)
{
    waitingHook() = std::move(hook);
}

void BusyRetry::pause(int retry)
{
    if (const auto &hook = waitingHook())
        hook();
    QThread::msleep(pauseMs(retry));
}

bool BusyRetry::Budget::allowsRetry(int retry) const
{
    // The pause is counted at its longest, so the try after it still begins
    // within the act's time.
    return m_started.elapsed() + basePauseMs(retry) * 3 / 2 < ActWaitMs;
}

DbErrorKind BusyRetry::run(const std::function<DbErrorKind()> &attempt)
{
    const Budget budget;
    DbErrorKind last = DbErrorKind::None;
    for (int i = 0; i < Attempts; ++i) {
        last = attempt();
        if (last != DbErrorKind::Busy)
            return last;
        if (i + 1 >= Attempts || !budget.allowsRetry(i))
            break;
        pause(i);
    }
    return last;
}

} // namespace tevaro
