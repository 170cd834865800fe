#include "export/SaveInterval.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace strovane::naming {

double leadingNumber(std::string_view text) {
    std::size_t at = text.find_first_not_of(" \t");
    if (at == std::string_view::npos)
        return 0;
    // from_chars takes a minus but no plus sign.
    if (text[at] == '+')
        ++at;
    double value = 0;
    const auto [end, error] =
        std::from_chars(text.data() + at, text.data() + text.size(), value, std::chars_format::fixed);
    if (error == std::errc::result_out_of_range) {
        // Too large or too small for a double: which one, the digits before
        // the point tell.
        const std::string_view number = text.substr(at, static_cast<std::size_t>(end - (text.data() + at)));
        const std::size_t point = std::min(number.find('.'), number.size());
        if (number.substr(0, point).find_first_of("123456789") == std::string_view::npos)
            return 0;
        return number.front() == '-' ? -std::numeric_limits<double>::max()
                                     : std::numeric_limits<double>::max();
    }
    return error == std::errc() ? value : 0;
}

int nextDueFrame(int frameNumber, double saveStep) {
    // Rounds under the default mode: halves go to the even neighbour.
    const double due = std::nearbyint(static_cast<double>(frameNumber) + saveStep);
    if (std::isnan(due))
        return frameNumber;
    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    return due <= lowest    ? std::numeric_limits<int>::min()
           : due >= highest ? std::numeric_limits<int>::max()
                            : static_cast<int>(due);
}

} // namespace strovane::naming
