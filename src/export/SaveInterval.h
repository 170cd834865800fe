#pragma once
// Play-and-save's spacing: the interval read from the interval list's text and
// the frame that is due after a save. Plain functions, shared by nothing but
// the program's play-and-save, kept here so they are tested without a display.

#include <string_view>

namespace strovane::naming {

// The number the text starts with, after any leading blanks: "10 frames"
// gives 10, "20 frames   " 20, "-3x" -3, "2.5 s" 2.5; a text that does not
// start with a number ("", "frames 10") gives 0.
double leadingNumber(std::string_view text);

// The frame due after a save of frameNumber: frameNumber + saveStep, rounded
// to the nearest whole number, halves to even. Saturates at the ends of int
// instead of wrapping, so no length of video turns the due number around.
int nextDueFrame(int frameNumber, double saveStep);

} // namespace strovane::naming
