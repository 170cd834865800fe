#pragma once
// The text form of one registry root, in the spirit of Wine's registry files:
//
//   STROVANE REGISTRY Version 1
//
//   [Software\Halvorix\strovane]
//   "format folder"="Bmp"
//   @="the key's default value"
//   "empty"=hex(1):
//
// Quoted texts escape \\ \" \n \r \t and other control bytes as \xHH; every
// other byte (UTF-8 included) is written as it is. A string value is written
// quoted when its data is text plus one terminating NUL; anything else (empty
// data, inner NULs, other types) as hex(type): followed by its bytes.
//
// Both functions are pure, so the parser can be fed anything directly.

#include "settings/RegistryTree.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace strovane::registry {

inline constexpr std::string_view RegistryTextMagic = "STROVANE REGISTRY Version 1";

std::string formatRegistryText(const Tree& tree);
// The same text, or nullopt once it would be longer than limit bytes: the
// work stops there, however large the tree would make it.
std::optional<std::string> formatRegistryText(const Tree& tree, std::size_t limit);

// nullopt when the text is not a complete registry file, or makes a tree
// beyond the limits in RegistryTree.h (its text included); whyNot then says
// which line is wrong and how.
std::optional<Tree> parseRegistryText(std::string_view text, std::string* whyNot = nullptr);

} // namespace strovane::registry
