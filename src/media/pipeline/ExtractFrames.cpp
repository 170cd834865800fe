#include "media/pipeline/ExtractFrames.h"

#include "media/pipeline/LargeBuffers.h"

#include <stdexcept>

namespace strovane {

ExtractResult extractFrames(VideoFile& video, const ExtractOptions& options) {
    FrameWriterPool pool(options.workers, options.maxInFlight);
    return extractFrames(video, options, pool);
}

ExtractResult extractFrames(VideoFile& video, const ExtractOptions& options, FrameWriterPool& pool) {
    if (options.format == nullptr || !options.fileFor)
        throw std::invalid_argument("extractFrames needs a picture format and a file name for each frame");
    ExtractResult result;
    try {
        for (;;) {
            if (options.cancelled != nullptr && options.cancelled->load()) {
                result.cancelled = true;
                break;
            }
            FrameBits bits;
            try {
                bits = video.GetFrameBits();
            } catch (const MediaError& e) {
                result.readError = e;
                break;
            }
            if (bits.empty())
                break;
            ++result.framesRead;
            std::string file = options.fileFor(video.CurrentFrame());
            // A refused frame means an earlier one failed: reading on is wasted.
            if (!file.empty() && !pool.submit(std::move(bits), std::move(file), *options.format))
                break;
            if (options.progress)
                options.progress(result.framesRead);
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
