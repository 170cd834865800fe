#include "media/video/FrameIndex.h"

#include "media/video/InputFile.h"
#include "media/video/OpenGopStart.h"
#include "media/video/PictureCheck.h"
#include "media/video/SampleTablePass.h"
#include "media/video/StreamDecoder.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <string_view>

namespace strovane::ff {
namespace {

// No codec shows a picture more than this many pictures before one decoded
// earlier; times that go back further start a new part of the file.
constexpr std::int64_t MaxReorder = 16;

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

// The decoding times of packets passed over for holding no picture go to
// withoutPicture. So do those of the pictures the decoder drops at the start
// of an open group of pictures the stream begins with.
std::vector<PacketInfo> readPackets(InputFile& input, std::vector<std::int64_t>& withoutPicture) {
    std::vector<PacketInfo> packets;
    const int stream = input.videoStream();
    const PictureCheck pictures(*input.context()->streams[stream]->codecpar);
    OpenGopStart openStart(*input.context()->streams[stream]->codecpar);
    PacketPtr packet = makePacket();
    while (input.read(packet.get())) {
        input.checkStopped();
        // Samples an edit list trims are decoded for their references but never shown.
        if (packet->stream_index == stream && !(packet->flags & AV_PKT_FLAG_DISCARD) && packet->size > 0) {
            if (pictures.holdsNoPicture(packet->data, packet->size) ||
                openStart.dropped(packet->data, packet->size))
                withoutPicture.push_back(packet->dts);
            else
                packets.push_back({packet->pts, packet->dts, packet->pos, packet->size,
                                   (packet->flags & AV_PKT_FLAG_KEY) != 0, packet->duration});
        }
        av_packet_unref(packet.get());
    }
    return packets;
}

// Field-coded streams: one entry per decoded picture, with the time the
// decoder gives it and the position of the packet it started in.
std::vector<PacketInfo> decodePictures(InputFile& input) {
    std::vector<PacketInfo> pictures;
    StreamDecoder decoder(input, input.videoStream());
    while (const AVFrame* frame = decoder.nextDecodedFrame()) {
        input.checkStopped();
        pictures.push_back({frame->best_effort_timestamp, frame->best_effort_timestamp, frame->pkt_pos,
                            frame->pkt_size, frame->key_frame != 0, frame->pkt_duration});
    }
    return pictures;
}

} // namespace

std::int64_t frameDurationOf(const InputFile& input) {
    AVStream* st = input.context()->streams[input.videoStream()];
    AVRational rate = av_guess_frame_rate(input.context(), st, nullptr);
    if (rate.num <= 0 || rate.den <= 0)
        rate = AVRational{25, 1};
    return std::max<std::int64_t>(1, av_rescale_q(1, av_inv_q(rate), st->time_base));
}

FrameIndex indexFromPackets(const std::vector<PacketInfo>& packets, std::int64_t frameDuration,
                            bool picturesInOrder) {
    FrameIndex index;
    index.frameDuration = std::max<std::int64_t>(1, frameDuration);
    const std::int64_t step = index.frameDuration;
    const auto n = packets.size();
    index.count = static_cast<int>(n);
    if (n == 0)
        return index;

    // Each packet's presentation time; where some packets carry none, the
    // decoding times are the time line instead: each picture takes one step
    // of it, and the decoder times the pictures it presents by the same
    // steps. A packet with neither follows the one before it by a frame.
    bool ownTimes = true;
    bool allDts = true;
    for (const PacketInfo& p : packets) {
        ownTimes = ownTimes && p.pts != AV_NOPTS_VALUE;
        allDts = allDts && p.dts != AV_NOPTS_VALUE;
    }
    const bool byDts = !ownTimes && allDts;
    bool restarts = false;
    std::vector<std::int64_t> time(n);
    std::vector<int> part(n, 0);
    std::int64_t highest = 0;
    int currentPart = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const PacketInfo& p = packets[i];
        std::int64_t t = byDts || p.pts == AV_NOPTS_VALUE ? p.dts : p.pts;
        if (t == AV_NOPTS_VALUE)
            t = i == 0 ? 0 : time[i - 1] + step;
        // A time that goes back further than pictures are ever reordered
        // starts a new part of the file. (Decoding times alone won't tell:
        // some demuxers give presentation times as decoding times, and those
        // go back at every B-picture.)
        const bool wentBack = i > 0 && t < highest - MaxReorder * step;
        if (wentBack) {
            restarts = true;
            ++currentPart;
        }
        highest = i == 0 || wentBack ? t : std::max(highest, t);
        part[i] = currentPart;
        time[i] = t;
    }

    // Later parts follow the earlier ones on one time line.
    if (restarts) {
        const int parts = part.back() + 1;
        std::vector<std::int64_t> low(parts, std::numeric_limits<std::int64_t>::max());
        std::vector<std::int64_t> high(parts, std::numeric_limits<std::int64_t>::min());
        for (std::size_t i = 0; i < n; ++i) {
            low[part[i]] = std::min(low[part[i]], time[i]);
            high[part[i]] = std::max(high[part[i]], time[i]);
        }
        std::vector<std::int64_t> shift(parts, 0);
        for (int s = 1; s < parts; ++s)
            shift[s] = high[s - 1] + shift[s - 1] + step - low[s];
        for (std::size_t i = 0; i < n; ++i)
            time[i] += shift[part[i]];
    }

