#pragma once

#include <cstddef>

namespace tevaro {

// The heap setting every program of ours that writes the books makes at
// start (the back office and the till alike). Postings and sales build and
// drop small temporary tables in the embedded engine; handing that memory
// back to the system after each one costs more than the posting itself, so
// freed memory is kept up to KeptBytes before the heap is trimmed.
class ProcessHeap
{
public:
    static constexpr std::size_t KeptBytes = 64 * 1024 * 1024;

    // Call first thing in main(), before any connection is opened.
    static void keepFreedMemory();
};

} // namespace tevaro
