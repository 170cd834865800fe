// The properties the information dialog and the command-line tool show.

#include "media/video/VideoFileImpl.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace strovane {
namespace {

int clampToInt(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, 0, std::numeric_limits<int>::max()));
}

std::int64_t atLeastZero(std::int64_t v) {
    return std::max<std::int64_t>(v, 0);
}

std::string codecName(const AVStream* st) {
    if (st == nullptr)
        return {};
    const AVCodecDescriptor* d = avcodec_descriptor_get(st->codecpar->codec_id);
    return d != nullptr ? d->name : "unknown";
}

// A stream's duration in ms: its own, else the file's less the stream's start.
std::int64_t durationMs(const AVFormatContext* format, const AVStream* st) {
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
        return av_rescale_q(st->duration, st->time_base, AVRational{1, 1000});
    if (format->duration == AV_NOPTS_VALUE || format->duration <= 0)
        return 0;
    std::int64_t ms = av_rescale(format->duration, 1000, AV_TIME_BASE);
    if (st->start_time != AV_NOPTS_VALUE && format->start_time != AV_NOPTS_VALUE)
        ms -= av_rescale_q(st->start_time, st->time_base, AVRational{1, 1000}) -
              av_rescale(format->start_time, 1000, AV_TIME_BASE);
    return ms;
}

} // namespace

bool VideoFile::HasVideo() const {
    return m_impl->decoder != nullptr;
}
bool VideoFile::HasAudio() const {
    return m_impl->audioStream() != nullptr;
}
int VideoFile::FrameWidth() const {
    return m_impl->width;
}
int VideoFile::FrameHeight() const {
    return m_impl->height;
}

double VideoFile::PixelAspect() const {
    return m_impl->pixelAspect;
}

int VideoFile::FrameCount() {
    Impl& d = *m_impl;
    if (!d.decoder)
        return 0;
    const int seen = d.countSeen->load();
    const int count = seen > 0 ? seen : d.ensureIndex().count;
    // Opened without frame 1 decoded: without a frame there is none to
    // decode, and Open would have failed so.
    if (count == 0 && d.firstUndecoded && !d.converter)
        d.failUndecodable();
    return count;
}

std::optional<int> VideoFile::KnownFrameCount() const {
    const Impl& d = *m_impl;
    if (!d.decoder)
        return 0;
    if (const int seen = d.countSeen->load(); seen > 0)
        return seen;
    if (const std::shared_ptr<const ff::FrameIndex> index = d.knownIndex())
        return index->count;
    return std::nullopt;
}

void VideoFile::WhenFrameCountKnown(std::function<void(int)> known) {
    if (const std::optional<int> count = KnownFrameCount()) {
        known(*count);
        return;
    }
    // What decoded from frame 1 to the end, where that run came first,
    // corrects the pass's count as FrameCount does.
    m_impl->indexPass.whenDone(
        [seen = m_impl->countSeen, known = std::move(known)](const ff::FrameIndex& index) {
            const int s = seen->load();
            known(s > 0 ? s : index.count);
        });
}

int VideoFile::DeclaredFrameCount() const {
    const AVStream* st = m_impl->videoStream();
    if (st == nullptr)
        return 0;
    // Without a whole index of its own (keyframes only, or none the damaged
    // header could lead to), the count the header states.
    const ff::FrameIndex& index = m_impl->ensureIndex();
    return index.listed >= index.count && index.listed > 0 ? index.listed : clampToInt(st->nb_frames);
}

int VideoFile::ListedFrameCount() {
    if (!m_impl->decoder)
        return 0;
    return std::max(m_impl->ensureIndex().count, DeclaredFrameCount());
}

