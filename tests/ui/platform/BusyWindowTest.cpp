// Keeping a window alive during long work: events are handled while the
// work runs, input meant for the window is dropped and not replayed, the
// caption bar still works, paused timers do not tick, and the work's
// failure comes back to the caller.

#include "platform/BusyWindow.h"
#include "platform/SkinCaption.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <chrono>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

namespace strovane {
namespace {

using namespace std::chrono_literals;

// The test window has a caption with one element, "about", and a button below it. The counters
// record clicks that reached the button and uses of caption elements.
struct Window {
    Window() {
        widget.resize(300, 120);
        caption = new SkinCaption(&widget, 30, {{QStringLiteral("about"), QStringLiteral("About")}});
        button = new QPushButton(QStringLiteral("Extract all frames"), &widget);
        button->setGeometry(10, 50, 200, 30);
        // Every click that reaches the button is counted, so any input that gets through during
        // the work shows up in clicks.
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        QObject::connect(caption, &SkinCaption::elementActivated, [this] { ++captionUses; });
        widget.show();
    }
    QWidget widget;
    SkinCaption* caption;
    QPushButton* button;
    int clicks = 0;
    int captionUses = 0;
};

// The work only sleeps. The window must still handle events, drop input aimed at it, and hold the
// timers it was given.
TEST(BusyWindow, SlowWorkLeavesTheWindowAnsweringAndTakingNoInputWithItsTimersStill) {
    Window w;
    QTimer ticking;
    int ticks = 0;
    QObject::connect(&ticking, &QTimer::timeout, [&] { ++ticks; });
    // This 1 ms timer is one of the timers passed in to be paused during the work.
    ticking.start(1);

    // What the window does while the work runs: counted, and tried on.
    int handled = 0;
    // The starting value is -1 so that, if the probe never fired, the equality check on ticks
    // fails.
    int ticksDuringWork = -1;
    QTimer probe;
    // The first firing records the tick count and sends a click and a Space key to the button.
    // Later firings only count event-loop passes.
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (++handled == 1) {
            ticksDuringWork = ticks;
            QTest::mouseClick(w.button, Qt::LeftButton);
            QTest::keyClick(w.button, Qt::Key_Space);
        }
    });
    // A 0 ms timer fires on every event-loop pass, so handled counts how often events were
    // processed.
    probe.start(0);

    bool worked = false;
    runKeepingWindowAlive(w.widget, {&ticking}, [&] {
        std::this_thread::sleep_for(300ms);
        worked = true;
    });
    EXPECT_TRUE(worked);
    EXPECT_GT(handled, 1) << "events were handled during the work";
    // Equal counts mean the paused timer did not fire after the probe first ran.
    EXPECT_EQ(ticks, ticksDuringWork) << "the paused timer did not tick";
    EXPECT_EQ(w.clicks, 0) << "the click and the key were dropped";
    EXPECT_TRUE(ticking.isActive()) << "and it runs again after";
    // The wait lets the resumed timer fire, and lets any input that had been held back arrive.
    QTest::qWait(20);
    EXPECT_EQ(w.clicks, 0) << "nothing was kept for later";
    EXPECT_GT(ticks, ticksDuringWork);
}

// BusyWindow holds the window busy for the length of its scope. pumpNow processes pending events
// while it is held, and destroying it gives input back.
TEST(BusyWindow, TheCaptionStillWorksAndInputComesBackAfterwards) {
    Window w;
    {
        BusyWindow busy(w.widget);
        QTest::mouseClick(w.button, Qt::LeftButton);
        // The caption's element is found by its object name.
        auto* about = w.caption->findChild<QToolButton*>(QStringLiteral("SkinElement"));
        ASSERT_NE(about, nullptr);
        QTest::mouseClick(about, Qt::LeftButton);
        // Both clicks are processed now, while the window is still busy.
        busy.pumpNow();
    }
    EXPECT_EQ(w.clicks, 0);
    EXPECT_EQ(w.captionUses, 1) << "the caption's elements take clicks during the work";
    QTest::mouseClick(w.button, Qt::LeftButton);
    EXPECT_EQ(w.clicks, 1) << "input reaches the window again";
}

TEST(BusyWindow, TheWorksFailureComesBackToTheCaller) {
    Window w;
    // The work throws either at once or after 200 ms. Either way, runKeepingWindowAlive must
    // rethrow it as std::runtime_error.
    for (const auto wait : {0ms, 200ms}) {
        SCOPED_TRACE(wait.count());
        EXPECT_THROW(runKeepingWindowAlive(w.widget, {},
                                           [wait] {
                                               std::this_thread::sleep_for(wait);
                                               throw std::runtime_error(
                                                   "/out/Frame1.j2k: No space left on device");
                                           }),
                     std::runtime_error);
    }
}

} // namespace
} // namespace strovane
