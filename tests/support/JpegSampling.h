#pragma once
// What a JPEG file's frame header says about its colour sampling, read
// without libjpeg, for tests that check how a picture was written.

#include <string>
#include <vector>

namespace strovane::test {

// Each component's sampling factors from the frame header, horizontal in
// the high nibble and vertical in the low one, in component order: 0x11,
// 0x11, 0x11 for full-resolution colour; 0x22, 0x11, 0x11 for colour halved
// both ways. Empty when the bytes hold no frame header before the scan.
std::vector<int> jpegSamplingFactors(const std::string& file);

} // namespace strovane::test
