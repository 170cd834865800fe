#pragma once
// The video file component: opens one local video file and yields its frames
// one at a time, in presentation order, as FrameBits. Built on FFmpeg.
//
// Operation names follow the program's design. Frames are numbered from 1,
// in the order the decoder presents them from the start of the file;
// times are milliseconds with the first frame at 0, in 64 bits (a time-lapse
// of a frame a day passes 2^31 ms within a month). Every failure throws
// MediaError naming the file and the reason.
//
// Opening a file starts a pass over all of it on a thread of its own (the
// count pass: frame count, times, keyframes). Only the operations that say so
// wait for it; the rest answer from what opening found. A VideoFile is used
// from one thread at a time.

#include "media/FrameBits.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

struct AVFrame;

namespace strovane {

// How the pictures GetFrameBits yields are made from the decoded frames.
struct PictureOptions {
    // Scaled to the shape the video is shown in (see PixelAspect): the
    // width changes, the rows stay.
    bool squarePixels = false;
    // Frames flagged interlaced are deinterlaced (bwdif, one picture per
    // frame, the field order each frame carries); frames flagged progressive
    // are kept as they are. Numbers and times do not change, and a seek
    // yields the same picture for a frame as reading on to it does.
    bool deinterlace = false;
    // Pictures of a stream with alpha are RGBA (straight alpha), unless the
    // picture is opaque all over; without, they are RGB, whatever the stream
    // carries.
    bool keepAlpha = true;
    // 16 bits per sample (Rgb48, Rgba64) from the decoded samples, for
    // sources of more than 8 bits; 8 bits per sample otherwise.
    bool deep = false;
    // HDR frames (PQ or HLG) are tone-mapped to SDR BT.709; false: converted as stored.
    bool toneMapHdr = true;
};

// A frame ReadFrame read, not yet made into a picture: it keeps the decoded
// pixels (shared, not copied) until MakePicture makes the picture or it is
// let go, so a frame that is not wanted costs no conversion. Made into a
// picture by the file that read it, while it is still open.
class DecodedFrame {
public:
    explicit operator bool() const noexcept { return m_frame != nullptr; }
    // The pixels as decoded (and deinterlaced), before tone mapping, scaling
    // or turning upright: for a stage that judges frames without pictures.
    const AVFrame* decoded() const noexcept { return m_frame.get(); }

private:
    friend class VideoFile;
    std::shared_ptr<const AVFrame> m_frame;
};

class VideoFile {
public:
    VideoFile();
    ~VideoFile();
    VideoFile(const VideoFile&) = delete;
    VideoFile& operator=(const VideoFile&) = delete;

    // True when the file opens and its first frame decodes (for a file with
    // audio only: when its first audio packet can be read). Never throws.
    // What it opened is kept for this object's next Open, and for nothing
    // else: another VideoFile opening the file opens it itself.
    bool CheckFile(const std::string& path);

    // Makes the file current (closing any earlier one); the next GetFrameBits
    // yields frame 1. Right after CheckFile of the same file, unchanged since,
    // it takes over what the check opened. Throws MediaError.
    void Open(const std::string& path);
    // Closes the file (and lets go of what CheckFile kept). The count pass
    // over it stops unless another open file wants it; Close never waits
    // for it, nor does the destructor.
    void Close();
    bool IsOpen() const;

    // Once *stop holds true, whatever waits on the file (opening it, reading
    // it) gives up at once with MediaError "stopped", as it does at its
    // deadline. Kept for every file opened after; nullptr: none. Waiting for
    // the count pass gives up so too, and while *stop holds true this file no
    // longer keeps the pass going (it starts again when waited for later).
    // *stop must outlive its use here.
    void SetStopFlag(const std::atomic<bool>* stop);
    // Kept for every file opened after (by Open: CheckFile ignores them).
    // The default: the stored pixels, as decoded.
    void SetPictureOptions(PictureOptions options) { m_pictures = options; }
    // For a caller whose first move is a seek (one picture from the middle
    // of a file): Open then leaves frame 1 undecoded where frames are named
    // by their own times, and the first frame decoded, wherever the seek
    // lands, proves that the file decodes and gives the picture's size,
    // shape and orientation. FrameWidth, FrameHeight and PixelAspect are
    // known once a frame has been read. A file none of whose frames decode
    // fails at that first read (or FrameCount, where it counts none) with
    // the message Open would have given.
    // Kept for every file opened after (by Open: CheckFile decodes frame 1).
    void SetSeekFirst(bool on) { m_seekFirst = on; }
    // For a caller that wants the frame count (or a seek) at once, not while
    // it shows frame 1: where the count pass needs only the file's sample
    // table (MP4, QuickTime), Open reads it from the demuxer it opened, on
    // the caller's thread, instead of opening the file again for the pass.
    // Elsewhere the pass runs beside as always. Kept for every file opened
    // after (by Open).
    void SetCountFirst(bool on) { m_countFirst = on; }

    // The next frame, or an empty buffer after the last frame (and for a file
    // without video). Never waits for the count pass: until it is in, frames
    // read on from frame 1 are counted as they come. (Only in a file that
    // lost frames to damage mid-way may the numbers then differ from the
    // ones the pass would have given.)
    FrameBits GetFrameBits();
    // GetFrameBits in two steps: ReadFrame moves on to the next frame as it
    // does (numbers, times and the Current... operations as after it), an
    // empty DecodedFrame after the last; MakePicture makes the picture of a
    // frame read, as GetFrameBits would have (an empty one for an empty
    // DecodedFrame). Frames may be made out of turn or not at all, but in
    // the order they were read.
    DecodedFrame ReadFrame();
    FrameBits MakePicture(const DecodedFrame& frame);
    // While on, reading on yields only the frames the decoder can make on
    // their own (the keyframes, and for some codecs other intra pictures);
    // the others are not decoded at all. Numbers, times and pictures are
    // those reading every frame gives, so it is turned on only where frames
    // are named by their own times and not deinterlaced (such a picture is
    // made from its neighbours too): returns whether it is on. Turning it
    // off mid-way seeks to the frame after the last one yielded, so that
    // reading on and seeking go on as before. Waits for the count pass.
    // Turn it off before seeking. Off again for each file opened.
    bool ReadKeyframesOnly(bool on);

