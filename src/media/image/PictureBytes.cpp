#include "media/image/PictureBytes.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define STROVANE_X86 1
#endif

namespace strovane {
namespace {

void copyPixelsAsBgr(std::uint8_t* to, const std::uint8_t* from, int width) {
    for (int x = 0; x < width; ++x, to += 3, from += 3) {
        to[0] = from[2];
        to[1] = from[1];
        to[2] = from[0];
    }
}

#ifdef STROVANE_X86
// Five pixels a step through one 16-byte shuffle. The step's sixteenth byte
// is the next pixel's red, wrongly placed; the next step (or the last
// pixels, copied one by one) writes that pixel again. A step is taken only
// while its 16 bytes lie inside the row.
__attribute__((target("ssse3"))) void copyRowAsBgrSsse3(std::uint8_t* to, const std::uint8_t* from,
                                                        int width) {
    const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
    int x = 0;
    for (; x + 6 <= width; x += 5) {
        const __m128i rgb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 3 * x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 3 * x), _mm_shuffle_epi8(rgb, order));
    }
    copyPixelsAsBgr(to + 3 * x, from + 3 * x, width - x);
}

bool hasSsse3() {
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif

} // namespace

void copyRowAsBgr(std::uint8_t* to, const std::uint8_t* from, int width) {
#ifdef STROVANE_X86
    if (hasSsse3()) {
        copyRowAsBgrSsse3(to, from, width);
        return;
    }
#endif
    copyPixelsAsBgr(to, from, width);
}

} // namespace strovane
