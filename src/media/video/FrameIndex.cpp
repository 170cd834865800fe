#include "media/video/FrameIndex.h"

#include "media/video/InputFile.h"
#include "media/video/StreamDecoder.h"

#include <algorithm>
#include <limits>
#include <string_view>

namespace strovane::ff {
namespace {

// Parsed elementary, program and transport streams may carry each field of
// an interlaced picture in a packet of its own; containers with samples or
// blocks always hold whole pictures.
bool packetsMayBeFields(const AVFormatContext& format, const AVCodecParameters& par) {
    const bool interlaced = par.field_order != AV_FIELD_UNKNOWN && par.field_order != AV_FIELD_PROGRESSIVE;
    const bool fieldCodec = par.codec_id == AV_CODEC_ID_H264 || par.codec_id == AV_CODEC_ID_HEVC ||
                            par.codec_id == AV_CODEC_ID_MPEG2VIDEO || par.codec_id == AV_CODEC_ID_VC1;
    if (!interlaced || !fieldCodec)
        return false;
    const std::string_view name = format.iformat->name;
    return name == "mpegts" || name == "mpeg" || name == "mpegvideo" || name == "h264" || name == "hevc" ||
           name == "vc1" || name == "mpegtsraw";
}

void finish(FrameIndex& index, bool timesComplete) {
    if (!timesComplete) {
        index.times.clear();
        index.keyframes.clear();
        return;
    }
    std::sort(index.times.begin(), index.times.end());
    std::sort(index.keyframes.begin(), index.keyframes.end());
    // Equal times would make frame numbers ambiguous.
    if (std::adjacent_find(index.times.begin(), index.times.end()) != index.times.end()) {
        index.times.clear();
        index.keyframes.clear();
    }
}

FrameIndex countPackets(InputFile& input) {
    FrameIndex index;
    bool timesComplete = true;
    const int stream = input.videoStream();
    PacketPtr packet = makePacket();
    while (input.read(packet.get())) {
        if (packet->stream_index == stream && !(packet->flags & AV_PKT_FLAG_DISCARD)) {
            ++index.count;
            index.bytes += packet->size;
            if (packet->pts == AV_NOPTS_VALUE) {
                timesComplete = false;
            } else if (timesComplete) {
                index.times.push_back(packet->pts);
                if (packet->flags & AV_PKT_FLAG_KEY)
                    index.keyframes.push_back(packet->pts);
            }
        }
        av_packet_unref(packet.get());
    }
    finish(index, timesComplete);
    return index;
}

FrameIndex countDecodedFrames(InputFile& input) {
    FrameIndex index;
    bool timesComplete = true;
    StreamDecoder decoder(input, input.videoStream());
    while (const AVFrame* frame = decoder.nextDecodedFrame()) {
        ++index.count;
        if (frame->best_effort_timestamp == AV_NOPTS_VALUE) {
            timesComplete = false;
        } else if (timesComplete) {
            index.times.push_back(frame->best_effort_timestamp);
            if (frame->key_frame)
                index.keyframes.push_back(frame->best_effort_timestamp);
        }
    }
    finish(index, timesComplete);
    return index;
}

} // namespace

FrameIndex buildFrameIndex(const std::string& path) {
    InputFile input(path);
    if (input.videoStream() < 0)
        return {};
    const AVStream* st = input.context()->streams[input.videoStream()];
    if (packetsMayBeFields(*input.context(), *st->codecpar))
        return countDecodedFrames(input);
    return countPackets(input);
}

int FrameIndex::numberAt(std::int64_t t) const {
    if (times.empty())
        return 0;
    const auto it = std::upper_bound(times.begin(), times.end(), t);
    return it == times.begin() ? 1 : static_cast<int>(it - times.begin());
}

std::int64_t FrameIndex::frameTimeAtOrBefore(std::int64_t t) const {
    if (times.empty())
        return t;
    const auto it = std::upper_bound(times.begin(), times.end(), t);
    return it == times.begin() ? times.front() : *(it - 1);
}

std::int64_t FrameIndex::keyframeAtOrBefore(std::int64_t t) const {
    const auto it = std::upper_bound(keyframes.begin(), keyframes.end(), t);
    return it == keyframes.begin() ? std::numeric_limits<std::int64_t>::min() : *(it - 1);
}

} // namespace strovane::ff
