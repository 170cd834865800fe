/*
 * Builds the frames and pictures the image tests compare: a fixed pattern, seeded noise, and a
 * natural 1080p frame made once by ffmpeg and cached as a PPM. External programs hand their
 * results back as PPM on standard output. runCommand captures that output, parsePpm turns it into
 * a Picture, and toPicture gives the frame side in the same packed RGB layout so psnr can compare
 * the two sample by sample. Frames here are 8-bit RGB, read and written row by row through
 * mutableRow or row, so row strides never reach a Picture.
 */
#include "ImageTestSupport.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace strovane::test {

FrameBits patternFrame(int width, int height) {
    FrameBits bits = FrameBits::allocate(width, height);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bits.mutableRow(y);
        for (int x = 0; x < width; ++x) {
            // Each channel follows its own formula in x and y and wraps modulo 256 through the
            // cast: at x = 7, y = 0, red is 259, stored as 3.
            row[3 * x] = static_cast<std::uint8_t>(x * 37 + y * 11);
            row[3 * x + 1] = static_cast<std::uint8_t>(255 - x * 13 + y * 29);
            row[3 * x + 2] = static_cast<std::uint8_t>((x ^ y) * 7 + 192);
        }
    }
    return bits;
}

FrameBits noiseFrame(int width, int height, std::uint32_t seed) {
    FrameBits bits = FrameBits::allocate(width, height);
    // The seed is mixed in so nearby seeds start far apart, and seed 0 still starts at 1.
    std::uint32_t state = seed * 2654435761u + 1;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bits.mutableRow(y);
        for (int i = 0; i < width * 3; ++i) {
            // A linear congruential step modulo 2^32. Only the top byte is kept, since the low
            // bits of such a generator repeat with short periods. The same seed always gives the
            // same frame.
            state = state * 1664525u + 1013904223u;
            row[i] = static_cast<std::uint8_t>(state >> 24);
        }
    }
    return bits;
}

std::filesystem::path naturalFramePath() {
    // Smooth gradients, fine fractal detail and a little sensor-like noise,
    // as in a frame of real video, in the video component's RGB layout.
    const std::filesystem::path cache =
        std::filesystem::path(STROVANE_TEST_CACHE_DIR) / "natural-1080p-v2.ppm";
    // Made only when the cache file is missing; later runs reuse it as it is.
    if (!std::filesystem::exists(cache)) {
        std::filesystem::create_directories(cache.parent_path());
        // Tests run in parallel processes: each makes its own and the last rename wins.
        const std::filesystem::path partial = cache.string() + "." + std::to_string(::getpid()) + ".part";
        const CommandResult made = runCommand(
            "ffmpeg -nostdin -v error -y -f lavfi -i mandelbrot=size=1920x1080:start_scale=0.3:end_scale=0.3 "
            "-f lavfi -i gradients=s=1920x1080:c0=0x203060:c1=0xc08040:c2=0x40a080:n=3 -filter_complex "
            "'[0:v][1:v]blend=all_mode=screen,noise=alls=6:allf=t,gblur=sigma=0.7,format=rgb24' "
            "-frames:v 1 -f image2 -c:v ppm " +
            shellQuote(partial.string()) + " 2>&1");
        // stderr is merged into the output, so the exception carries ffmpeg's own message.
        if (made.exitCode != 0)
            throw std::runtime_error("ffmpeg could not make the natural frame: " + made.output);
        std::filesystem::rename(partial, cache);
    }
    return cache;
}

FrameBits naturalFrame() {
    const Picture picture = parsePpm(readFile(naturalFramePath()));
    FrameBits bits = FrameBits::allocate(picture.width, picture.height);
    // Copies one row at a time, because the Picture is packed while frame rows are reached only
    // through mutableRow. Offsets are computed in size_t.
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(bits.mutableRow(y), &picture.rgb[static_cast<std::size_t>(y) * picture.width * 3],
                    static_cast<std::size_t>(picture.width) * 3);
    return bits;
}

Picture toPicture(const FrameBits& frame) {
    const FrameView view = frame.view();
    Picture picture{view.width(), view.height(), {}};
    for (int y = 0; y < view.height(); ++y)
        picture.rgb.insert(picture.rgb.end(), view.row(y), view.row(y) + view.width() * 3);
    return picture;
}

Picture parsePpm(const std::string& bytes) {
    // Header tokens separated by white space, with '#' comments (OpenJPEG writes one).
    std::size_t at = 0;
    auto token = [&]() {
        for (;;) {
            while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at])))
                ++at;
            if (at < bytes.size() && bytes[at] == '#') {
                while (at < bytes.size() && bytes[at] != '\n')
                    ++at;
                continue;
            }
            break;
        }
        const std::size_t start = at;
        while (at < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[at])))
            ++at;
        return bytes.substr(start, at - start);
    };
    Picture picture;
    const std::string magic = token();
    picture.width = std::atoi(token().c_str());
    picture.height = std::atoi(token().c_str());
    const std::string maxval = token();
    // Only one byte is skipped, because the first pixel may itself be a byte that isspace accepts.
    ++at; // the single white-space byte before the pixels
    // Checked after all tokens are read. atoi gives 0 for a missing or non-numeric size, which the
    // <= 0 test rejects. 16-bit PPMs fail on maxval.
    if (magic != "P6" || maxval != "255" || picture.width <= 0 || picture.height <= 0)
        throw std::runtime_error("not a binary 8-bit PPM");
    const auto size = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 3;
    // Bytes past the declared size are ignored; fewer bytes are an error.
    if (bytes.size() < at + size)
        throw std::runtime_error("PPM shorter than its header says");
    picture.rgb.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                       bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
    return picture;
}

Picture readWithImageMagick(const std::filesystem::path& file, const std::string& magick) {
    // The prefix makes ImageMagick use that decoder whatever the extension, and -depth 8 matches
    // parsePpm's maxval of 255. stderr is dropped so the output holds only the PPM.
    const CommandResult read =
        runCommand("convert " + shellQuote(magick + ":" + file.string()) + " -depth 8 ppm:- 2>/dev/null");
    if (read.exitCode != 0)
        throw std::runtime_error("ImageMagick cannot read " + file.string());
    return parsePpm(read.output);
}

double psnr(const Picture& a, const Picture& b) {
    // Equal sizes also give both rgb vectors the same length for the loop below.
    if (a.width != b.width || a.height != b.height)
        throw std::runtime_error("pictures of different sizes");
    double squared = 0;
    for (std::size_t i = 0; i < a.rgb.size(); ++i) {
        const double d = double(a.rgb[i]) - double(b.rgb[i]);
        squared += d * d;
    }
    if (squared == 0)
        return std::numeric_limits<double>::infinity();
    // Computes 10 log10(255² / MSE), with MSE = squared / samples. If every sample differs by 1,
    // MSE is 1 and the result is about 48.13 dB. Identical pictures return infinity above rather
    // than dividing by zero.
    return 10 * std::log10(255.0 * 255.0 * double(a.rgb.size()) / squared);
}

CommandResult runCommand(const std::string& command) {
    CommandResult result;
    // Runs the command through the shell with popen, reading only standard output. Callers add
    // 2>&1 or 2>/dev/null to decide where errors go.
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        throw std::runtime_error("cannot run " + command);
    char buffer[65536];
    std::size_t n;
    // Reads 64 KiB chunks until end of file, so the whole output is kept however long it is.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, n);
    const int status = ::pclose(pipe);
    // pclose returns the wait status. A command ended by a signal gives -1 rather than an exit
    // code.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace strovane::test
