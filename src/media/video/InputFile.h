#pragma once
// A video file opened for demuxing with the settings that keep FFmpeg to that
// one local file: only the "file" protocol, no demuxer that follows references
// to other files, a deadline on every blocking call, and size limits for the
// decoders that stream probing runs.

#include "media/video/FfmpegPtr.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <string>

namespace strovane::ff {

// Larger pictures are refused by every decoder we open: they would need
// gigabytes per frame and only come from damaged or hostile files.
constexpr std::int64_t MaxPixels = std::int64_t{1} << 26;

class InputFile {
public:
    // Opens path and reads its stream information. Once *stop (when given)
    // holds true, every blocking call gives up at once, as at its deadline,
    // with MediaError "stopped". Throws MediaError.
    explicit InputFile(std::string path, const std::atomic<bool>* stop = nullptr);
    // The same, giving up once stopTest answers true (it is asked from every
    // blocking call, so it must answer quickly and never throw).
    InputFile(std::string path, std::function<bool()> stopTest);
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    AVFormatContext* context() const noexcept { return m_format.get(); }
    const std::string& path() const noexcept { return m_path; }

    // The stream the frames come from (-1: none) and the first audio stream.
    int videoStream() const noexcept { return m_video; }
    int audioStream() const noexcept { return m_audio; }

    // Gives the next blocking call(s) this long before they are interrupted.
    void arm(std::chrono::milliseconds budget) noexcept {
        m_deadline = std::chrono::steady_clock::now() + budget;
    }
    bool expired() const noexcept { return std::chrono::steady_clock::now() > m_deadline; }
    bool stopped() const noexcept {
        return (m_stop != nullptr && m_stop->load()) || (m_stopTest && m_stopTest());
    }
    // Throws MediaError "stopped" once stopped(): for loops that go through
    // data already read, where no blocking call would look.
    void checkStopped() const;
    void setStopFlag(const std::atomic<bool>* stop) noexcept { m_stop = stop; }

    // Reads the next packet of the streams not discarded. Returns false at the
    // end of the file (or where a damaged file can be read no further, see
    // readError()); throws MediaError when the deadline passed.
    bool read(AVPacket* packet);
    const std::string& readError() const noexcept { return m_readError; }
    // The next packet read() gives is the file's first, as after opening:
    // nothing was read since, or a pass over the file put it back there.
    bool atStart() const noexcept { return m_atStart; }
    // For whatever moves the demuxer other than read() (a seek).
    void leaveStart() noexcept { m_atStart = false; }

private:
    static int interrupted(void* self) noexcept;
    void open();
    void chooseStreams();
    // Why a blocking call was interrupted.
    const char* interruption() const noexcept;

    std::string m_path;
    const std::atomic<bool>* m_stop = nullptr;
    std::function<bool()> m_stopTest;
    std::chrono::steady_clock::time_point m_deadline;
    std::string m_readError;
    bool m_atStart = true;
    int m_video = -1;
    int m_audio = -1;
    // Declared before m_format: the format context must go first, it reads through it.
    IoContextPtr m_io;
    FormatContextPtr m_format;
};

} // namespace strovane::ff
