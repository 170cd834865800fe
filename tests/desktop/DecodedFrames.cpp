/*
 * Runs the ffmpeg tool so it writes raw RGB24 to its output, and splits that output into pictures
 * of the given size. Frames of a video are picked by number with a select filter, or a single
 * picture file is read. Pictures are compared by mean byte difference to find the nearest frame.
 */
#include "DecodedFrames.h"

#include "support/Files.h"
#include "support/Fixtures.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace fs = std::filesystem;

namespace strovane::test {
namespace {

const char* const Tool = "ffmpeg -nostdin -hide_banner -loglevel error -threads 1 ";

} // namespace

std::map<int, RgbPicture> decodedFrames(const fs::path& video, const std::vector<int>& numbers, int width,
                                        int height) {
    // The tool counts frames from 0.
    std::string select;
    for (const int number : numbers)
        select += (select.empty() ? "" : "+") + std::string("eq(n\\,") + std::to_string(number - 1) + ")";
    const std::string filter = select.empty() ? "" : " -vf " + shellQuote("select=" + select);
    // Passthrough keeps the selected frames from being duplicated to fill the gaps between them.
    const auto pictures = rawRgbPictures(std::string(Tool) + "-i " + shellQuote(video.string()) + filter +
                                             " -vsync passthrough -sws_flags bilinear+full_chroma_int"
                                             " -f rawvideo -pix_fmt rgb24 -",
                                         width, height);
    std::map<int, RgbPicture> frames;
    if (numbers.empty()) {
        // With no numbers given, the k-th picture becomes frame k + 1.
        for (std::size_t k = 0; k < pictures.size(); ++k)
            frames[static_cast<int>(k) + 1] = pictures[k];
        return frames;
    }
    // They come in the order of the video; the numbers may not.
    std::vector<int> sorted(numbers);
    std::sort(sorted.begin(), sorted.end());
    // Duplicates collapse, so {5, 2, 5} gives {2, 5}. A count that still differs cannot be paired
    // to numbers, so nothing is returned.
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    if (pictures.size() != sorted.size())
        return {};
    for (std::size_t k = 0; k < sorted.size(); ++k)
        frames[sorted[k]] = pictures[k];
    return frames;
}

RgbPicture decodedPicture(const fs::path& file, int width, int height) {
    const auto pictures = rawRgbPictures(std::string(Tool) + "-i " + shellQuote(file.string()) +
                                             " -f rawvideo -pix_fmt rgb24 -",
                                         width, height);
    return pictures.size() == 1 ? pictures.front() : RgbPicture{};
}

double meanDifference(const RgbPicture& a, const RgbPicture& b) {
    // Infinity ensures closestFrame never picks a picture of the wrong size.
    if (a.size() != b.size() || a.empty())
        return std::numeric_limits<double>::infinity();
    long long total = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        total += std::abs(a[i] - b[i]);
    return static_cast<double>(total) / static_cast<double>(a.size());
}

std::pair<int, double> closestFrame(const std::map<int, RgbPicture>& frames, const RgbPicture& picture) {
    // An empty map yields {0, infinity}. The strict < keeps the lowest number on ties, since the
    // map is walked in ascending order.
    std::pair<int, double> best{0, std::numeric_limits<double>::infinity()};
    for (const auto& [number, frame] : frames) {
        const double difference = meanDifference(frame, picture);
        if (difference < best.second)
            best = {number, difference};
    }
    return best;
}

} // namespace strovane::test
