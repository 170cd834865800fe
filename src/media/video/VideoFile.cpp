#include "media/video/VideoFile.h"

#include "media/MediaError.h"
#include "media/video/FfmpegError.h"
#include "media/video/FrameIndexCache.h"
#include "media/video/VideoFileImpl.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <cmath>
#include <stdexcept>
#include <utility>

namespace strovane {
namespace {

// A transposed picture's pixels are turned too: their shape is inverted.
double uprightPixelAspect(AVRational stored, const ff::Orientation& orientation) {
    if (stored.num <= 0 || stored.den <= 0)
        return 1;
    const double aspect = av_q2d(stored);
    // Beyond what any real video uses; a damaged header, not a shape.
    if (aspect < 0.1 || aspect > 10)
        return 1;
    return orientation.transpose ? 1 / aspect : aspect;
}

} // namespace

VideoFile::VideoFile() : m_impl(std::make_unique<Impl>()) {}
VideoFile::~VideoFile() = default;

// CheckFile opens the file just as Open would, and Open usually follows for
// the same file: the opened state is kept for this object's next Open, which
// takes it where the file is still the one checked. Nothing else sees it.
// (What an earlier check kept goes only once the new one is made: checking
// the same file again goes on with the same count pass.)
bool VideoFile::CheckFile(const std::string& path) {
    try {
        std::unique_ptr<Impl> probe = Impl::open(path, m_stop); // decodes frame 1 when there is video
        bool ok = probe->decoder != nullptr;
        if (!ok) {
            ff::PacketPtr packet = ff::makePacket();
            ok = probe->input->read(packet.get());
        }
        // (A file with audio alone has been read into: it is opened afresh.)
        m_checked = ok && probe->decoder ? std::move(probe) : nullptr;
        return ok;
    } catch (...) {
        m_checked.reset();
        return false;
    }
}

void VideoFile::Impl::openDecoder() {
    pending.clear();
    deinterlacerLast = nullptr;
    lastDecodedTime = AV_NOPTS_VALUE;
    lastDecodedNumber = 0;
    // A file not read from since it was opened is at the top already:
    // opening it again would probe it and read its header again for nothing.
    if (decoder && input->atStart()) {
        decoder->keepKeyframesOnly(keyframesOnly);
        return;
    }
    if (decoder)
        decodeErrorsBefore += decoder->decodeErrors();
    decoder.reset();
    input = std::make_unique<ff::InputFile>(path, stop);
    if (input->videoStream() >= 0) {
        decoder = std::make_unique<ff::StreamDecoder>(*input, input->videoStream());
        decoder->keepKeyframesOnly(keyframesOnly);
    }
}

std::unique_ptr<VideoFile::Impl> VideoFile::Impl::open(const std::string& path, const std::atomic<bool>* stop,
                                                       bool seekFirst, bool countFirst) {
    auto impl = std::make_unique<Impl>();
    impl->path = path;
    impl->identity = ff::identityOf(path);
    impl->stop = stop;
    impl->openDecoder();
    if (const AVStream* st = impl->videoStream()) {
        impl->timeBase = st->time_base;
        // The count pass reads the whole file: it runs beside the decoding of
        // frame 1. (Asked to count first, a sample table is read here.)
        impl->indexPass = ff::claimFrameIndex(path, stop, countFirst ? impl->input.get() : nullptr);
        if (seekFirst) {
            impl->firstUndecoded = true;
            return impl;
        }
        // Frame 1 is decoded now: it proves the file decodes, gives the time
        // the clock starts at, and the real picture size and orientation.
        Impl::Decoded first = impl->takeNext();
        if (!first)
            impl->failUndecodable();
        impl->adoptFirst(*first.frame);
        impl->pending.push_back(std::move(first));
    }
    return impl;
}

void VideoFile::Impl::failUndecodable() const {
    ff::fail(path, input->readError().empty()
                       ? "no frame of the video can be decoded"
                       : "no frame of the video can be decoded: " + input->readError());
}

void VideoFile::Impl::adoptFirst(const AVFrame& first) {
    const AVStream* st = videoStream();
    const ff::Orientation orientation = ff::orientationOf(*st, first);
    converter = std::make_unique<ff::FrameConverter>(orientation);
    width = orientation.uprightWidth(first.width, first.height);
    height = orientation.uprightHeight(first.width, first.height);
    pixelAspect = uprightPixelAspect(
        av_guess_sample_aspect_ratio(input->context(), input->context()->streams[input->videoStream()],
                                     const_cast<AVFrame*>(&first)),
        orientation);
    applyPictures();
}

void VideoFile::Impl::applyPictures() {
    deinterlace = pictures.deinterlace;
    toneMap = pictures.toneMapHdr;
    deep = pictures.deep;
    if (converter) {
        converter->setPixelAspect(pictures.squarePixels ? pixelAspect : 1);
        converter->setOutput(pictures.keepAlpha, pictures.deep);
    }
}

void VideoFile::Impl::settleFirst() {
    if (!firstUndecoded || converter)
        return;
    const ff::FrameIndex& idx = ensureIndex();
    if (naming == ff::FrameNaming::OwnTimes && !idx.times.empty())
        return;
    // Nothing was read yet: this is frame 1, as Open would have decoded it.
    openDecoder();
    Decoded first = takeNext();
    if (!first)
        failUndecodable();
    adoptFirst(*first.frame);
    pending.push_back(std::move(first));
}

void VideoFile::Open(const std::string& path) {
    std::unique_ptr<Impl> checked = std::move(m_checked);
    // The file open until now goes once the new one is open (or failed to
    // open): opening the same file again goes on with the same count pass.
    const std::unique_ptr<Impl> previous = std::exchange(m_impl, std::make_unique<Impl>());
    // The file checked is taken only while it is the same file: replaced or
    // written since, it is opened again.
    if (checked && checked->path == path && checked->identity.valid() &&
        checked->identity == ff::identityOf(path)) {
        m_impl = std::move(checked);
        SetStopFlag(m_stop);
    } else {
        checked.reset();
        m_impl = Impl::open(path, m_stop, m_seekFirst, m_countFirst);
    }
    m_impl->pictures = m_pictures;
    m_impl->applyPictures();
}

void VideoFile::SetStopFlag(const std::atomic<bool>* stop) {
    m_stop = stop;
    for (Impl* impl : {m_impl.get(), m_checked.get()}) {
        if (impl == nullptr)
            continue;
        impl->stop = stop;
        if (impl->input)
            impl->input->setStopFlag(stop);
        impl->indexPass.setStopFlag(stop);
    }
}

void VideoFile::Close() {
    // Withdraws the file's claim on its count pass, which stops unless
    // another file still wants it; nothing here waits for it.
    m_checked.reset();
    m_impl = std::make_unique<Impl>();
}

bool VideoFile::IsOpen() const {
    return m_impl->input != nullptr;
}

const std::string& VideoFile::path() const {
    return m_impl->path;
}

VideoFile::Impl::Decoded VideoFile::Impl::takeNext() {
    if (!pending.empty()) {
        Decoded f = std::move(pending.front());
        pending.pop_front();
        return f;
    }
    AVFrame* decoded = decoder->nextDecodedFrame();
    if (decoded == nullptr)
        return {};
    Decoded d{ff::makeFrame(), 0};
    av_frame_move_ref(d.frame.get(), decoded);
    AVFrame& f = *d.frame;

    // Frame 1 is the first frame the decoder presents from the start of the
    // file, and each frame after it the next number: the order the decoder
    // presents them in. Only where each frame carries its own time does that
    // time name it (so frames that failed to decode leave their numbers
    // unused). After a seek without such times, the keyframe the seek went to
    // is recognised (isAnchor) and names itself, and counting goes on from it;
    // the damaged pictures some decoders present before it are passed over.
    std::int64_t t = f.best_effort_timestamp;
    if (naming == ff::FrameNaming::OwnTimes && f.pts != AV_NOPTS_VALUE)
        t = f.pts;
    const bool timed = t != AV_NOPTS_VALUE;
    if (!timed)
        t = lastDecodedTime != AV_NOPTS_VALUE ? lastDecodedTime + frameDuration() : 0;
    f.pts = t;
    // (Until the count pass is in, naming is Counting.)
    if (lastDecodedNumber == 0 && naming != ff::FrameNaming::OwnTimes) {
        // (Where frames are named by their own times, decoding from the top
        // may skip frame 1 on the way to a later one: there the time tells.)
        firstTime = t;
        d.number = 1;
    } else if (naming == ff::FrameNaming::OwnTimes) {
        d.number = ensureIndex().numberAt(t);
        if (lastDecodedNumber > 0 && d.number <= lastDecodedNumber) {
            // Times that disagree with the order the decoder presents the
            // frames in are no names: count from here on.
            naming = ff::FrameNaming::Counting;
            d.number = lastDecodedNumber + 1;
        }
    } else if (lastDecodedNumber > 0) {
        d.number = lastDecodedNumber + 1;
    } else if (isAnchor(f)) {
        const ff::FrameIndex& idx = ensureIndex();
        d.number = idx.slotTimes && timed && !idx.times.empty()
                       ? idx.numberAt(t - firstTime + idx.times.front())
                       : anchor.number;
    }
    lastDecodedTime = f.pts;
    lastDecodedNumber = d.number > 0 ? d.number : -1;
    return d;
}

FrameBits VideoFile::GetFrameBits() {
    return MakePicture(ReadFrame());
}

DecodedFrame VideoFile::ReadFrame() {
    Impl& d = *m_impl;
    if (!d.decoder || d.ended)
        return {};
    Impl::Decoded f = d.takeNext();
    if (!f && d.firstUndecoded && !d.converter) {
        // Nothing decoded where the read began, and nothing before it: frame
        // 1 tells a file that does not decode from one that ends early.
        d.openDecoder();
        Impl::Decoded first = d.takeNext();
        if (!first)
            d.failUndecodable();
        d.adoptFirst(*first.frame);
    }
    if (f && !d.converter)
        d.adoptFirst(*f.frame);
    if (!f) {
        d.ended = true;
        // What decodes decides the count: a damaged tail or packets that
        // never make a picture leave fewer frames than the packets promised.
        if (d.fromStart)
            d.countSeen->store(d.currentFrame);
        return {};
    }
    DecodedFrame read;
    try {
        // The deinterlacer runs over every frame in turn, wanted or not: a
        // picture is made from its neighbours too.
        ff::FramePtr shown = d.deinterlace ? d.deinterlaced(f) : nullptr;
        if (!shown) {
            shown.reset(av_frame_clone(f.frame.get()));
            if (!shown)
                ff::fail(d.path, "out of memory");
        }
        read.m_frame = std::move(shown);
    } catch (const MediaError&) {
        throw;
    } catch (const std::exception& e) {
        ff::fail(d.path, e.what());
    }
    d.currentFrame = f.number;
    d.last = std::move(f);
    d.movedSinceYield = false;
    // Frames read on from here are named as the index says, where it is in.
    d.readyIndex();
    return read;
}

FrameBits VideoFile::MakePicture(const DecodedFrame& frame) {
    if (!frame)
        return {};
    Impl& d = *m_impl;
    try {
        const AVFrame& picture = *frame.m_frame;
        const ff::FramePtr mapped = d.toneMapped(picture);
        return d.converter->convert(mapped ? *mapped : picture);
    } catch (const MediaError&) {
        throw;
    } catch (const std::exception& e) {
        ff::fail(d.path, e.what());
    }
}

bool VideoFile::ReadKeyframesOnly(bool on) {
    Impl& d = *m_impl;
    if (!d.decoder)
        return false;
    if (on) {
        const ff::FrameIndex& index = d.ensureIndex();
        on = !d.deinterlace && d.naming == ff::FrameNaming::OwnTimes && !index.times.empty();
    }
    if (on == d.keyframesOnly)
        return on;
    d.keyframesOnly = on;
    d.decoder->keepKeyframesOnly(on);
    if (on) {
        // Reading to the end no longer tells how many frames decode.
        d.fromStart = false;
    } else if (!d.ended && d.currentFrame > 0 && d.currentFrame < d.ensureIndex().count) {
        // The decoder has passed over frames after the last one yielded,
        // which reading on or a seek forward would want: a seek of its own
        // finds them. (The frame last yielded stays the current one.)
        Impl::Decoded current = std::move(d.last);
        d.seekFrame(d.currentFrame + 1);
        d.last = std::move(current);
    }
    return on;
}

ff::FramePtr VideoFile::Impl::deinterlaced(const Decoded& f) {
    const AVFrame& frame = *f.frame;
    const Decoded previous = std::move(before);
    before = {};
    if (frame.format == undeinterlaced) {
        if (frame.interlaced_frame) {
            const char* name = av_get_pix_fmt_name(static_cast<AVPixelFormat>(frame.format));
            ff::fail(path,
                     std::string("cannot deinterlace pictures of pixel format ") + (name ? name : "unknown"));
        }
        return nullptr;
    }
    if (!deinterlacer || deinterlacerLast != &frame || !deinterlacer->accepts(frame)) {
        // A new run: from the frame before where a seek kept it, so that the
        // picture is the one reading on from the start makes.
        deinterlacerLast = nullptr;
        try {
            deinterlacer = std::make_unique<ff::DeinterlaceFilter>(frame, timeBase);
        } catch (const std::runtime_error& e) {
            // Progressive pictures of such a format need no deinterlacer.
            deinterlacer.reset();
            undeinterlaced = frame.format;
            if (frame.interlaced_frame)
                ff::fail(path, e.what());
            return nullptr;
        }
        if (previous && deinterlacer->accepts(*previous.frame))
            deinterlacer->push(*previous.frame);
        deinterlacer->push(frame);
    }
    // The picture comes out once the frame after it has gone in.
    Decoded next = takeNext();
    if (next && deinterlacer->accepts(*next.frame)) {
        deinterlacer->push(*next.frame);
        deinterlacerLast = next.frame.get();
    } else {
        deinterlacer->finish();
        deinterlacerLast = nullptr;
    }
    if (next)
        pending.push_front(std::move(next));
    return deinterlacer->latest();
}

ff::FramePtr VideoFile::Impl::toneMapped(const AVFrame& picture) {
    if (!toneMap || !ff::ToneMapFilter::isHdr(picture))
        return nullptr;
    if (!toneMapper || !toneMapper->accepts(picture))
        toneMapper = std::make_unique<ff::ToneMapFilter>(picture, deep);
    return toneMapper->map(picture);
}

const ff::FrameIndex* VideoFile::Impl::readyIndex() {
    if (!index && indexPass) {
        if (std::shared_ptr<const ff::FrameIndex> found = indexPass.ready()) {
            index = std::move(found);
            naming = index->naming;
        }
    }
    return index.get();
}

std::int64_t VideoFile::Impl::frameDuration() const {
    return index ? index->frameDuration : ff::frameDurationOf(*input);
}

const ff::FrameIndex& VideoFile::Impl::ensureIndex() {
    if (!index) {
        static const ff::FrameIndex none;
        if (!indexPass)
            return none;
        index = indexPass.wait(); // throws MediaError when the pass failed or was stopped
        naming = index->naming;
    }
    return *index;
}

int VideoFile::DecodeErrors() const {
    const Impl& d = *m_impl;
    return d.decodeErrorsBefore + (d.decoder ? d.decoder->decodeErrors() : 0);
}

std::string VideoFile::ReadError() const {
    return m_impl->input ? m_impl->input->readError() : std::string();
}

} // namespace strovane
