#pragma once
// What one pass over the video stream's packets tells about its frames: how
// many there are, when each is shown, where the keyframes are and how a frame
// that comes out of the decoder is known. Found once per file in a pass of
// its own (a separate demuxer, so the position of the frames being yielded is
// not disturbed).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace strovane::ff {

// How a decoded frame is given its number.
enum class FrameNaming {
    // Every packet carries its own presentation time, no time repeats and none
    // goes back: a frame's own time names it, also after a seek.
    OwnTimes,
    // Some pictures carry no time of their own (AVI, program and elementary
    // streams): the decoder's time for each frame, which follows the packets'
    // decoding times, is taken relative to frame 1's.
    DecoderTimes,
    // Times restart or repeat (spliced files, broadcast captures): frames are
    // counted in the order the decoder presents them, from the start.
    Counting,
};

struct FrameIndex {
    int count = 0;
    FrameNaming naming = FrameNaming::Counting;
    // When each frame is shown, in the stream's time base, one per frame in
    // display order and rising. Where the stream's times restart, the later
    // part is moved on to follow the earlier one. Empty under Counting when no
    // time is known.
    std::vector<std::int64_t> times;

    struct Keyframe {
        int number = 0; // its frame number (from 1)
        // Its packet's times, in the stream's time base: when it is decoded
        // and when it is shown (each standing in for the other where the
        // packet lacks it). With B-frames it is decoded frames before it is
        // shown.
        std::int64_t decodeTime = 0;
        std::int64_t shownTime = 0;
        std::int64_t position = -1; // byte position of its packet, -1 when unknown
        // Where reading from a byte position reaches it: its packet's
        // position or, where the parser gave it none (a picture that starts
        // in a block another one starts in first), that of the last packet
        // before it that has one; -1 when unknown. Decoding from there, the
        // decoder presents keyframesBefore keyframes before this one.
        std::int64_t landing = -1;
        int keyframesBefore = 0;
    };
    std::vector<Keyframe> keyframes; // ascending by number

    // AVI: each packet takes one step of the time line (dropped frames
    // included), and the decoder times each frame it presents by those steps,
    // so a frame's decoder time names it even where pictures are packed two
    // to a chunk.
    bool slotTimes = false;

    // Frames the container's own index lists (an AVI's idx1, an MP4's sample
    // table), less empty entries and samples an edit list trims; 0 when it
    // keeps none. More than count means the file lost frames to damage.
    int listed = 0;
    // When the frames the container's index lists past the last one found
    // are shown (a file cut short): on from the last frame's time, spaced as
    // the index spaces them. Empty when none are missing.
    std::vector<std::int64_t> lostTimes;
    std::int64_t bytes = 0;         // size of all the stream's packets
    std::int64_t frameDuration = 0; // typical time between frames, 0 when unknown
    // How long the last frame is shown: its packet's duration where the
    // container gives one, else 0 (a frame time).
    std::int64_t lastDuration = 0;

    // Frame number (from 1) of the frame shown at time t, 1 before the first.
    int numberAt(std::int64_t t) const;
    // When frame k (from 1) is shown; times must not be empty.
    std::int64_t timeOf(int k) const;
    // The last keyframe whose number is at most k; nullptr when none.
    const Keyframe* keyframeAtOrBefore(int k) const;
    // How long the last frame is shown (lastDuration, else frameDuration).
    std::int64_t lastFrameDuration() const { return lastDuration > 0 ? lastDuration : frameDuration; }
    // From the first frame's time to the end of the last frame, 0 when unknown.
    std::int64_t span() const;
};

class InputFile;

// The typical time between frames of input's video stream, in its time base
// (25 fps where the stream gives no rate); at least 1. (Where the stream's
// rate is its time base's, a tick, the pass takes the frames' own spacing.)
std::int64_t frameDurationOf(const InputFile& input);

// How the packets are gone over: Quickest reads only the sample table where
// the file has one that lists every sample (MP4, QuickTime), and every
// packet elsewhere; ReadingEverySample reads every packet's bytes everywhere.
// Both give the same index.
enum class IndexPass { Quickest, ReadingEverySample };

// Builds the index of the video stream of path. Counts packets without
// decoding; where packets and pictures differ (field pictures sent one per
// packet in program/transport streams) it counts decoded frames instead.
// stopped (when given) is asked at every packet and by every blocking read;
// once it answers true the pass gives up with MediaError "stopped". Throws
// MediaError.
FrameIndex buildFrameIndex(const std::string& path, IndexPass pass = IndexPass::Quickest,
                           std::function<bool()> stopped = {});

// The index buildFrameIndex gives, from input's sample table alone, where
// IndexPass::Quickest reads only that (see SampleTablePass) and input has
// not been read from yet; nullopt elsewhere. Nothing is opened again, and
// the demuxer is put back at the first sample, where reading goes on as in
// a file just opened. Throws MediaError.
std::optional<FrameIndex> sampleTableIndex(InputFile& input);

// The same from a sequence of packets, in decoding order, as the demuxer gives
// them (times in the stream's time base; AV_NOPTS_VALUE when absent).
struct PacketInfo {
    std::int64_t pts;
    std::int64_t dts;
    std::int64_t position;
    int size;
    bool key;
    std::int64_t duration; // how long it is shown, 0 when the container does not say
};
// picturesInOrder: the entries are decoded pictures, already in display order.
FrameIndex indexFromPackets(const std::vector<PacketInfo>& packets, std::int64_t frameDuration,
                            bool picturesInOrder = false);

} // namespace strovane::ff
