/*
 * Turns the text forms of a place in a video into a FramePoint: text with a colon is a clock time,
 * an "ms" or "s" suffix marks a time, and anything else is a frame number from 1. parseWholeNumber
 * and parseDecimal check the digits and limits. secondsInMs and clockTime build milliseconds from
 * them and keep every time within MaxMs.
 */
#include "media/pipeline/FramePointText.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace strovane {
namespace {

constexpr long long MaxFrame = std::numeric_limits<int>::max();
// Times are 64-bit; this is some 30,000 years, and keeps the arithmetic on
// them far from overflowing.
constexpr long long MaxMs = 1'000'000'000'000'000;

// "12.5" seconds in whole ms (at most three decimals), below limit seconds.
std::optional<long long> secondsInMs(std::string_view text, long long limit) {
    const auto seconds = parseDecimal(text, 3, limit);
    if (!seconds)
        return std::nullopt;
    const auto [value, denominator] = *seconds;
    // Whole and fractional parts are converted apart: "12.5" arrives as {125, 10}, giving 125 / 10
    // * 1000 = 12000 plus 125 % 10 * 1000 / 10 = 500, so 12500 ms.
    return value / denominator * 1000 + value % denominator * 1000 / denominator;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// "m:ss.fff" or "h:mm:ss.fff": the fields after the first stay below 60.
std::optional<long long> clockTime(std::string_view text) {
    long long ms = 0;
    bool first = true;
    for (;;) {
        const auto colon = text.find(':');
        if (colon == std::string_view::npos)
            break;
        // The first field is bounded so that, read as hours, it stays within MaxMs; each later
        // field is at most 59.
        const auto field = parseWholeNumber(text.substr(0, colon), first ? MaxMs / 3'600'000 : 59);
        if (!field)
            return std::nullopt;
        // Each colon moves the total up one unit: "1:02:03" gives 60000, then 60000 * 60 + 120000
        // = 3720000, then adds 3000 for 3723000 ms; "1:23.456" gives 60000 + 23456 = 83456.
        ms = ms * 60 + *field * 60'000;
        first = false;
        text.remove_prefix(colon + 1);
    }
    const auto seconds = secondsInMs(text, 59);
    // Tested as a subtraction so the sum is only formed once it is known to fit within MaxMs.
    if (!seconds || ms > MaxMs - *seconds)
        return std::nullopt;
    return ms + *seconds;
}

} // namespace

std::optional<FramePoint> parseFramePoint(std::string_view text) {
    const std::string_view t = trimmed(text);
    if (t.find(':') != std::string_view::npos) {
        // At most hours, minutes and seconds.
        if (std::count(t.begin(), t.end(), ':') > 2)
            return std::nullopt;
        const auto ms = clockTime(t);
        return ms ? std::optional(FramePoint{FramePoint::Kind::Time, *ms}) : std::nullopt;
    }
    // Tested before the "s" suffix, which "ms" also ends with; the size check keeps a bare "ms"
    // from reaching the number reader as "".
    if (t.size() > 2 && t.ends_with("ms")) {
        const auto ms = parseWholeNumber(t.substr(0, t.size() - 2), MaxMs);
        return ms ? std::optional(FramePoint{FramePoint::Kind::Time, *ms}) : std::nullopt;
    }
    if (t.size() > 1 && t.ends_with("s")) {
        const auto ms = secondsInMs(t.substr(0, t.size() - 1), MaxMs / 1000);
        return ms ? std::optional(FramePoint{FramePoint::Kind::Time, *ms}) : std::nullopt;
    }
    const auto k = parseWholeNumber(t, MaxFrame);
    if (!k || *k < 1)
        return std::nullopt;
    return FramePoint{FramePoint::Kind::Frame, *k};
}

std::optional<long long> parseWholeNumber(std::string_view text, long long limit) {
    long long n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // from_chars reads a leading minus for signed types, so a sign is refused here; a partly read
    // text also fails through the end check.
    if (text.empty() || text[0] == '-' || text[0] == '+' || ec != std::errc() ||
        end != text.data() + text.size() || n > limit)
        return std::nullopt;
    return n;
}

std::optional<std::pair<long long, long long>> parseDecimal(std::string_view text, int maxDecimals,
                                                            long long limit) {
    const auto point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view part =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    // Refuses "." alone, a trailing point as in "5.", and too many decimals; ".5" is taken, with 0
    // as its whole part.
    if ((whole.empty() && part.empty()) || part.size() > static_cast<std::size_t>(maxDecimals) ||
        (point != std::string_view::npos && part.empty()))
        return std::nullopt;
    long long den = 1;
    for (std::size_t i = 0; i < part.size(); ++i)
        den *= 10;
    const auto w = whole.empty() ? std::optional<long long>(0) : parseWholeNumber(whole, limit);
    // Leading zeros of the fraction count through den: "0.05" has part "05", den 100 and f 5, so
    // {5, 100}.
    const auto f = part.empty() ? std::optional<long long>(0) : parseWholeNumber(part, den);
    if (!w || !f)
        return std::nullopt;
    return std::pair{*w * den + *f, den};
}

} // namespace strovane
