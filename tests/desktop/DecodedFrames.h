#pragma once
// Pictures as RGB24 rows (width * 3 bytes each, no padding), decoded by the
// ffmpeg tool rather than by our engine, for holding the program's pictures
// against: frames of a video by number (counting from 1, in the order the
// decoder presents them), and a picture file the program wrote.

#include <cstdint>
#include <filesystem>
#include <map>
#include <utility>
#include <vector>

namespace strovane::test {

using RgbPicture = std::vector<std::uint8_t>;

// The frames with these numbers, converted as the engine converts (bilinear,
// full chroma interpolation), so a right frame is equal byte for byte; every
// frame when numbers is empty. Empty on failure.
std::map<int, RgbPicture> decodedFrames(const std::filesystem::path& video, const std::vector<int>& numbers,
                                        int width, int height);

// A picture file of any format the tool reads; empty when it is not one of
// this size.
RgbPicture decodedPicture(const std::filesystem::path& file, int width, int height);

// The mean difference of two pictures of one size, per byte; a large number
// when their sizes differ.
double meanDifference(const RgbPicture& a, const RgbPicture& b);

// The number of the frame closest to the picture, with how close it is.
std::pair<int, double> closestFrame(const std::map<int, RgbPicture>& frames, const RgbPicture& picture);

} // namespace strovane::test
