#include "export/ExtractionRunner.h"

#include "media/image/ImageFormats.h"
#include "media/naming/FrameNaming.h"
#include "media/pipeline/ExtractFrames.h"
#include "media/video/VideoFile.h"
#include "platform/FileSystem.h"

#include <cerrno>
#include <chrono>
#include <sys/resource.h>
#include <unistd.h>

namespace strovane {

namespace {

// Added to the window's; small, so the run still takes its share beside
// other programs.
constexpr int RunNiceness = 5;

// True at most once per ReportEveryMs, and for the first call.
class ReportClock {
public:
    bool due() {
        const auto now = std::chrono::steady_clock::now();
        if (m_reported && now - m_last < std::chrono::milliseconds(ExtractionRunner::ReportEveryMs))
            return false;
        m_reported = true;
        m_last = now;
        return true;
    }

private:
    bool m_reported = false;
    std::chrono::steady_clock::time_point m_last;
};

QString reasonOf(const std::exception& error) {
    return QString::fromUtf8(error.what());
}

} // namespace

ExtractionRunner::ExtractionRunner(QObject* parent) : QObject(parent) {
    qRegisterMetaType<FrameBits>();
    qRegisterMetaType<ExtractionOutcome>();
}

ExtractionRunner::~ExtractionRunner() {
    stop();
    if (m_worker.joinable())
        m_worker.join();
}

bool ExtractionRunner::start(ExtractionJob job) {
    if (m_running)
        return false;
    if (m_worker.joinable())
        m_worker.join();
    m_stop = false;
    m_running = true;
    m_worker = std::thread([this, job = std::move(job)] { run(job); });
    return true;
}

void ExtractionRunner::stop() {
    m_stop = true;
}

void ExtractionRunner::run(const ExtractionJob& job) {
    // The run yields to the window's thread, and to a screen reader asking
    // it, where the cores are short: a little lower priority on this thread,
    // which the writer pool's threads, made from it, inherit. Alone on the
    // machine it loses nothing.
    const auto thread = static_cast<id_t>(::gettid());
    errno = 0;
    if (const int niceness = ::getpriority(PRIO_PROCESS, thread); errno == 0)
        ::setpriority(PRIO_PROCESS, thread, niceness + RunNiceness);
    ExtractionOutcome outcome;
    try {
        VideoFile video;
        video.SetStopFlag(&m_stop);
        PictureOptions pictures;
        pictures.deinterlace = job.deinterlace;
        video.SetPictureOptions(pictures);
        video.Open(job.videoPath);
        const int total = video.FrameCount();
        outcome.frameCount = total;
        emit progressed(0, total);

        const std::string subfolder = naming::outputSubfolder(job.outputFolder, job.videoPath);
        const FileSystem fileSystem;
        FrameWriterPool pool;
        ReportClock clock;
        ExtractOptions options;
        options.format = job.format;
        options.cancelled = &m_stop;
        options.fileFor = [&](int frame) {
            // Looked at before every picture: a subfolder deleted during the
            // run is made again by the next write.
            if (!fileSystem.FolderExists(subfolder))
                fileSystem.CreateFolder(subfolder);
            return naming::frameFileName(job.outputFolder, job.videoPath, frame, job.format->extension,
                                         naming::RootFolder::AsTyped);
        };
        options.submitted = [&](const SelectedFrame& frame) {
            if (!clock.due())
                return;
            emit frameReached(frame.picture, frame.number, frame.timeMs);
            emit progressed(pool.written(), total);
        };
        const ExtractResult result = extractFrames(video, options, pool);
        outcome.written = result.written;
        outcome.stopped = result.cancelled;
        // A failed write belongs to an earlier frame than a failed read after
        // it, so it is the one a frame-by-frame run would have met first.
        if (result.writeError)
            outcome.failure = reasonOf(*result.writeError);
        else if (result.readError)
            outcome.failure = reasonOf(*result.readError);
        // Read to the end, the count is what really decoded.
        if (!result.cancelled && !result.writeError)
            outcome.frameCount = video.FrameCount();
    } catch (const std::exception& error) {
        outcome.failure = reasonOf(error);
    }
    emit progressed(outcome.written, outcome.frameCount);
    QMetaObject::invokeMethod(
        this, [this, outcome] { deliver(outcome); }, Qt::QueuedConnection);
}

void ExtractionRunner::deliver(const ExtractionOutcome& outcome) {
    if (m_worker.joinable())
        m_worker.join();
    m_running = false;
    emit finished(outcome);
}

} // namespace strovane
