#pragma once
// FFmpeg's own diagnostics ("[h264 @ 0x…] Invalid NAL unit size") go through
// one callback of ours. By default they are dropped: every failure that
// matters is reported once, in our words, through MediaError. A program may
// show them (strovane-cli --verbose) or collect them.

#include <functional>
#include <string_view>

namespace strovane {

// Receives one finished line at a time (without its newline), from whatever
// thread FFmpeg logged on; calls are serialised.
using LibraryMessageSink = std::function<void(std::string_view line)>;

// Routes FFmpeg's messages of warning level and worse to sink; an empty sink
// drops them all. Installs the callback on first use.
void setLibraryMessageSink(LibraryMessageSink sink);

// Shorthand: shown on standard error, or dropped.
void setLibraryMessages(bool shown);

// Installs the callback with no sink unless one is set; the engine calls
// this before it first calls FFmpeg, so nothing reaches the terminal by
// accident.
void routeLibraryMessages();

} // namespace strovane
