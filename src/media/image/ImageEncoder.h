#pragma once
// One encoder per picture format, all behind this interface; each encoder
// file defines the function its format's row names (ImageFormatRows.h). An
// encoder turns a frame into the complete bytes of a file in memory; writing
// those bytes to disk safely is the writer's job, so no encoder ever touches
// the file system.
//
// Encoders hold no mutable state: one instance serves every thread at once.

#include "media/FrameBits.h"

#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace strovane {

// Makes room without zeroing it: an encoder writes every byte it makes room
// for, and zeroing a 1080p picture first costs as much as writing it.
// resize(n, 0) and the like still fill with the value given.
template <typename T> struct UnfilledAllocator : std::allocator<T> {
    using value_type = T;
    template <typename U> struct rebind { using other = UnfilledAllocator<U>; };
    UnfilledAllocator() noexcept = default;
    template <typename U> UnfilledAllocator(const UnfilledAllocator<U>&) noexcept {}
    template <typename U> void construct(U* at) noexcept { ::new (static_cast<void*>(at)) U; }
    template <typename U, typename... Args> void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};

using EncodedPicture = std::vector<std::uint8_t, UnfilledAllocator<std::uint8_t>>;

// How a JPEG keeps colour: at every pixel (4:4:4, the default), or at one
// pixel in four, halved both ways (4:2:0), as cameras and the ffmpeg tool's
// JPEGs do: a third smaller, and quicker to write, for colour edges a little
// softer.
enum class ChromaSampling { Full, Half };

// What a user may choose about the pictures beyond their format. Encoders
// of formats a setting does not apply to ignore it.
struct EncodeSettings {
    ChromaSampling jpegChroma = ChromaSampling::Full;
    bool operator==(const EncodeSettings&) const = default;
};

class ImageEncoder {
public:
    virtual ~ImageEncoder() = default;
    // Throws MediaError with an empty path and the reason; the writer adds the path.
    virtual EncodedPicture encode(const FrameView& frame) const = 0;
    // The same with the user's settings; encoders that have none to follow
    // encode as above.
    virtual EncodedPicture encode(const FrameView& frame, const EncodeSettings&) const {
        return encode(frame);
    }
    // Whether encode() takes 16-bit frames (Rgb48, Rgba64) and keeps their
    // depth; the writer gives the others none.
    virtual bool writesDeepSamples() const noexcept { return false; }
};

} // namespace strovane
