#pragma once
// The state behind VideoFile, shared by its operation files.

#include "media/video/DeinterlaceFilter.h"
#include "media/video/FfmpegPtr.h"
#include "media/video/FrameConverter.h"
#include "media/video/FrameIndex.h"
#include "media/video/FrameIndexCache.h"
#include "media/video/InputFile.h"
#include "media/video/StreamDecoder.h"
#include "media/video/ToneMapFilter.h"
#include "media/video/VideoFile.h"

#include <atomic>
#include <deque>
#include <memory>
#include <string>

namespace strovane {

struct VideoFile::Impl {
    // A decoded frame and its number (0 while not known).
    struct Decoded {
        ff::FramePtr frame;
        int number = 0;
        explicit operator bool() const noexcept { return frame != nullptr; }
    };

    std::string path;
    ff::FileIdentity identity;               // of the file as it was when opening began
    const std::atomic<bool>* stop = nullptr; // see SetStopFlag
    std::unique_ptr<ff::InputFile> input;
    std::unique_ptr<ff::StreamDecoder> decoder; // null without a video track
    std::unique_ptr<ff::FrameConverter> converter;

    std::deque<Decoded> pending;                        // decoded, not yet yielded, in order
    Decoded last;                                       // the frame last yielded, for a seek back to it
    ff::FrameIndexClaim indexPass;                      // this file's claim on the count pass
    std::shared_ptr<const ff::FrameIndex> index;        // the pass's result, once taken
    ff::FrameNaming naming = ff::FrameNaming::Counting; // the index's, until its times prove wrong

    AVRational timeBase{1, 1};
    std::int64_t firstTime = 0;                    // frame 1's time as the decoder gives it
    std::int64_t lastDecodedTime = AV_NOPTS_VALUE; // for frames that carry no time
    int lastDecodedNumber = 0;                     // -1: not known (after a seek, until a frame is named)
    ff::FrameIndex::Keyframe anchor;               // the keyframe the last seek went to
    int keyframesToPass = -1; // after a seek by bytes, before anchor comes out; -1 after one by time
    int currentFrame = 0;
    bool ended = false;
    bool movedSinceYield = false; // a seek since the frame last yielded
    // Frames yielded from frame 1 to the end without a seek; 0 before such a
    // run. Shared with WhenFrameCountKnown's call, made on the pass's thread.
    std::shared_ptr<std::atomic<int>> countSeen = std::make_shared<std::atomic<int>>(0);
    bool fromStart = true;
    bool keyframesOnly = false; // see ReadKeyframesOnly
    int decodeErrorsBefore = 0; // of decoders replaced since the file was opened
    int width = 0;              // upright size of frame 1
    int height = 0;
    double pixelAspect = 1;  // of the upright picture
    PictureOptions pictures; // as Open was given them
    // Opened without decoding frame 1 (SetSeekFirst): the first frame read
    // stands in for it (see adoptFirst), unless frames are named by
    // counting from it (settleFirst).
    bool firstUndecoded = false;

    // Deinterlacing (see PictureOptions): the filter runs over the frames in
    // the order they are yielded, one frame ahead of them.
    bool deinterlace = false;
    std::unique_ptr<ff::DeinterlaceFilter> deinterlacer;
    // The frame last pushed into the deinterlacer, now first in pending:
    // yielding it goes on with the same run. nullptr: a new run starts.
    const AVFrame* deinterlacerLast = nullptr;
    Decoded before;          // after a seek: the frame decoded before the next one, for a new run
    int undeinterlaced = -1; // a pixel format bwdif takes no pictures of

    // Tone mapping (see PictureOptions): picture by picture, after the
    // deinterlacer, so a seek needs nothing of it.
    bool toneMap = false;
    bool deep = false; // the mapped pictures keep 16 bits per sample
    std::unique_ptr<ff::ToneMapFilter> toneMapper;

    const AVStream* videoStream() const {
        return decoder ? input->context()->streams[input->videoStream()] : nullptr;
    }
    const AVStream* audioStream() const {
        return input && input->audioStream() >= 0 ? input->context()->streams[input->audioStream()] : nullptr;
    }

    // Opens path as Open does (the count pass claimed; frame 1 decoded
    // unless seekFirst, see SetSeekFirst; countFirst, see SetCountFirst).
    static std::unique_ptr<Impl> open(const std::string& path, const std::atomic<bool>* stop,
                                      bool seekFirst = false, bool countFirst = false);
    // The size, shape and orientation of the pictures, from the first frame
    // decoded, and the picture options applied to them.
    void adoptFirst(const AVFrame& first);
    void applyPictures();
    // Opened without frame 1 decoded: where frames are not named by their
    // own times, frame 1 names them (its time starts the clock), so it is
    // decoded now, as Open would have. Before a seek.
    void settleFirst();
    // Throws the failure of a file no frame of which decodes.
    [[noreturn]] void failUndecodable() const;
    void openDecoder(); // a new input and decoder at the start of the file
    Decoded takeNext();
    // Waits for the count pass where it has not finished.
    const ff::FrameIndex& ensureIndex();
    // The index where the count pass has finished, else nullptr: never waits.
    // (The const one leaves the index to be taken up later.)
    const ff::FrameIndex* readyIndex();
    std::shared_ptr<const ff::FrameIndex> knownIndex() const { return index ? index : indexPass.ready(); }
    std::int64_t frameDuration() const; // in timeBase, at least 1
    // The index's time ms after frame 1 (the index must hold times).
    std::int64_t indexTimeAt(std::int64_t ms);
    // When listed frame k is shown, in timeBase (see ListedFrameAt).
    std::int64_t listedTime(int k);
    // Where listed frame listed, the last, ends, in timeBase.
    std::int64_t listedEnd(int listed);

    enum class Landing { Found, TooLate };
    Landing decodeForward(int target, Decoded held);
    void seekTo(int target);
    void seekFrame(int target);
    // seekFrame, keeping what the deinterlacer needs to make frame target's
    // picture as reading on to it would.
    void seekPicture(int target);
    // f's picture deinterlaced, or nullptr where it is to be shown as decoded.
    ff::FramePtr deinterlaced(const Decoded& f);
    // picture tone-mapped, or nullptr where it is to be converted as it is.
    ff::FramePtr toneMapped(const AVFrame& picture);
    bool seekToKeyframe(const ff::FrameIndex::Keyframe& key);
    // Where seeking can tell which frame it landed on, the last keyframe at
    // or before frame target; nullptr where it must decode from the top.
    const ff::FrameIndex::Keyframe* keyframeToSeek(int target);
    // Whether f, decoded after a seek before any frame was named, is anchor.
    bool isAnchor(const AVFrame& f);
};

} // namespace strovane
