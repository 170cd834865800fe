#pragma once
// One encoder per picture format, all behind this interface. An encoder turns
// a frame into the complete bytes of a file in memory; writing those bytes to
// disk safely is the writer's job, so no encoder ever touches the file system.
//
// Encoders hold no mutable state: one instance serves every thread at once.

#include "media/FrameBits.h"

#include <cstdint>
#include <vector>

namespace strovane {

using EncodedPicture = std::vector<std::uint8_t>;

class ImageEncoder {
public:
    virtual ~ImageEncoder() = default;
    // Throws MediaError with an empty path and the reason; the writer adds the path.
    virtual EncodedPicture encode(const FrameView& frame) const = 0;
};

const ImageEncoder& bmpEncoder();
const ImageEncoder& gifEncoder();
const ImageEncoder& jpegEncoder();
const ImageEncoder& pngEncoder();
const ImageEncoder& tiffEncoder();
const ImageEncoder& wmfEncoder();
const ImageEncoder& emfEncoder();
const ImageEncoder& pcxEncoder();
const ImageEncoder& tgaEncoder();
const ImageEncoder& rasEncoder();
const ImageEncoder& j2kEncoder();

} // namespace strovane
