/*
 * Builds the format table at compile time from the rows of ImageFormatRows.h, expanding them
 * twice: once to declare each row's encoder and check, once to make each row an ImageFormat.
 * imageFormats hands the table out in row order, and findImageFormat searches it by name or alias.
 */
#include "media/image/ImageFormats.h"

#include "media/image/ImageFormatRows.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace strovane {

// Each row's encoder and check are defined in its encoder file and in
// PictureCheck.cpp.
#define STROVANE_DECLARE_FORMAT_PARTS(save, encoder, check, ...)                                             \
    const ImageEncoder& encoder();                                                                           \
    bool check(const PictureReader&);
// These declarations must come before the table, which takes the address of each function.
STROVANE_IMAGE_FORMATS(STROVANE_DECLARE_FORMAT_PARTS)
#undef STROVANE_DECLARE_FORMAT_PARTS

namespace {

// A row's named fields follow save, encoder and isWhole as designated initialisers, so each row
// must name them in ImageFormat's member order.
#define STROVANE_FORMAT_ROW(operation, encoderOf, check, ...)                                                \
    ImageFormat{.save = &ImageFile::operation, .encoder = &encoderOf, .isWhole = &check, __VA_ARGS__},
constexpr std::array Formats{STROVANE_IMAGE_FORMATS(STROVANE_FORMAT_ROW)};
#undef STROVANE_FORMAT_ROW

// std::equal over both ranges is false when the lengths differ, and the unsigned char cast keeps
// tolower defined for bytes above 127.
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
    // Empty aliases are skipped, so an empty name matches no format; the first matching row is
    // returned.
    for (const ImageFormat& f : Formats)
        for (const std::string_view known : {f.name, f.alias, f.unlistedAlias})
            if (!known.empty() && sameIgnoringCase(name, known))
                return &f;
    return nullptr;
}

} // namespace strovane
