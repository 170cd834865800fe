#pragma once
// A pool of threads that encode and write pictures while the caller goes on
// decoding. The caller hands over frames in frame order; the pool writes them
// on all cores, in any order, and reports failures in frame order.
//
//   FrameWriterPool pool;                       // enough workers for every core
//   for (each frame, in order)
//       if (!pool.submit(bits, path, *findImageFormat("png")))
//           break;                              // an earlier write failed: the run is over
//   const FrameWriterPool::Run run = pool.drain(); // every write done (or abandoned)
//   if (run.firstError)
//       show(run.firstError->what());           // the first failure in frame order
//
// What a run guarantees:
// - Each write goes through ImageFile, so a path never holds a half-written
//   picture; a file that drain() reports written is complete at its path.
// - Memory stays flat: at most maxInFlight() frames, and frames costing at
//   most maxBytesInFlight() bytes, are held (queued or being written) at any
//   time; submit() waits for room. A frame's cost is its pixels plus the
//   work area its format's encoder needs (ImageFormat::workBytesPerPixel, and
//   a copy laid over the background for a frame with alpha), so
//   many cores or large frames do not multiply the memory used. A frame that
//   costs more than the whole budget is written alone. Making a pool also
//   keeps freed large buffers for reuse (LargeBuffers.h), as a run frees
//   several megabytes per frame.
// - When writes fail, drain() returns the failure of the earliest frame in
//   submission order, whatever order the failures happened in. Every frame
//   before it has been written. Frames after it that were not started yet
//   are not written; some that were already under way may have been.
// - After a failure submit() refuses further frames, so the caller ends the
//   run where a one-at-a-time loop would have ended it.
// - Where the system will not start as many threads as asked (a process
//   limit, a memory cap), the pool runs on those that started; when none
//   starts, the constructor throws std::system_error saying so.
//
// A caller that must stay responsive while it waits (a window answering its
// desktop) gives the pool something to run between short waits:
//   pool.setWhileWaiting([] { processEvents(); }, std::chrono::milliseconds(50));
//
// One thread submits and drains; the counters may be read from any thread.
// drain() ends a run: the pool then takes frames of a new run.

#include "media/FrameBits.h"
#include "media/MediaError.h"
#include "media/image/ImageFormats.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace strovane {

class FrameWriterPool {
public:
    // What writes one picture: by default the format's operation of ImageFile.
    using WriteFunction = std::function<void(const FrameBits&, const std::string& path, const ImageFormat&)>;

    // The budget of frame bytes held when none is given: room for every
    // worker of a 16-core machine at 1080p, while 4K and larger frames, or
    // many cores, trade parallel writes for memory.
    static constexpr std::size_t DefaultBytesInFlight = 128u << 20;

    // workers 0: one per core. maxInFlight 0: twice the workers, enough to
    // keep every worker busy while the next frame is decoded.
    // maxBytesInFlight 0: DefaultBytesInFlight.
    explicit FrameWriterPool(int workers = 0, int maxInFlight = 0, std::size_t maxBytesInFlight = 0);
    FrameWriterPool(WriteFunction write, int workers, int maxInFlight, std::size_t maxBytesInFlight = 0);
    // Abandons writes not yet started and waits for those under way.
    ~FrameWriterPool();
    FrameWriterPool(const FrameWriterPool&) = delete;
    FrameWriterPool& operator=(const FrameWriterPool&) = delete;

    // Runs `hook` on the submitting thread every `every` for as long as
    // submit() or drain() wait. The hook must not submit or drain itself.
    void setWhileWaiting(std::function<void()> hook, std::chrono::milliseconds every);

    // Queues the frame to be written at path in format; waits while
    // maxInFlight() frames are held. Returns false, writing nothing, once a
    // write of this run has failed. The frame is shared, not copied.
    bool submit(FrameBits frame, std::string path, const ImageFormat& format);

    struct Run {
        int written = 0;                      // files written
        int peakInFlight = 0;                 // the most frames held at once
        std::size_t peakBytesInFlight = 0;    // the highest cost of the frames held at once
        std::optional<MediaError> firstError; // the failure of the earliest frame, if any failed
    };
    // Waits until every frame submitted in this run is written or abandoned,
    // tells how the run went and starts a new one.
    Run drain();

    bool failed() const;      // a write of this run has failed
    int written() const;      // files written in this run
    int inFlight() const;     // frames held now
    int peakInFlight() const; // the most frames held at once in this run
    int workers() const noexcept { return static_cast<int>(m_threads.size()); }
    int maxInFlight() const noexcept { return m_maxInFlight; }
    std::size_t maxBytesInFlight() const noexcept { return m_maxBytesInFlight; }
    // What holding the frame until it is written costs in bytes.
    static std::size_t costOf(const FrameBits& frame, const ImageFormat& format);

private:
    struct Job {
        std::uint64_t sequence;
        FrameBits frame;
        std::string path;
        const ImageFormat* format;
        std::size_t cost;
    };

    enum class Outcome { Written, Failed, Abandoned };

    void startWorkers(int workers);
    // Waits on m_jobDone until ready() holds, running the waiting hook between
    // slices when one is set.
    template <class Ready> void waitUntil(std::unique_lock<std::mutex>& lock, Ready ready);
    void work();
    void finish(const Job& job, Outcome outcome, std::optional<MediaError> error);

    const WriteFunction m_write;
    const int m_maxInFlight;
    const std::size_t m_maxBytesInFlight;
    mutable std::mutex m_mutex;
    std::condition_variable m_jobReady; // a job was queued, or the pool is closing
    std::condition_variable m_jobDone;  // a job left the pool
    std::deque<Job> m_queue;
    std::uint64_t m_nextSequence = 0;
    int m_inFlight = 0;
    int m_peakInFlight = 0;
    std::size_t m_bytesInFlight = 0;
    std::size_t m_peakBytesInFlight = 0;
    int m_written = 0;
    std::optional<std::uint64_t> m_failedSequence; // earliest failed frame of this run
    std::optional<MediaError> m_failure;
    bool m_closing = false;
    std::function<void()> m_whileWaiting;
    std::chrono::milliseconds m_waitSlice{0};
    std::vector<std::jthread> m_threads;
};

} // namespace strovane
