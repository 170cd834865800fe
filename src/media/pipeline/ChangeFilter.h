#pragma once
// The selection by what the frames show: scene cuts (the first frame of
// each shot) or the frames that are not duplicates of the last one kept.
// Both judge the small grey copy of each frame offered (GreyCopy), so a
// frame that is not kept is never made into a picture.
//
// Scene change score, 0 to 100: d, the mean absolute difference between a
// frame's grey copy and the one offered before it, in percent of full scale,
// less the part of it the frame before already showed: min(d, |d - d'|), d'
// being that frame's own difference from its predecessor. Steady motion and
// noise give every frame of a shot much the same d, so they cancel; a cut
// is a sudden rise. (The second frame offered, having no d', scores d.)
//
// Duplicate difference, 0 to 255: the largest difference of any pixel of
// the grey copy from the last frame kept's, in levels of 255. A frame is a
// duplicate when it is no more than the threshold: a small object that
// moves shows in a few pixels, which a mean would average away.

#include "media/pipeline/GreyCopy.h"

#include <optional>

struct AVFrame;

namespace strovane {

class ChangeFilter {
public:
    enum class Mode { SceneCuts, SkipDuplicates };
    // Tuned on test pictures spliced into shots, 160x120: cuts score 23 to
    // 43, frames within a shot, moving, zooming or noisy, below 2.5.
    static constexpr double DefaultSceneThreshold = 10;
    // On the same kind of picture, a still coded lossily with a keyframe
    // every 8 frames repeats within 23 levels; a square of 8 pixels moving
    // 3 a frame changes some pixel by 42 and more.
    static constexpr int DefaultDuplicateThreshold = 32;
    ChangeFilter(Mode mode, double threshold) : m_mode(mode), m_threshold(threshold) {}

    struct Verdict {
        bool keep = false;
        // The score the frame was kept by; none for the first frame, which
        // is kept for being first.
        std::optional<double> score;
    };
    // Frames are offered in order; throws std::runtime_error for a frame
    // no grey copy can be made of.
    Verdict offer(const AVFrame& frame);

    static double sceneDifference(const GreyPicture& a, const GreyPicture& b);
    static int largestDifference(const GreyPicture& a, const GreyPicture& b);

private:
    Mode m_mode;
    double m_threshold;
    GreyCopy m_copy;
    GreyPicture m_current;
    GreyPicture m_reference; // the frame before (scene cuts), the last one kept (duplicates)
    bool m_started = false;
    std::optional<double> m_lastDifference; // d of the frame before
};

} // namespace strovane
