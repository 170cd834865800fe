#pragma once
// What the export part may do with the preview: read the frame on screen,
// move through the video as the design's runs do, and show the frames a run
// extracts on its own. The preview implements it; the exports see nothing
// else of it.

#include "media/FrameBits.h"

#include <cstdint>

namespace strovane {

class PreviewFace {
public:
    // Whether a video is open: without one, the frame on screen belongs to no
    // video and nothing may be written in its name.
    virtual bool videoOpen() const = 0;
    // The frame on screen and its number, as the video component numbers it.
    virtual const FrameBits& currentFrame() const = 0;
    virtual int currentFrameNumber() const = 0;

    // Sets the slider from code and seeks there (0: back to the first frame).
    virtual void moveSlider(int value) = 0;
    // Whether the slider stands at its end.
    virtual bool sliderAtEnd() const = 0;
    // The next-frame step: shows the next frame and moves the slider to match.
    virtual void stepFrame() = 0;
    // The stop button's handler: controls back to idle, rewinds, and asks the
    // running timer to end itself on its next tick.
    virtual void stop() = 0;
    virtual bool stopRequested() const = 0;
    virtual void setStopRequested(bool requested) = 0;
    // Stops the playback timer, leaving the frame on screen.
    virtual void pausePlayback() = 0;

    // Shows a frame that a run on another thread reached, with its number
    // and time, and moves the slider to match without seeking: the preview's
    // own position stays where it was.
    virtual void followFrame(const FrameBits& frame, int number, std::int64_t timeMs) = 0;
    // The frame count label, as a run counted the frames that decode.
    virtual void showFrameCount(int count) = 0;

protected:
    ~PreviewFace() = default;
};

} // namespace strovane
