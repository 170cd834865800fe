// The preview on a real video: the next-frame step, the slider, play and
// stop, the status text and the display scale.

#include "VideoWindow.h"

#include "media/video/VideoFile.h"
#include "video/PositionMapping.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSlider>
#include <QTimer>

namespace strovane {
namespace {

using test::Fixture;

class PreviewTest : public test::VideoWindowTest {};

constexpr int FrameMs = 40; // the fixtures run at 25 frames per second

QString positionText(int time, int frame) {
    return QStringLiteral("Current Time: %1ms    Current Frame: %2").arg(time).arg(frame);
}

TEST_F(PreviewTest, StepsShowEveryFrameInOrderThenNoPicture) {
    open(Fixture::H264Mp4);
    const int frames = test::fixtureInfo(Fixture::H264Mp4).frames;
    const int duration = w.VideoFileIn->VideoDuration();
    ASSERT_GT(duration, 0);
    EXPECT_EQ(shownFrame(), 1);
    EXPECT_EQ(status(), positionText(0, 1));

    // A second seek from the slider the step moves would show a frame twice
    // or skip one; the sequence must be the decoder's own.
    for (int expected = 2; expected <= frames; ++expected) {
        w.cmdNextFrame->click();
        ASSERT_EQ(shownFrame(), expected);
        const int time = (expected - 1) * FrameMs;
        ASSERT_EQ(status(), positionText(time, expected));
        ASSERT_EQ(w.Slider1->value(), timeToSlider(time, duration, 100));
        ASSERT_EQ(w.FrameBits.bytes().data(), w.VideoView1->frame().bytes().data())
            << "the view draws the buffer the exports write";
    }
    EXPECT_FALSE(w.StepInProgress);

    w.cmdNextFrame->click();
    EXPECT_EQ(status(), "no Picture");
    EXPECT_TRUE(w.FrameBits.empty());
    EXPECT_TRUE(w.VideoView1->frame().empty());
    EXPECT_TRUE(w.VideoView1->pictureRect().isNull());
}

TEST_F(PreviewTest, TheSliderSeeksToTheFrameItsPositionStandsFor) {
    open(Fixture::H264Mp4);
    const int duration = w.VideoFileIn->VideoDuration();
    const auto frameAt = [&](int value) { return sliderToTime(value, 100, duration) / FrameMs + 1; };

    w.setSlider1Value(37);
    EXPECT_EQ(shownFrame(), frameAt(37));
    EXPECT_EQ(status(), positionText((frameAt(37) - 1) * FrameMs, frameAt(37)));

    // The user's keys reach the same handler.
    w.Slider1->setFocus();
    QTest::keyClick(w.Slider1, Qt::Key_PageUp);
    EXPECT_EQ(w.Slider1->value(), 42);
    EXPECT_EQ(shownFrame(), frameAt(42));
    QTest::keyClick(w.Slider1, Qt::Key_Home);
    EXPECT_EQ(shownFrame(), 1);

    // Setting the value it already has still seeks back.
    w.cmdNextFrame->click();
    w.cmdNextFrame->click();
    ASSERT_EQ(w.Slider1->value(), 3);
    w.setSlider1Value(3);
    EXPECT_EQ(shownFrame(), frameAt(3));
    w.setSlider1Value(100);
    EXPECT_EQ(shownFrame(), test::fixtureInfo(Fixture::H264Mp4).frames) << "the end shows the last frame";
}

TEST_F(PreviewTest, PlayAdvancesOnTheTimerAndStopReturnsToTheStart) {
    open(Fixture::H264Mp4);
    w.setSlider1Value(20);
    const int from = shownFrame();
    w.Check1->setChecked(true);
    w.Check1_Click();

    QTest::mouseClick(w.play, Qt::LeftButton);
    EXPECT_TRUE(w.Timer1->isActive());
    EXPECT_EQ(w.Timer1->interval(), 5);
    EXPECT_FALSE(w.StopRequested);
    EXPECT_FALSE(w.Check1->isEnabled());
    EXPECT_FALSE(w.Command1->isEnabled());
    EXPECT_FALSE(w.Combo1->isEnabled());
    for (QWidget* usable : std::initializer_list<QWidget*>{w.cmdFile, w.cmbFormat, w.Command2, w.Command3,
                                                           w.play, w.cmdstop, w.cmdSavePictureAs, w.Command5})
        EXPECT_TRUE(usable->isEnabled()) << usable->objectName().toStdString();

    QTRY_VERIFY_WITH_TIMEOUT(shownFrame() >= from + 3, 5000);
    QTest::mouseClick(w.cmdstop, Qt::LeftButton);
    EXPECT_TRUE(w.StopRequested);
    EXPECT_EQ(shownFrame(), 1);
    EXPECT_EQ(w.Slider1->value(), 0);
    EXPECT_EQ(status(), positionText(0, 1));
    EXPECT_TRUE(w.Check1->isEnabled());
    EXPECT_TRUE(w.Command1->isEnabled()) << "the box is ticked";
    EXPECT_TRUE(w.Combo1->isEnabled());

    QTRY_VERIFY_WITH_TIMEOUT(!w.Timer1->isActive(), 2000);
    EXPECT_EQ(shownFrame(), 1) << "the last tick rewinds, it does not step";
    EXPECT_EQ(w.Slider1->value(), 0);
}

TEST_F(PreviewTest, PlayAtTheEndRewindsAndPlaysOnFromTheStart) {
    open(Fixture::H264Mp4);
    w.setSlider1Value(100);
    w.StopRequested = true; // as stop left it
    w.play_Click();
    EXPECT_EQ(w.Slider1->value(), 0);
    EXPECT_EQ(shownFrame(), 1);
    EXPECT_TRUE(w.StopRequested) << "a rewinding press leaves the stop request";
    EXPECT_TRUE(w.Timer1->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(!w.Timer1->isActive(), 2000);
    EXPECT_EQ(shownFrame(), 1);

    w.play_Click(); // the second press plays
    EXPECT_FALSE(w.StopRequested);
    QTRY_VERIFY_WITH_TIMEOUT(shownFrame() >= 3, 5000);
    w.cmdstop_Click();
    QTRY_VERIFY_WITH_TIMEOUT(!w.Timer1->isActive(), 2000);
}

TEST_F(PreviewTest, WithoutAVideoTheHandlersDoNothing) {
    w.cmdNextFrame->click();
    w.setSlider1Value(50);
    w.play_Click();
    EXPECT_TRUE(w.Timer1->isActive()) << "the timer runs; its ticks do nothing";
    QTest::qWait(30);
    w.cmdstop_Click();
    QTRY_VERIFY_WITH_TIMEOUT(!w.Timer1->isActive(), 2000);
    EXPECT_TRUE(w.FrameBits.empty());
    EXPECT_TRUE(status().isEmpty());
    EXPECT_TRUE(desktop.calls.size() == 1) << "only the start-up's instance check";
}

TEST_F(PreviewTest, ThePreviewTypeListSetsTheDisplayScale) {
    EXPECT_EQ(w.VideoView1->displaySize(), 1);
    w.ComboVideoSize->setFocus();
    QTest::keyClick(w.ComboVideoSize, Qt::Key_Up);
    EXPECT_EQ(w.VideoView1->displaySize(), 0);
    QTest::keyClick(w.ComboVideoSize, Qt::Key_End);
    EXPECT_EQ(w.VideoView1->displaySize(), 7);
}

} // namespace
} // namespace strovane
