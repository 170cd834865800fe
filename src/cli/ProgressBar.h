#pragma once
// A one-line progress bar on stderr: frames done of total, frames per second
// and the time left. Shown only when stderr is a terminal.

#include <chrono>
#include <string>

namespace strovane::cli {

class ProgressBar {
public:
    ProgressBar(int total, bool wanted);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void update(int done);
    void finish(); // clears the line

    // The line as drawn, for a given state; exposed for tests.
    static std::string line(int done, int total, double seconds, int width);

private:
    int m_total;
    bool m_shown;
    bool m_drawn = false;
    std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::time_point m_lastDraw;
};

} // namespace strovane::cli
