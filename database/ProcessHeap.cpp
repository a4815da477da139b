/*
 * Raises glibc's heap trim threshold to KeptBytes; elsewhere, does nothing.
 */
#include "ProcessHeap.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace tevaro {

void ProcessHeap::keepFreedMemory()
{
#ifdef __GLIBC__
    mallopt(M_TRIM_THRESHOLD, int(KeptBytes));
#endif
}

} // namespace tevaro
