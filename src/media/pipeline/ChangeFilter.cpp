/*
 * Judges each offered frame by its grey copy against a reference and says whether to keep it.
 * offer makes the copy into m_current, then either compares it with the last frame kept, swapping
 * only on a keep, or scores the scene change and always swaps, so the reference is the frame
 * before. The state carries from call to call, so frames must come in stream order.
 */
#include "media/pipeline/ChangeFilter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace strovane {

double ChangeFilter::sceneDifference(const GreyPicture& a, const GreyPicture& b) {
    // Pictures of another size (the stream changed size) are another scene.
    if (!a.sameSize(b) || a.pixels.empty())
        return 100;
    // Each pixel adds at most 255, so 64 bits cannot overflow.
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        sum += static_cast<std::uint64_t>(std::abs(int{a.pixels[i]} - int{b.pixels[i]}));
    // Four pixels each off by 51 sum to 204: 100 * 204 / (255 * 4) = 20.
    return 100.0 * static_cast<double>(sum) / (255.0 * static_cast<double>(a.pixels.size()));
}

int ChangeFilter::largestDifference(const GreyPicture& a, const GreyPicture& b) {
    // A size change is the full scale of 255; two empty pictures of the same size give 0.
    if (!a.sameSize(b))
        return 255;
    int largest = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        largest = std::max(largest, std::abs(int{a.pixels[i]} - int{b.pixels[i]}));
    return largest;
}

ChangeFilter::Verdict ChangeFilter::offer(const AVFrame& frame) {
    m_copy.make(frame, m_current);
    if (!m_started) {
        m_started = true;
        // The swap makes the first frame the reference and leaves m_current's buffer for the next
        // copy.
        std::swap(m_reference, m_current);
        return {true, std::nullopt};
    }
    if (m_mode == Mode::SkipDuplicates) {
        const int difference = largestDifference(m_current, m_reference);
        if (difference <= m_threshold)
            return {false, std::nullopt};
        std::swap(m_reference, m_current);
        return {true, difference};
    }
    const double d = sceneDifference(m_current, m_reference);
    // With d' 20 and d 22 the score is min(22, 2) = 2, steady change; with d' 1 and d 30 it is 29,
    // a cut.
    const double score = m_lastDifference ? std::min(d, std::abs(d - *m_lastDifference)) : d;
    m_lastDifference = d;
    // The swap comes before the threshold test, so a frame that is dropped still becomes the
    // reference.
    std::swap(m_reference, m_current);
    if (score <= m_threshold)
        return {false, std::nullopt};
    return {true, score};
}

} // namespace strovane
