#include "media/naming/ProgressText.h"

#include <cstdio>

namespace strovane::naming {

namespace {

// Too early, the pace swings with the first keyframe and the encoders' start.
constexpr std::int64_t JudgeAfterMs = 1000;

std::string clockText(std::int64_t seconds) {
    char text[32];
    const auto h = static_cast<long long>(seconds / 3600);
    const auto m = static_cast<int>(seconds / 60 % 60);
    const auto s = static_cast<int>(seconds % 60);
    if (h > 0)
        std::snprintf(text, sizeof text, "%lld:%02d:%02d", h, m, s);
    else
        std::snprintf(text, sizeof text, "%d:%02d", m, s);
    return text;
}

} // namespace

std::string progressText(std::int64_t done, std::int64_t total, std::int64_t elapsedMs) {
    std::string text = std::to_string(done) + " of " + std::to_string(total);
    if (done <= 0 || done >= total || elapsedMs < JudgeAfterMs)
        return text;
    // Rounded up: "0:00 left" while frames remain would be a promise broken.
    const double leftMs =
        static_cast<double>(elapsedMs) * static_cast<double>(total - done) / static_cast<double>(done);
    const auto leftSeconds = static_cast<std::int64_t>((leftMs + 999.0) / 1000.0);
    return text + ", " + clockText(leftSeconds) + " left";
}

} // namespace strovane::naming
