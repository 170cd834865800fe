#pragma once
// The one mapping between the position slider and the video's time line:
// position = time / duration * maximum and time = position / maximum *
// duration, in double precision and in that order, rounded to the nearest
// whole number with halves to even. Plain functions, so they are tested
// without a window.

namespace strovane {

// Rounds halves to even and keeps the result within int.
int roundToInt(double value);

// The time in ms a slider position stands for. A duration or maximum of 0
// (a video whose length is unknown) maps every position to 0.
int sliderToTime(int value, int maximum, int duration);

// The slider position for a time in ms; 0 when the duration or maximum is 0.
int timeToSlider(int time, int duration, int maximum);

} // namespace strovane
