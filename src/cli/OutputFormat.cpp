#include "cli/OutputFormat.h"

#include "cli/Arguments.h"

namespace strovane::cli {

const ImageFormat& outputFormat(const std::optional<std::string>& name) {
    const ImageFormat* format = findImageFormat(name.value_or("bmp"));
    if (format == nullptr)
        throw UsageError("unknown picture format \"" + *name +
                         "\" (bmp, gif, png, jpeg, jpg, emf, wmf, pcx, tga, j2k, ras, tif)");
    return *format;
}

} // namespace strovane::cli