std::int64_t VideoFile::VideoDuration() const {
    const AVStream* st = m_impl->videoStream();
    if (st == nullptr)
        return 0;
    // Where the container keeps no length, or only one guessed from its bit
    // rate (program and elementary streams), the frames' own times tell.
    const AVFormatContext* format = m_impl->input->context();
    // Where it disagrees with the frames by more than a frame or two (program
    // streams estimate it from the times at either end), the frames win.
    // Until the count pass is in, the container's figure stands.
    const std::int64_t stored = durationMs(format, st);
    const std::shared_ptr<const ff::FrameIndex> known = m_impl->knownIndex();
    if (!known)
        return atLeastZero(stored);
    const ff::FrameIndex& index = *known;
    const bool guessed =
        st->duration == AV_NOPTS_VALUE && format->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE;
    const std::int64_t span = av_rescale_q(index.span(), st->time_base, AVRational{1, 1000});
    const std::int64_t tolerance = 2 * av_rescale_q(index.frameDuration, st->time_base, AVRational{1, 1000});
    if (span <= 0 || (stored > 0 && !guessed && std::llabs(stored - span) <= tolerance))
        return atLeastZero(stored);
    return atLeastZero(span);
}

std::int64_t VideoFile::CurrentTime() const {
    const Impl& d = *m_impl;
    if (!d.last)
        return 0;
    // The index's time where the count pass is in (it tells where the
    // stream's times restart or are missing), else the frame's own.
    std::int64_t shown = d.last.frame->pts - d.firstTime;
    if (const std::shared_ptr<const ff::FrameIndex> index = d.knownIndex();
        index && !index->times.empty() && d.last.number > 0)
        shown = index->timeOf(d.last.number) - index->times.front();
    // Rounded up: seeking to the time shown lands on the frame shown.
    return av_rescale_q_rnd(std::max<std::int64_t>(shown, 0), d.timeBase, AVRational{1, 1000},
                            static_cast<AVRounding>(AV_ROUND_UP | AV_ROUND_PASS_MINMAX));
}

int VideoFile::CurrentFrame() const {
    return m_impl->currentFrame;
}

std::int64_t VideoFile::CurrentTimestamp() const {
    const auto& last = m_impl->last;
    return last ? last.frame->pts : 0;
}

bool VideoFile::CurrentIsKeyframe() const {
    const auto& last = m_impl->last;
    return last && last.frame->key_frame != 0;
}

double VideoFile::FrameRate() const {
    const AVStream* st = m_impl->videoStream();
    if (st == nullptr)
        return 0;
    const AVRational rate = av_guess_frame_rate(m_impl->input->context(), const_cast<AVStream*>(st), nullptr);
    const double guessed = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
    // A rate of a frame every tick of the time base, or more, is the time
    // base itself: formats that time each frame on its own (GIF, ASF) give
    // it where frames come at varying times. Where the frames come clearly
    // less often, their real average rate is the rate.
    const AVRational tick = st->time_base;
    if (guessed <= 0 || tick.num <= 0 || tick.den <= 0 || av_cmp_q(rate, av_inv_q(tick)) < 0)
        return guessed;
    const double average = averageFrameRate();
    return average > 0 && average < guessed * 2 / 3 ? average : guessed;
}

// Frames over the time they are shown: the count pass's once it is in, else
// the container's (its average rate, or its count over its length).
double VideoFile::averageFrameRate() const {
    const AVStream* st = m_impl->videoStream();
    const std::int64_t ms = VideoDuration();
    if (const std::optional<int> count = KnownFrameCount(); count && *count > 0 && ms > 0)
        return *count * 1000.0 / static_cast<double>(ms);
    if (st->avg_frame_rate.num > 0 && st->avg_frame_rate.den > 0)
        return av_q2d(st->avg_frame_rate);
    if (st->nb_frames > 0 && ms > 0)
        return static_cast<double>(st->nb_frames) * 1000.0 / static_cast<double>(ms);
    return 0;
}

