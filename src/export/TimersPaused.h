#pragma once
// While the window handles events in the middle of an export, a tick of the
// playback or play-and-save timer would step the preview under it: the
// timers that run are stopped for the scope and started again after it.

#include <QTimer>
#include <initializer_list>
#include <vector>

namespace strovane {

class TimersPaused {
public:
    explicit TimersPaused(std::initializer_list<QTimer*> timers) {
        for (QTimer* timer : timers)
            if (timer->isActive()) {
                timer->stop();
                m_paused.push_back(timer);
            }
    }
    ~TimersPaused() {
        for (QTimer* timer : m_paused)
            timer->start();
    }
    TimersPaused(const TimersPaused&) = delete;
    TimersPaused& operator=(const TimersPaused&) = delete;

private:
    std::vector<QTimer*> m_paused;
};

} // namespace strovane
