// Drives every picture encoder with arbitrary sizes and pixels. The first byte
// picks the format; the second how the frame is built: from the rest taken as
// a whole FrameBits buffer (fromBytes must refuse anything malformed), or
// allocated, RGB or RGBA, at a size taken from the next bytes and filled with
// the rest.
// Writes go to one file in a private folder, replaced each time.

#include "media/FrameBits.h"
#include "media/MediaError.h"
#include "media/image/ImageFile.h"
#include "media/image/ImageFormats.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <span>
#include <stdexcept>
#include <string>
#include <unistd.h>

using namespace strovane;

namespace {

// Big enough for every encoder's size limits and odd widths, small enough
// that one input stays well under a second.
constexpr int MaxSide = 1100;
constexpr std::size_t MaxPixels = 300 * 300;

const std::string& outputPath() {
    static const std::string path = [] {
        const char* dir = std::getenv("STROVANE_FUZZ_TMP");
        std::string pattern = std::string(dir != nullptr ? dir : "/tmp") + "/strovane-encoder-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        return pattern + "/frame.out";
    }();
    return path;
}

// RGB and RGBA at 8 and 16 bits a sample; formats that hold only 8 bits
// refuse the 16-bit ones.
constexpr PixelFormat AllocatedFormats[] = {PixelFormat::Rgb24, PixelFormat::Rgba32, PixelFormat::Rgb48,
                                            PixelFormat::Rgba64};

FrameBits allocated(const std::uint8_t* data, std::size_t size, PixelFormat pixels) {
    if (size < 4)
        return {};
    const int width = 1 + (data[0] | data[1] << 8) % MaxSide;
    const int height = 1 + (data[2] | data[3] << 8) % MaxSide;
    if (static_cast<std::size_t>(width) * static_cast<std::size_t>(height) > MaxPixels)
        return {};
    data += 4;
    size -= 4;
    FrameBits bits = FrameBits::allocate(width, height, pixels);
    // Fill the rows (padding included) from the input, repeating it.
    const std::size_t stride = bits.view().stride();
    std::size_t at = 0;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bits.mutableRow(y);
        for (std::size_t x = 0; x < stride; ++x)
            row[x] = size == 0 ? 0 : data[at++ % size];
    }
    return bits;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const auto formats = imageFormats();
    const ImageFormat& format = formats[data[0] % formats.size()];
    const bool wrap = data[1] & 1;
    const PixelFormat pixels = AllocatedFormats[(data[1] >> 1) % std::size(AllocatedFormats)];
    data += 2;
    size -= 2;
    const FrameBits frame =
        wrap ? FrameBits::fromBytes(std::as_bytes(std::span(data, size))) : allocated(data, size, pixels);
    if (wrap && !frame.empty()) {
        // Accepted bytes are kept as they are.
        if (frame.size() != size || std::memcmp(frame.bytes().data(), data, size) != 0)
            std::abort();
        const FrameView v = frame.view();
        if (static_cast<std::size_t>(v.width()) * v.height() > MaxPixels)
            return 0;
    }
    ImageFile writer;
    try {
        (writer.*format.save)(frame, outputPath());
        if (frame.empty())
            std::abort(); // an empty frame must write nothing
    } catch (const MediaError& e) {
        const bool tooDeep = frame.view().isDeep() && !format.encoder().writesDeepSamples();
        if ((!frame.empty() && !tooDeep) || e.path() != outputPath())
            std::abort(); // a picture that fits every format's limits must be written
    }
    return 0;
}
