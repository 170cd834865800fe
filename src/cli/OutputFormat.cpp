#include "cli/OutputFormat.h"

#include "cli/Arguments.h"

namespace strovane::cli {
namespace {

constexpr std::string_view DefaultFormat = "bmp";

// Every name and listed alias, in the table's order: "bmp, gif, png, jpeg, jpg, ...".
std::string acceptedNames() {
    std::string text;
    for (const ImageFormat& format : imageFormats()) {
        text.append(text.empty() ? "" : ", ").append(format.name);
        if (!format.alias.empty())
            text.append(", ").append(format.alias);
    }
    return text;
}

} // namespace

const ImageFormat& outputFormat(const std::optional<std::string>& name) {
    const ImageFormat* format = findImageFormat(name.value_or(std::string(DefaultFormat)));
    if (format == nullptr)
        throw UsageError("unknown picture format \"" + *name + "\" (" + acceptedNames() + ")");
    return *format;
}

std::string formatChoices() {
    std::string text;
    for (const ImageFormat& format : imageFormats()) {
        text.append(text.empty() ? "" : ", ").append(format.name);
        if (format.name == DefaultFormat)
            text.append(" (default)");
        if (!format.alias.empty())
            text.append(" (").append(format.alias).append(")");
    }
    return text + "; any case";
}

} // namespace strovane::cli
