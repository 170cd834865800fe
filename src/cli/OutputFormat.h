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

// --format's choices as help shows them: "bmp (default), gif, ..., jpeg (jpg),
// ...; any case".
std::string formatChoices();

} // namespace strovane::cli
