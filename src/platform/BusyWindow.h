#pragma once
// BusyWindow: keeps a window alive while a long piece of work holds the
// user-interface thread (extracting every frame of a video).
//
//   BusyWindow busy(window);           // from here on, input to the window is dropped
//   for (each step of the work) {
//       work();
//       busy.pump();                   // repaints, moves, answers the desktop
//   }
//
// pump() lets Qt handle what is pending at most every PumpEveryMs, so the
// window repaints, can be moved, and answers the window manager's pings.
// Clicks and keys meant for the window's controls are dropped while the
// object lives instead of being queued for after the work (where a click on
// a button disabled for the run would hit it once enabled again). The skin's
// caption bar still takes them: the window can be moved, minimised and
// closed. Other windows (a question the work asks) are not affected. Timers
// given to it stop for its life and start again after it, so no tick of
// theirs runs in the middle of the work.

#include <QElapsedTimer>
#include <QObject>
#include <functional>
#include <initializer_list>
#include <vector>

class QTimer;
class QWidget;

namespace strovane {

class BusyWindow : public QObject {
public:
    static constexpr int PumpEveryMs = 50;

    explicit BusyWindow(QWidget& window, std::initializer_list<QTimer*> paused = {});
    ~BusyWindow() override;
    BusyWindow(const BusyWindow&) = delete;
    BusyWindow& operator=(const BusyWindow&) = delete;

    // Handles pending events when PumpEveryMs have passed since the last time.
    void pump();
    // Handles pending events now.
    void pumpNow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool belongsToWindow(const QObject* target) const;

    QWidget* m_window;
    std::vector<QTimer*> m_paused;
    QElapsedTimer m_sincePump;
};

// Runs work on a thread of its own; should it take longer than
// BusyWindow::PumpEveryMs, the window is kept alive meanwhile as a
// BusyWindow keeps it, with the timers paused. Throws what work throws.
// Where no thread can be had, work runs here and the window waits.
void runKeepingWindowAlive(QWidget& window, std::initializer_list<QTimer*> paused,
                           const std::function<void()>& work);

} // namespace strovane
