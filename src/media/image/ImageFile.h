#pragma once
// The picture writer component: one write operation per format, each (frame,
// destination path), named by the format's row in ImageFormatRows.h: SaveBMP,
// SaveGIF, SaveJPEG, SavePNG, SaveTIF, SaveWMF, SaveEMF, SavePCX, SaveTGA,
// SaveRAS, SaveJ2K. The path is used as given; no extension is added.
//
// A write goes to a temporary file in the target folder and is put in place
// when complete (see AtomicFile.h), so the path never holds a half-written
// picture and a file being replaced stays intact until its successor is
// complete. Only a missing path, a regular file or a link to one is replaced.
// A failure throws MediaError naming the path and the reason. An empty frame
// writes nothing and throws MediaError saying there was no picture.
//
// A frame with alpha keeps it in the formats that hold alpha (PNG, TIFF, TGA,
// JPEG 2000; GIF as one transparent colour); in the others it is laid over
// the writer's background colour, white unless told otherwise.

#include "media/FrameBits.h"
#include "media/image/Background.h"
#include "media/image/ImageEncoder.h"
#include "media/image/ImageFormatRows.h"

#include <string>

namespace strovane {

class ImageFile {
public:
    explicit ImageFile(Colour background = DefaultBackground, EncodeSettings settings = {})
        : m_background(background), m_settings(settings) {}

#define STROVANE_SAVE_OPERATION(operation, ...)                                                              \
    void operation(const FrameBits& frame, const std::string& path);
    STROVANE_IMAGE_FORMATS(STROVANE_SAVE_OPERATION)
#undef STROVANE_SAVE_OPERATION

private:
    Colour m_background;
    EncodeSettings m_settings;
};

} // namespace strovane
