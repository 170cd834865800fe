#pragma once
// The picture format named by --format (bmp when none), or UsageError.

#include "media/image/ImageFormats.h"

#include <optional>
#include <string>

namespace strovane::cli {

const ImageFormat& outputFormat(const std::optional<std::string>& name);

} // namespace strovane::cli
