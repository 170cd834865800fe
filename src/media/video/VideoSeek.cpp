#include "media/video/FfmpegError.h"
#include "media/video/VideoFileImpl.h"

#include <algorithm>
#include <limits>
#include <string_view>

namespace strovane {
namespace {

ff::FramePtr copyOf(const AVFrame& frame) {
    ff::FramePtr copy = ff::makeFrame();
    if (av_frame_ref(copy.get(), &frame) < 0)
        throw std::bad_alloc();
    return copy;
}

// a + b for b >= 0, held at the largest time where it would overflow (times
// from a damaged header can be anything).
std::int64_t later(std::int64_t a, std::int64_t b) {
    constexpr std::int64_t Latest = std::numeric_limits<std::int64_t>::max();
    return a > Latest - b ? Latest : a + b;
}

// Streams without a sample table find a time by a search through the file
// that lands near it, not on a keyframe, and wherever the times restart, in
// another part of the file: there the keyframe's byte position is the sure
// place to start decoding, whatever the times.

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
    // Right after a seek, frames named by their times count only from the
    // first keyframe the decoder presents: where the container calls a
    // picture a keyframe that is none, some decoders present what they make
    // from it, without its references, as whole pictures.
    bool fromKeyframe = held || lastDecodedNumber != -1 || naming != ff::FrameNaming::OwnTimes;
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
        if (!fromKeyframe && !f.frame->key_frame && f.frame->pict_type != AV_PICTURE_TYPE_I)
            continue;
        fromKeyframe = true;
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

const ff::FrameIndex::Keyframe* VideoFile::Impl::keyframeToSeek(int target) {
    const ff::FrameIndex& idx = ensureIndex();
    // Frames only counted are named after a seek by the keyframe found at a
    // byte position alone: a time may lie in more than one part of the file.
    if (naming == ff::FrameNaming::Counting && !seeksByPosition(*input->context()))
        return nullptr;
    return idx.keyframeAtOrBefore(target);
}

bool VideoFile::Impl::seekToKeyframe(const ff::FrameIndex::Keyframe& key) {
    AVFormatContext* format = input->context();
    const bool byPosition = seeksByPosition(*format) && key.landing >= 0;
    // (Without its byte position, such a keyframe is known after a seek only
    // by the times it carries.)
    if (seeksByPosition(*format) && !byPosition && naming != ff::FrameNaming::OwnTimes)
        return false;
    // By time, the time the keyframe is shown: sample tables are searched
    // for it with the decoding delay B-frames add taken off, and cues list
    // the times pictures are shown, so its decoding time (frames earlier)
    // lands on the keyframe before it, a whole interval of decoding too many.
    // Where the container lists decoding times instead, the next keyframe is
    // decoded after this one is shown, so the search still lands on it. A
    // search through the file (no position known) reads the packets'
    // decoding times, and stops at the last one at or before the time asked.
    const std::int64_t time = seeksByPosition(*format) ? key.decodeTime : key.shownTime;
    const int rc = byPosition ? av_seek_frame(format, input->videoStream(), key.landing, AVSEEK_FLAG_BYTE)
                              : av_seek_frame(format, input->videoStream(), time, AVSEEK_FLAG_BACKWARD);
    if (rc < 0)
        return false;
    decoder->flush();
    anchor = key;
    keyframesToPass = byPosition ? key.keyframesBefore : -1;
    pending.clear();
    lastDecodedTime = AV_NOPTS_VALUE;
    lastDecodedNumber = -1;
    return true;
}

bool VideoFile::Impl::isAnchor(const AVFrame& f) {
    if (keyframesToPass < 0)
        return f.pkt_pos >= 0 && f.pkt_pos == anchor.position;
    // From a byte position the parser starts in the middle of a block: the
    // packets it makes first may carry the positions and times of the
    // packets after them. What the decoder presents is sure: nothing before
    // the first keyframe from there (the leading pictures of an open group
    // refer to pictures before it, and are dropped), and the keyframes in
    // the order they were decoded.
    if (!f.key_frame)
        return false;
    return keyframesToPass-- == 0;
}

void VideoFile::Impl::seekTo(int target) {
    // From the last keyframe at or before target; where decoding from there
    // yields nothing or lands late (leading pictures, demuxers that land
    // after the place asked for), from the keyframe before, and in the end
    // from the top of the file, where counting is always right.
    const ff::FrameIndex& idx = ensureIndex();
    const ff::FrameIndex::Keyframe* key = keyframeToSeek(target);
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
        // The frame last yielded again: no decoding needed. Frames decoded
        // past it (the deinterlacer's look-ahead) still follow it, unless a
        // seek has moved on since.
        if (movedSinceYield)
            pending.clear();
        pending.push_front({copyOf(*last.frame), last.number});
    } else {
        // Forward within the same keyframe interval (or wherever seeking
        // cannot tell where it landed): decoding on is cheaper than seeking.
        const ff::FrameIndex::Keyframe* key = keyframeToSeek(target);
        const bool forward = !ended && last && last.number > 0 && target > last.number &&
                             (key == nullptr || key->number <= last.number);
        if (!forward || decodeForward(target, {copyOf(*last.frame), last.number}) == Landing::TooLate)
            seekTo(target);
    }
    ended = false;
    movedSinceYield = true;
    // Back at frame 1, reading on counts the frames from the start again.
    fromStart = !pending.empty() && pending.front().number == 1;
}

void VideoFile::Impl::seekPicture(int target) {
    deinterlacerLast = nullptr;
    before = {};
    if (!deinterlace) {
        seekFrame(target);
        return;
    }
    // A deinterlaced picture is made from the frames either side of its
    // own: from the frame before target, which stays for the deinterlacer.
    target = std::clamp(target, 1, std::max(1, ensureIndex().count));
    if (target > 1) {
        seekFrame(target - 1);
        Decoded previous = takeNext();
        Decoded next = previous ? takeNext() : Decoded{};
        if (next && next.number == target) {
            pending.push_front(std::move(next));
            before = std::move(previous);
            return;
        }
        // Frame target did not decode: it is found again by a seek of its
        // own (ended: the decoder's place no longer follows the last frame).
        ended = true;
    }
    seekFrame(target);
}

std::int64_t VideoFile::Impl::indexTimeAt(std::int64_t ms) {
    const std::int64_t front = ensureIndex().times.front();
    // Rounded down: a time inside a frame's interval must not reach the next one.
    const std::int64_t offset =
        av_rescale_q_rnd(std::max<std::int64_t>(ms, 0), AVRational{1, 1000}, timeBase, AV_ROUND_DOWN);
    // (Where the scaling overflows, beyond any time a stream holds.)
    return offset < 0 ? std::numeric_limits<std::int64_t>::max() : later(front, offset);
}

std::int64_t VideoFile::Impl::listedTime(int k) {
    const ff::FrameIndex& idx = ensureIndex();
    const auto found = static_cast<int>(idx.times.size());
    if (k <= found)
        return idx.timeOf(k);
    const auto lost = static_cast<int>(idx.lostTimes.size());
    if (k <= found + lost)
        return idx.lostTimes[static_cast<std::size_t>(k - found - 1)];
    // Listed by a count alone: a frame time apart.
    const std::int64_t lastListed = lost > 0 ? idx.lostTimes.back() : idx.times.back();
    const std::int64_t steps = k - found - lost;
    const std::int64_t step = frameDuration();
    return steps > std::numeric_limits<std::int64_t>::max() / step ? std::numeric_limits<std::int64_t>::max()
                                                                   : later(lastListed, steps * step);
}

std::int64_t VideoFile::Impl::listedEnd(int listed) {
    const ff::FrameIndex& idx = ensureIndex();
    // The last frame found is shown as long as the container says; listed
    // frames past it, a frame time.
    const bool lastFound = listed == static_cast<int>(idx.times.size());
    return later(listedTime(listed), lastFound ? idx.lastFrameDuration() : frameDuration());
}

void VideoFile::Seek(std::int64_t ms) {
    Impl& d = *m_impl;
    if (!d.decoder)
        return;
    d.settleFirst();
    const ff::FrameIndex& idx = d.ensureIndex();
    // (The index has times for every frame it counts; with no frames, frame 1.)
    d.seekPicture(idx.times.empty() ? 1 : idx.numberAt(d.indexTimeAt(ms)));
}

std::int64_t VideoFile::ListedDuration() {
    Impl& d = *m_impl;
    const int listed = ListedFrameCount();
    if (listed == 0 || d.ensureIndex().times.empty())
        return 0;
    const std::int64_t end = d.listedEnd(listed);
    const std::int64_t front = d.ensureIndex().times.front();
    // Rounded up: the first whole ms at or past the end.
    return av_rescale_q_rnd(end > front ? end - front : 0, d.timeBase, AVRational{1, 1000},
                            static_cast<AVRounding>(AV_ROUND_UP | AV_ROUND_PASS_MINMAX));
}

int VideoFile::ListedFrameAt(std::int64_t ms) {
    Impl& d = *m_impl;
    const int listed = ListedFrameCount();
    if (listed == 0)
        return 0;
    if (d.ensureIndex().times.empty())
        return 1;
    const std::int64_t t = d.indexTimeAt(ms);
    if (t >= d.listedEnd(listed))
        return 0; // past the end of the last frame
    // The last frame shown at or before t; frame 1 before the first.
    int low = 1, high = listed;
    while (low < high) {
        const int mid = low + (high - low + 1) / 2;
        if (d.listedTime(mid) <= t)
            low = mid;
        else
            high = mid - 1;
    }
    return low;
}

int VideoFile::KeyframeAtOrBefore(int k) {
    Impl& d = *m_impl;
    if (!d.decoder)
        return 1;
    const ff::FrameIndex::Keyframe* key = d.ensureIndex().keyframeAtOrBefore(k);
    return key == nullptr ? 1 : std::max(1, key->number);
}

VideoFile::DecodedSinceSeek VideoFile::DecodedSinceLastSeek() const {
    const Impl& d = *m_impl;
    if (!d.decoder)
        return {};
    return {d.decoder->packetsSinceFlush(), d.decoder->earliestTimeSinceFlush()};
}

void VideoFile::SeekFrame(int k) {
    Impl& d = *m_impl;
    if (!d.decoder)
        return;
    d.settleFirst();
    d.seekPicture(k);
}

} // namespace strovane
