#pragma once
// The picture format named by --format, read from the picture writer's
// format table, and how help and messages list the table's names.

#include "media/image/ImageFormats.h"

#include <optional>
#include <string>

namespace strovane::cli {

// The format of the name (bmp when none), or UsageError listing the names
// and listed aliases --format accepts.
const ImageFormat& outputFormat(const std::optional<std::string>& name);

// The one picture of frame and sheet written where --out names: standard
// output for "-", else the file, never in the video's own place
// (InputGuard). MediaError naming the destination when it cannot be written.
void writeOutPicture(const FrameBits& picture, const ImageFormat& format, const std::string& out,
                     const std::string& video, Colour background = DefaultBackground,
                     const EncodeSettings& settings = {});

// --format's choices as help shows them: "bmp (default), gif, ..., jpeg (jpg),
// ...; any case".
std::string formatChoices();

} // namespace strovane::cli
