#include "video/PositionMapping.h"

#include <cmath>
#include <limits>

namespace strovane {
namespace {

template <typename Whole> Whole roundWithin(double value) {
    if (std::isnan(value))
        return 0;
    // nearbyint honours the current rounding mode, which is to-nearest-even
    // unless someone changed it; nobody in this program does.
    const double rounded = std::nearbyint(value);
    constexpr auto lowest = static_cast<double>(std::numeric_limits<Whole>::min());
    constexpr auto highest = static_cast<double>(std::numeric_limits<Whole>::max());
    if (rounded <= lowest)
        return std::numeric_limits<Whole>::min();
    // (The largest int64 is no double: 2^63, the double above it, is out.)
    if (rounded >= highest)
        return std::numeric_limits<Whole>::max();
    return static_cast<Whole>(rounded);
}

} // namespace

int roundToInt(double value) {
    return roundWithin<int>(value);
}

std::int64_t roundToInt64(double value) {
    return roundWithin<std::int64_t>(value);
}

std::int64_t sliderToTime(int value, int maximum, std::int64_t duration) {
    if (maximum == 0 || duration == 0)
        return 0;
    return roundToInt64(static_cast<double>(value) / maximum * static_cast<double>(duration));
}

int timeToSlider(std::int64_t time, std::int64_t duration, int maximum) {
    if (duration == 0 || maximum == 0)
        return 0;
    return roundToInt(static_cast<double>(time) / static_cast<double>(duration) * maximum);
}

} // namespace strovane
