#pragma once
// The picture formats the program writes, by where the user picks them: the
// output format list (positions 0 to 9) and the save dialog's file types
// (positions 1 to 11, in a different order, with TIFF). Each gives the key of
// the picture writer's format table ("bmp", "jpeg", ...).

#include <string>
#include <string_view>

namespace strovane::naming {

// The format of an entry of the output format list; "" outside 0 to 9, so
// nothing is written when no entry is selected.
std::string_view outputListFormat(int position);

// The save dialog's filter text: description|pattern pairs with a closing "|".
const std::string& saveDialogFilter();

// The format of the save dialog's file type at this position; "" outside 1 to 11.
std::string_view saveDialogFormat(int position);

} // namespace strovane::naming
