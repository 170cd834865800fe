#pragma once
// Frames to write and independent ways to read the files back.

#include "media/FrameBits.h"
#include "support/Files.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace strovane::test {

// A frame where neighbouring pixels and the three channels all differ, so a
// swapped channel, a flipped row or a stride slip changes what comes back.
FrameBits patternFrame(int width, int height);
// Pseudo-random pixels: incompressible, for files of a known minimum size.
FrameBits noiseFrame(int width, int height, std::uint32_t seed = 1);
// A natural-looking 1920x1080 frame made by the ffmpeg tool (cached in the build tree).
FrameBits naturalFrame();
// The same frame as a binary PPM file, for the ffmpeg tool to read.
std::filesystem::path naturalFramePath();

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb; // tightly packed rows
};

Picture toPicture(const FrameBits& frame);
// Parses a binary PPM (P6, maxval 255).
Picture parsePpm(const std::string& bytes);
// Reads a picture file with ImageMagick's convert; `magick` is its coder name.
Picture readWithImageMagick(const std::filesystem::path& file, const std::string& magick);
double psnr(const Picture& a, const Picture& b);

struct CommandResult {
    int exitCode = -1;
    std::string output; // stdout, and stderr when the command redirects it
};
CommandResult runCommand(const std::string& command);

} // namespace strovane::test
