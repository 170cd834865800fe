#pragma once
// The table of picture formats the writer knows: one row per format, naming
// it, giving the extension the program uses for it and the write operation.
// Adding a format is one encoder file and one row here.

#include "media/image/ImageEncoder.h"
#include "media/image/ImageFile.h"

#include <cstddef>
#include <span>
#include <string_view>

namespace strovane {

struct ImageFormat {
    std::string_view name;      // lower-case key as used on the command line: "bmp", "jpeg", "j2k", ...
    std::string_view extension; // with its dot, as the program names its files: ".bmp", ".jpeg", ...
    void (ImageFile::*save)(const FrameBits&, const std::string&);
    const ImageEncoder& (*encoder)();
    // Memory the encoder needs while it writes one picture, per pixel, beyond
    // the frame itself; what the writer pool counts against its budget.
    std::size_t workBytesPerPixel;
};

// The complete file of the frame in the format, in memory, for a destination
// that is not a file (standard output). MediaError naming `name` and the
// reason when the frame cannot be encoded; an empty frame is "no picture".
EncodedPicture encodePicture(const FrameBits& frame, const ImageFormat& format, const std::string& name);

// All eleven formats.
std::span<const ImageFormat> imageFormats();

// The format of a name, without regard to case; "jpg" and "tiff" are accepted
// as aliases. nullptr when there is none.
const ImageFormat* findImageFormat(std::string_view name);

} // namespace strovane
