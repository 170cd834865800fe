#pragma once
// The state behind VideoFile, shared by its operation files.

#include "media/video/FfmpegPtr.h"
#include "media/video/FrameConverter.h"
#include "media/video/FrameIndex.h"
#include "media/video/InputFile.h"
#include "media/video/StreamDecoder.h"
#include "media/video/VideoFile.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>

namespace strovane {

struct VideoFile::Impl {
    std::string path;
    std::unique_ptr<ff::InputFile> input;
    std::unique_ptr<ff::StreamDecoder> decoder; // null without a video track
    std::unique_ptr<ff::FrameConverter> converter;

    std::deque<ff::FramePtr> pending; // decoded, not yet yielded, in order
    ff::FramePtr last;                // the frame last yielded, for a seek back to it
    std::optional<ff::FrameIndex> index;

    AVRational timeBase{1, 1};
    std::int64_t firstTime = 0;                    // time of frame 1, in timeBase
    std::int64_t lastDecodedTime = AV_NOPTS_VALUE; // for frames that carry no time
    std::int64_t currentTime = AV_NOPTS_VALUE;     // of the frame last yielded
    int currentFrame = 0;
    int yieldedFromStart = 0; // frames yielded since frame 1 with no seek between
    bool fromStart = true;
    bool ended = false;
    int width = 0; // upright size of frame 1
    int height = 0;

    const AVStream* videoStream() const {
        return decoder ? input->context()->streams[input->videoStream()] : nullptr;
    }
    const AVStream* audioStream() const {
        return input && input->audioStream() >= 0 ? input->context()->streams[input->audioStream()] : nullptr;
    }

    void openDecoder(); // a new input and decoder at the start of the file
    ff::FramePtr takeNext();
    const ff::FrameIndex& ensureIndex();
    int numberFor(std::int64_t time) const;
    std::int64_t frameDuration() const; // in timeBase, at least 1

    enum class Landing { Found, TooLate };
    Landing decodeForward(std::int64_t target, bool exact, ff::FramePtr held);
    void seekTo(std::int64_t target, bool exact);
};

} // namespace strovane
