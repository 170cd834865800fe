#pragma once
// The table of picture formats the writer knows, made from the rows of
// ImageFormatRows.h: adding a format is one encoder file and one row there.
// Every list of formats the program shows (the output list, the save
// dialog's file types, the command line's help and messages) is read from
// this table.

#include "media/image/Background.h"
#include "media/image/ImageEncoder.h"
#include "media/image/ImageFile.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace strovane {

class PictureReader;

// What a format's encoder makes of a frame's alpha (see ImageFile.cpp).
enum class AlphaSupport {
    None,         // the frame is laid over the background first
    AllOrNothing, // one transparent palette entry: pixels are opaque or transparent
    Full,         // RGBA pictures are written with their alpha
};

struct ImageFormat {
    // The picture writer's operation for the format, and its encoder.
    void (ImageFile::*save)(const FrameBits&, const std::string&);
    const ImageEncoder& (*encoder)();
    // Whether a file is a whole picture of the format (see PictureCheck.h).
    bool (*isWhole)(const PictureReader&);

    std::string_view name;      // lower-case key as used on the command line: "bmp", "jpeg", "j2k", ...
    std::string_view extension; // with its dot, as the program names its files: ".bmp", ".jpeg", ...
    // Other names the command line accepts for it: the alias is offered
    // beside the name wherever formats are listed ("jpeg (jpg)"); the
    // unlisted alias is only understood ("tiff" for "tif").
    std::string_view alias{};
    std::string_view unlistedAlias{};

    // The main window's output format list shows the format under this
    // label, in table order; empty when the list does not offer it.
    std::string_view listLabel{};
    // The save dialog's file type: its position (from 1) among the types,
    // the description shown and the pattern(s) in the dialog's filter text.
    int dialogPosition = 0;
    struct DialogType {
        std::string_view description;
        std::string_view patterns;
    } dialogType{};

    // Memory the encoder needs while it writes one picture, per pixel, beyond
    // the frame itself; what the writer pool counts against its budget.
    std::size_t workBytesPerPixel = 0;

    // Whether the encoder takes frames with alpha, and how much of it a file
    // of the format can hold.
    AlphaSupport alpha = AlphaSupport::None;
};

// The complete file of the frame in the format, in memory, for a destination
// that is not a file (standard output). MediaError naming `name` and the
// reason when the frame cannot be encoded; an empty frame is "no picture".
// A frame with alpha goes over the background where the format has no alpha.
EncodedPicture encodePicture(const FrameBits& frame, const ImageFormat& format, const std::string& name,
                             Colour background = DefaultBackground, const EncodeSettings& settings = {});

// All the formats, in their rows' order.
std::span<const ImageFormat> imageFormats();

// The format of a name or one of its aliases, without regard to case.
// nullptr when there is none.
const ImageFormat* findImageFormat(std::string_view name);

} // namespace strovane
