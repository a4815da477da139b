#pragma once

namespace tevaro::BusyCursor {

// While an act waits for a busy database between its tries, the pointer is
// the wait cursor, so the user sees the program working rather than hanging.
// It is given back as soon as the event loop runs again: when the act is
// done, or when its message box opens.
void install();

} // namespace tevaro::BusyCursor