    // Display order: by time, packets of equal time in decoding order.
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return time[a] < time[b]; });
    std::vector<int> numberOf(n);
    bool repeats = false;
    index.times.reserve(n);
    for (std::size_t rank = 0; rank < n; ++rank) {
        std::int64_t t = time[order[rank]];
        if (!index.times.empty() && t <= index.times.back()) {
            repeats = true;
            t = index.times.back() + 1; // keep the time line rising
        }
        index.times.push_back(t);
        numberOf[order[rank]] = static_cast<int>(rank) + 1;
    }

    // A frame time of one tick is the time base's own rate (GIF, ASF and
    // others keep times in ticks and give that), unless the frames do come a
    // tick apart: the typical spacing of the frames tells.
    if (index.frameDuration == 1 && n >= 2) {
        std::vector<std::int64_t> apart(n - 1);
        for (std::size_t i = 1; i < n; ++i)
            apart[i - 1] = index.times[i] - index.times[i - 1];
        std::nth_element(apart.begin(), apart.begin() + static_cast<std::ptrdiff_t>(apart.size() / 2),
                         apart.end());
        index.frameDuration = std::max<std::int64_t>(1, apart[apart.size() / 2]);
    }
    index.lastDuration = std::max<std::int64_t>(0, packets[order.back()].duration);

    index.naming = restarts || repeats ? FrameNaming::Counting
                   : ownTimes          ? FrameNaming::OwnTimes
                                       : FrameNaming::DecoderTimes;

    // Whether any packet's times show the reordering (AVI gives a picture
    // its decoding time as its own).
    bool reordered = false;
    for (const PacketInfo& p : packets)
        reordered = reordered || (p.pts != AV_NOPTS_VALUE && p.dts != AV_NOPTS_VALUE && p.pts > p.dts);
    // (Decoded pictures come in display order: the one before a picture
    // without a position need not be decoded before it.)
    std::int64_t landing = -1;
    int keysSinceLanding = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const PacketInfo& p = packets[i];
        if (p.position >= 0 || picturesInOrder) {
            landing = p.position;
            keysSinceLanding = 0;
        }
        if (!p.key)
            continue;
        int number = numberOf[i];
        if (!ownTimes && !picturesInOrder) {
            // Without presentation times a keyframe's place is counted: every
            // picture decoded before it is shown before it, and so are the
            // B-pictures right after it when its group of pictures is open
            // (and at the end of a stream).
            // Those are the only ones to carry a time of their own in AVI.
            // In program streams the first picture to start a pack carries
            // one too, whatever its kind: there the leading ones are those
            // whose time comes before the keyframe's or, where the keyframe
            // has none, those shown when they are decoded (B-pictures).
            const bool timesShowOrder = reordered && (p.pts != AV_NOPTS_VALUE || p.dts != AV_NOPTS_VALUE);
            const auto leads = [&](const PacketInfo& next) {
                if (next.pts == AV_NOPTS_VALUE || next.key) // (a keyframe starts the next part)
                    return false;
                if (!timesShowOrder)
                    return true;
                return p.pts != AV_NOPTS_VALUE ? next.pts < p.pts
                                               : next.dts != AV_NOPTS_VALUE && next.pts <= next.dts;
            };
            std::size_t leading = 0;
            while (i + 1 + leading < n && leads(packets[i + 1 + leading]))
                ++leading;
            number = static_cast<int>(i + leading) + 1;
        }
        const std::int64_t decoded = p.dts != AV_NOPTS_VALUE ? p.dts : time[i];
        index.keyframes.push_back({number, decoded, p.pts != AV_NOPTS_VALUE ? p.pts : decoded, p.position,
                                   landing, keysSinceLanding});
        if (landing >= 0)
            ++keysSinceLanding;
    }
    std::sort(
        index.keyframes.begin(), index.keyframes.end(),
        [](const FrameIndex::Keyframe& a, const FrameIndex::Keyframe& b) { return a.number < b.number; });
    for (const PacketInfo& p : packets)
        index.bytes += p.size;
    return index;
}

