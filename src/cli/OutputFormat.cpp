/*
 * Turns --format into an entry of the picture writer's table, lists that table for messages and
 * help, and writes one picture. The picture goes to standard output or to a file guarded against
 * the video.
 */
#include "cli/OutputFormat.h"

#include "cli/Arguments.h"
#include "cli/InputGuard.h"
#include "cli/StandardOutput.h"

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
    // An absent name takes the default name and is looked up in the same table as a given one.
    const ImageFormat* format = findImageFormat(name.value_or(std::string(DefaultFormat)));
    if (format == nullptr)
        throw UsageError("unknown picture format \"" + *name + "\" (" + acceptedNames() + ")");
    return *format;
}

std::string formatChoices() {
    std::string text;
    for (const ImageFormat& format : imageFormats()) {
        text.append(text.empty() ? "" : ", ").append(format.name);
        // The default is marked by comparing names, so "(default)" follows the entry whose name is
        // bmp.
        if (format.name == DefaultFormat)
            text.append(" (default)");
        if (!format.alias.empty())
            text.append(" (").append(format.alias).append(")");
    }
    return text + "; any case";
}

void writeOutPicture(const FrameBits& picture, const ImageFormat& format, const std::string& out,
                     const std::string& video, Colour background, const EncodeSettings& settings) {
    // "-" encodes the picture in memory and hands the bytes to standard output. No file is
    // written, so no guard is asked.
    if (out == "-") {
        writeToStandardOutput(encodePicture(picture, format, "standard output", background, settings));
        return;
    }
    // The check comes before the writer is made: a path that is the video throws MediaError, and
    // nothing is written.
    InputGuard(video).check(out);
    ImageFile writer(background, settings);
    (writer.*format.save)(picture, out);
}

} // namespace strovane::cli
