#pragma once
// Reaches a frame the user asks for (a step, a frame number, a time, a place
// on the slider) on a thread of its own, with a VideoFile of its own on the
// same file, and hands the frame to the window's thread to draw. Requests
// that arrive while one is decoded are merged: steps add up, a place replaces
// what waits, so a drag or a held key never queues work the user has moved
// past.
//
//   navigator.open(path, options);               // as the preview opens it
//   navigator.step(+1);                          // from the frame shown
//   navigator.goToTime(ms, Reach::NearKeyframe);  // while dragging
//   // reached(frame) later, on the window's thread
//
// The frame shown may also come from elsewhere (the preview's own decoding
// for playback): showing(n) tells the navigator, and drops what it was
// asked before, so a late answer never replaces a newer frame.

#include "media/FrameBits.h"
#include "media/video/VideoFile.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace strovane {

class VideoFile;

class FrameNavigator : public QObject {
    Q_OBJECT
public:
    // How exactly a time is reached.
    enum class Reach {
        Exact,       // the frame whose display interval holds the time
        NearKeyframe // the keyframe at or before that frame: one picture to decode
    };

    // Where a request came from, handed back with its frame.
    enum class Origin {
        Key,   // a step, Home/End, Go to: the slider follows the frame
        Slider // the slider itself: it stays where the user put it
    };

    struct Frame {
        FrameBits bits;
        int number = 0;
        std::int64_t timeMs = 0;
        Origin origin = Origin::Key;
        bool exact = true;
    };

    explicit FrameNavigator(QObject* parent = nullptr);
    // Stops what the thread decodes and waits for it.
    ~FrameNavigator() override;
    FrameNavigator(const FrameNavigator&) = delete;
    FrameNavigator& operator=(const FrameNavigator&) = delete;

    // The file to navigate in ("" closes it). Opened on the thread at once,
    // so the first step does not wait for it.
    // The pictures are made as options asks (kept for every later open).
    void open(const std::string& path, const PictureOptions& options);
    void close();
    // The frame now shown came from elsewhere: steps count from it, and
    // frames asked for before are not drawn.
    void showing(int number);

    void step(int frames);
    void goToFrame(int number);
    void goToFirst() { goToFrame(1); }
    void goToLast();
    void goToTime(std::int64_t ms, Reach reach, Origin origin);

    // A request is waiting, being decoded, or its frame is on its way to
    // the window's thread.
    bool busy() const;

signals:
    void reached(const strovane::FrameNavigator::Frame& frame);
    // Decoding failed; names the file and the reason.
    void failed(const QString& text);

private:
    struct Request {
        enum class Base { Shown, Frame, Time, Keyframe } base = Base::Shown;
        std::int64_t value = 0;
        int delta = 0;
        Origin origin = Origin::Key;
    };

    void submit(const Request& request, bool merge);
    void run();
    // Decodes one request on the thread; false where the file gave nothing.
    bool decode(VideoFile& video, const Request& request, int shown, Frame& out);

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::optional<Request> m_pending;
    std::string m_path; // the file asked for
    PictureOptions m_pictures;
    bool m_reopen = false; // m_path changed since the thread opened it
    bool m_quit = false;
    bool m_decoding = false;
    int m_undelivered = 0;     // frames posted to the window's thread, not yet drawn
    int m_shown = 0;           // the frame shown or to be shown, steps count from it
    unsigned m_generation = 0; // bumped where earlier answers no longer count
    // Set where what the thread waits for on the file no longer counts.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace strovane

Q_DECLARE_METATYPE(strovane::FrameNavigator::Frame)
