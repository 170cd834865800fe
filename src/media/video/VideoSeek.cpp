#include "media/video/FfmpegError.h"
#include "media/video/VideoFileImpl.h"

#include <algorithm>
#include <string_view>

namespace strovane {
namespace {

ff::FramePtr copyOf(const AVFrame& frame) {
    ff::FramePtr copy = ff::makeFrame();
    if (av_frame_ref(copy.get(), &frame) < 0)
        throw std::bad_alloc();
    return copy;
}

// Streams without a sample table find a time by a search through the file
// that lands near it, not on a keyframe: there the keyframe's own byte
// position is the sure place to start decoding.
bool seeksByPosition(const AVFormatContext& format) {
    if (format.iformat->flags & AVFMT_NO_BYTE_SEEK)
        return false;
    const std::string_view name = format.iformat->name;
    return name == "mpegts" || name == "mpeg" || name == "mpegtsraw";
}

} // namespace

// Decodes on until frame target is the next to be yielded. The frame shown
// at target is the last one numbered at most target, so where target did not
// decode the one before it stands in.
VideoFile::Impl::Landing VideoFile::Impl::decodeForward(int target, Decoded held) {
    // Where a frame's own time names it, the frames before target that
    // nothing refers to need not be decoded: in a long keyframe interval they
    // are most of the work. Counted frames must all come out to be counted.
    struct Skipping {
        ff::StreamDecoder& decoder;
        ~Skipping() { decoder.stopSkipping(); }
    } skipping{*decoder};
    if (naming == ff::FrameNaming::OwnTimes && index && !index->times.empty())
        decoder->skipUnreferencedBefore(index->timeOf(target));
    bool firstOfRun = true;
    for (;;) {
        Decoded f = takeNext();
        if (!f) {
            if (held) {
                // Past the end: the last frame stands for every later time.
                pending.push_front(std::move(held));
                return Landing::Found;
            }
            // Nothing decoded from where the seek landed: start earlier.
            return firstOfRun && lastDecodedNumber != 0 ? Landing::TooLate : Landing::Found;
        }
        if (f.number == 0) // not named yet (decoding went on from a seek by count)
            continue;
        if (f.number > target) {
            if (!held && firstOfRun && f.number > 1)
                return Landing::TooLate; // the keyframe found lies after target
            pending.push_front(std::move(f));
            if (held)
                pending.push_front(std::move(held));
            return Landing::Found;
        }
        firstOfRun = false;
        if (f.number == target) {
            pending.push_front(std::move(f));
            return Landing::Found;
        }
        held = std::move(f);
    }
}

bool VideoFile::Impl::seekToKeyframe(const ff::FrameIndex::Keyframe& key) {
    AVFormatContext* format = input->context();
    const int rc = seeksByPosition(*format) && key.position >= 0
                       ? av_seek_frame(format, input->videoStream(), key.position, AVSEEK_FLAG_BYTE)
                       : av_seek_frame(format, input->videoStream(), key.seekTime, AVSEEK_FLAG_BACKWARD);
    if (rc < 0)
        return false;
    decoder->flush();
    anchor = key;
    pending.clear();
    lastDecodedTime = AV_NOPTS_VALUE;
    lastDecodedNumber = -1;
    return true;
}

void VideoFile::Impl::seekTo(int target) {
    // From the last keyframe at or before target; where decoding from there
    // yields nothing or lands late (leading pictures, demuxers that land
    // after the place asked for), from the keyframe before, and in the end
    // from the top of the file, where counting is always right.
    const ff::FrameIndex& idx = ensureIndex();
    const ff::FrameIndex::Keyframe* key =
        naming == ff::FrameNaming::Counting ? nullptr : idx.keyframeAtOrBefore(target);
    for (int attempt = 0; attempt < 4 && key != nullptr && key->number > 1; ++attempt) {
        if (seekToKeyframe(*key) && decodeForward(target, {}) == Landing::Found)
            return;
        key = idx.keyframeAtOrBefore(key->number - 1);
    }
    openDecoder();
    decodeForward(target, {});
}

void VideoFile::Impl::seekFrame(int target) {
    const ff::FrameIndex& idx = ensureIndex();
    target = std::clamp(target, 1, std::max(1, idx.count));
    if (last && target == last.number) {
        // The frame last yielded again: no decoding needed.
        pending.clear();
        pending.push_front({copyOf(*last.frame), last.number});
    } else {
        // Forward within the same keyframe interval (or wherever frames are
        // only counted): decoding on is cheaper than seeking back.
        const ff::FrameIndex::Keyframe* key = idx.keyframeAtOrBefore(target);
        const bool forward =
            !ended && last && last.number > 0 && target > last.number &&
            (naming == ff::FrameNaming::Counting || key == nullptr || key->number <= last.number);
        if (!forward || decodeForward(target, {copyOf(*last.frame), last.number}) == Landing::TooLate)
            seekTo(target);
    }
    ended = false;
    // Back at frame 1, reading on counts the frames from the start again.
    fromStart = !pending.empty() && pending.front().number == 1;
}

void VideoFile::Seek(int ms) {
    Impl& d = *m_impl;
    if (!d.decoder)
        return;
    const ff::FrameIndex& idx = d.ensureIndex();
    // Rounded down: a time inside a frame's interval must not reach the next one.
    const std::int64_t offset =
        av_rescale_q_rnd(std::max(ms, 0), AVRational{1, 1000}, d.timeBase, AV_ROUND_DOWN);
    // (The index has times for every frame it counts; with no frames, frame 1.)
    d.seekFrame(idx.times.empty() ? 1 : idx.numberAt(idx.times.front() + offset));
}

void VideoFile::SeekFrame(int k) {
    Impl& d = *m_impl;
    if (!d.decoder)
        return;
    d.seekFrame(k);
}

} // namespace strovane
