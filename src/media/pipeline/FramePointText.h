#pragma once
// A place in a video as people write it: a frame number from 1 ("2000"), or
// a time ("83456ms", "83.456s", "1:23.456", "1:02:03"). The command line's
// --from/--to and the desktop program's "Go to" box read it the same way.

#include "media/pipeline/ExtractFrames.h"

#include <optional>
#include <string_view>
#include <utility>

namespace strovane {

// The place the text names; nullopt for anything else (empty, negative,
// frame 0, more than three decimals, minutes or seconds past 59 after the
// first field, or beyond the largest frame or time the engine takes).
// Surrounding blanks are ignored.
std::optional<FramePoint> parseFramePoint(std::string_view text);

// The number readers it is built on, for the command line's other options:
// digits only (no sign, no blanks), at most limit;
std::optional<long long> parseWholeNumber(std::string_view text, long long limit);
// "12.5" as {125, 10}: at most maxDecimals digits after the point, the
// whole part at most limit.
std::optional<std::pair<long long, long long>> parseDecimal(std::string_view text, int maxDecimals,
                                                            long long limit);

} // namespace strovane