namespace {

// The times of the frames the container's index lists, in order.
std::vector<std::int64_t> listedFrames(AVStream* st) {
    std::vector<std::int64_t> listed;
    const int entries = avformat_index_get_entries_count(st);
    for (int i = 0; i < entries; ++i) {
        const AVIndexEntry* e = avformat_index_get_entry(st, i);
        if (e != nullptr && e->size > 0 && !(e->flags & AVINDEX_DISCARD_FRAME))
            listed.push_back(e->timestamp);
    }
    std::sort(listed.begin(), listed.end());
    return listed;
}

// The pass found the first index.count of the listed frames; the rest follow
// the last one found as the container spaces them. (Its times are decoding
// times, which differ from the times shown by a constant delay: the spacing
// holds.)
void addListedFrames(FrameIndex& index, const std::vector<std::int64_t>& listed) {
    index.listed = static_cast<int>(listed.size());
    if (index.count == 0 || index.times.empty() || index.listed <= index.count)
        return;
    constexpr std::int64_t Latest = std::numeric_limits<std::int64_t>::max();
    const std::int64_t lastFound = listed[static_cast<std::size_t>(index.count) - 1];
    const std::int64_t from = index.times.back();
    for (std::size_t i = static_cast<std::size_t>(index.count); i < listed.size(); ++i) {
        // Held within 64 bits: times from a damaged file can be anything.
        // (listed is sorted, so the difference taken unsigned is exact.)
        const std::uint64_t apart =
            static_cast<std::uint64_t>(listed[i]) - static_cast<std::uint64_t>(lastFound);
        const std::int64_t after = apart > static_cast<std::uint64_t>(Latest / 2)
                                       ? Latest / 2
                                       : std::max<std::int64_t>(static_cast<std::int64_t>(apart), 1);
        index.lostTimes.push_back(from > Latest - after ? Latest : from + after);
    }
}

// The listed frames less those at the given times (packets the container
// lists that hold no picture: no frames).
std::vector<std::int64_t> withoutEntriesAt(std::vector<std::int64_t> listed,
                                           const std::vector<std::int64_t>& times) {
    for (const std::int64_t t : times) {
        const auto at = std::lower_bound(listed.begin(), listed.end(), t);
        if (at != listed.end() && *at == t)
            listed.erase(at);
    }
    return listed;
}

// The index of packets in decoding order, the container's listed frames
// less the entries that held no picture.
FrameIndex packetIndex(const InputFile& input, const std::vector<PacketInfo>& packets,
                       const std::vector<std::int64_t>& listed,
                       const std::vector<std::int64_t>& withoutPicture) {
    FrameIndex index = indexFromPackets(packets, frameDurationOf(input));
    index.slotTimes = std::string_view(input.context()->iformat->name) == "avi";
    addListedFrames(index, withoutEntriesAt(listed, withoutPicture));
    return index;
}

} // namespace

std::optional<FrameIndex> sampleTableIndex(InputFile& input) {
    if (!input.atStart() || !SampleTablePass::applies(input))
        return std::nullopt;
    AVFormatContext* format = input.context();
    const int stream = input.videoStream();
    AVStream* st = format->streams[stream];
    const std::vector<std::int64_t> listed = listedFrames(st);
    std::vector<PacketInfo> packets;
    std::vector<std::int64_t> withoutPicture;
    {
        SampleTablePass tableOnly(input);
        packets = tableOnly.packets(withoutPicture);
    }
    // Back to the first sample, where the pass itself starts: the demuxer
    // reads on from there as from a file just opened.
    const AVIndexEntry* first = avformat_index_get_entry(st, 0);
    if (first == nullptr ||
        av_seek_frame(format, stream, first->timestamp, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) < 0)
        input.leaveStart();
    return packetIndex(input, packets, listed, withoutPicture);
}

FrameIndex buildFrameIndex(const std::string& path, IndexPass pass, std::function<bool()> stopped) {
    InputFile input(path, std::move(stopped));
    if (input.videoStream() < 0)
        return {};
    AVStream* st = input.context()->streams[input.videoStream()];
    if (packetsMayBeFields(*input.context(), *st->codecpar)) {
        // Read before the pass: demuxers add entries as they go.
        const std::vector<std::int64_t> listed = listedFrames(st);
        FrameIndex index = indexFromPackets(decodePictures(input), frameDurationOf(input), true);
        // Times guessed by the decoder are no names for pictures after a seek.
        if (index.naming == FrameNaming::OwnTimes)
            index.naming = FrameNaming::DecoderTimes;
        addListedFrames(index, listed);
        return index;
    }
    if (pass == IndexPass::Quickest)
        if (std::optional<FrameIndex> fromTable = sampleTableIndex(input))
            return std::move(*fromTable);
    const std::vector<std::int64_t> listed = listedFrames(st);
    std::vector<std::int64_t> withoutPicture;
    const std::vector<PacketInfo> packets = readPackets(input, withoutPicture);
    return packetIndex(input, packets, listed, withoutPicture);
}

int FrameIndex::numberAt(std::int64_t t) const {
    if (times.empty())
        return 1;
    const auto it = std::upper_bound(times.begin(), times.end(), t);
    return it == times.begin() ? 1 : static_cast<int>(it - times.begin());
}

std::int64_t FrameIndex::timeOf(int k) const {
    return times[static_cast<std::size_t>(std::clamp(k, 1, static_cast<int>(times.size())) - 1)];
}

const FrameIndex::Keyframe* FrameIndex::keyframeAtOrBefore(int k) const {
    const auto it = std::upper_bound(keyframes.begin(), keyframes.end(), k,
                                     [](int number, const Keyframe& key) { return number < key.number; });
    return it == keyframes.begin() ? nullptr : &*(it - 1);
}

std::int64_t FrameIndex::span() const {
    if (times.empty())
        return 0;
    return times.back() - times.front() + lastFrameDuration();
}

} // namespace strovane::ff