int VideoFile::VideoBitrate() const {
    const AVStream* st = m_impl->videoStream();
    if (st == nullptr)
        return 0;
    // MPEG-1 and -2 headers say "variable" with the largest rate they can
    // hold (0x3FFFF units of 400 bit/s): that is a marker, not a rate.
    constexpr std::int64_t VariableRateMarker = 0x3FFFF * 400;
    const std::int64_t stored = st->codecpar->bit_rate;
    if (stored > 0 && stored != VariableRateMarker)
        return clampToInt(stored);
    // Otherwise the stream's size over its length, once the count pass has
    // found the size.
    const std::shared_ptr<const ff::FrameIndex> index = m_impl->knownIndex();
    const std::int64_t ms = VideoDuration();
    if (!index || ms <= 0)
        return 0;
    return clampToInt(index->bytes * 8 * 1000 / ms);
}

std::string VideoFile::VideoCodecName() const {
    return codecName(m_impl->videoStream());
}

std::string VideoFile::VideoDynamicRange() const {
    const AVStream* st = m_impl->videoStream();
    if (st == nullptr)
        return {};
    switch (st->codecpar->color_trc) {
    case AVCOL_TRC_SMPTE2084:
        return "HDR (PQ)";
    case AVCOL_TRC_ARIB_STD_B67:
        return "HDR (HLG)";
    default:
        return {};
    }
}

std::string VideoFile::VideoPrimaries() const {
    const AVStream* st = m_impl->videoStream();
    if (st == nullptr)
        return {};
    // The names the standards go by, not FFmpeg's short ones.
    switch (st->codecpar->color_primaries) {
    case AVCOL_PRI_BT709:
        return "BT.709";
    case AVCOL_PRI_BT470M:
        return "BT.470 M";
    case AVCOL_PRI_BT470BG:
        return "BT.601 625";
    case AVCOL_PRI_SMPTE170M:
        return "BT.601 525";
    case AVCOL_PRI_SMPTE240M:
        return "SMPTE 240M";
    case AVCOL_PRI_FILM:
        return "Film";
    case AVCOL_PRI_BT2020:
        return "BT.2020";
    case AVCOL_PRI_SMPTE428:
        return "CIE XYZ";
    case AVCOL_PRI_SMPTE431:
        return "DCI-P3";
    case AVCOL_PRI_SMPTE432:
        return "Display P3";
    case AVCOL_PRI_EBU3213:
        return "EBU 3213-E";
    default:
        return {};
    }
}

int VideoFile::AudioFormatTag() const {
    const AVStream* st = m_impl->audioStream();
    if (st == nullptr)
        return 0;
    const AVCodecTag* const tables[] = {avformat_get_riff_audio_tags(), nullptr};
    return static_cast<int>(av_codec_get_tag(tables, st->codecpar->codec_id));
}

int VideoFile::AudioChannels() const {
    const AVStream* st = m_impl->audioStream();
    return st ? st->codecpar->ch_layout.nb_channels : 0;
}

int VideoFile::AudioFrequency() const {
    const AVStream* st = m_impl->audioStream();
    return st ? st->codecpar->sample_rate : 0;
}

int VideoFile::AudioBitrate() const {
    const AVStream* st = m_impl->audioStream();
    return st ? static_cast<int>(std::nearbyint(static_cast<double>(st->codecpar->bit_rate) / 1000.0)) : 0;
}

std::int64_t VideoFile::AudioDuration() const {
    const AVStream* st = m_impl->audioStream();
    return st ? atLeastZero(durationMs(m_impl->input->context(), st)) : 0;
}

int VideoFile::AudioSamplesCount() const {
    const AVStream* st = m_impl->audioStream();
    if (st == nullptr || st->codecpar->sample_rate <= 0)
        return 0;
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
        return clampToInt(
            av_rescale_q(st->duration, st->time_base, AVRational{1, st->codecpar->sample_rate}));
    return clampToInt(av_rescale(durationMs(m_impl->input->context(), st), st->codecpar->sample_rate, 1000));
}

std::string VideoFile::AudioCodecName() const {
    return codecName(m_impl->audioStream());
}

} // namespace strovane
