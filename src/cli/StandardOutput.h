#pragma once
// Standard output as a destination that can fail like any file: full, closed,
// a pipe nobody reads. Output lost must not end in exit code 0. SIGPIPE is
// ignored, so a reader that goes away shows as a failed write (EPIPE) where
// it happens, and the command decides what that means.

#include <cstdint>
#include <functional>
#include <span>

namespace strovane::cli {

// Gives standard input, output and error a descriptor each when the caller
// closed them, so no file opened later takes their number and receives our
// messages. A closed output stays unwritable: writing to it fails.
void keepStandardStreamsApart();

// From here on std::cout writes line by line straight to the descriptor, and
// the first write to standard output that fails calls onFailure (if any)
// with its errno, on the thread that wrote.
void watchStandardOutput(std::function<void(int error)> onFailure);

// Writes bytes to standard output as they are (a picture for --out -).
void writeToStandardOutput(std::span<const std::uint8_t> bytes);

// Flushes and closes standard output; false when anything written to it was
// lost, with the reason on stderr unless the command reported it already.
bool finishStandardOutput(bool reportLoss = true);

} // namespace strovane::cli
