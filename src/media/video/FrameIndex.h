#pragma once
// The frame count and the presentation times of every frame of the video
// stream, found once per file in a pass of its own (a separate demuxer, so
// the position of the frames being yielded is not disturbed).

#include <cstdint>
#include <string>
#include <vector>

namespace strovane::ff {

struct FrameIndex {
    int count = 0;
    // Presentation times of all frames in the stream's time base, ascending;
    // empty when some packets carry no presentation time.
    std::vector<std::int64_t> times;
    // Presentation times of the keyframes, ascending (same condition).
    std::vector<std::int64_t> keyframes;
    std::int64_t bytes = 0; // size of all the stream's packets

    // Frame number (from 1) of the frame presented at time t, or 0 when unknown.
    int numberAt(std::int64_t t) const;
    // The time of the last frame presented at or before t (the first frame
    // when t is earlier than all); t itself when the times are unknown.
    std::int64_t frameTimeAtOrBefore(std::int64_t t) const;
    // The last keyframe at or before t; INT64_MIN when unknown or none.
    std::int64_t keyframeAtOrBefore(std::int64_t t) const;
};

// Builds the index of the video stream of path. Counts packets without
// decoding; where packets and pictures differ (field pictures sent one per
// packet in program/transport streams) it counts decoded frames instead.
// Throws MediaError.
FrameIndex buildFrameIndex(const std::string& path);

} // namespace strovane::ff
