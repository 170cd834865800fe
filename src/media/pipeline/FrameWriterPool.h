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
// - Memory stays flat: at most maxInFlight() frames are held (queued or being
//   written) at any time; submit() waits for room. Making a pool also keeps
//   freed large buffers for reuse (LargeBuffers.h), as a run frees several
//   megabytes per frame.
// - When writes fail, drain() returns the failure of the earliest frame in
//   submission order, whatever order the failures happened in. Every frame
//   before it has been written. Frames after it that were not started yet
//   are not written; some that were already under way may have been.
// - After a failure submit() refuses further frames, so the caller ends the
//   run where a one-at-a-time loop would have ended it.
//
// One thread submits and drains; the counters may be read from any thread.
// drain() ends a run: the pool then takes frames of a new run.

#include "media/FrameBits.h"
#include "media/MediaError.h"
#include "media/image/ImageFormats.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace strovane {

class FrameWriterPool {
public:
    // workers 0: two more than cores, as each write waits for the disk a
    // while. maxInFlight 0: twice the workers, enough to
    // keep every worker busy while the next frame is decoded.
    explicit FrameWriterPool(int workers = 0, int maxInFlight = 0);
    // Abandons writes not yet started and waits for those under way.
    ~FrameWriterPool();
    FrameWriterPool(const FrameWriterPool&) = delete;
    FrameWriterPool& operator=(const FrameWriterPool&) = delete;

    // Queues the frame to be written at path in format; waits while
    // maxInFlight() frames are held. Returns false, writing nothing, once a
    // write of this run has failed. The frame is shared, not copied.
    bool submit(FrameBits frame, std::string path, const ImageFormat& format);

    struct Run {
        int written = 0;                      // files written
        int peakInFlight = 0;                 // the most frames held at once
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

private:
    struct Job {
        std::uint64_t sequence;
        FrameBits frame;
        std::string path;
        const ImageFormat* format;
    };

    enum class Outcome { Written, Failed, Abandoned };

    void work();
    void finish(std::uint64_t sequence, Outcome outcome, std::optional<MediaError> error);

    const int m_maxInFlight;
    mutable std::mutex m_mutex;
    std::condition_variable m_jobReady; // a job was queued, or the pool is closing
    std::condition_variable m_jobDone;  // a job left the pool
    std::deque<Job> m_queue;
    std::uint64_t m_nextSequence = 0;
    int m_inFlight = 0;
    int m_peakInFlight = 0;
    int m_written = 0;
    std::optional<std::uint64_t> m_failedSequence; // earliest failed frame of this run
    std::optional<MediaError> m_failure;
    bool m_closing = false;
    std::vector<std::jthread> m_threads;
};

} // namespace strovane
