// The places people write, read as the "Go to" box and --from/--to read them.

#include "media/pipeline/FramePointText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace strovane {
namespace {

using Kind = FramePoint::Kind;

// Plain integers are frame numbers. The ms, s and colon forms are times in milliseconds:
// "1:02:03.4" is 3600 + 120 + 3 s plus 400 ms, which gives 3723400. Surrounding whitespace is
// allowed, and frame numbers go up to 2147483647.
TEST(FramePointText, ReadsFrameNumbersAndTimesInEveryForm) {
    const struct {
        const char* text;
        Kind kind;
        long long value;
    } cases[] = {
        {"2000", Kind::Frame, 2000},
        {" 7\t", Kind::Frame, 7},
        {"2147483647", Kind::Frame, 2147483647},
        {"83456ms", Kind::Time, 83456},
        {"0ms", Kind::Time, 0},
        {"83.5s", Kind::Time, 83500},
        {"2.25s", Kind::Time, 2250},
        {".5s", Kind::Time, 500},
        {"1:23.456", Kind::Time, 83456},
        {"0:01", Kind::Time, 1000},
        {"1:02:03", Kind::Time, 3723000},
        {"1:02:03.4", Kind::Time, 3723400},
        {"100:00", Kind::Time, 6000000},
        // The largest time taken, in seconds with all three decimals.
        {"1000000000000.999s", Kind::Time, 1'000'000'000'000'999},
    };
    for (const auto& c : cases) {
        const std::optional<FramePoint> point = parseFramePoint(c.text);
        ASSERT_TRUE(point) << c.text;
        EXPECT_EQ(point->kind, c.kind) << c.text;
        EXPECT_EQ(point->value, c.value) << c.text;
    }
}

// Refused inputs: frame 0, any sign, 2147483648 (one past the largest frame), a fraction without a
// unit, more than three decimals, seconds or minutes of 60 or more, empty fields, a space before
// the unit, exponents, and a seconds count too large.
TEST(FramePointText, RefusesWhatNamesNoPlace) {
    for (const char* text : {"",        " ",
                             "0",       "-5",
                             "+5",      "2147483648",
                             "12.5",    "abc",
                             "5 ms",    "ms",
                             "s",       "1.s",
                             "1.2345s", "-1s",
                             "1:60",    "1:75",
                             "1:2:3:4", ":30",
                             "1:",      "1:-5",
                             "1:02:60", "1000000000000001s",
                             "1e3"})
        EXPECT_FALSE(parseFramePoint(text)) << '"' << text << '"';
}

} // namespace
} // namespace strovane
