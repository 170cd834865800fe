// The preview on a real video: the next-frame step, the slider, play and
// stop, the status text and the display scale.

#include "VideoWindow.h"

#include "media/video/VideoFile.h"
#include "support/Waiting.h"
#include "video/PositionMapping.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSlider>
#include <QTimer>

namespace strovane {
namespace {

using test::Fixture;

// Uses the shared video-window fixture unchanged.
class PreviewTest : public test::VideoWindowTest {};

constexpr int FrameMs = 40; // the fixtures run at 25 frames per second

// Builds the status line the window is expected to show, with four spaces between time and frame.
// For example (40, 2) gives "Current Time: 40ms    Current Frame: 2".
QString positionText(int time, int frame) {
    return QStringLiteral("Current Time: %1ms    Current Frame: %2").arg(time).arg(frame);
}

TEST_F(PreviewTest, StepsShowEveryFrameInOrderAndTheLastStaysAtTheEnd) {
    open(Fixture::H264Mp4);
    const int frames = test::fixtureInfo(Fixture::H264Mp4).frames;
    // A positive duration is needed; timeToSlider maps every time to 0 when the duration is 0.
    const std::int64_t duration = w.preview().video()->VideoDuration();
    ASSERT_GT(duration, 0);
    EXPECT_EQ(shownFrame(), 1);
    EXPECT_EQ(status(), positionText(0, 1));

    // A second seek from the slider the step moves would show a frame twice
    // or skip one; the sequence must be the decoder's own.
    for (int expected = 2; expected <= frames; ++expected) {
        w.preview().stepFrame();
        ASSERT_EQ(shownFrame(), expected);
        // Frame n starts at (n-1)*40 ms, so frame 2 is at 40 ms and frame 3 at 80 ms.
        const int time = (expected - 1) * FrameMs;
        ASSERT_EQ(status(), positionText(time, expected));
        // The slider follows the decoded frame's time through timeToSlider on a 0–100 scale,
        // rather than the other way round.
        ASSERT_EQ(w.positionSlider->value(), timeToSlider(time, duration, 100));
        ASSERT_EQ(w.preview().currentFrame().bytes().data(), w.videoView->frame().bytes().data())
            << "the view draws the buffer the exports write";
    }
    // After the loop no step is left in progress.
    EXPECT_FALSE(w.preview().stepping());

    // Past the last frame the slider reaches its end, which the last
    // frame's time does not map to, and the last frame stays to be saved.
    ASSERT_LT(w.positionSlider->value(), 100);
    // One step past the last frame does not advance the frame number. It moves the slider to its
    // end.
    w.preview().stepFrame();
    EXPECT_EQ(shownFrame(), frames);
    EXPECT_EQ(w.preview().currentFrameNumber(), frames);
    EXPECT_EQ(status(), positionText((frames - 1) * FrameMs, frames));
    EXPECT_EQ(w.positionSlider->value(), 100);
    EXPECT_TRUE(w.preview().sliderAtEnd());
}

TEST_F(PreviewTest, TheSliderSeeksToTheFrameItsPositionStandsFor) {
    open(Fixture::H264Mp4);
    const std::int64_t duration = w.preview().video()->VideoDuration();
    // Maps a slider value to a time and then to a 1-based frame by whole 40 ms steps. With a 2400
    // ms duration, 37 gives 888 ms, 888/40 = 22, so frame 23.
    const auto frameAt = [&](int value) {
        return static_cast<int>(sliderToTime(value, 100, duration) / FrameMs + 1);
    };

    w.preview().moveSlider(37);
    EXPECT_EQ(shownFrame(), frameAt(37));
    EXPECT_EQ(status(), positionText((frameAt(37) - 1) * FrameMs, frameAt(37)));

    // The user's keys reach the same handler.
    w.positionSlider->setFocus();
    // PageUp moves the slider from 37 to 42, and the frame follows that value just as moveSlider
    // does.
    QTest::keyClick(w.positionSlider, Qt::Key_PageUp);
    ASSERT_TRUE(test::navigationSettled(w.preview()));
    EXPECT_EQ(w.positionSlider->value(), 42);
    EXPECT_EQ(shownFrame(), frameAt(42));
    // Home takes the slider to 0, and the view back to frame 1.
    QTest::keyClick(w.positionSlider, Qt::Key_Home);
    ASSERT_TRUE(test::navigationSettled(w.preview()));
    EXPECT_EQ(shownFrame(), 1);
    EXPECT_EQ(w.positionSlider->value(), 0);

    // Setting the value it already has still seeks back.
    w.preview().stepFrame();
    // From frame 1, two steps reach frame 3 and leave the slider at 3.
    w.preview().stepFrame();
    ASSERT_EQ(w.positionSlider->value(), 3);
    // The value does not change here, yet the preview still seeks back to the frame that 3 stands
    // for.
    w.preview().moveSlider(3);
    EXPECT_EQ(shownFrame(), frameAt(3));
    // The slider's end shows the last frame.
    w.preview().moveSlider(100);
    EXPECT_EQ(shownFrame(), test::fixtureInfo(Fixture::H264Mp4).frames) << "the end shows the last frame";
}

TEST_F(PreviewTest, PlayAdvancesOnTheTimerAndStopReturnsToTheStart) {
    open(Fixture::H264Mp4);
    w.preview().moveSlider(20);
    const int from = shownFrame();
    w.saveEveryCheck->setChecked(true);
    // The handler is called directly after ticking the box, so the controls that depend on it are
    // already updated before play starts.
    w.outputOptions().saveEveryToggled();

    QTest::mouseClick(w.playButton, Qt::LeftButton);
    EXPECT_TRUE(w.playbackTimer->isActive());
    EXPECT_FALSE(w.preview().stopRequested());
    // During playback only the save-every box, the play-and-save button and the interval list are
    // disabled.
    EXPECT_FALSE(w.saveEveryCheck->isEnabled());
    EXPECT_FALSE(w.playAndSaveButton->isEnabled());
    EXPECT_FALSE(w.intervalCombo->isEnabled());
    for (QWidget* usable : std::initializer_list<QWidget*>{
             w.browseVideoButton, w.formatCombo, w.browseFolderButton, w.extractAllButton, w.playButton,
             w.stopButton, w.saveFrameButton, w.videoInfoButton})
        EXPECT_TRUE(usable->isEnabled()) << usable->objectName().toStdString();

    QTRY_VERIFY_WITH_TIMEOUT(shownFrame() >= from + 3, 5000);
    // Stop sets the request and rewinds to the first frame at once. It re-enables the three
    // controls that play disabled.
    QTest::mouseClick(w.stopButton, Qt::LeftButton);
    EXPECT_TRUE(w.preview().stopRequested());
    EXPECT_EQ(shownFrame(), 1);
    EXPECT_EQ(w.positionSlider->value(), 0);
    EXPECT_EQ(status(), positionText(0, 1));
    EXPECT_TRUE(w.saveEveryCheck->isEnabled());
    EXPECT_TRUE(w.playAndSaveButton->isEnabled()) << "the box is ticked";
    EXPECT_TRUE(w.intervalCombo->isEnabled());

    // The timer stops on a later tick rather than at the click, and that tick rewinds instead of
    // stepping.
    QTRY_VERIFY_WITH_TIMEOUT(!w.playbackTimer->isActive(), 2000);
    EXPECT_EQ(shownFrame(), 1) << "the last tick rewinds, it does not step";
    EXPECT_EQ(w.positionSlider->value(), 0);
}

TEST_F(PreviewTest, PlayAtTheEndRewindsAndPlaysOnFromTheStart) {
    open(Fixture::H264Mp4);
    w.preview().moveSlider(100);
    // Sets the stop request by hand, as a stop would have left it.
    w.preview().setStopRequested(true); // as stop left it
    // Starting at the slider's end rewinds to the first frame and leaves the stop request set. The
    // timer then runs one stopping pass.
    w.preview().startPlayback();
    EXPECT_EQ(w.positionSlider->value(), 0);
    EXPECT_EQ(shownFrame(), 1);
    EXPECT_TRUE(w.preview().stopRequested()) << "a rewinding press leaves the stop request";
    EXPECT_TRUE(w.playbackTimer->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(!w.playbackTimer->isActive(), 2000);
    EXPECT_EQ(shownFrame(), 1);

    // With the slider no longer at the end, this press clears the stop request and plays.
    w.preview().startPlayback(); // the second press plays
    EXPECT_FALSE(w.preview().stopRequested());
    QTRY_VERIFY_WITH_TIMEOUT(shownFrame() >= 3, 5000);
    w.preview().stop();
    QTRY_VERIFY_WITH_TIMEOUT(!w.playbackTimer->isActive(), 2000);
}

TEST_F(PreviewTest, WithoutAVideoTheHandlersDoNothing) {
    w.preview().stepFrame();
    w.preview().moveSlider(50);
    w.preview().startPlayback();
    // Playback starts the timer even with no video, though its ticks change nothing.
    EXPECT_TRUE(w.playbackTimer->isActive()) << "the timer runs; its ticks do nothing";
    QTest::qWait(30);
    w.preview().stop();
    QTRY_VERIFY_WITH_TIMEOUT(!w.playbackTimer->isActive(), 2000);
    EXPECT_TRUE(w.preview().currentFrame().empty());
    EXPECT_TRUE(status().isEmpty());
    // No dialog or message was requested by any of the handlers.
    EXPECT_TRUE(desktop.calls.size() == 1) << "only the start-up's instance check";
}

// The display scale starts at 1. Up takes it to 0 and End takes it to 7.
TEST_F(PreviewTest, ThePreviewTypeListSetsTheDisplayScale) {
    EXPECT_EQ(w.videoView->displaySize(), 1);
    w.previewSizeCombo->setFocus();
    QTest::keyClick(w.previewSizeCombo, Qt::Key_Up);
    EXPECT_EQ(w.videoView->displaySize(), 0);
    QTest::keyClick(w.previewSizeCombo, Qt::Key_End);
    EXPECT_EQ(w.videoView->displaySize(), 7);
}

} // namespace
} // namespace strovane
