/*
 * Keeps one process-wide handler. pass() lets every point through while none is set, and otherwise
 * returns the handler's verdict.
 */
#include "FaultPoint.h"

namespace tevaro {

namespace {

FaultPoint::Handler &handler()
{
    static FaultPoint::Handler h;
    return h;
}

} // namespace

void FaultPoint::setHandler(Handler h)
{
    handler() = std::move(h);
}

bool FaultPoint::pass(const char *point)
{
    const Handler &h = handler();
    return !h || h(point);
}

} // namespace tevaro
