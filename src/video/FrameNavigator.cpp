#include "video/FrameNavigator.h"

#include "media/video/VideoFile.h"

#include <algorithm>
#include <atomic>
#include <limits>

namespace strovane {

namespace {

// Where a place lies past the end of the video, its last frame stands for it.
int frameAt(VideoFile& video, std::int64_t ms) {
    const int listed = video.ListedFrameAt(ms);
    return listed > 0 ? listed : video.FrameCount();
}

// During a drag, the frames read on to the place, at most, rather than
// showing the keyframe before it.
constexpr int ReadOnDuringDrag = 8;

int clampedFrame(std::int64_t number) {
    return static_cast<int>(std::clamp<std::int64_t>(number, 1, std::numeric_limits<int>::max()));
}

} // namespace

FrameNavigator::FrameNavigator(QObject* parent) : QObject(parent) {
    qRegisterMetaType<Frame>();
    m_thread = std::thread([this] { run(); });
}

FrameNavigator::~FrameNavigator() {
    {
        const std::lock_guard lock(m_lock);
        m_quit = true;
        m_stop.store(true);
    }
    m_wake.notify_all();
    m_thread.join();
}

void FrameNavigator::open(const std::string& path, const PictureOptions& options) {
    {
        const std::lock_guard lock(m_lock);
        m_path = path;
        m_pictures = options;
        m_reopen = true;
        m_pending.reset();
        m_shown = 0;
        ++m_generation;
        // Whatever the thread waits for on the old file gives up.
        m_stop.store(true);
    }
    m_wake.notify_all();
}

void FrameNavigator::close() {
    open({}, PictureOptions{});
}

void FrameNavigator::showing(int number) {
    const std::lock_guard lock(m_lock);
    m_shown = number;
    m_pending.reset();
    ++m_generation;
}

void FrameNavigator::step(int frames) {
    submit({.base = Request::Base::Shown, .value = 0, .delta = frames, .origin = Origin::Key}, true);
}

void FrameNavigator::goToFrame(int number) {
    submit({.base = Request::Base::Frame, .value = number, .delta = 0, .origin = Origin::Key}, false);
}

void FrameNavigator::goToLast() {
    // The engine's seek by number stops at the last frame.
    goToFrame(std::numeric_limits<int>::max());
}

void FrameNavigator::goToTime(std::int64_t ms, Reach reach, Origin origin) {
    const auto base = reach == Reach::Exact ? Request::Base::Time : Request::Base::Keyframe;
    submit({.base = base, .value = ms, .delta = 0, .origin = origin}, false);
}

bool FrameNavigator::busy() const {
    const std::lock_guard lock(m_lock);
    return m_pending.has_value() || m_decoding || m_undelivered > 0;
}

void FrameNavigator::submit(const Request& request, bool merge) {
    {
        const std::lock_guard lock(m_lock);
        if (merge && m_pending) {
            // A step after a place still waiting counts from that place.
            m_pending->delta += request.delta;
            m_pending->origin = Origin::Key;
        } else {
            m_pending = request;
        }
    }
    m_wake.notify_all();
}

bool FrameNavigator::decode(VideoFile& video, const Request& request, int shown, Frame& out) {
    if (!video.IsOpen() || !video.HasVideo())
        return false;
    // The frame a drag's place stands for; 0: every other request is exact.
    int exactPlace = 0;
    switch (request.base) {
    case Request::Base::Time:
        if (request.delta == 0) {
            // The slider's own seek, as a click on it has always made it.
            video.Seek(request.value);
            break;
        }
        video.SeekFrame(clampedFrame(std::int64_t{frameAt(video, request.value)} + request.delta));
        break;
    case Request::Base::Keyframe: {
        const int place = clampedFrame(std::int64_t{frameAt(video, request.value)} + request.delta);
        const int key = video.KeyframeAtOrBefore(place);
        // Where the decoder stands a few frames before the place, past its
        // keyframe (a slow drag forwards), reading on costs no more than the
        // keyframe, and the frame is exact.
        const int at = video.CurrentFrame();
        const bool readOn = at >= key && at < place && place - at <= ReadOnDuringDrag;
        video.SeekFrame(readOn ? place : key);
        exactPlace = place;
        break;
    }
    case Request::Base::Frame:
        // A step merged onto End counts from the last frame, not from past it.
        video.SeekFrame(
            clampedFrame(std::min<std::int64_t>(request.value, video.FrameCount()) + request.delta));
        break;
    case Request::Base::Shown:
        // Forwards from the frame the decoder yielded last, this reads on.
        video.SeekFrame(clampedFrame(std::int64_t{shown} + request.delta));
        break;
    }
    out.bits = video.GetFrameBits();
    if (out.bits.empty())
        return false;
    out.number = video.CurrentFrame();
    out.timeMs = video.CurrentTime();
    out.origin = request.origin;
    out.exact = exactPlace == 0 || out.number == exactPlace;
    return true;
}

void FrameNavigator::run() {
    VideoFile video;
    video.SetStopFlag(&m_stop);
    std::string openFailure;
    for (;;) {
        Request request;
        unsigned generation = 0;
        int shown = 0;
        std::optional<std::string> reopen;
        PictureOptions pictures;
        {
            std::unique_lock lock(m_lock);
            m_wake.wait(lock, [this] { return m_quit || m_reopen || m_pending.has_value(); });
            if (m_quit)
                return;
            if (m_reopen) {
                reopen = m_path;
                pictures = m_pictures;
                m_reopen = false;
                m_stop.store(false);
            } else {
                request = *m_pending;
                m_pending.reset();
                m_decoding = true;
            }
            generation = m_generation;
            shown = m_shown;
        }
        QString failure;
        Frame frame;
        bool found = false;
        try {
            if (reopen) {
                // Opened ahead, so the first step does not wait for it; a
                // failure is told only once the user asks for a frame.
                openFailure.clear();
                video.Close();
                video.SetPictureOptions(pictures);
                if (!reopen->empty())
                    video.Open(*reopen);
            } else if (!openFailure.empty()) {
                failure = QString::fromStdString(openFailure);
            } else {
                found = decode(video, request, shown, frame);
            }
        } catch (const std::exception& error) {
            if (reopen)
                openFailure = error.what();
            else
                failure = QString::fromUtf8(error.what());
            video.Close();
        }
        {
            const std::lock_guard lock(m_lock);
            m_decoding = false;
            if (generation != m_generation)
                continue; // asked before the frame shown changed, or for another file
            if (!found && failure.isEmpty())
                continue;
            if (found)
                m_shown = frame.number;
            ++m_undelivered;
        }
        QMetaObject::invokeMethod(
            this,
            [this, frame = std::move(frame), failure, generation] {
                {
                    const std::lock_guard lock(m_lock);
                    --m_undelivered;
                    if (generation != m_generation)
                        return;
                }
                if (failure.isEmpty())
                    emit reached(frame);
                else
                    emit failed(failure);
            },
            Qt::QueuedConnection);
    }
}

} // namespace strovane
