#include "media/image/ImageFile.h"

#include "media/MediaError.h"
#include "media/image/AtomicFile.h"
#include "media/image/ImageEncoder.h"
#include "media/image/ImageFormatRows.h"
#include "media/image/ImageFormats.h"

#include <new>

namespace strovane {
namespace {

EncodedPicture encode(const FrameBits& frame, const ImageEncoder& encoder, const std::string& name) {
    const FrameView view = frame.view();
    if (view.empty())
        throw MediaError(name, "no picture");
    if (view.isDeep() ? !encoder.writesDeepSamples() : view.format() != PixelFormat::Rgb24)
        throw MediaError(name, "the frame's pixel format is not one the picture writer knows");
    try {
        return encoder.encode(view);
    } catch (const MediaError& error) {
        throw MediaError(name, error.reason());
    } catch (const std::bad_alloc&) {
        throw MediaError(name, "not enough memory to encode the picture");
    }
}

void writePicture(const FrameBits& frame, const std::string& path, const ImageEncoder& encoder) {
    const EncodedPicture bytes = encode(frame, encoder, path);
    try {
        writeFileAtomically(path, bytes);
    } catch (const std::bad_alloc&) {
        throw MediaError(path, "not enough memory to write the picture");
    }
}

} // namespace

EncodedPicture encodePicture(const FrameBits& frame, const ImageFormat& format, const std::string& name) {
    return encode(frame, format.encoder(), name);
}

#define STROVANE_SAVE_OPERATION(operation, encoder, ...)                                                     \
    const ImageEncoder& encoder();                                                                           \
    void ImageFile::operation(const FrameBits& frame, const std::string& path) {                             \
        writePicture(frame, path, encoder());                                                                \
    }
STROVANE_IMAGE_FORMATS(STROVANE_SAVE_OPERATION)
#undef STROVANE_SAVE_OPERATION

} // namespace strovane
