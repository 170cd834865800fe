// Opens arbitrary bytes as a video file and uses it the way the program does:
// check it, open it, ask for its properties, read every frame and seek about.
// Any MediaError is a proper answer; a crash, a sanitizer report, a hang or
// runaway memory is a finding.

#include "media/MediaError.h"
#include "media/video/LibraryMessages.h"
#include "media/video/VideoFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <unistd.h>

using namespace strovane;

namespace {

// Enough to reach the end of any input the fuzzer makes (it keeps them small),
// while a tiny file that declares a huge frame count stays quick.
constexpr int MaxFramesRead = 400;

std::string& inputPath() {
    static std::string path = [] {
        const char* dir = std::getenv("STROVANE_FUZZ_TMP");
        std::string pattern = std::string(dir != nullptr ? dir : "/tmp") + "/strovane-video-fuzz-XXXXXX";
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0)
            std::abort();
        ::close(fd);
        return pattern;
    }();
    return path;
}

void writeInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(inputPath().c_str(), "wb");
    if (f == nullptr || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0)
        std::abort();
}

void exercise(VideoFile& video, const std::string& path) {
    video.Open(path);
    (void)video.FrameWidth();
    (void)video.FrameRate();
    (void)video.VideoCodecName();
    (void)video.AudioCodecName();
    (void)video.AudioDuration();
    const int count = video.FrameCount();
    const std::int64_t duration = video.VideoDuration();
    for (int i = 0; i < MaxFramesRead; ++i)
        if (video.GetFrameBits().empty())
            break;
    for (const std::int64_t ms :
         {duration / 2, std::int64_t{0}, duration, duration + 1000, std::int64_t{-5}}) {
        video.Seek(ms);
        (void)video.GetFrameBits();
    }
    if (count > 0 && video.CurrentFrame() > count)
        std::abort(); // a frame past the exact count
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setLibraryMessages(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    writeInput(data, size);
    const std::string& path = inputPath();
    VideoFile video;
    (void)video.CheckFile(path);
    try {
        exercise(video, path);
    } catch (const MediaError& e) {
        if (e.path() != path)
            std::abort(); // every failure names the file
    } catch (const std::bad_alloc&) {
        // Allocation failure is reported, not a finding (the fuzzer's -rss_limit_mb catches runaways).
    }
    return 0;
}
