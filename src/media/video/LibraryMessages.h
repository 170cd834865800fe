#pragma once
// FFmpeg prints its own diagnostics on stderr. A program that reports every
// failure itself (through MediaError) turns them off.

namespace strovane {

void setLibraryMessages(bool shown);

} // namespace strovane
