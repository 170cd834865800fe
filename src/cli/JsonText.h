#pragma once
// Text for JSON output. File names are bytes, JSON is UTF-8: a name that is
// no UTF-8 is written readable (each byte that fits no character becomes
// U+FFFD) and, where the exact bytes matter, given again in base64.

#include <string>
#include <string_view>

namespace strovane::cli {

// A JSON string literal of s, always valid UTF-8 JSON: quotes, backslashes
// and control characters escaped, every byte that is not part of a
// well-formed UTF-8 sequence (stray, overlong, a surrogate, past U+10FFFF,
// cut short) written as U+FFFD.
std::string jsonString(std::string_view s);

// True when s is well-formed UTF-8 throughout, so jsonString keeps it whole.
bool isUtf8(std::string_view s);

// s in standard base64 (RFC 4648, padded).
std::string base64(std::string_view s);

} // namespace strovane::cli
