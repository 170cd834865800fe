#pragma once
// Runs one extraction of every frame of a video on a worker thread, through
// the engine's own extractFrames(), the loop strovane-cli runs: its own
// VideoFile, the engine's writer pool, and a stop flag the decoder's
// interrupt callback reads too, so a stop is heard even while a read waits
// on the file. It tells the window what happens by queued signals; the
// window's thread only draws.
//
//   runner.start({video, folder, format});
//   // progressed(...), frameReached(...) while it runs, then finished(outcome)

#include "media/FrameBits.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace strovane {

struct ImageFormat;

// What a run is asked to do, fixed at the click.
struct ExtractionJob {
    std::string videoPath;
    // The folder text as the user set it: the pictures go into its
    // subfolder named after the video, named by the frame file name rule.
    std::string outputFolder;
    const ImageFormat* format = nullptr; // required
    bool deinterlace = false;            // frames flagged interlaced are deinterlaced
};

// How a run ended.
struct ExtractionOutcome {
    int written = 0;    // pictures written, each whole
    int frameCount = 0; // the video's frame count, as the run found it
    bool stopped = false;
    // Why the run ended before the last frame: a write or a read that
    // failed, or a video that would not open. Names the file. "" otherwise.
    QString failure;
};

class ExtractionRunner : public QObject {
    Q_OBJECT
public:
    // How often, at most, the window hears of progress and sees a frame.
    static constexpr int ReportEveryMs = 250;

    explicit ExtractionRunner(QObject* parent = nullptr);
    // Stops a run still going and waits for its pictures in hand.
    ~ExtractionRunner() override;
    ExtractionRunner(const ExtractionRunner&) = delete;
    ExtractionRunner& operator=(const ExtractionRunner&) = delete;

    // Starts the run; false while one is still running.
    bool start(ExtractionJob job);
    // Asks the run to end after the pictures in hand; finished follows.
    void stop();
    // From start until finished has been delivered.
    bool running() const { return m_running; }

signals:
    // Pictures written so far, of the video's frame count.
    void progressed(int written, int total);
    // A frame the run has reached (not every one: at most one per report).
    void frameReached(const strovane::FrameBits& frame, int number, qint64 timeMs);
    void finished(const strovane::ExtractionOutcome& outcome);

private:
    void run(const ExtractionJob& job);
    void deliver(const ExtractionOutcome& outcome);

    std::thread m_worker;
    std::atomic<bool> m_stop{false};
    bool m_running = false;
};

} // namespace strovane

Q_DECLARE_METATYPE(strovane::FrameBits)
Q_DECLARE_METATYPE(strovane::ExtractionOutcome)
