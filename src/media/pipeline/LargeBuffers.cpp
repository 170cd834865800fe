#include "media/pipeline/LargeBuffers.h"

#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace strovane {

void keepLargeBuffersForReuse() noexcept {
#if defined(__GLIBC__)
    static std::once_flag once;
    std::call_once(once, [] {
        // 32 MiB is glibc's largest threshold for 64-bit heaps: a 4K frame
        // and a 1080p encoder's work area stay below it. The trim threshold
        // lets a run's working set stay in the heap between frames.
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    });
#endif
}

void releaseFreeMemory() noexcept {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace strovane
