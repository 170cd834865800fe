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
        // and most encoders' work areas at 1080p stay below it. The trim
        // threshold lets that much stay in each thread's heap between frames;
        // a larger area (a picture beyond 4K) goes back, so a worker that
        // encoded one does not keep it while it only writes.
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
        // One heap for every thread made from here on. A thread's own heap
        // grows only in 64 MiB pieces and gives whole pieces back, so a run
        // decoding on a thread other than the process's first (the desktop
        // program's worker) took fresh pages for its frames again: BMP
        // extraction ran 1.27 times as long as on the first thread.
        mallopt(M_ARENA_MAX, 1);
    });
#endif
}

void releaseFreeMemory() noexcept {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace strovane
