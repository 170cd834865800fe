#include "support/JpegSampling.h"

#include <cstddef>

namespace strovane::test {
namespace {

int byteAt(const std::string& file, std::size_t at) {
    return static_cast<unsigned char>(file[at]);
}

} // namespace

std::vector<int> jpegSamplingFactors(const std::string& file) {
    if (file.size() < 4 || byteAt(file, 0) != 0xff || byteAt(file, 1) != 0xd8)
        return {};
    std::size_t at = 2;
    // Every marker segment up to the scan carries its length after the marker.
    while (at + 4 <= file.size() && byteAt(file, at) == 0xff) {
        const int marker = byteAt(file, at + 1);
        const std::size_t length = static_cast<std::size_t>(byteAt(file, at + 2) << 8 | byteAt(file, at + 3));
        const std::size_t body = at + 4;
        if (marker == 0xda || length < 2 || body + length - 2 > file.size())
            return {};
        // Baseline, extended and progressive frame headers: precision, height,
        // width, component count, then (id, sampling, table) per component.
        if (marker >= 0xc0 && marker <= 0xc2 && length >= 8) {
            const int components = byteAt(file, body + 5);
            if (length < 8 + 3 * static_cast<std::size_t>(components))
                return {};
            std::vector<int> factors;
            for (int c = 0; c < components; ++c)
                factors.push_back(byteAt(file, body + 6 + 3 * static_cast<std::size_t>(c) + 1));
            return factors;
        }
        at = body + length - 2;
    }
    return {};
}

} // namespace strovane::test
