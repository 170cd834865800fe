#include "media/image/ImageFile.h"

#include "media/MediaError.h"
#include "media/image/AtomicFile.h"
#include "media/image/ImageEncoder.h"

#include <new>

namespace strovane {
namespace {

void writePicture(const FrameBits& frame, const std::string& path, const ImageEncoder& encoder) {
    const FrameView view = frame.view();
    if (view.empty())
        throw MediaError(path, "no picture");
    if (view.format() != PixelFormat::Rgb24)
        throw MediaError(path, "the frame's pixel format is not one the picture writer knows");
    EncodedPicture bytes;
    try {
        bytes = encoder.encode(view);
    } catch (const MediaError& error) {
        throw MediaError(path, error.reason());
    } catch (const std::bad_alloc&) {
        throw MediaError(path, "not enough memory to encode the picture");
    }
    writeFileAtomically(path, bytes);
}

[[noreturn]] void notYet(const std::string& path, const char* format) {
    throw MediaError(path, std::string(format) + " is not supported yet");
}

} // namespace

void ImageFile::SaveBMP(const FrameBits& frame, const std::string& path) {
    writePicture(frame, path, bmpEncoder());
}
void ImageFile::SaveGIF(const FrameBits&, const std::string& path) {
    notYet(path, "GIF");
}
void ImageFile::SaveJPEG(const FrameBits&, const std::string& path) {
    notYet(path, "JPEG");
}
void ImageFile::SavePNG(const FrameBits& frame, const std::string& path) {
    writePicture(frame, path, pngEncoder());
}
void ImageFile::SaveTIF(const FrameBits&, const std::string& path) {
    notYet(path, "TIFF");
}
void ImageFile::SaveWMF(const FrameBits&, const std::string& path) {
    notYet(path, "WMF");
}
void ImageFile::SaveEMF(const FrameBits&, const std::string& path) {
    notYet(path, "EMF");
}
void ImageFile::SavePCX(const FrameBits&, const std::string& path) {
    notYet(path, "PCX");
}
void ImageFile::SaveTGA(const FrameBits&, const std::string& path) {
    notYet(path, "TGA");
}
void ImageFile::SaveRAS(const FrameBits&, const std::string& path) {
    notYet(path, "Sun raster");
}
void ImageFile::SaveJ2K(const FrameBits&, const std::string& path) {
    notYet(path, "JPEG 2000");
}

} // namespace strovane
