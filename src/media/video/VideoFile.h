#pragma once
// The video file component: opens one local video file and yields its frames
// one at a time, in presentation order, as FrameBits. Built on FFmpeg.
//
// Operation names follow the program's design. Frames are numbered from 1,
// in the order the decoder presents them from the start of the file;
// times are milliseconds with the first frame at 0. Every failure throws
// MediaError naming the file and the reason.

#include "media/FrameBits.h"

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

    // The next frame, or an empty buffer after the last frame (and for a file
    // without video).
    FrameBits GetFrameBits();

    // The next GetFrameBits yields the frame whose display interval contains ms.
    void Seek(int ms);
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
    // Packets that failed to decode since the file was opened: the frames
    // lost to damage.
    int DecodeErrors() const;
    // Why reading stopped before the end of the file ("" when it did not).
    std::string ReadError() const;
    int VideoDuration() const; // ms
    int CurrentTime() const;   // ms of the frame last yielded
    int CurrentFrame() const;  // number of the frame last yielded (1-based; 0 before the first)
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
    int AudioFrequency() const; // Hz
    int AudioBitrate() const;   // kbps
    int AudioDuration() const;  // ms
    int AudioSamplesCount() const;
    std::string AudioCodecName() const;

    // Added to the save interval of play-and-save; frame numbers start at 1.
    int StepBase() const { return 0; }

    const std::string& path() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace strovane
