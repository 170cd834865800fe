// Reaching an exact frame with the window's keys, the "Go to" box and the
// slider, decoded off the window's thread; and playing to the end.

#include "VideoWindow.h"

#include "media/video/VideoFile.h"
#include "support/Pictures.h"
#include "support/Waiting.h"
#include "video/FrameImage.h"
#include "video/GoToBox.h"
#include "video/PositionMapping.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTimer>

namespace strovane {
namespace {

using test::Fixture;

constexpr int FrameMs = 40; // the fixtures run at 25 frames per second

class NavigationTest : public test::VideoWindowTest {
protected:
    void SetUp() override {
        VideoWindowTest::SetUp();
        // The window's keys reach it while it is the active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }

    // Presses a key on the window, as the user would, and waits for the frame.
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        press(key, modifiers);
        ASSERT_TRUE(test::navigationSettled(w.preview()));
    }
    // The keys are the window's, whichever control has the focus; the
    // slider has keys of its own, which these must win over.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        w.positionSlider->setFocus();
        QTest::keyClick(w.positionSlider, static_cast<Qt::Key>(key), modifiers);
    }
    // What the window shows must agree with itself: the picture, the number
    // the exports save under, the status text and the slider (which follows
    // the frame's time).
    void expectShown(int frame) {
        EXPECT_EQ(shownFrame(), frame);
        EXPECT_EQ(w.preview().currentFrameNumber(), frame);
        const int time = (frame - 1) * FrameMs;
        EXPECT_EQ(status(), QStringLiteral("Current Time: %1ms    Current Frame: %2").arg(time).arg(frame));
        EXPECT_EQ(w.positionSlider->value(), timeToSlider(time, w.preview().video()->VideoDuration(), 100));
    }
    // Answers the next "Go to" box with the text.
    void answerGoTo(const QString& text) {
        desktop.onModal = [text](QDialog& dialog) {
            auto& box = dynamic_cast<GoToBox&>(dialog);
            box.placeEdit()->setText(text);
            box.accept();
            return box.result();
        };
    }
};

// Keyframes every 12 frames and two B-frames: stepping back is a real seek,
// and the frames a step lands on are decoded in another order than shown.
class NavigationOnGops : public NavigationTest, public ::testing::WithParamInterface<Fixture> {};

TEST_P(NavigationOnGops, StepsReachEveryFrameForwardAndBackExactly) {
    open(GetParam());
    const int frames = test::fixtureInfo(GetParam()).frames;
    for (int frame = 2; frame <= 30; ++frame) {
        key(Qt::Key_Period);
        ASSERT_EQ(shownFrame(), frame);
    }
    expectShown(30);
    // Back across two keyframes, one frame at a time.
    for (int frame = 29; frame >= 10; --frame) {
        key(Qt::Key_Comma);
        ASSERT_EQ(shownFrame(), frame);
    }
    key(Qt::Key_Right, Qt::ControlModifier);
    expectShown(11);
    key(Qt::Key_Left, Qt::ControlModifier);
    expectShown(10);
    key(Qt::Key_Greater);
    expectShown(20);
    key(Qt::Key_Less);
    expectShown(10);
    key(Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    expectShown(20);
    key(Qt::Key_End);
    expectShown(frames);
    key(Qt::Key_Period);
    expectShown(frames); // the last frame stays
    key(Qt::Key_Home);
    expectShown(1);
    key(Qt::Key_Comma);
    expectShown(1); // the first frame stays
}

INSTANTIATE_TEST_SUITE_P(Containers, NavigationOnGops,
                         ::testing::Values(Fixture::GopMp4, Fixture::GopTs, Fixture::GopMkv),
                         [](const auto& param) {
                             return std::string(test::fixtureInfo(param.param).name).erase(3, 1);
                         });

TEST_F(NavigationTest, KeysPressedFasterThanFramesDecodeAllCount) {
    open(Fixture::GopMp4);
    for (int times = 0; times < 7; ++times)
        press(Qt::Key_Period);
    press(Qt::Key_Greater);
    press(Qt::Key_Comma);
    ASSERT_TRUE(test::navigationSettled(w.preview()));
    expectShown(1 + 7 + 10 - 1);

    // A step pressed before End's frame is in counts from the last frame.
    press(Qt::Key_End);
    press(Qt::Key_Comma);
    ASSERT_TRUE(test::navigationSettled(w.preview()));
    expectShown(119);
}

TEST_F(NavigationTest, GoToTakesAFrameNumberOrATime) {
    open(Fixture::GopMp4);
    struct Case {
        const char* text;
        int frame;
    } cases[] = {
        {"100", 100},   {"0:01.000", 26}, {"1:00", 120} /* past the end: the last frame */,
        {"2039ms", 51}, {" 3.5s ", 88},   {"1", 1},
    };
    for (const Case& c : cases) {
        answerGoTo(QString::fromLatin1(c.text));
        key(Qt::Key_G, Qt::ControlModifier);
        expectShown(c.frame);
    }
    EXPECT_EQ(desktop.modalTitles.back(), "Go to");

    // A text that names no place keeps the box open and says why; the frame
    // on screen stays.
    desktop.onModal = [](QDialog& dialog) {
        auto& box = dynamic_cast<GoToBox&>(dialog);
        for (const char* bad : {"0", "-5", "1:75", "abc", "12.5", ""}) {
            box.placeEdit()->setText(QString::fromLatin1(bad));
            box.accept();
            EXPECT_EQ(box.result(), QDialog::Rejected) << bad;
            EXPECT_TRUE(box.findChild<QLabel*>(QStringLiteral("goToProblem"))->text().contains(bad)) << bad;
        }
        box.reject();
        return box.result();
    };
    key(Qt::Key_G, Qt::ControlModifier);
    expectShown(1);
}

TEST_F(NavigationTest, SaveFrameProposesAndWritesTheFrameReached) {
    open(Fixture::GopMp4);
    answerGoTo(QStringLiteral("57"));
    key(Qt::Key_G, Qt::ControlModifier);
    key(Qt::Key_Comma);
    const QString picture = folder.path() + QStringLiteral("/reached.bmp");
    desktop.fileAnswers.push_back(FileDialogAnswer{picture, 1});
    press(Qt::Key_S, Qt::ControlModifier);
    ASSERT_FALSE(desktop.fileRequests.empty());
    EXPECT_TRUE(QString(desktop.fileRequests.back().fileName).contains(QStringLiteral("56")))
        << desktop.fileRequests.back().fileName.toStdString();
    EXPECT_EQ(test::frameNumberIn(QImage(picture)), 56);
}

TEST_F(NavigationTest, CtrlCCopiesTheFrameOnScreen) {
    open(Fixture::GopMp4);
    key(Qt::Key_End);
    QGuiApplication::clipboard()->clear();
    press(Qt::Key_C, Qt::ControlModifier);
    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_EQ(copied.size(), QSize(64, 48));
    EXPECT_EQ(test::frameNumberIn(copied), 120);
}

// A video with alpha: the preview shows its clear parts over the
// checkerboard, and Ctrl+C copies the frame with its alpha.
TEST_F(NavigationTest, AVideoWithAlphaShowsTheCheckerboardAndCopiesItsAlpha) {
    open(Fixture::AlphaApng);
    const QRect at = w.videoView->pictureRect();
    ASSERT_EQ(at.size(), QSize(64, 48)) << "drawn at its own size";
    const QImage shown = w.videoView->grab().toImage();
    EXPECT_EQ(shown.pixel(at.left() + 2, at.top() + 2), CheckerLight) << "the clear band";
    EXPECT_EQ(shown.pixel(at.left() + 10, at.top() + 2), CheckerDark) << "the clear band";
    EXPECT_EQ(QColor(shown.pixel(at.left() + 56, at.top() + 2)), QColor(230, 180, 20)) << "the opaque band";

    QGuiApplication::clipboard()->clear();
    press(Qt::Key_C, Qt::ControlModifier);
    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_EQ(copied.size(), QSize(64, 48));
    ASSERT_TRUE(copied.hasAlphaChannel());
    for (int band = 0; band < test::AlphaBands; ++band)
        EXPECT_EQ(copied.pixelColor(test::alphaBandCentre(band, 64), 24).alpha(), test::alphaBandAlpha(band))
            << "band " << band;
}

TEST_F(NavigationTest, ADragShowsKeyframesAndTheReleaseTheExactFrame) {
    open(Fixture::GopMp4);
    const std::int64_t duration = w.preview().video()->VideoDuration();
    const auto frameAt = [&](int value) {
        return static_cast<int>(sliderToTime(value, 100, duration) / FrameMs + 1);
    };
    const int exact = frameAt(63);
    const int keyframe = exact - (exact - 1) % 12;
    ASSERT_NE(exact, keyframe) << "the place must lie between keyframes";

    w.positionSlider->setSliderDown(true);
    w.positionSlider->setSliderPosition(63); // what a drag does: sliderMoved
    ASSERT_TRUE(test::navigationSettled(w.preview()));
    EXPECT_EQ(shownFrame(), keyframe) << "far from where the decoder stood: the keyframe before the place";
    EXPECT_EQ(w.positionSlider->value(), 0) << "nothing is chosen until the drag ends";

    // A little further on, reading on from the keyframe costs no more: exact.
    const int further = frameAt(65);
    ASSERT_LE(further - keyframe, 8);
    w.positionSlider->setSliderPosition(65);
    ASSERT_TRUE(test::navigationSettled(w.preview()));
    EXPECT_EQ(shownFrame(), further);

    w.positionSlider->setSliderPosition(63);
    ASSERT_TRUE(test::navigationSettled(w.preview()));
    w.positionSlider->setSliderDown(false);
    ASSERT_TRUE(test::navigationSettled(w.preview()));
    EXPECT_EQ(w.positionSlider->value(), 63);
    EXPECT_EQ(shownFrame(), exact);
    EXPECT_EQ(w.preview().currentFrameNumber(), exact);

    // A drag that ends where it began still ends on the exact frame.
    w.positionSlider->setSliderDown(true);
    w.positionSlider->setSliderPosition(80);
    w.positionSlider->setSliderPosition(63);
    w.positionSlider->setSliderDown(false);
    ASSERT_TRUE(test::navigationSettled(w.preview()));
    EXPECT_EQ(shownFrame(), exact);
}

TEST_F(NavigationTest, AFrameAskedForBeforeASeekFromCodeIsNotDrawnAfterIt) {
    open(Fixture::GopMp4);
    press(Qt::Key_End);
    // The stop button rewinds at once, on the window's thread.
    w.preview().stop();
    ASSERT_TRUE(test::navigationSettled(w.preview()));
    expectShown(1);
    key(Qt::Key_Period);
    expectShown(2); // steps count from the frame the rewind showed
}

TEST_F(NavigationTest, PlaybackGoesOnFromTheFrameReachedAndAStepPausesIt) {
    open(Fixture::GopMp4);
    answerGoTo(QStringLiteral("40"));
    key(Qt::Key_G, Qt::ControlModifier);
    w.preview().stepFrame(); // the playback timer's step
    expectShown(41);

    QTest::mouseClick(w.playButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(shownFrame() >= 45, 5000);
    key(Qt::Key_Comma);
    EXPECT_FALSE(w.playbackTimer->isActive()) << "a frame step pauses playback";
    const int paused = shownFrame();
    QTest::qWait(50);
    EXPECT_EQ(shownFrame(), paused);
    EXPECT_TRUE(w.saveEveryCheck->isEnabled()) << "the controls are the stopped ones";
}

TEST_F(NavigationTest, PlayingToTheEndKeepsTheLastFrameAndTheNextPlayRewinds) {
    open(Fixture::GopMp4);
    answerGoTo(QStringLiteral("115"));
    key(Qt::Key_G, Qt::ControlModifier);
    QTest::mouseClick(w.playButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!w.playbackTimer->isActive(), 5000);
    EXPECT_EQ(shownFrame(), 120);
    EXPECT_EQ(w.preview().currentFrameNumber(), 120);
    EXPECT_EQ(w.positionSlider->value(), 100);
    EXPECT_EQ(status(), QStringLiteral("Current Time: 4760ms    Current Frame: 120"));
    EXPECT_TRUE(w.saveEveryCheck->isEnabled());
    EXPECT_TRUE(w.playButton->isEnabled());

    QTest::mouseClick(w.playButton, Qt::LeftButton);
    EXPECT_EQ(w.positionSlider->value(), 0) << "play at the end rewinds";
    QTRY_VERIFY_WITH_TIMEOUT(shownFrame() >= 3, 5000);
    w.preview().stop();
    QTRY_VERIFY_WITH_TIMEOUT(!w.playbackTimer->isActive(), 2000);
}

TEST_F(NavigationTest, AStepInAFileThatWentAwayIsToldNamingIt) {
    test::TempDir dir;
    const QString path = QString::fromStdString((dir / "gone.mp4").string());
    ASSERT_TRUE(QFile::copy(pathOf(Fixture::GopMp4), path));
    choose(path);
    ASSERT_TRUE(w.preview().videoOpen());
    ASSERT_TRUE(QFile::remove(path));
    // Whether the navigator opened it before it went or not, a step that
    // cannot be made says so, once, and the frame on screen stays.
    desktop.messageAnswers.push_back(MsgAnswer::OK);
    key(Qt::Key_End);
    if (desktop.messages.empty()) {
        expectShown(120); // opened in time: it reads on from what it holds
        return;
    }
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_TRUE(desktop.messages.front().prompt.startsWith(path + QStringLiteral(": ")))
        << desktop.messages.front().prompt.toStdString();
    EXPECT_EQ(shownFrame(), 1);
}

TEST_F(NavigationTest, KeysDoNothingWithoutAVideo) {
    for (const int k : {int(Qt::Key_Period), int(Qt::Key_Comma), int(Qt::Key_Home), int(Qt::Key_End)})
        key(k);
    press(Qt::Key_G, Qt::ControlModifier);
    EXPECT_TRUE(desktop.modalTitles.empty()) << "no box without a video";
    EXPECT_TRUE(w.preview().currentFrame().empty());
    EXPECT_TRUE(status().isEmpty());
}

} // namespace
} // namespace strovane
