#include "media/pipeline/FrameWriterPool.h"

#include "media/image/ImageFile.h"
#include "media/pipeline/LargeBuffers.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <utility>

namespace strovane {

namespace {

// One worker per core. More would cover the time each write waits for the
// disk, which helps the large uncompressed formats a little, but every worker
// keeps an encoder's work area: JPEG 2000 at 1080p then went past 400 MB.
int defaultWorkers() {
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

void writeWithImageFile(const FrameBits& frame, const std::string& path, const ImageFormat& format) {
    ImageFile writer; // stateless
    (writer.*format.save)(frame, path);
}

} // namespace

FrameWriterPool::FrameWriterPool(int workers, int maxInFlight, std::size_t maxBytesInFlight)
    : FrameWriterPool(writeWithImageFile, workers, maxInFlight, maxBytesInFlight) {}

FrameWriterPool::FrameWriterPool(WriteFunction write, int workers, int maxInFlight,
                                 std::size_t maxBytesInFlight)
    : m_write(std::move(write)),
      m_maxInFlight(maxInFlight > 0 ? maxInFlight : 2 * (workers > 0 ? workers : defaultWorkers())),
      m_maxBytesInFlight(maxBytesInFlight > 0 ? maxBytesInFlight : DefaultBytesInFlight) {
    keepLargeBuffersForReuse();
    startWorkers(workers > 0 ? workers : defaultWorkers());
}

void FrameWriterPool::startWorkers(int workers) {
    m_threads.reserve(static_cast<std::size_t>(workers));
    for (int i = 0; i < workers; ++i) {
        try {
            m_threads.emplace_back([this] { work(); });
        } catch (const std::system_error& e) {
            // Fewer workers only make the run slower. Without any, the
            // members are destroyed without the destructor, so no thread
            // may be left waiting for it.
            if (m_threads.empty())
                throw std::system_error(e.code(), "cannot start a thread to write the pictures");
            break;
        }
    }
}

FrameWriterPool::~FrameWriterPool() {
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
        for (const Job& job : m_queue)
            m_bytesInFlight -= job.cost;
        m_inFlight -= static_cast<int>(m_queue.size());
        m_queue.clear();
    }
    m_jobReady.notify_all();
    m_threads.clear(); // joins; a write under way completes first
}

std::size_t FrameWriterPool::costOf(const FrameBits& frame, const ImageFormat& format) {
    const FrameView view = frame.view();
    const std::size_t pixels =
        static_cast<std::size_t>(view.width()) * static_cast<std::size_t>(view.height());
    // A frame with alpha for a format without full alpha is first remade
    // without it, a copy about its own size. The work areas were measured
    // with 8-bit RGB frames; the encoders' buffers grow with the bytes of a
    // pixel: 1080p noise encodes to 11.5 MB of 16-bit PNG against 5.8 MB at
    // 8 bits, 11.2 MB of TIFF against 5.5.
    const std::size_t remade = view.hasAlpha() && format.alpha != AlphaSupport::Full ? frame.size() : 0;
    // The encoder's own work grows with the pixels it is given: the remade
    // copy has no alpha.
    const int encodedBytes = remade > 0 ? (view.isDeep() ? 6 : 3) : view.bytesPerPixel();
    return frame.size() + remade +
           pixels * format.workBytesPerPixel * static_cast<std::size_t>(encodedBytes) / 3;
}

void FrameWriterPool::setWhileWaiting(std::function<void()> hook, std::chrono::milliseconds every) {
    m_whileWaiting = std::move(hook);
    m_waitSlice = std::max(every, std::chrono::milliseconds(1));
}

template <class Ready> void FrameWriterPool::waitUntil(std::unique_lock<std::mutex>& lock, Ready ready) {
    if (!m_whileWaiting) {
        m_jobDone.wait(lock, ready);
        return;
    }
    while (!m_jobDone.wait_for(lock, m_waitSlice, ready)) {
        lock.unlock();
        m_whileWaiting();
        lock.lock();
    }
}

bool FrameWriterPool::submit(FrameBits frame, std::string path, const ImageFormat& format) {
    const std::size_t cost = costOf(frame, format);
    std::unique_lock lock(m_mutex);
    waitUntil(lock, [&] {
        const bool room =
            m_inFlight == 0 || (m_inFlight < m_maxInFlight && m_bytesInFlight + cost <= m_maxBytesInFlight);
        return room || m_failedSequence;
    });
    if (m_failedSequence)
        return false;
    m_queue.push_back(Job{m_nextSequence++, std::move(frame), std::move(path), &format, cost});
    ++m_inFlight;
    m_bytesInFlight += cost;
    m_peakInFlight = std::max(m_peakInFlight, m_inFlight);
    m_peakBytesInFlight = std::max(m_peakBytesInFlight, m_bytesInFlight);
    lock.unlock();
    m_jobReady.notify_one();
    return true;
}

FrameWriterPool::Run FrameWriterPool::drain() {
    std::unique_lock lock(m_mutex);
    waitUntil(lock, [this] { return m_inFlight == 0; });
    Run run{m_written, m_peakInFlight, m_peakBytesInFlight, std::move(m_failure)};
    m_failure.reset();
    m_failedSequence.reset();
    m_written = 0;
    m_peakInFlight = 0;
    m_peakBytesInFlight = 0;
    return run;
}

bool FrameWriterPool::failed() const {
    std::lock_guard lock(m_mutex);
    return m_failedSequence.has_value();
}

int FrameWriterPool::written() const {
    std::lock_guard lock(m_mutex);
    return m_written;
}

int FrameWriterPool::inFlight() const {
    std::lock_guard lock(m_mutex);
    return m_inFlight;
}

int FrameWriterPool::peakInFlight() const {
    std::lock_guard lock(m_mutex);
    return m_peakInFlight;
}

void FrameWriterPool::work() {
    for (;;) {
        std::unique_lock lock(m_mutex);
        m_jobReady.wait(lock, [this] { return m_closing || !m_queue.empty(); });
        if (m_queue.empty())
            return; // closing
        Job job = std::move(m_queue.front());
        m_queue.pop_front();
        // A frame after the earliest failure is not written: a one-at-a-time
        // run would have stopped before it.
        const bool abandoned = m_failedSequence && job.sequence > *m_failedSequence;
        lock.unlock();

        std::optional<MediaError> error;
        if (!abandoned) {
            try {
                m_write(job.frame, job.path, *job.format);
            } catch (const MediaError& e) {
                error = e;
            } catch (const std::bad_alloc&) {
                error = MediaError(job.path, "not enough memory to write the picture");
            } catch (const std::exception& e) {
                error = MediaError(job.path, e.what());
            }
        }
        // The picture's memory goes back before another frame may come in.
        job.frame = FrameBits();
        finish(job,
               abandoned ? Outcome::Abandoned
               : error   ? Outcome::Failed
                         : Outcome::Written,
               std::move(error));
    }
}

void FrameWriterPool::finish(const Job& job, Outcome outcome, std::optional<MediaError> error) {
    {
        std::lock_guard lock(m_mutex);
        if (outcome == Outcome::Written)
            ++m_written;
        if (outcome == Outcome::Failed && (!m_failedSequence || job.sequence < *m_failedSequence)) {
            m_failedSequence = job.sequence;
            m_failure = std::move(error);
        }
        --m_inFlight;
        m_bytesInFlight -= job.cost;
    }
    m_jobDone.notify_all();
}

} // namespace strovane
