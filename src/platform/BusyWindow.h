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
// closed. Other windows (a question the work asks) are not affected.

#include <QElapsedTimer>
#include <QObject>

class QWidget;

namespace strovane {

class BusyWindow : public QObject {
public:
    static constexpr int PumpEveryMs = 50;

    explicit BusyWindow(QWidget& window);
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
    QElapsedTimer m_sincePump;
};

} // namespace strovane
