#include "media/video/VideoFile.h"

#include "media/MediaError.h"
#include "media/video/FfmpegError.h"
#include "media/video/VideoFileImpl.h"

#include <cmath>
#include <stdexcept>

namespace strovane {

VideoFile::VideoFile() : m_impl(std::make_unique<Impl>()) {}
VideoFile::~VideoFile() = default;

bool VideoFile::CheckFile(const std::string& path) {
    try {
        VideoFile probe;
        probe.Open(path); // decodes frame 1 when there is video
        if (probe.HasVideo())
            return true;
        ff::PacketPtr packet = ff::makePacket();
        return probe.m_impl->input->read(packet.get());
    } catch (...) {
        return false;
    }
}

void VideoFile::Impl::openDecoder() {
    decoder.reset();
    input = std::make_unique<ff::InputFile>(path);
    pending.clear();
    if (input->videoStream() >= 0)
        decoder = std::make_unique<ff::StreamDecoder>(*input, input->videoStream());
}

void VideoFile::Open(const std::string& path) {
    Close();
    auto impl = std::make_unique<Impl>();
    impl->path = path;
    impl->openDecoder();
    if (const AVStream* st = impl->videoStream()) {
        impl->timeBase = st->time_base;
        impl->converter = std::make_unique<ff::FrameConverter>(ff::orientationOf(*st));
        // Frame 1 is decoded now: it proves the file decodes, gives the time
        // the clock starts at, and the real picture size.
        ff::FramePtr first = impl->takeNext();
        if (!first)
            ff::fail(path, impl->input->readError().empty()
                               ? "no frame of the video can be decoded"
                               : "no frame of the video can be decoded: " + impl->input->readError());
        impl->firstTime = first->pts;
        const ff::Orientation o = ff::orientationOf(*st);
        impl->width = o.uprightWidth(first->width, first->height);
        impl->height = o.uprightHeight(first->width, first->height);
        impl->pending.push_back(std::move(first));
    }
    m_impl = std::move(impl);
}

void VideoFile::Close() {
    m_impl = std::make_unique<Impl>();
}

bool VideoFile::IsOpen() const {
    return m_impl->input != nullptr;
}

const std::string& VideoFile::path() const {
    return m_impl->path;
}

ff::FramePtr VideoFile::Impl::takeNext() {
    if (!pending.empty()) {
        ff::FramePtr f = std::move(pending.front());
        pending.pop_front();
        return f;
    }
    AVFrame* decoded = decoder->nextDecodedFrame();
    if (decoded == nullptr)
        return nullptr;
    ff::FramePtr f = ff::makeFrame();
    av_frame_move_ref(f.get(), decoded);
    // From here on pts is the presentation time we go by.
    // A frame without its own time follows the one before it; the decoder's
    // guess from packet times is only for the first frame after a seek, as
    // demuxers guess packet times differently after seeking.
    if (f->pts == AV_NOPTS_VALUE)
        f->pts =
            lastDecodedTime != AV_NOPTS_VALUE ? lastDecodedTime + frameDuration() : f->best_effort_timestamp;
    if (f->pts == AV_NOPTS_VALUE)
        f->pts = 0;
    lastDecodedTime = f->pts;
    return f;
}

FrameBits VideoFile::GetFrameBits() {
    Impl& d = *m_impl;
    if (!d.decoder || d.ended)
        return {};
    ff::FramePtr f = d.takeNext();
    if (!f) {
        d.ended = true;
        // The count is the number of frames yielded from the start; where the
        // index was counted from packets and the decoder disagreed, believe
        // the decoder.
        if (d.fromStart && d.index && d.index->count != d.yieldedFromStart)
            d.index->count = d.yieldedFromStart;
        return {};
    }
    FrameBits bits;
    try {
        bits = d.converter->convert(*f);
    } catch (const std::exception& e) {
        ff::fail(d.path, e.what());
    }
    d.currentTime = f->pts;
    ++d.yieldedFromStart;
    // Counting is exact from the start; after a seek the frame's time tells.
    // Where every frame's time is known, the time tells in both cases (a frame
    // that failed to decode leaves a gap rather than shifting the rest).
    const bool timesKnown = d.index && !d.index->times.empty();
    d.currentFrame = d.fromStart && !timesKnown ? d.yieldedFromStart : d.numberFor(f->pts);
    d.last = std::move(f);
    return bits;
}

int VideoFile::Impl::numberFor(std::int64_t time) const {
    if (index && !index->times.empty())
        return index->numberAt(time);
    const AVStream* st = videoStream();
    const AVRational rate = av_guess_frame_rate(input->context(), const_cast<AVStream*>(st), nullptr);
    if (rate.num <= 0 || rate.den <= 0)
        return currentFrame + 1;
    const double seconds = static_cast<double>(time - firstTime) * av_q2d(timeBase);
    return static_cast<int>(std::nearbyint(seconds * av_q2d(rate))) + 1;
}

std::int64_t VideoFile::Impl::frameDuration() const {
    const AVStream* st = videoStream();
    AVRational rate =
        st ? av_guess_frame_rate(input->context(), const_cast<AVStream*>(st), nullptr) : AVRational{};
    if (rate.num <= 0 || rate.den <= 0)
        rate = AVRational{25, 1};
    return std::max<std::int64_t>(1, av_rescale_q(1, av_inv_q(rate), timeBase));
}

const ff::FrameIndex& VideoFile::Impl::ensureIndex() {
    if (!index)
        index = decoder ? ff::buildFrameIndex(path) : ff::FrameIndex{};
    return *index;
}

} // namespace strovane
