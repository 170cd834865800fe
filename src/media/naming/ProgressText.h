#pragma once
// What the progress bar of a long run says: frames done of the total and,
// once there is enough to judge by, the time left at the pace so far.

#include <cstdint>
#include <string>

namespace strovane::naming {

// "120 of 300, 0:15 left"; "0 of 300" until a frame is done and a second has
// passed; "300 of 300" at the end. Times are m:ss, or h:mm:ss from an hour on.
std::string progressText(std::int64_t done, std::int64_t total, std::int64_t elapsedMs);

} // namespace strovane::naming
