/*
 * Carries each write from frame to file: the frame is adapted to the format's alpha support,
 * checked against what its encoder accepts, encoded with the writer's settings, and the bytes are
 * then written atomically to the path. Each save operation is generated from the format rows and
 * finds its row once, by comparing encoder functions. Failures leave as MediaError naming the path
 * or name, with running out of memory turned into one too.
 */
#include "media/image/ImageFile.h"

#include "media/MediaError.h"
#include "media/image/AtomicFile.h"
#include "media/image/ImageEncoder.h"
#include "media/image/ImageFormatRows.h"
#include "media/image/ImageFormats.h"

#include <new>
#include <stdexcept>

namespace strovane {
namespace {

// The frame as the format's encoder takes it: alpha where the format holds
// it, laid over the background where it does not. Every write passes here, so
// no encoder of opaque pictures ever sees alpha.
FrameBits forEncoder(const FrameBits& frame, AlphaSupport alpha, Colour background) {
    // A frame without alpha goes to every encoder unchanged.
    if (!frame.view().hasAlpha())
        return frame;
    switch (alpha) {
    case AlphaSupport::Full:
        return frame;
    case AlphaSupport::AllOrNothing:
        // Only Rgba32 gets all-or-nothing alpha; an Rgba64 frame falls through and is flattened as
        // for a format without alpha.
        if (frame.view().format() == PixelFormat::Rgba32)
            return withAllOrNothingAlpha(frame, background);
        break;
    case AlphaSupport::None:
        break;
    }
    return overBackground(frame, background);
}

// Only encoders that write 16-bit samples see deep frames.
bool encoderTakes(const FrameView& view, const ImageFormat& format) {
    if (view.isDeep() && !format.encoder().writesDeepSamples())
        return false;
    // A frame still carrying alpha here is refused only by a format with no alpha at all.
    return !view.hasAlpha() || format.alpha != AlphaSupport::None;
}

EncodedPicture encode(const FrameBits& frame, const ImageFormat& format, Colour background,
                      const EncodeSettings& settings, const std::string& name) {
    // An empty frame is refused before any conversion or encoding.
    if (frame.view().empty())
        throw MediaError(name, "no picture");
    try {
        const FrameBits pixels = forEncoder(frame, format.alpha, background);
        const FrameView view = pixels.view();
        if (!encoderTakes(view, format))
            throw MediaError(name, "the frame's pixel format is not one the picture writer knows");
        return format.encoder().encode(view, settings);
    } catch (const MediaError& error) {
        // Rethrown with this name, so the reason the encoder gave with an empty path now names the
        // target.
        throw MediaError(name, error.reason());
    } catch (const std::bad_alloc&) {
        throw MediaError(name, "not enough memory to encode the picture");
    }
}

void writePicture(const FrameBits& frame, const std::string& path, const ImageFormat& format,
                  Colour background, const EncodeSettings& settings) {
    const EncodedPicture bytes = encode(frame, format, background, settings, path);
    try {
        writeFileAtomically(path, bytes);
    } catch (const std::bad_alloc&) {
        throw MediaError(path, "not enough memory to write the picture");
    }
}

// The row of the format whose encoder this is: each row names its own.
const ImageFormat& formatOf(const ImageEncoder& (*encoder)()) {
    // A linear search, but the static in each generated operation keeps its result, so it runs
    // once per operation.
    for (const ImageFormat& format : imageFormats())
        if (format.encoder == encoder)
            return format;
    throw std::logic_error("a picture writer's operation without a format row");
}

} // namespace

EncodedPicture encodePicture(const FrameBits& frame, const ImageFormat& format, const std::string& name,
                             Colour background, const EncodeSettings& settings) {
    return encode(frame, format, background, settings, name);
}

// Declares each format's encoder function and defines its save operation; formatOf runs on the
// first call only, and an encoder matching no format row throws logic_error.
#define STROVANE_SAVE_OPERATION(operation, encoder, ...)                                                     \
    const ImageEncoder& encoder();                                                                           \
    void ImageFile::operation(const FrameBits& frame, const std::string& path) {                             \
        static const ImageFormat& format = formatOf(&encoder);                                               \
        writePicture(frame, path, format, m_background, m_settings);                                         \
    }
STROVANE_IMAGE_FORMATS(STROVANE_SAVE_OPERATION)
#undef STROVANE_SAVE_OPERATION

} // namespace strovane
