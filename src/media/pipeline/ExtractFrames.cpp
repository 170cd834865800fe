#include "media/pipeline/ExtractFrames.h"

#include "media/pipeline/ChangeFilter.h"
#include "media/pipeline/LargeBuffers.h"

extern "C" {
#include <libavutil/mathematics.h>
}

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace strovane {
namespace {

// Sampling by time scales by 1000 * rateDen.
constexpr long long MaxRateDen = std::numeric_limits<long long>::max() / 1000;

void checkSelection(const FrameSelection& s) {
    if (s.every < 1)
        throw std::invalid_argument("a frame selection needs every to be at least 1");
    if (s.rateNum < 0 || (s.rateNum > 0 && (s.rateDen < 1 || s.rateDen > MaxRateDen)))
        throw std::invalid_argument("a frame selection needs a rate above 0");
    for (const auto& point : {s.from, s.to})
        if (point && point->value < (point->kind == FramePoint::Kind::Frame ? 1 : 0))
            throw std::invalid_argument("a frame range starts at frame 1 or at 0 ms");
    if (s.from && s.to && s.from->kind == s.to->kind && s.to->value < s.from->value)
        throw std::invalid_argument("a frame range may not end before it starts");
    if (s.sceneThreshold && s.duplicateThreshold)
        throw std::invalid_argument("a frame selection takes scene cuts or duplicates, not both");
    if (s.sceneThreshold && !(*s.sceneThreshold >= 0 && *s.sceneThreshold <= 100))
        throw std::invalid_argument("a scene change threshold lies from 0 to 100");
    if (s.duplicateThreshold && (*s.duplicateThreshold < 0 || *s.duplicateThreshold > 255))
        throw std::invalid_argument("a duplicate threshold lies from 0 to 255");
}

std::optional<ChangeFilter> changeFilter(const FrameSelection& s) {
    if (s.sceneThreshold)
        return ChangeFilter(ChangeFilter::Mode::SceneCuts, *s.sceneThreshold);
    if (s.duplicateThreshold)
        return ChangeFilter(ChangeFilter::Mode::SkipDuplicates, *s.duplicateThreshold);
    return std::nullopt;
}

bool hasRange(const FrameSelection& s) {
    return s.from || s.to;
}

// Puts the video at the start of the range; false when the range holds no
// frame that can be read (it lies past the end, or past where the file was
// cut short).
bool goToStart(VideoFile& video, const FrameSelection& s, const FrameSpan& span) {
    if (!hasRange(s))
        return true;
    if (span.empty() || span.first > video.FrameCount())
        return false;
    if (!s.from)
        return true;
    if (s.from->kind == FramePoint::Kind::Frame)
        video.SeekFrame(span.first);
    else
        video.Seek(s.from->value);
    return true;
}

// The sampling by time, by content and by count, fed the frames of the
// range (and, with keyframesOnly, only keyframes) in order. By time, a frame
// is taken once the next one's time shows which instants it was on screen
// for. Frames are offered as read, not yet made into pictures: only those
// taken are. A frame that cannot be judged by content throws MediaError.
class Sampler {
public:
    Sampler(const FrameSelection& s, std::string path,
            std::function<bool(DecodedFrame, const SelectedFrame&)> take)
        : m_select(s), m_path(std::move(path)), m_change(changeFilter(s)), m_take(std::move(take)) {}

    // false once the writers refuse frames.
    bool offer(DecodedFrame bits, const SelectedFrame& frame) {
        if (m_select.rateNum == 0)
            return count(std::move(bits), frame);
        if (!m_start)
            m_start = m_select.from && m_select.from->kind == FramePoint::Kind::Time ? m_select.from->value
                                                                                     : frame.timeMs;
        if (!settle(frame.timeMs))
            return false;
        // Instants before the first frame offered show none of them.
        passInstantsBefore(frame.timeMs);
        m_held = Held{std::move(bits), frame};
        return true;
    }

    // The frame held is on screen until `until` ms (the next frame's time, or
    // the end of the video).
    bool settle(long long until) {
        if (!m_held)
            return true;
        const long long next = instant();
        const bool onScreen = next < until && (!lastInstant() || next <= *lastInstant());
        passInstantsBefore(until);
        Held held = std::move(*m_held);
        m_held.reset();
        return !onScreen || count(std::move(held.bits), held.frame);
    }

private:
    struct Held {
        DecodedFrame bits;
        SelectedFrame frame;
    };

    // Instant i lies ceil(i * 1000 * rateDen / rateNum) ms after the start.
    // (Scaled with FFmpeg's rescaling: a video of months at a high rate
    // passes the 64 bits of the plain product.)
    long long instant() const {
        return *m_start + av_rescale_rnd(m_instant, 1000 * m_select.rateDen, m_select.rateNum, AV_ROUND_UP);
    }
    // Moves on to the first instant at or after t: the smallest i with
    // i * 1000 * rateDen > (t - start - 1) * rateNum. (A frame a day at
    // 1000 pictures a second passes millions of instants between frames.)
    void passInstantsBefore(long long t) {
        if (t <= *m_start)
            return;
        const long long first =
            av_rescale_rnd(t - *m_start - 1, m_select.rateNum, 1000 * m_select.rateDen, AV_ROUND_DOWN) + 1;
        m_instant = std::max(m_instant, first);
    }
    std::optional<long long> lastInstant() const {
        if (m_select.to && m_select.to->kind == FramePoint::Kind::Time)
            return m_select.to->value;
        return std::nullopt;
    }
    bool count(DecodedFrame bits, const SelectedFrame& frame) {
        std::optional<double> score;
        if (m_change) {
            ChangeFilter::Verdict verdict;
            try {
                verdict = m_change->offer(*bits.decoded());
            } catch (const std::runtime_error& e) {
                throw MediaError(m_path, e.what());
            }
            if (!verdict.keep)
                return true;
            score = verdict.score;
        }
        const bool taken = m_passed % m_select.every == 0;
        ++m_passed;
        if (!taken)
            return true;
        if (!score)
            return m_take(std::move(bits), frame);
        SelectedFrame scored = frame;
        scored.score = score;
        return m_take(std::move(bits), scored);
    }

    const FrameSelection& m_select;
    std::string m_path;
    std::optional<ChangeFilter> m_change;
    std::function<bool(DecodedFrame, const SelectedFrame&)> m_take;
    std::optional<long long> m_start;
    long long m_instant = 0;
    long long m_passed = 0;
    std::optional<Held> m_held;
};

// A keyframes-only run has the decoder pass over the frames between the
// keyframes, while it lasts: once over, however it ended, the file reads on
// and seeks as before.
class KeyframesOnly {
public:
    KeyframesOnly(VideoFile& video, bool wanted)
        : m_video(video), m_on(wanted && video.ReadKeyframesOnly(true)) {}
    ~KeyframesOnly() {
        if (!m_on)
            return;
        try {
            m_video.ReadKeyframesOnly(false);
        } catch (const MediaError&) {
            // The seek it takes failed: the next read or seek of the file
            // meets the same fault and says so.
        }
    }
    KeyframesOnly(const KeyframesOnly&) = delete;
    KeyframesOnly& operator=(const KeyframesOnly&) = delete;
    bool on() const { return m_on; }

private:
    VideoFile& m_video;
    bool m_on;
};

bool pastRange(const FrameSelection& s, int number, std::int64_t timeMs) {
    if (!s.to)
        return false;
    return s.to->kind == FramePoint::Kind::Frame ? number > s.to->value : timeMs > s.to->value;
}

} // namespace

FrameSpan framesInRange(VideoFile& video, const FrameSelection& s) {
    const long long listed = video.ListedFrameCount();
    long long first = 1;
    long long last = listed;
    if (s.from) {
        if (s.from->kind == FramePoint::Kind::Frame)
            first = std::min(s.from->value, listed + 1);
        else if (const int k = video.ListedFrameAt(s.from->value); k > 0)
            first = k;
        else
            first = listed + 1; // past the end
    }
    if (s.to) {
        if (s.to->kind == FramePoint::Kind::Frame)
            last = std::min(s.to->value, listed);
        else if (const int k = video.ListedFrameAt(s.to->value); k > 0)
            last = k;
    }
    // (Both within int: listed is an int, and so is a frame number.)
    return {static_cast<int>(first), static_cast<int>(std::max(last, first - 1))};
}

ExtractResult extractFrames(VideoFile& video, const ExtractOptions& options) {
    FrameWriterPool pool(options.workers, options.maxInFlight);
    return extractFrames(video, options, pool);
}

ExtractResult extractFrames(VideoFile& video, const ExtractOptions& options, FrameWriterPool& pool) {
    if (!options.keep && (options.format == nullptr || !options.fileFor))
        throw std::invalid_argument("extractFrames needs a picture format and a file name for each frame");
    const FrameSelection& select = options.select;
    checkSelection(select);
    ExtractResult result;
    Sampler sampler(select, video.path(), [&](DecodedFrame read, const SelectedFrame& frame) {
        SelectedFrame named = frame;
        if (!options.keep) {
            named.file = options.fileFor(frame.number);
            if (named.file.empty())
                return true;
        }
        FrameBits bits;
        try {
            bits = video.MakePicture(read);
        } catch (const MediaError& e) {
            // As a frame that cannot be read: the run ends with it.
            result.readError = e;
            return false;
        }
        if (options.keep) {
            named.picture = std::move(bits);
            ++result.submitted;
            return options.keep(std::move(named));
        }
        if (options.submitted)
            named.picture = bits;
        // A refused frame means an earlier one failed: reading on is wasted.
        if (!pool.submit(std::move(bits), named.file, *options.format))
            return false;
        ++result.submitted;
        if (options.submitted)
            options.submitted(named);
        return true;
    });
    try {
        const FrameSpan span = hasRange(select) ? framesInRange(video, select) : FrameSpan{};
        result.framesListedInRange = span.count();
        bool reading = goToStart(video, select, span);
        const KeyframesOnly keyframesOnly(video, reading && select.keyframesOnly);
        // Frames the decoder passed over count as read: they were not wanted,
        // and a loss shows all the same where the index promised more frames
        // than the file holds, or where a keyframe fails to decode.
        int passedTo = hasRange(select) ? span.first - 1 : 0;
        const auto passOverTo = [&](int next) {
            if (!keyframesOnly.on() || next <= passedTo + 1) {
                passedTo = std::max(passedTo, next);
                return;
            }
            result.framesRead += next - passedTo - 1;
            const int first = hasRange(select) ? std::max(passedTo + 1, span.first) : passedTo + 1;
            const int last = hasRange(select) ? std::min(next - 1, span.last) : next - 1;
            result.framesReadInRange += std::max(0, last - first + 1);
            passedTo = next;
        };
        std::optional<long long> end; // where the last frame offered stops being on screen
        long long lastTime = 0;
        // Past the last frame the video ends; a duration that says otherwise
        // still leaves the last frame a moment on screen.
        const auto endOfVideo = [&] { return std::max<long long>(video.VideoDuration(), lastTime + 1); };
        while (reading) {
            if (options.cancelled != nullptr && options.cancelled->load()) {
                result.cancelled = true;
                break;
            }
            DecodedFrame bits;
            try {
                bits = video.ReadFrame();
            } catch (const MediaError& e) {
                // A read that waited on the file gives up once the run is
                // cancelled: that is the cancelling, not a fault of the file.
                if (options.cancelled != nullptr && options.cancelled->load()) {
                    result.cancelled = true;
                    break;
                }
                // The frames after are lost: the last one read is the last
                // that can be shown.
                result.readError = e;
                end = endOfVideo();
                break;
            }
            if (!bits) {
                if (keyframesOnly.on())
                    passOverTo(video.FrameCount() + 1);
                end = endOfVideo();
                break;
            }
            passOverTo(video.CurrentFrame());
            ++result.framesRead;
            if (options.progress)
                options.progress(result.framesRead);
            const SelectedFrame frame{video.CurrentFrame(),
                                      video.CurrentTime(),
                                      video.CurrentTimestamp(),
                                      video.CurrentIsKeyframe(),
                                      {},
                                      {},
                                      {}};
            if (pastRange(select, frame.number, frame.timeMs)) {
                end = frame.timeMs;
                break;
            }
            lastTime = frame.timeMs;
            if (select.from && select.from->kind == FramePoint::Kind::Frame &&
                frame.number < select.from->value)
                continue;
            if (!hasRange(select) || (frame.number >= span.first && frame.number <= span.last))
                ++result.framesReadInRange;
            if (select.keyframesOnly && !frame.keyframe)
                continue;
            try {
                reading = sampler.offer(std::move(bits), frame);
            } catch (const MediaError& e) {
                // As a frame that cannot be read: the run ends with it.
                result.readError = e;
                break;
            }
        }
        if (reading && end) {
            try {
                sampler.settle(*end);
            } catch (const MediaError& e) {
                result.readError = e;
            }
        }
    } catch (...) {
        pool.drain(); // no write may outlive the run, whatever stopped it
        throw;
    }
    FrameWriterPool::Run run = pool.drain();
    releaseFreeMemory(); // the run's buffers are no use to whatever comes next
    result.written = run.written;
    result.peakInFlight = run.peakInFlight;
    result.writeError = std::move(run.firstError);
    return result;
}

} // namespace strovane
