/*
 * Converts the picture to packed RGB, copies it into the program's own frame bits and lets the
 * fixture helper read the number drawn there.
 */
#include "support/Pictures.h"

#include "media/FrameBits.h"
#include "support/Fixtures.h"

#include <cstring>

namespace strovane::test {

int frameNumberIn(const QImage& picture) {
    if (picture.isNull())
        return -1;
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    FrameBits bits = FrameBits::allocate(rgb.width(), rgb.height());
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(bits.mutableRow(y), rgb.constScanLine(y), static_cast<std::size_t>(rgb.width()) * 3);
    return shownFrameNumber(bits.view());
}

} // namespace strovane::test
