#include "media/pipeline/FramePointText.h"

#include <charconv>
#include <limits>

namespace strovane {
namespace {

constexpr long long MaxFrame = std::numeric_limits<int>::max();
// Times are 64-bit; this is some 30,000 years, and keeps the arithmetic on
// them far from overflowing.
constexpr long long MaxMs = 1'000'000'000'000'000;

// A whole number of digits only; nullopt for anything else or past limit.
std::optional<long long> digits(std::string_view text, long long limit) {
    long long n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (text.empty() || text[0] == '-' || text[0] == '+' || ec != std::errc() ||
        end != text.data() + text.size() || n > limit)
        return std::nullopt;
    return n;
}

// "12.5" seconds in whole ms (at most three decimals), below limit seconds.
std::optional<long long> secondsInMs(std::string_view text, long long limit) {
    const auto point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view part =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if ((whole.empty() && part.empty()) || part.size() > 3 ||
        (point != std::string_view::npos && part.empty()))
        return std::nullopt;
    const auto w = whole.empty() ? std::optional<long long>(0) : digits(whole, limit);
    const auto f = part.empty() ? std::optional<long long>(0) : digits(part, 999);
    if (!w || !f)
        return std::nullopt;
    long long ms = *f;
    for (std::size_t i = part.size(); i < 3; ++i)
        ms *= 10;
    return *w * 1000 + ms;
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
        const auto field = digits(text.substr(0, colon), first ? MaxMs / 3'600'000 : 59);
        if (!field)
            return std::nullopt;
        ms = ms * 60 + *field * 60'000;
        first = false;
        text.remove_prefix(colon + 1);
    }
    const auto seconds = secondsInMs(text, 59);
    if (!seconds || ms > MaxMs - *seconds)
        return std::nullopt;
    return ms + *seconds;
}

} // namespace

std::optional<FramePoint> parseFramePoint(std::string_view text) {
    const std::string_view t = trimmed(text);
    if (t.find(':') != std::string_view::npos) {
        // At most hours, minutes and seconds.
        if (t.find(':') != t.rfind(':') && t.find(':', t.find(':') + 1) != t.rfind(':'))
            return std::nullopt;
        const auto ms = clockTime(t);
        return ms ? std::optional(FramePoint{FramePoint::Kind::Time, *ms}) : std::nullopt;
    }
    if (t.size() > 2 && t.ends_with("ms")) {
        const auto ms = digits(t.substr(0, t.size() - 2), MaxMs);
        return ms ? std::optional(FramePoint{FramePoint::Kind::Time, *ms}) : std::nullopt;
    }
    if (t.size() > 1 && t.ends_with("s")) {
        const auto ms = secondsInMs(t.substr(0, t.size() - 1), MaxMs / 1000);
        return ms ? std::optional(FramePoint{FramePoint::Kind::Time, *ms}) : std::nullopt;
    }
    const auto k = digits(t, MaxFrame);
    if (!k || *k < 1)
        return std::nullopt;
    return FramePoint{FramePoint::Kind::Frame, *k};
}

} // namespace strovane
