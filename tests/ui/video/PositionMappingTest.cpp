// The mapping between slider positions and video time, without a window.

#include "video/PositionMapping.h"

#include <climits>
#include <gtest/gtest.h>

namespace strovane {
namespace {

TEST(PositionMappingTest, SliderToTime) {
    struct Case {
        int value, maximum;
        long long duration, time;
    };
    const Case cases[] = {
        {37, 100, 8000, 2960}, // 0.37 is not exact in binary; still 2960
        {0, 100, 8000, 0},
        {100, 100, 8000, 8000},
        {1, 100, 50, 0}, // 0.5 to even
        {3, 100, 50, 2}, // 1.5 to even
        {50, 100, 0, 0}, // unknown length: every position is the start
        {50, 0, 8000, 0},
        {100, 100, INT_MAX, INT_MAX},
        // A frame a day for 100 days: times past 2^31 ms.
        {50, 100, 8'640'000'000, 4'320'000'000},
        {100, 100, 8'640'000'000, 8'640'000'000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sliderToTime(c.value, c.maximum, c.duration), c.time)
            << c.value << "/" << c.maximum << " of " << c.duration;
}

TEST(PositionMappingTest, TimeToSlider) {
    struct Case {
        long long time, duration;
        int maximum, value;
    };
    const Case cases[] = {
        {1250, 10000, 100, 12}, // 12.5 to even
        {1350, 10000, 100, 14}, // 13.5 to even
        {1260, 10000, 100, 13},
        {2360, 2400, 100, 98},
        {2400, 2400, 100, 100},
        {40, 0, 100, 0}, // unknown length
        {INT_MAX, 1, 100, INT_MAX},
        {INT_MIN, 1, 100, INT_MIN},
        {4'320'000'000, 8'640'000'000, 100, 50},
        {8'553'600'000, 8'640'000'000, 1000, 990},
    };
    for (const Case& c : cases)
        EXPECT_EQ(timeToSlider(c.time, c.duration, c.maximum), c.value)
            << c.time << " of " << c.duration << " on " << c.maximum;
}

} // namespace
} // namespace strovane
