#pragma once
// Puts a complete file at a path, or leaves the path as it was.

#include <cstdint>
#include <span>
#include <string>

namespace strovane {

// Writes the bytes to a new temporary file in the target's folder, flushes
// them to the disk and renames the temporary over the target. On any failure
// the target holds what it held before, the temporary is gone, and MediaError
// names the path and the system's reason.
void writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);

} // namespace strovane
