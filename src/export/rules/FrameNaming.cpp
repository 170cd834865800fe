#include "export/rules/FrameNaming.h"

#include <algorithm>

namespace strovane::naming {

namespace {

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

std::string proposedSaveName(std::string_view videoPath, int frame) {
    // Four characters, not bytes: a name may hold any UTF-8 character.
    std::size_t end = videoPath.size();
    for (int removed = 0; removed < 4 && end > 0; ++removed) {
        --end;
        while (end > 0 && (static_cast<unsigned char>(videoPath[end]) & 0xC0) == 0x80)
            --end;
    }
    return std::string(videoPath.substr(0, end)) + " Frame" + std::to_string(frame);
}

} // namespace strovane::naming
