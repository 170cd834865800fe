#pragma once
// The one mapping between the position slider and the video's time line:
// position = time / duration * maximum and time = position / maximum *
// duration, in double precision and in that order, rounded to the nearest
// whole number with halves to even. Times are 64-bit milliseconds (doubles
// hold them exactly up to 2^53 ms, some 285,000 years). Plain functions, so
// they are tested without a window.

#include <cstdint>

namespace strovane {

// Rounds halves to even and keeps the result within int.
int roundToInt(double value);
// The same within 64 bits.
std::int64_t roundToInt64(double value);

// The time in ms a slider position stands for. A duration or maximum of 0
// (a video whose length is unknown) maps every position to 0.
std::int64_t sliderToTime(int value, int maximum, std::int64_t duration);

// The slider position for a time in ms; 0 when the duration or maximum is 0.
int timeToSlider(std::int64_t time, std::int64_t duration, int maximum);

} // namespace strovane
