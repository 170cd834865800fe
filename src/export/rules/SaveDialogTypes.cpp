/*
 * Fixed tables for the same lookups: output list keys at positions 0 to 9, save dialog types at
 * positions 1 to 11, and a filter text built once from the dialog table.
 */
#include "export/rules/SaveDialogTypes.h"

#include <array>

namespace strovane::naming {
namespace {

constexpr std::array<std::string_view, 10> OutputList{"bmp", "gif", "png", "jpeg", "emf",
                                                      "wmf", "pcx", "tga", "j2k",  "ras"};

// Description and pattern go into the filter; format is the key that a dialog position returns.
struct FileType {
    std::string_view description;
    std::string_view pattern;
    std::string_view format;
};

// The TIF pattern names "*.TIF" twice and also "*.cpt"; users know the list
// as it stands, so it stays that way.
constexpr std::array<FileType, 11> SaveDialog{{
    {"BMP Files (*.bmp)", "*.bmp", "bmp"},
    {"JPEG Files (*.jpg)", "*.jpg", "jpeg"},
    {"GIF Files (*.gif)", "*.gif", "gif"},
    {"TIF Files (*.tif)", "*.TIF;*.TIF;*.cpt", "tif"},
    {"PCX Files (*.pcx)", "*.pcx", "pcx"},
    {"WMF Files (*.wmf)", "*.wmf", "wmf"},
    {"EMF Files (*.emf)", "*.emf", "emf"},
    {"TGA Files (*.tga)", "*.tga", "tga"},
    {"PNG Files (*.png)", "*.png", "png"},
    {"RAS Files (*.ras)", "*.ras", "ras"},
    {"JPEG2000 Files (*.j2k)", "*.j2k", "j2k"},
}};

} // namespace

std::string_view outputListFormat(int position) {
    // With ten entries, position 3 gives "jpeg" and position 10 gives an empty key.
    return position >= 0 && position < static_cast<int>(OutputList.size()) ? OutputList[position] : "";
}

const std::string& saveDialogFilter() {
    static const std::string filter = [] {
        std::string text;
        for (const FileType& type : SaveDialog)
            text.append(type.description).append("|").append(type.pattern).append("|");
        return text;
    }();
    return filter;
}

std::string_view saveDialogFormat(int position) {
    // Position 4 is SaveDialog[3], so it gives "tif"; position 12 gives an empty key.
    return position >= 1 && position <= static_cast<int>(SaveDialog.size()) ? SaveDialog[position - 1].format
                                                                            : "";
}

} // namespace strovane::naming
