/*
 * Builds where frame pictures go and what they are called, and reads printf-style name patterns.
 * baseName turns a video path into a name that is never empty, "." or ".."; outputSubfolder puts
 * it under the folder text, and the two frameFileName forms add either "Frame" and the number or a
 * pattern's name, then the extension. parseNamePattern splits a text around its one %d into the
 * parts before and after it, and patternName later joins those parts around the padded number.
 */
#include "media/naming/FrameNaming.h"

#include <algorithm>

namespace strovane::naming {

namespace {

// An empty name also counts, since find_first_not_of on "" gives npos.
bool onlyDots(std::string_view name) {
    return name.find_first_not_of('.') == std::string_view::npos;
}

} // namespace

std::string baseName(std::string_view path) {
    const auto slash = path.find_last_of('/');
    const std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    std::string_view name = file;
    const auto dot = name.find_last_of('.');
    if (dot != std::string_view::npos)
        name = name.substr(0, dot);
    // An empty name would put the pictures straight into the output folder,
    // and ".." above it.
    if (onlyDots(name)) {
        // "...avi" first loses ".avi" and leaves "..", so this takes "avi" from index 3; for an
        // all-dot file find_first_not_of gives npos, and std::min clamps it to file.size() so
        // substr yields "" rather than throwing.
        name = file.substr(std::min(file.find_first_not_of('.'), file.size()));
        if (name.empty())
            name = "video";
    }
    return std::string(name);
}

std::string outputSubfolder(std::string_view folderText, std::string_view videoPath) {
    return std::string(folderText) + "/" + baseName(videoPath);
}

std::string frameFileName(std::string_view folderText, std::string_view videoPath, int frame,
                          std::string_view extension, RootFolder root) {
    // Only the exact text "/" is trimmed, and only by play-and-save; the
    // subfolder check and creation keep using the text as typed.
    const std::string_view folder =
        root == RootFolder::TrimmedForPlayAndSave && folderText == "/" ? "" : folderText;
    return outputSubfolder(folder, videoPath) + "/Frame" + std::to_string(frame) + std::string(extension);
}

std::optional<NamePattern> parseNamePattern(std::string_view text, std::string* why) {
    const auto refuse = [why](std::string reason) -> std::optional<NamePattern> {
        if (why != nullptr)
            *why = std::move(reason);
        return std::nullopt;
    };
    NamePattern pattern;
    bool haveField = false;
    // Characters go into before until the field is read, then into after.
    std::string* part = &pattern.before;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '/')
            return refuse("a name may not hold \"/\"");
        if (text[i] != '%') {
            *part += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '%') {
            *part += '%';
            ++i;
            continue;
        }
        // For "%06d" the 0 sets zero and j then reads width 6; "%0d" is zero-padded with width 0.
        std::size_t j = i + 1;
        const bool zero = j < text.size() && text[j] == '0';
        if (zero)
            ++j;
        int width = 0;
        for (; j < text.size() && text[j] >= '0' && text[j] <= '9'; ++j)
            width = std::min(width * 10 + (text[j] - '0'), 100);
        // This check comes before the width and repeat checks, so "%x" or a lone trailing "%" is
        // reported as the wrong conversion.
        if (j >= text.size() || text[j] != 'd')
            return refuse("its only field must be %d, as in frame_%06d (%% writes a percent sign)");
        if (width > 20)
            return refuse("a field wider than 20 digits");
        if (haveField)
            return refuse("one %d field, not two");
        haveField = true;
        pattern.zeroPad = zero;
        pattern.width = width;
        part = &pattern.after;
        // i lands on the 'd', and the loop's ++i steps past it.
        i = j;
    }
    if (!haveField)
        return refuse("it needs a %d field for the frame number, as in frame_%06d");
    return pattern;
}

const NamePattern& defaultNamePattern() {
    static const NamePattern pattern{"Frame", "", false, 0};
    return pattern;
}

std::string patternName(const NamePattern& pattern, int frame) {
    std::string number = std::to_string(frame);
    // Only short numbers are padded and longer ones are never cut: width 6 with zeroPad turns 42
    // into "000042", while 1234567 stays as it is.
    if (number.size() < static_cast<std::size_t>(pattern.width))
        number.insert(0, pattern.width - number.size(), pattern.zeroPad ? '0' : ' ');
    return pattern.before + number + pattern.after;
}

std::string frameFileName(std::string_view folderText, std::string_view videoPath, int frame,
                          std::string_view extension, const NamePattern& pattern) {
    return outputSubfolder(folderText, videoPath) + "/" + patternName(pattern, frame) +
           std::string(extension);
}

std::string proposedSaveName(std::string_view videoPath, int frame) {
    // Four characters, not bytes: a name may hold any UTF-8 character.
    std::size_t end = videoPath.size();
    // Each pass steps back one byte, then past UTF-8 continuation bytes (10xxxxxx) to the lead
    // byte, so a character of several bytes counts once; a path of fewer than four characters
    // leaves an empty prefix.
    for (int removed = 0; removed < 4 && end > 0; ++removed) {
        --end;
        while (end > 0 && (static_cast<unsigned char>(videoPath[end]) & 0xC0) == 0x80)
            --end;
    }
    return std::string(videoPath.substr(0, end)) + " Frame" + std::to_string(frame);
}

} // namespace strovane::naming
