#pragma once

#include <functional>

namespace tevaro {

// Named points between the steps of acts that must be all or nothing
// (approval with its payment, account-set creation). Tests install a handler
// to make a step fail, or to end the process there as a crash would; the
// program itself never installs one, so nothing a user does can trip them.
class FaultPoint
{
public:
    // Returns false to make the step after the point fail.
    using Handler = std::function<bool(const char *point)>;

    static void setHandler(Handler handler);
    // True unless a handler says the step fails.
    static bool pass(const char *point);
};

} // namespace tevaro
