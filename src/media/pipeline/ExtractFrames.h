#pragma once
// Extracting a video's frames as picture files, as fast as the machine allows:
// the calling thread decodes and converts each frame, a FrameWriterPool
// encodes and writes them on every core. Memory stays flat whatever the
// video's length (see FrameWriterPool).
//
//   video.Seek(0);
//   ExtractOptions options{.format = findImageFormat("png"),
//                          .fileFor = [&](int k) { return folder + "/Frame" + std::to_string(k) + ".png"; }};
//   const ExtractResult result = extractFrames(video, options);
//
// The run ends at the first failed write in frame order (result.writeError),
// or when the video cannot be read further (result.readError), or when it is
// cancelled (result.cancelled), or after the last frame. Every file it named
// and wrote is complete, whichever way it ended.

#include "media/MediaError.h"
#include "media/image/ImageFormats.h"
#include "media/pipeline/FrameWriterPool.h"
#include "media/video/VideoFile.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>

namespace strovane {

struct ExtractOptions {
    const ImageFormat* format = nullptr; // required
    // The file to write frame k to (k as CurrentFrame numbers it), or "" to
    // skip the frame. Called on the calling thread, once per frame, in order.
    std::function<std::string(int frame)> fileFor;
    // Called on the calling thread after each frame read, with the count so far.
    std::function<void(int framesRead)> progress;
    // Once it holds true, no further frame is read; the frames handed over
    // are still written. May be set from another thread or a signal handler.
    const std::atomic<bool>* cancelled = nullptr;
    int workers = 0;     // writer threads; 0: the pool's default
    int maxInFlight = 0; // frames held at once; 0: the pool's default
};

struct ExtractResult {
    int framesRead = 0;
    int written = 0;
    bool cancelled = false; // stopped by options.cancelled before the end
    int peakInFlight = 0;
    std::optional<MediaError> writeError; // the earliest frame whose write failed
    std::optional<MediaError> readError;  // why reading stopped before the end
};

// Reads the video from the frame GetFrameBits yields next to its end and
// writes the frames fileFor names. Throws std::invalid_argument without a
// format or fileFor; everything else is told in the result.
ExtractResult extractFrames(VideoFile& video, const ExtractOptions& options);

// The same on a pool the caller keeps (its worker settings apply). The pool
// must hold no run of its own: this drains it.
ExtractResult extractFrames(VideoFile& video, const ExtractOptions& options, FrameWriterPool& pool);

} // namespace strovane
