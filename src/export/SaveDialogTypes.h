#pragma once
// The picture formats the program writes, by where the user picks them: the
// output format list (positions from 0) and the save dialog's file types
// (positions from 1, in a different order, with TIFF). Both are read from the
// picture writer's format table (media/image/ImageFormats.h); each position
// gives the key of its row ("bmp", "jpeg", ...).

#include <string>
#include <string_view>
#include <vector>

namespace strovane::naming {

// The output format list's entries, in order.
const std::vector<std::string_view>& outputListLabels();

// The format of an entry of the output format list; "" outside the list, so
// nothing is written when no entry is selected.
std::string_view outputListFormat(int position);

// The save dialog's filter text: description|pattern pairs with a closing "|".
const std::string& saveDialogFilter();

// The format of the save dialog's file type at this position; "" outside 1
// to the number of types.
std::string_view saveDialogFormat(int position);

} // namespace strovane::naming