    // The next GetFrameBits yields the frame whose display interval contains ms.
    // Waits for the count pass (it needs the times and keyframes).
    void Seek(std::int64_t ms);
    // The next GetFrameBits yields frame k (the last frame when k is past the
    // end; the one before k where k itself did not decode). Waits for the
    // count pass (it needs the count and keyframes).
    void SeekFrame(int k);
    // The number of the last keyframe at or before frame k, where a seek
    // starts decoding: showing it costs one picture's decoding, which is
    // what a view wants while the user drags through the video. 1 where the
    // index knows none. Waits for the count pass.
    int KeyframeAtOrBefore(int k);
    // What the decoder was given since the last seek started it afresh (or
    // since the file was opened): how many packets, and the earliest of
    // their stream times, as CurrentTimestamp gives them (INT64_MIN where
    // none carried one). Tells where a seek landed and what it cost.
    struct DecodedSinceSeek {
        int packets = 0;
        std::int64_t earliestTimestamp = INT64_MIN;
    };
    DecodedSinceSeek DecodedSinceLastSeek() const;

    bool HasVideo() const;
    bool HasAudio() const;
    int FrameWidth() const; // upright size
    int FrameHeight() const;
    // The shape of one pixel of the upright picture, width over height: 1 for
    // square pixels, 16/11 for a PAL DVD shown at 4:3 stretched to 16:9, and
    // so on. Pictures keep their stored pixels unless PictureOptions ask for
    // square ones; a view that shows the frame in its display shape applies
    // this. 1 when unknown.
    double PixelAspect() const;
    // Exact: what one pass over the file finds, corrected by what decodes
    // once the frames have been read to the end from frame 1. Waits for the
    // count pass (use KnownFrameCount or WhenFrameCountKnown not to).
    int FrameCount();
    // FrameCount where it is known without waiting (the count pass is in, or
    // the frames were read to the end from frame 1); nullopt while the pass
    // runs. 0 without video.
    std::optional<int> KnownFrameCount() const;
    // Calls known once with what FrameCount gives: at once where it is known,
    // else on the count pass's thread as the pass finishes (a caller that
    // must act on its own thread posts it there). Not called when the pass
    // fails or the file is closed first. (A call the pass's thread has
    // already taken up as Close runs may still come just after it returns:
    // the caller checks, on its own thread, that the file is still the one
    // it asked about.)
    void WhenFrameCountKnown(std::function<void(int)> known);
    // The frames the container's own index lists, less empty entries and
    // samples an edit list trims; without such an index, the count its header
    // states (0 when it states none). More than the
    // frames read from the start means frames were lost to damage. Waits for
    // the count pass (whose demuxer lists them).
    int DeclaredFrameCount() const;
    // The frames the file's indexes list: FrameCount before any was read,
    // or DeclaredFrameCount where that is more (frames lost to a cut or to
    // damage are listed, but never come). Waits for the count pass, as do
    // ListedFrameAt and ListedDuration.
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
    // ms. Never waits: the container's figure until the count pass is in,
    // then checked against the frames' own times (which win where the
    // container keeps none, guesses, or disagrees).
    std::int64_t VideoDuration() const;
    // ms of the frame last yielded: by the index's times once the count pass
    // is in, by the frame's own time before. Never waits.
    std::int64_t CurrentTime() const;
    int CurrentFrame() const; // number of the frame last yielded (1-based; 0 before the first)
    // The stream's own time of the frame last yielded, in the stream's time
    // base (counted on from the frame before where the frame carries none).
    std::int64_t CurrentTimestamp() const;
    // The decoder marks the frame last yielded as a keyframe.
    bool CurrentIsKeyframe() const;
    // These and the audio properties never wait for the count pass.
    // Frames per second: the stream's rate, except where that is only the
    // tick of the stream's clock (GIF, ASF: frames timed one by one) and the
    // frames come clearly less often: then their average, the count pass's
    // frames over VideoDuration once it is in.
    double FrameRate() const;
    // bit/s: the stream's stored rate, else its size over its length once the
    // count pass is in (0 until then).
    int VideoBitrate() const;
    std::string VideoCodecName() const;
    // "HDR (PQ)" or "HDR (HLG)" for a stream whose transfer is either; ""
    // for any other (SDR) stream.
    std::string VideoDynamicRange() const;
    // The colour primaries the stream is tagged with ("BT.2020", "BT.709",
    // "Display P3", ...); "" where untagged.
    std::string VideoPrimaries() const;

    int AudioFormatTag() const; // WAVE format tag, 0 when none exists
    int AudioChannels() const;
    int AudioFrequency() const;         // Hz
    int AudioBitrate() const;           // kbps
    std::int64_t AudioDuration() const; // ms
    int AudioSamplesCount() const;
    std::string AudioCodecName() const;

    const std::string& path() const;

private:
    double averageFrameRate() const; // 0 when unknown

    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::unique_ptr<Impl> m_checked; // what CheckFile opened, for this object's next Open
    const std::atomic<bool>* m_stop = nullptr;
    PictureOptions m_pictures;
    bool m_seekFirst = false;
    bool m_countFirst = false;
};

} // namespace strovane
