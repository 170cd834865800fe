#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "cli/OutputFormat.h"
#include "cli/SelectionOptions.h"
#include "media/MediaError.h"
#include "media/video/VideoFile.h"

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <limits>

namespace strovane::cli {
namespace {

// Frame k, or a failure naming the count; past the last frame there is
// nothing to seek to.
FrameBits frameNumber(VideoFile& video, int k) {
    FrameBits bits;
    if (k <= video.FrameCount()) {
        video.SeekFrame(k);
        bits = video.GetFrameBits();
    }
    if (bits.empty() || video.CurrentFrame() != k)
        throw MediaError(video.path(), "has no frame " + std::to_string(k) + " (it has " +
                                           std::to_string(video.FrameCount()) + ")");
    return bits;
}

// Past the end of the last frame nothing is on screen: a failure naming the length.
void checkTime(VideoFile& video, std::int64_t ms) {
    video.FrameCount(); // the length is the frames' own once the count pass is in
    const std::int64_t length = video.VideoDuration();
    if (length > 0 && ms >= length)
        throw MediaError(video.path(), "has no frame at " + std::to_string(ms) + " ms (it is " +
                                           std::to_string(length) + " ms long)");
}

// The frame on screen at ms, or a failure naming the length.
FrameBits frameAt(VideoFile& video, std::int64_t ms) {
    checkTime(video, ms);
    video.Seek(ms);
    FrameBits bits = video.GetFrameBits();
    if (bits.empty())
        throw MediaError(video.path(), "no frame could be decoded at " + std::to_string(ms) + " ms");
    return bits;
}

// --fast: the keyframe at or before frame k, the same picture a full
// extraction writes for that keyframe; the frames between it and k are not
// decoded.
FrameBits keyframeBefore(VideoFile& video, int k) {
    const int key = video.KeyframeAtOrBefore(std::min(k, video.FrameCount()));
    video.SeekFrame(key);
    FrameBits bits = video.GetFrameBits();
    if (bits.empty())
        throw MediaError(video.path(), "no frame could be decoded at keyframe " + std::to_string(key));
    return bits;
}

} // namespace

int runFrame(const std::vector<std::string>& words) {
    const Arguments args = parseArguments(words, {{"number", true},
                                                  {"time", true},
                                                  {"out", true},
                                                  {"format", true},
                                                  {"square-pixels", false},
                                                  {"deinterlace", false},
                                                  {"background", true},
                                                  {"depth", true},
                                                  {"hdr", true},
                                                  {"jpeg-subsampling", true},
                                                  {"fast", false}});
    if (args.help) {
        std::cout << commandUsage("frame");
        return ExitOk;
    }
    if (args.has("number") == args.has("time"))
        throw UsageError("give either --number or --time");
    const auto out = args.value("out");
    if (!out || out->empty())
        throw UsageError("--out FILE is needed");
    const ImageFormat& format = outputFormat(args.value("format"));
    const auto number = args.number("number", 1, std::numeric_limits<int>::max());
    // Times are 64-bit: a time-lapse passes 2^31 ms within a month.
    const auto time = args.number("time", 0, std::numeric_limits<std::int64_t>::max() / 1000);
    const Colour background = backgroundOption(args);
    const EncodeSettings encoding = encodeOptions(args, format);

    VideoFile video;
    video.SetPictureOptions(pictureOptions(args, format));
    // The seek comes first: frame 1 need not be decoded on the way.
    video.SetSeekFirst(true);
    video.SetCountFirst(true);
    video.Open(args.video);
    if (!video.HasVideo())
        throw MediaError(args.video, "has no video track");
    FrameBits bits;
    if (args.has("fast")) {
        if (number && *number > video.FrameCount())
            frameNumber(video, static_cast<int>(*number)); // names the count
        if (time)
            checkTime(video, *time);
        bits = keyframeBefore(video, number ? static_cast<int>(*number) : video.ListedFrameAt(*time));
    } else if (number) {
        bits = frameNumber(video, static_cast<int>(*number));
    } else {
        bits = frameAt(video, *time);
    }
    writeOutPicture(bits, format, *out, args.video, background, encoding);
    return ExitOk;
}

} // namespace strovane::cli
