// PCX version 5: 24-bit as three 8-bit colour planes (red, green, blue) per
// scan line, run-length encoded.

#include "media/image/ImageEncoder.h"
#include "media/image/PictureBytes.h"

#include "media/MediaError.h"

namespace strovane {
namespace {

constexpr std::size_t HeaderSize = 128;
constexpr int MaxRun = 63;

// Runs stop at the end of each plane's line: readers that decode one plane
// at a time would otherwise see a run spill into the next plane. Writes at
// most two bytes per byte of the line and answers where they end.
std::uint8_t* putPlaneLine(std::uint8_t* at, const std::uint8_t* plane, int length) {
    for (int x = 0; x < length;) {
        const std::uint8_t value = plane[x];
        if (x + 1 == length || plane[x + 1] != value) {
            // Most bytes of a video frame stand alone. A lone byte with both
            // top bits set would read as a run count: it goes as a run of
            // one, chosen without a branch (it is as likely as not).
            *at = 0xC1;
            at += value >= 0xC0 ? 1 : 0;
            *at++ = value;
            ++x;
            continue;
        }
        int run = 2;
        while (x + run < length && run < MaxRun && plane[x + run] == value)
            ++run;
        *at++ = static_cast<std::uint8_t>(0xC0 | run);
        *at++ = value;
        x += run;
    }
    return at;
}

class PcxEncoder final : public ImageEncoder {
public:
    EncodedPicture encode(const FrameView& frame) const override {
        const int width = frame.width();
        const int height = frame.height();
        // Bytes per plane line must be even and fit 16 bits.
        const int lineBytes = (width + 1) & ~1;
        if (lineBytes > 0xFFFF)
            throw MediaError({}, "the picture is too wide for PCX (at most 65534 pixels)");

        // Room for the worst case, filled line by line and cut to what was used.
        EncodedPicture out(HeaderSize, 0);
        out.resize(HeaderSize +
                   2 * static_cast<std::size_t>(lineBytes) * 3 * static_cast<std::size_t>(height));
        out[0] = 0x0A; // ZSoft
        out[1] = 5;    // version 3.0 and later: 24-bit capable
        out[2] = 1;    // run-length encoding
        out[3] = 8;    // bits per pixel per plane
        putLe16(&out[8], static_cast<std::uint32_t>(width - 1));
        putLe16(&out[10], static_cast<std::uint32_t>(height - 1));
        putLe16(&out[12], 96);
        putLe16(&out[14], 96);
        out[65] = 3; // planes
        putLe16(&out[66], static_cast<std::uint32_t>(lineBytes));
        putLe16(&out[68], 1); // colour

        std::vector<std::uint8_t> plane(static_cast<std::size_t>(lineBytes), 0);
        std::uint8_t* at = out.data() + HeaderSize;
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* row = frame.row(y);
            for (int channel = 0; channel < 3; ++channel) {
                for (int x = 0; x < width; ++x)
                    plane[static_cast<std::size_t>(x)] = row[3 * x + channel];
                at = putPlaneLine(at, plane.data(), lineBytes);
            }
        }
        out.resize(static_cast<std::size_t>(at - out.data()));
        return out;
    }
};

} // namespace

const ImageEncoder& pcxEncoder() {
    static const PcxEncoder encoder;
    return encoder;
}

} // namespace strovane
