/*
 * Maps the place where the user picks a picture format to that format's key, using the table
 * imageFormats() returns. Each list is built once, on first use. The output list keeps the rows
 * that have a listLabel, in table order. The save dialog keeps the rows whose dialogPosition is
 * above zero, sorted by it. A position outside a list gives an empty key.
 */
#include "export/SaveDialogTypes.h"

#include "media/image/ImageFormats.h"

#include <algorithm>

namespace strovane::naming {
namespace {

// The rows the output list offers, in table order.
const std::vector<const ImageFormat*>& outputList() {
    static const std::vector<const ImageFormat*> list = [] {
        std::vector<const ImageFormat*> rows;
        for (const ImageFormat& format : imageFormats())
            if (!format.listLabel.empty())
                rows.push_back(&format);
        return rows;
    }();
    return list;
}

// The rows the save dialog offers, by their position there.
const std::vector<const ImageFormat*>& saveDialogTypes() {
    static const std::vector<const ImageFormat*> types = [] {
        std::vector<const ImageFormat*> rows;
        for (const ImageFormat& format : imageFormats())
            if (format.dialogPosition > 0)
                rows.push_back(&format);
        // Sorting puts the dialog rows in dialogPosition order rather than table order: rows at
        // positions 3, 1, 2 come out as 1, 2, 3.
        std::sort(rows.begin(), rows.end(), [](const ImageFormat* a, const ImageFormat* b) {
            return a->dialogPosition < b->dialogPosition;
        });
        return rows;
    }();
    return types;
}

} // namespace

const std::vector<std::string_view>& outputListLabels() {
    static const std::vector<std::string_view> labels = [] {
        std::vector<std::string_view> text;
        for (const ImageFormat* format : outputList())
            text.push_back(format->listLabel);
        return text;
    }();
    return labels;
}

std::string_view outputListFormat(int position) {
    const auto& list = outputList();
    return position >= 0 && position < static_cast<int>(list.size())
               ? list[static_cast<std::size_t>(position)]->name
               : "";
}

const std::string& saveDialogFilter() {
    static const std::string filter = [] {
        std::string text;
        // Each type adds description|patterns|, so two types give "A|a|B|b|", closing pipe
        // included.
        for (const ImageFormat* format : saveDialogTypes())
            text.append(format->dialogType.description)
                .append("|")
                .append(format->dialogType.patterns)
                .append("|");
        return text;
    }();
    return filter;
}

std::string_view saveDialogFormat(int position) {
    const auto& types = saveDialogTypes();
    // Position 1 is types[0]; both 0 and size + 1 give an empty key.
    return position >= 1 && position <= static_cast<int>(types.size())
               ? types[static_cast<std::size_t>(position - 1)]->name
               : "";
}

} // namespace strovane::naming
