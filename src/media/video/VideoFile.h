#pragma once
// The video file component: opens one local video file and yields its frames
// one at a time, in presentation order, as FrameBits. Built on FFmpeg.
//
// Operation names follow the program's design. Frames are numbered from 1,
// in the order the decoder presents them from the start of the file;
// times are milliseconds with the first frame at 0, in 64 bits (a time-lapse
// of a frame a day passes 2^31 ms within a month). Every failure throws
// MediaError naming the file and the reason.

#include "media/FrameBits.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace strovane {

class VideoFile {
public:
    VideoFile();
    ~VideoFile();
    VideoFile(const VideoFile&) = delete;
    VideoFile& operator=(const VideoFile&) = delete;

    // True when the file opens and its first frame decodes (for a file with
    // audio only: when its first audio packet can be read). Never throws.
    bool CheckFile(const std::string& path);

    // Makes the file current (closing any earlier one); the next GetFrameBits
    // yields frame 1. Throws MediaError.
    void Open(const std::string& path);
    void Close();
    bool IsOpen() const;

    // Once *stop holds true, whatever waits on the file (opening it, reading
    // it) gives up at once with MediaError "stopped", as it does at its
    // deadline. Kept for every file opened after; nullptr: none.
    void SetStopFlag(const std::atomic<bool>* stop);

    // The next frame, or an empty buffer after the last frame (and for a file
    // without video).
    FrameBits GetFrameBits();

    // The next GetFrameBits yields the frame whose display interval contains ms.
    void Seek(std::int64_t ms);
    // The next GetFrameBits yields frame k (the last frame when k is past the
    // end; the one before k where k itself did not decode).
    void SeekFrame(int k);

    bool HasVideo() const;
    bool HasAudio() const;
    int FrameWidth() const; // upright size
    int FrameHeight() const;
    // The shape of one pixel of the upright picture, width over height: 1 for
    // square pixels, 16/11 for a PAL DVD shown at 4:3 stretched to 16:9, and
    // so on. Pictures are written with their stored pixels; only a view that
    // shows the frame in its display shape applies this. 1 when unknown.
    double PixelAspect() const;
    // Exact: what one pass over the file finds, corrected by what decodes
    // once the frames have been read to the end from frame 1.
    int FrameCount();
    // The frames the container's own index lists, less empty entries and
    // samples an edit list trims; without such an index, the count its header
    // states (0 when it states none). More than the
    // frames read from the start means frames were lost to damage.
    int DeclaredFrameCount() const;
    // The frames the file's indexes list: FrameCount before any was read,
    // or DeclaredFrameCount where that is more (frames lost to a cut or to
    // damage are listed, but never come).
    int ListedFrameCount();
    // The number of the listed frame on screen at ms: among the frames that
    // can be read, the one Seek(ms) lands on; past them, the listed frames
    // go on at the times the container gives them (else one frame time
    // apart). 0 when ms lies past the end of the last listed frame.
    int ListedFrameAt(std::int64_t ms);
    // Where the last listed frame ends, in ms: the first time ListedFrameAt
    // places past it. (VideoDuration for a file that lost no frames.)
    std::int64_t ListedDuration();
    // Packets that failed to decode since the file was opened: the frames
    // lost to damage.
    int DecodeErrors() const;
    // Why reading stopped before the end of the file ("" when it did not).
    std::string ReadError() const;
    std::int64_t VideoDuration() const; // ms
    std::int64_t CurrentTime() const;   // ms of the frame last yielded
    int CurrentFrame() const;           // number of the frame last yielded (1-based; 0 before the first)
    // The stream's own time of the frame last yielded, in the stream's time
    // base (counted on from the frame before where the frame carries none).
    std::int64_t CurrentTimestamp() const;
    // The decoder marks the frame last yielded as a keyframe.
    bool CurrentIsKeyframe() const;
    double FrameRate() const;
    int VideoBitrate() const; // bit/s
    std::string VideoCodecName() const;

    int AudioFormatTag() const; // WAVE format tag, 0 when none exists
    int AudioChannels() const;
    int AudioFrequency() const;         // Hz
    int AudioBitrate() const;           // kbps
    std::int64_t AudioDuration() const; // ms
    int AudioSamplesCount() const;
    std::string AudioCodecName() const;

    const std::string& path() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    const std::atomic<bool>* m_stop = nullptr;
};

} // namespace strovane
