/*
 * Draws one progress line on stderr, redrawn in place by a carriage return and an
 * erase-to-end-of-line escape. update draws at most once per 100 ms, except when done reaches the
 * total. finish, also run by the destructor, wipes the line only when one was drawn.
 */
#include "cli/ProgressBar.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace strovane::cli {

// Nothing is drawn unless it is asked for and stderr is a terminal, so redirected output gets no
// escapes.
ProgressBar::ProgressBar(int total, bool wanted)
    : m_total(total), m_shown(wanted && ::isatty(STDERR_FILENO) != 0),
      m_start(std::chrono::steady_clock::now()) {}

ProgressBar::~ProgressBar() {
    finish();
}

std::string ProgressBar::line(int done, int total, double seconds, int width) {
    // Example: done 50, total 200, 10 seconds, width 30. share is 0.25 and filled is 7. fps is
    // 5.0, and left is 150/5 rounded, 30 s. The tail reads " 50/200 frames  5.0 fps  0:30 left".
    const double share = total > 0 ? std::clamp(static_cast<double>(done) / total, 0.0, 1.0) : 0.0;
    const int filled = static_cast<int>(share * width);
    const double fps = seconds > 0 ? done / seconds : 0.0;
    char tail[96];
    // No time left is shown before a rate is known, or once done reaches the total.
    if (fps > 0 && total > done) {
        const int left = static_cast<int>((total - done) / fps + 0.5);
        std::snprintf(tail, sizeof tail, " %d/%d frames  %.1f fps  %d:%02d left", done, total, fps, left / 60,
                      left % 60);
    } else {
        std::snprintf(tail, sizeof tail, " %d/%d frames  %.1f fps", done, total, fps);
    }
    return "[" + std::string(static_cast<std::size_t>(filled), '#') +
           std::string(static_cast<std::size_t>(width - filled), ' ') + "]" + tail;
}

void ProgressBar::update(int done) {
    if (!m_shown)
        return;
    const auto now = std::chrono::steady_clock::now();
    // Drawing every frame would cost more than some encoders.
    if (m_drawn && now - m_lastDraw < std::chrono::milliseconds(100) && done < m_total)
        return;
    m_lastDraw = now;
    const double seconds = std::chrono::duration<double>(now - m_start).count();
    std::fprintf(stderr, "\r%s\x1b[K", line(done, m_total, seconds, 30).c_str());
    std::fflush(stderr);
    m_drawn = true;
}

void ProgressBar::finish() {
    if (m_drawn) {
        std::fprintf(stderr, "\r\x1b[K");
        std::fflush(stderr);
        m_drawn = false;
    }
}

} // namespace strovane::cli
