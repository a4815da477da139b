#include "BusyRetry.h"

#include <QRandomGenerator>
#include <QThread>

namespace tevaro {

QString BusyRetry::message()
{
    return QStringLiteral("数据库正忙，请稍后再试。");
}

int BusyRetry::pauseMs(int retry)
{
    // 20, 40, 80, 160, 320 ms plus up to half as much again, so two
    // workstations that collided do not collide again in step.
    const int base = 20 << qBound(0, retry, 6);
    return base + int(QRandomGenerator::global()->bounded(base / 2 + 1));
}

namespace {

std::function<void()> &waitingHook()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace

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

DbErrorKind BusyRetry::run(const std::function<DbErrorKind()> &attempt)
{
    DbErrorKind last = DbErrorKind::None;
    for (int i = 0; i < Attempts; ++i) {
        last = attempt();
        if (last != DbErrorKind::Busy)
            return last;
        if (i + 1 < Attempts)
            pause(i);
    }
    return last;
}

} // namespace tevaro
