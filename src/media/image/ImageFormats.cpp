#include "media/image/ImageFormats.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace strovane {
namespace {

// The program's list order first; TIFF last, as only the save dialog offers it.
// Work areas: the encoded picture in memory plus the encoder's own buffers,
// from the peak memory of writing 1080p noise (the largest output) less the
// frame, measured with /usr/bin/time. OpenJPEG keeps every channel as 32-bit
// samples (12 bytes a pixel) beside the codestream; the encoder's tiles keep
// the rest to one tile's worth. Its 28 is generous (two 1080p frames in
// flight peaked at 172 MiB for the whole process) yet lets two 1080p frames
// fit the pool's budget, so both cores encode.
constexpr std::array Formats{
    ImageFormat{"bmp", ".bmp", &ImageFile::SaveBMP, &bmpEncoder, 2},
    ImageFormat{"gif", ".gif", &ImageFile::SaveGIF, &gifEncoder, 17},
    ImageFormat{"png", ".png", &ImageFile::SavePNG, &pngEncoder, 3},
    ImageFormat{"jpeg", ".jpeg", &ImageFile::SaveJPEG, &jpegEncoder, 2},
    ImageFormat{"emf", ".emf", &ImageFile::SaveEMF, &emfEncoder, 2},
    ImageFormat{"wmf", ".wmf", &ImageFile::SaveWMF, &wmfEncoder, 2},
    ImageFormat{"pcx", ".pcx", &ImageFile::SavePCX, &pcxEncoder, 5},
    ImageFormat{"tga", ".tga", &ImageFile::SaveTGA, &tgaEncoder, 5},
    ImageFormat{"j2k", ".j2k", &ImageFile::SaveJ2K, &j2kEncoder, 28},
    ImageFormat{"ras", ".ras", &ImageFile::SaveRAS, &rasEncoder, 2},
    ImageFormat{"tif", ".tif", &ImageFile::SaveTIF, &tiffEncoder, 5},
};

struct Alias {
    std::string_view alias;
    std::string_view name;
};
constexpr std::array Aliases{Alias{"jpg", "jpeg"}, Alias{"tiff", "tif"}};

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace

std::span<const ImageFormat> imageFormats() {
    return Formats;
}

const ImageFormat* findImageFormat(std::string_view name) {
    for (const Alias& a : Aliases)
        if (sameIgnoringCase(name, a.alias))
            name = a.name;
    for (const ImageFormat& f : Formats)
        if (sameIgnoringCase(name, f.name))
            return &f;
    return nullptr;
}

} // namespace strovane
