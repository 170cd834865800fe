#include "media/image/ImageFormats.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace strovane {
namespace {

// The program's list order first; TIFF last, as only the save dialog offers it.
constexpr std::array Formats{
    ImageFormat{"bmp", ".bmp", &ImageFile::SaveBMP}, ImageFormat{"gif", ".gif", &ImageFile::SaveGIF},
    ImageFormat{"png", ".png", &ImageFile::SavePNG}, ImageFormat{"jpeg", ".jpeg", &ImageFile::SaveJPEG},
    ImageFormat{"emf", ".emf", &ImageFile::SaveEMF}, ImageFormat{"wmf", ".wmf", &ImageFile::SaveWMF},
    ImageFormat{"pcx", ".pcx", &ImageFile::SavePCX}, ImageFormat{"tga", ".tga", &ImageFile::SaveTGA},
    ImageFormat{"j2k", ".j2k", &ImageFile::SaveJ2K}, ImageFormat{"ras", ".ras", &ImageFile::SaveRAS},
    ImageFormat{"tif", ".tif", &ImageFile::SaveTIF},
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
