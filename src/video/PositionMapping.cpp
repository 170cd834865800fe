#include "video/PositionMapping.h"

#include <cmath>
#include <limits>

namespace strovane {

int roundToInt(double value) {
    if (std::isnan(value))
        return 0;
    // nearbyint honours the current rounding mode, which is to-nearest-even
    // unless someone changed it; nobody in this program does.
    const double rounded = std::nearbyint(value);
    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    if (rounded <= lowest)
        return std::numeric_limits<int>::min();
    if (rounded >= highest)
        return std::numeric_limits<int>::max();
    return static_cast<int>(rounded);
}

int sliderToTime(int value, int maximum, int duration) {
    if (maximum == 0 || duration == 0)
        return 0;
    return roundToInt(static_cast<double>(value) / maximum * duration);
}

int timeToSlider(int time, int duration, int maximum) {
    if (duration == 0 || maximum == 0)
        return 0;
    return roundToInt(static_cast<double>(time) / duration * maximum);
}

} // namespace strovane
