#include "media/video/FfmpegError.h"
#include "media/video/VideoFileImpl.h"

#include <algorithm>

namespace strovane {
namespace {

ff::FramePtr copyOf(const AVFrame& frame) {
    ff::FramePtr copy = ff::makeFrame();
    if (av_frame_ref(copy.get(), &frame) < 0)
        throw std::bad_alloc();
    return copy;
}

} // namespace

// Decodes on until the frame presented at target is the next to be yielded.
// The frame whose display interval holds target is the last one that starts
// at or before it, so without exact frame times one frame of look-ahead tells.
VideoFile::Impl::Landing VideoFile::Impl::decodeForward(std::int64_t target, bool exact, ff::FramePtr held) {
    // With every frame's time known, the frames before target that nothing
    // refers to need not be decoded: in a long keyframe interval they are most
    // of the work. Without the times, each frame decoded tells where we are.
    struct Skipping {
        ff::StreamDecoder& decoder;
        ~Skipping() { decoder.stopSkipping(); }
    } skipping{*decoder};
    if (exact)
        decoder->skipUnreferencedBefore(target);
    bool firstOfRun = true;
    for (;;) {
        ff::FramePtr f = takeNext();
        if (!f) {
            // Past the end: the last frame stands for every later time.
            if (held)
                pending.push_front(std::move(held));
            return Landing::Found;
        }
        if (f->pts > target) {
            if (!held && firstOfRun && f->pts > firstTime)
                return Landing::TooLate; // the keyframe found lies after target
            pending.push_front(std::move(f));
            if (held)
                pending.push_front(std::move(held));
            return Landing::Found;
        }
        firstOfRun = false;
        if (exact && f->pts == target) {
            pending.push_front(std::move(f));
            return Landing::Found;
        }
        held = std::move(f);
    }
}

void VideoFile::Impl::seekTo(std::int64_t target, bool exact) {
    // Some demuxers land after the keyframe asked for; step back further each
    // time, and in the end start over from the top of the file.
    std::int64_t step = av_rescale_q(1, AVRational{1, 1}, timeBase);
    std::int64_t seekTime = target;
    for (int attempt = 0;; ++attempt) {
        pending.clear();
        const bool fromTop = attempt >= 4 || seekTime <= firstTime;
        if (fromTop) {
            openDecoder();
        } else {
            const int rc =
                av_seek_frame(input->context(), input->videoStream(), seekTime, AVSEEK_FLAG_BACKWARD);
            if (rc < 0) {
                openDecoder();
            } else {
                decoder->flush();
            }
        }
        lastDecodedTime = AV_NOPTS_VALUE;
        if (decodeForward(target, exact, nullptr) == Landing::Found || fromTop)
            return;
        seekTime = std::max(firstTime, seekTime - step);
        step *= 2;
    }
}

void VideoFile::Seek(int ms) {
    Impl& d = *m_impl;
    if (!d.decoder)
        return;
    const ff::FrameIndex& index = d.ensureIndex();
    const bool exact = !index.times.empty();
    // Rounded down: a time inside a frame's interval must not reach the next one.
    std::int64_t target =
        d.firstTime + av_rescale_q_rnd(std::max(ms, 0), AVRational{1, 1000}, d.timeBase, AV_ROUND_DOWN);
    if (exact)
        target = index.frameTimeAtOrBefore(target);

    if (d.last && exact && target == d.currentTime) {
        // The frame last yielded again: no decoding needed.
        d.pending.push_front(copyOf(*d.last));
    } else {
        // Forward within the same keyframe interval: decoding on is cheaper
        // than seeking back to that keyframe.
        const bool forward =
            !d.ended && d.last && target > d.currentTime &&
            (exact ? index.keyframeAtOrBefore(target) <= d.currentTime
                   : target - d.currentTime <= av_rescale_q(1, AVRational{1, 1}, d.timeBase));
        if (!forward || d.decodeForward(target, exact, copyOf(*d.last)) == Impl::Landing::TooLate)
            d.seekTo(target, exact);
    }
    d.ended = false;
    // Back at frame 1, the count of frames yielded starts again.
    d.fromStart = !d.pending.empty() && d.pending.front()->pts == d.firstTime;
    d.yieldedFromStart = 0;
}

} // namespace strovane
