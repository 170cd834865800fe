// The picture writer's benchmark driver (run by bench/encode.sh, not by ctest).
//   image_encode_bench read  IN.ppm                 load the frame only: the baseline
//   image_encode_bench write FORMAT IN.ppm OUT      load the frame and write it once
//   image_encode_bench time  IN.ppm OUTDIR [REPS]   in-process encode+write time per format
//   image_encode_bench work  FORMAT IN.ppm OUT      the memory writing once takes beyond the frame
//                                                   (the peak over the resident size, Linux), the
//                                                   figure the writer pool's work estimates stand for

#include "media/MediaError.h"
#include "media/image/ImageFormats.h"

#include "ImageTestSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <malloc.h>
#include <string>
#include <vector>

using namespace strovane;

namespace {

FrameBits loadFrame(const char* path) {
    const test::Picture picture = test::parsePpm(test::readFile(path));
    FrameBits frame = FrameBits::allocate(picture.width, picture.height);
    const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * 3;
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(frame.mutableRow(y), &picture.rgb[rowBytes * static_cast<std::size_t>(y)], rowBytes);
    return frame;
}

int timeAll(const char* input, const std::filesystem::path& out, int repetitions) {
    const FrameBits frame = loadFrame(input);
    ImageFile writer;
    std::printf("%-5s %10s %10s %12s\n", "fmt", "median ms", "best ms", "bytes");
    for (const ImageFormat& format : imageFormats()) {
        const std::string path = (out / ("ours" + std::string(format.extension))).string();
        std::vector<double> times;
        for (int i = 0; i < repetitions; ++i) {
            const auto start = std::chrono::steady_clock::now();
            (writer.*format.save)(frame, path);
            times.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        std::sort(times.begin(), times.end());
        std::printf("%-5s %10.1f %10.1f %12ju\n", std::string(format.name).c_str(), times[times.size() / 2],
                    times[0], static_cast<std::uintmax_t>(std::filesystem::file_size(path)));
    }
    return 0;
}

// A field of /proc/self/status in KiB.
long statusKib(const char* field) {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr)
        return -1;
    char line[256];
    long value = -1;
    const std::size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status) != nullptr)
        if (std::strncmp(line, field, length) == 0 && line[length] == ':')
            value = std::atol(line + length + 1);
    std::fclose(status);
    return value;
}

int measureWork(const ImageFormat& format, const char* input, const char* output) {
    const FrameBits frame = loadFrame(input);
    // Loading peaks higher than writing; what loading left free goes back,
    // and the peak starts again from here.
    malloc_trim(0);
    std::FILE* clear = std::fopen("/proc/self/clear_refs", "w");
    if (clear == nullptr || std::fputs("5", clear) < 0 || std::fclose(clear) != 0)
        return 1;
    const long before = statusKib("VmRSS");
    ImageFile writer;
    (writer.*format.save)(frame, output);
    const long work = statusKib("VmHWM") - before;
    const double pixels = static_cast<double>(frame.view().width()) * frame.view().height();
    std::printf("%s: %ld KiB beyond the frame, %.2f bytes a pixel\n", std::string(format.name).c_str(), work,
                static_cast<double>(work) * 1024.0 / pixels);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        const std::string mode = argc > 1 ? argv[1] : "";
        if (mode == "read" && argc == 3) {
            return loadFrame(argv[2]).empty() ? 1 : 0;
        }
        if (mode == "write" && argc == 5) {
            const ImageFormat* format = findImageFormat(argv[2]);
            if (format == nullptr)
                return 2;
            ImageFile writer;
            (writer.*format->save)(loadFrame(argv[3]), argv[4]);
            return 0;
        }
        if (mode == "work" && argc == 5) {
            const ImageFormat* format = findImageFormat(argv[2]);
            return format == nullptr ? 2 : measureWork(*format, argv[3], argv[4]);
        }
        if (mode == "time" && (argc == 4 || argc == 5))
            return timeAll(argv[2], argv[3], argc == 5 ? std::max(1, std::atoi(argv[4])) : 9);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    std::fprintf(stderr,
                 "usage: image_encode_bench read IN.ppm | write FORMAT IN.ppm OUT | work FORMAT IN.ppm OUT | "
                 "time IN.ppm OUTDIR [REPS]\n");
    return 2;
}
