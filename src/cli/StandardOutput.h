#pragma once
// Standard output as a destination that can fail like any file: full, closed,
// a pipe nobody reads. Output lost must not end in exit code 0.

#include <cstdint>
#include <span>

namespace strovane::cli {

// Gives standard input, output and error a descriptor each when the caller
// closed them, so no file opened later takes their number and receives our
// messages. A closed output stays unwritable: writing to it fails.
void keepStandardStreamsApart();

// Writes bytes to standard output as they are (a picture for --out -).
void writeToStandardOutput(std::span<const std::uint8_t> bytes);

// Flushes and closes standard output; false, with the reason on stderr, when
// anything written to it was lost.
bool finishStandardOutput();

} // namespace strovane::cli
