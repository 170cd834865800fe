#include "media/image/ImageFile.h"

#include "media/MediaError.h"
#include "media/image/AtomicFile.h"
#include "media/image/ImageEncoder.h"
#include "media/image/ImageFormats.h"

#include <new>

namespace strovane {
namespace {

EncodedPicture encode(const FrameBits& frame, const ImageEncoder& encoder, const std::string& name) {
    const FrameView view = frame.view();
    if (view.empty())
        throw MediaError(name, "no picture");
    if (view.format() != PixelFormat::Rgb24)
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

void ImageFile::SaveBMP(const FrameBits& frame, const std::string& path) {
    writePicture(frame, path, bmpEncoder());
}
void ImageFile::SaveGIF(const FrameBits& frame, const std::string& path) {
    writePicture(frame, path, gifEncoder());
}
void ImageFile::SaveJPEG(const FrameBits& frame, const std::string& path) {
    writePicture(frame, path, jpegEncoder());
}
void ImageFile::SavePNG(const FrameBits& frame, const std::string& path) {
    writePicture(frame, path, pngEncoder());
}
void ImageFile::SaveTIF(const FrameBits& frame, const std::string& path) {
    writePicture(frame, path, tiffEncoder());
}
void ImageFile::SaveWMF(const FrameBits& frame, const std::string& path) {
    writePicture(frame, path, wmfEncoder());
}
void ImageFile::SaveEMF(const FrameBits& frame, const std::string& path) {
    writePicture(frame, path, emfEncoder());
}
void ImageFile::SavePCX(const FrameBits& frame, const std::string& path) {
    writePicture(frame, path, pcxEncoder());
}
void ImageFile::SaveTGA(const FrameBits& frame, const std::string& path) {
    writePicture(frame, path, tgaEncoder());
}
void ImageFile::SaveRAS(const FrameBits& frame, const std::string& path) {
    writePicture(frame, path, rasEncoder());
}
void ImageFile::SaveJ2K(const FrameBits& frame, const std::string& path) {
    writePicture(frame, path, j2kEncoder());
}

} // namespace strovane
