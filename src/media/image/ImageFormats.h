#pragma once
// The table of picture formats the writer knows: one row per format, naming
// it, giving the extension the program uses for it and the write operation.
// Adding a format is one encoder file and one row here.

#include "media/image/ImageFile.h"

#include <span>
#include <string_view>

namespace strovane {

struct ImageFormat {
    std::string_view name;      // lower-case key as used on the command line: "bmp", "jpeg", "j2k", ...
    std::string_view extension; // with its dot, as the program names its files: ".bmp", ".jpeg", ...
    void (ImageFile::*save)(const FrameBits&, const std::string&);
};

// All eleven formats.
std::span<const ImageFormat> imageFormats();

// The format of a name, without regard to case; "jpg" and "tiff" are accepted
// as aliases. nullptr when there is none.
const ImageFormat* findImageFormat(std::string_view name);

} // namespace strovane
