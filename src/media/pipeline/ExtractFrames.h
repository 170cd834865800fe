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
// cancelled (result.cancelled), or after the last frame of the selection.
// Every file it named and wrote is complete, whichever way it ended.

#include "media/MediaError.h"
#include "media/image/ImageFormats.h"
#include "media/pipeline/FrameWriterPool.h"
#include "media/video/VideoFile.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace strovane {

// One end of a range of frames: a frame number (from 1) or a time in ms.
struct FramePoint {
    enum class Kind { Frame, Time };
    Kind kind = Kind::Frame;
    long long value = 1;
};

// Which frames a run writes, narrowed in this order:
// - the range, inclusive at both ends: a time means the frame on screen at
//   that time, the one Seek(ms) lands on;
// - only the frames the decoder marks as keyframes;
// - one frame per 1/rate s of video time: at each instant from the start of
//   the range (the --from time, else the first frame's), rounded up to the
//   millisecond, the frame on screen then, once however many instants fall
//   on it;
// - by what the frames show (ChangeFilter): the first frame and each whose
//   scene change score is above sceneThreshold (0..100), or the first and
//   each that differs from the last one kept by more than
//   duplicateThreshold levels (0..255) somewhere; not both (extractFrames
//   throws std::invalid_argument for both, or a threshold out of its range);
// - every n-th of what is left, starting with the first.
struct FrameSelection {
    std::optional<FramePoint> from;
    std::optional<FramePoint> to;
    bool keyframesOnly = false;
    long long rateNum = 0; // pictures per rateDen seconds; 0: no sampling by time
    long long rateDen = 1;
    std::optional<double> sceneThreshold;
    std::optional<int> duplicateThreshold;
    long long every = 1;

    // Without a range, by time, by keyframe or by content: frames 1, 1+every, ...
    bool byFrameCountOnly() const {
        return !from && !to && !keyframesOnly && rateNum == 0 && !sceneThreshold && !duplicateThreshold;
    }
};

// A frame handed over to be written, as the run saw it.
struct SelectedFrame {
    int number = 0;             // as CurrentFrame numbers it
    std::int64_t timeMs = 0;    // as CurrentTime gives it
    std::int64_t timestamp = 0; // the stream's own time of the frame, in its time base
    bool keyframe = false;
    // The score it was kept by (see ChangeFilter): its scene change score, or
    // its difference from the last frame kept; none for other selections and
    // for the first frame, kept for being first.
    std::optional<double> score;
    std::string file;
    // The frame itself, shared with the writer (no copy of its pixels), for
    // a caller that shows what is being written.
    FrameBits picture;
};

struct ExtractOptions {
    const ImageFormat* format = nullptr; // required
    FrameSelection select;
    // The file to write frame k to (k as CurrentFrame numbers it), or "" to
    // skip the frame. Called on the calling thread, once per selected frame,
    // in order.
    std::function<std::string(int frame)> fileFor;
    // Called on the calling thread for each frame handed to the writers.
    std::function<void(const SelectedFrame&)> submitted;
    // Instead of writing files: each selected frame's picture, on the
    // calling thread, in order (format and fileFor are then not needed).
    // Returns false to end the run.
    std::function<bool(SelectedFrame)> keep;
    // Called on the calling thread after each frame read, with the count so far.
    std::function<void(int framesRead)> progress;
    // Once it holds true, no further frame is read; the frames handed over
    // are still written. May be set from another thread or a signal handler.
    const std::atomic<bool>* cancelled = nullptr;
    int workers = 0;     // writer threads; 0: the pool's default
    int maxInFlight = 0; // frames held at once; 0: the pool's default
};

struct ExtractResult {
    // With keyframesOnly, where the decoder passes over the frames between
    // keyframes (see VideoFile::ReadKeyframesOnly), those count as read.
    int framesRead = 0;
    // Of those, the frames of the range (framesInRange's), before the
    // keyframe and sampling choices: fewer than the range lists means frames
    // of it were lost.
    int framesReadInRange = 0;
    // The frames the range covers by the file's index (framesInRange's
    // count, those past a cut included); 0 without a range.
    int framesListedInRange = 0;
    int submitted = 0; // frames handed to the writers
    int written = 0;
    bool cancelled = false; // stopped by options.cancelled before the end
    int peakInFlight = 0;
    std::optional<MediaError> writeError; // the earliest frame whose write failed
    std::optional<MediaError> readError;  // why reading stopped before the end
};

// The frames a selection's range covers, by the file's own index: first to
// last (numbered as CurrentFrame numbers them, ListedFrameAt places a time),
// the frames the container lists past a cut included. Without a range, every
// listed frame.
struct FrameSpan {
    int first = 1;
    int last = 0;
    int count() const { return last >= first ? last - first + 1 : 0; }
    bool empty() const { return count() == 0; }
};
FrameSpan framesInRange(VideoFile& video, const FrameSelection& select);

// Reads the video from the frame GetFrameBits yields next (from the start of
// the range, when the selection has one) to its end or the range's, and
// writes the selected frames fileFor names. Only those are made into
// pictures; with keyframesOnly the others are not even decoded where the
// file allows it. A range that holds no frame of
// the video (see framesInRange) reads nothing. Throws std::invalid_argument
// without a format or fileFor (and no keep), or for a selection no frame could meet (every
// or a rate below 1, a range ending before it starts); everything else is
// told in the result.
ExtractResult extractFrames(VideoFile& video, const ExtractOptions& options);

// The same on a pool the caller keeps (its worker settings apply). The pool
// must hold no run of its own: this drains it.
ExtractResult extractFrames(VideoFile& video, const ExtractOptions& options, FrameWriterPool& pool);

} // namespace strovane
