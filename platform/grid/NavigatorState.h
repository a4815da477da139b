#pragma once

namespace tevaro {

// The enabled state of the eight navigator buttons (first, prior, next, last,
// insert, post, cancel, delete) for a table's position and editing state; the
// document forms' visible buttons follow it.
struct NavigatorState
{
    bool first = false;
    bool prior = false;
    bool next = false;
    bool last = false;
    bool insert = false;
    bool post = false;
    bool cancel = false;
    bool remove = false;

    static NavigatorState compute(int count, int current, bool editing, bool canModify = true)
    {
        NavigatorState s;
        const bool atBeginning = count == 0 || current <= 0;
        const bool atEnd = count == 0 || current >= count - 1;
        s.first = s.prior = !atBeginning;
        s.next = s.last = !atEnd;
        s.insert = canModify;
        s.post = s.cancel = canModify && editing;
        s.remove = canModify && count > 0;
        return s;
    }
};

} // namespace tevaro
