// The properties the information dialog and the command-line tool show.

#include "media/video/VideoFileImpl.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>
#include <limits>

namespace strovane {
namespace {

int clampToInt(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, 0, std::numeric_limits<int>::max()));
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

int VideoFile::FrameCount() {
    return m_impl->decoder ? m_impl->ensureIndex().count : 0;
}

int VideoFile::DeclaredFrameCount() const {
    const AVStream* st = m_impl->videoStream();
    return st ? clampToInt(st->nb_frames) : 0;
}

int VideoFile::VideoDuration() const {
    const AVStream* st = m_impl->videoStream();
    return st ? clampToInt(durationMs(m_impl->input->context(), st)) : 0;
}

int VideoFile::CurrentTime() const {
    const Impl& d = *m_impl;
    if (d.currentTime == AV_NOPTS_VALUE)
        return 0;
    // Rounded up: seeking to the time shown lands on the frame shown.
    return clampToInt(av_rescale_q_rnd(d.currentTime - d.firstTime, d.timeBase, AVRational{1, 1000},
                                       static_cast<AVRounding>(AV_ROUND_UP | AV_ROUND_PASS_MINMAX)));
}

int VideoFile::CurrentFrame() const {
    return m_impl->currentFrame;
}

double VideoFile::FrameRate() const {
    const AVStream* st = m_impl->videoStream();
    if (st == nullptr)
        return 0;
    const AVRational rate = av_guess_frame_rate(m_impl->input->context(), const_cast<AVStream*>(st), nullptr);
    return rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
}

int VideoFile::VideoBitrate() const {
    const AVStream* st = m_impl->videoStream();
    if (st == nullptr)
        return 0;
    if (st->codecpar->bit_rate > 0)
        return clampToInt(st->codecpar->bit_rate);
    // Containers that store no rate (Matroska, WebM): the stream's size over its length.
    const std::int64_t ms = durationMs(m_impl->input->context(), st);
    if (ms <= 0)
        return 0;
    return clampToInt(m_impl->ensureIndex().bytes * 8 * 1000 / ms);
}

std::string VideoFile::VideoCodecName() const {
    return codecName(m_impl->videoStream());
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

int VideoFile::AudioDuration() const {
    const AVStream* st = m_impl->audioStream();
    return st ? clampToInt(durationMs(m_impl->input->context(), st)) : 0;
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
