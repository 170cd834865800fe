/*
 * Keeps a window responsive while long work holds the user-interface thread. The constructor stops
 * the given timers and installs an application-wide event filter. pump and pumpNow let Qt process
 * pending events. The destructor removes the filter and restarts the timers it stopped. While the
 * object lives, user input aimed at the watched window is swallowed, except input inside a
 * SkinCaption. runKeepingWindowAlive runs the work on its own thread and makes a BusyWindow only
 * if the work outlasts one pump slice.
 */
#include "platform/BusyWindow.h"

#include "platform/SkinCaption.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <future>
#include <system_error>

namespace strovane {

namespace {

bool isUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

} // namespace

BusyWindow::BusyWindow(QWidget& window, std::initializer_list<QTimer*> paused) : m_window(&window) {
    // Only running timers are stopped and remembered, so the destructor never starts a timer that
    // was idle before.
    for (QTimer* timer : paused)
        if (timer->isActive()) {
            timer->stop();
            m_paused.push_back(timer);
        }
    qApp->installEventFilter(this);
    m_sincePump.start();
}

BusyWindow::~BusyWindow() {
    qApp->removeEventFilter(this);
    for (QTimer* timer : m_paused)
        timer->start();
}

void BusyWindow::pump() {
    if (m_sincePump.elapsed() >= PumpEveryMs)
        pumpNow();
}

void BusyWindow::pumpNow() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    m_sincePump.restart();
}

bool BusyWindow::belongsToWindow(const QObject* target) const {
    // A shortcut's event goes to the shortcut object, owned by a widget.
    const QWidget* widget = nullptr;
    // Climbs parents to the first widget, so an event sent to a shortcut object is judged by the
    // widget owning it.
    for (const QObject* object = target; object != nullptr && widget == nullptr; object = object->parent())
        widget = qobject_cast<const QWidget*>(object);
    if (widget == nullptr || widget->window() != m_window)
        return false;
    // Any SkinCaption ancestor lets the input through, keeping the caption's move, minimise and
    // close working.
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget())
        if (qobject_cast<const SkinCaption*>(w) != nullptr)
            return false;
    return true;
}

bool BusyWindow::eventFilter(QObject* watched, QEvent* event) {
    if (isUserInput(event->type()) && belongsToWindow(watched)) {
        event->accept(); // taken: not handed on, and not kept for later
        return true;
    }
    return false;
}

void runKeepingWindowAlive(QWidget& window, std::initializer_list<QTimer*> paused,
                           const std::function<void()>& work) {
    std::future<void> done;
    try {
        // With launch::async, std::async throws system_error when no thread can be started; the
        // work then runs here synchronously, with no pumping.
        done = std::async(std::launch::async, work);
    } catch (const std::system_error&) {
        work();
        return;
    }
    const std::chrono::milliseconds slice(BusyWindow::PumpEveryMs);
    // Work done within the first slice never creates a BusyWindow: no timers pause and no filter
    // is installed.
    if (done.wait_for(slice) != std::future_status::ready) {
        BusyWindow busy(window, paused);
        while (done.wait_for(slice) != std::future_status::ready)
            busy.pumpNow();
    }
    // get rethrows whatever work threw, after the BusyWindow is gone and its timers have
    // restarted.
    done.get();
}

} // namespace strovane
