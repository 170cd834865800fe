// "play and save per frames" on real fixture videos: which frames a run
// writes at each interval, how it ends, its checks, and a failed save.

#include "ExportWindow.h"

#include "platform/ControlChange.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace strovane::test {
namespace {

const QString AllEnabled =
    QStringLiteral("browseVideoButton browseFolderButton formatCombo saveEveryCheck intervalCombo "
                   "playAndSaveButton extractAllButton playButton stopButton "
                   "saveFrameButton videoInfoButton");

class PlayAndSaveTest : public ExportTest {
protected:
    void SetUp() override {
        ExportTest::SetUp();
        QTest::mouseClick(w.saveEveryCheck, Qt::LeftButton, {}, QPoint(7, 10));
        ASSERT_TRUE(w.playAndSaveButton->isEnabled());
    }

    void chooseInterval(int entry) {
        setIndexAndRun(*w.intervalCombo, entry, [this] { w.outputOptions().intervalChosen(); });
    }

    // Ticks until the run has ended and its timer stopped, or `limit` ticks.
    int tickUntilStopped(int limit) {
        int ticks = 0;
        while (w.playAndSaveTimer->isActive() && ticks < limit) {
            tickPlayAndSaveTimer();
            ++ticks;
        }
        return ticks;
    }
};

TEST_F(PlayAndSaveTest, WritesTheDueFramesAtEachInterval) {
    const struct {
        int entry;
        std::initializer_list<int> written;
    } cases[] = {
        {0, {1, 11, 21, 31, 41, 51}},
        {1, {1, 21, 41}}, // "20 frames" with its trailing blanks
        {2, {1, 31}},
    };
    const int frames = fixtureInfo(Fixture::H264Mp4).frames;
    open(Fixture::H264Mp4, "clip.mp4");
    selectFormat(2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        fs::remove_all(out / "clip");
        chooseInterval(c.entry);

        QTest::mouseClick(w.playAndSaveButton, Qt::LeftButton);
        EXPECT_EQ(filesIn(out / "clip"), frameNames({1}, ".png")) << "the click saves the frame on screen";
        EXPECT_TRUE(w.playAndSaveTimer->isActive());
        EXPECT_EQ(enabledControls(w), QStringLiteral("stopButton"));

        // This video's last frame leaves the slider short of its end (98):
        // the run ends on the tick that finds no frame after the last one,
        // and the next tick stops the timer.
        EXPECT_EQ(tickUntilStopped(frames + 10), frames + 1);
        EXPECT_FALSE(w.playAndSaveTimer->isActive());
        EXPECT_EQ(w.positionSlider->value(), 0);

        EXPECT_TRUE(desktop.messages.empty());
        EXPECT_EQ(filesIn(out / "clip"), frameNames(c.written, ".png"));
        for (int frame : c.written)
            EXPECT_EQ(frameNumberInFile(out / "clip" / ("Frame" + std::to_string(frame) + ".png")), frame);
        EXPECT_EQ(enabledControls(w), AllEnabled);
        EXPECT_EQ(w.exports().playAndSaveFrame(), 1);
    }
}

TEST_F(PlayAndSaveTest, EndsAtTheSlidersEnd) {
    // 250 frames: the last one maps the slider to 100.
    const fs::path video = work / "videos" / "long.avi";
    fs::create_directories(video.parent_path());
    ASSERT_TRUE(
        runFfmpeg("-f lavfi -i \"color=c=black:s=64x48:r=25,format=yuv420p,geq=lum='if(mod(floor((N+1)/"
                  "pow(2\\,floor(X*8/W)))\\,2)\\,235\\,16)':cb=128:cr=128\" -frames:v 250 -c:v mjpeg "
                  "-q:v 3 -f avi '" +
                  video.string() + "'"));
    desktop.fileAnswers.push_back(FileDialogAnswer{QString::fromStdString(video.string()), 1});
    QTest::mouseClick(w.browseVideoButton, Qt::LeftButton);
    ASSERT_TRUE(w.preview().videoOpen());
    chooseInterval(2);

    QTest::mouseClick(w.playAndSaveButton, Qt::LeftButton);
    // The click is on frame 1 and each tick steps once: the 249th tick shows
    // frame 250 and ends the run, the next one stops the timer.
    EXPECT_EQ(tickUntilStopped(400), 250);
    EXPECT_EQ(filesIn(out / "long"), frameNames({1, 31, 61, 91, 121, 151, 181, 211, 241}, ".bmp"));
    EXPECT_EQ(frameNumberInFile(out / "long" / "Frame241.bmp"), 241);
    EXPECT_EQ(w.positionSlider->value(), 0);
    EXPECT_TRUE(w.preview().stopRequested());
    EXPECT_EQ(enabledControls(w), AllEnabled);
}

TEST_F(PlayAndSaveTest, ARunGoesOnByItsTimerAloneToTheEnd) {
    // The other tests tick by hand; this one leaves it to the timer, as the
    // user does, so a timer that never ticks or never stops shows here.
    open(Fixture::MjpegAvi, "clip.avi");
    chooseInterval(0);
    QTest::mouseClick(w.playAndSaveButton, Qt::LeftButton);
    ASSERT_TRUE(w.playAndSaveTimer->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(!w.playAndSaveTimer->isActive(), 60000);
    EXPECT_EQ(filesIn(out / "clip"), frameNames({1, 11, 21}, ".bmp"));
    EXPECT_EQ(enabledControls(w), AllEnabled);
    EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(PlayAndSaveTest, AfterStopTheTimerLeavesThePreviewAlone) {
    open(Fixture::MjpegAvi, "clip.avi");
    chooseInterval(0);
    QTest::mouseClick(w.playAndSaveButton, Qt::LeftButton);
    for (int tick = 0; tick < 5; ++tick)
        tickPlayAndSaveTimer();
    QTest::mouseClick(w.stopButton, Qt::LeftButton);
    ASSERT_NE(w.exports().playAndSaveFrame(), 1) << "the run had moved on";

    tickPlayAndSaveTimer();
    EXPECT_FALSE(w.playAndSaveTimer->isActive());
    EXPECT_EQ(w.exports().playAndSaveFrame(), 1);
    EXPECT_EQ(w.positionSlider->value(), 0);

    // The user's own moves stay where they are, on the real timer too.
    QTest::keyClick(w.positionSlider, Qt::Key_PageUp);
    const int moved = w.positionSlider->value();
    EXPECT_GT(moved, 0);
    QTest::qWait(500);
    EXPECT_EQ(w.positionSlider->value(), moved);

    // A new click starts a new run from frame 1.
    setValueAndRun(*w.positionSlider, 0, [this] { w.preview().seekToSlider(); });
    QTest::mouseClick(w.playAndSaveButton, Qt::LeftButton);
    EXPECT_TRUE(w.playAndSaveTimer->isActive());
    tickPlayAndSaveTimer();
    EXPECT_EQ(w.exports().playAndSaveFrame(), 11);
    QTest::mouseClick(w.stopButton, Qt::LeftButton);
}

TEST_F(PlayAndSaveTest, ARunStartedPastTheDueFrameWritesOnlyTheClickedFrame) {
    open(Fixture::MjpegAvi, "clip.avi");
    chooseInterval(0);
    for (int step = 0; step < 4; ++step)
        w.preview().stepFrame();
    QTest::mouseClick(w.playAndSaveButton, Qt::LeftButton);
    // The due frame is never shown again: the run goes to the video's end.
    tickUntilStopped(fixtureInfo(Fixture::MjpegAvi).frames + 10);
    EXPECT_FALSE(w.playAndSaveTimer->isActive());
    EXPECT_EQ(filesIn(out / "clip"), frameNames({5}, ".bmp"));
}

TEST_F(PlayAndSaveTest, ChecksAtEachSave) {
    // No input file.
    chooseInterval(0);
    desktop.messageAnswers.push_back(MsgAnswer::OK);
    QTest::mouseClick(w.playAndSaveButton, Qt::LeftButton);
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].prompt, QStringLiteral("please Enter the input file"));
    EXPECT_EQ(desktop.messages[0].icon, MsgIcon::None);
    EXPECT_EQ(desktop.statesAtMessage[0], QStringLiteral("stopButton"));
    EXPECT_EQ(enabledControls(w), AllEnabled);
    EXPECT_FALSE(w.playAndSaveTimer->isActive());

    // No interval chosen.
    open(Fixture::MjpegAvi, "clip.avi");
    setIndexAndRun(*w.intervalCombo, -1, [this] { w.outputOptions().intervalChosen(); });
    w.preview().stepFrame();
    desktop.messageAnswers.push_back(MsgAnswer::OK);
    QTest::mouseClick(w.playAndSaveButton, Qt::LeftButton);
    ASSERT_EQ(desktop.messages.size(), 2u);
    EXPECT_EQ(desktop.messages[1].prompt, QStringLiteral("please choose the time interval!"));
    EXPECT_EQ(desktop.messages[1].icon, MsgIcon::Question);
    EXPECT_EQ(enabledControls(w), AllEnabled);
    EXPECT_EQ(w.positionSlider->value(), 0);
    EXPECT_FALSE(w.playAndSaveTimer->isActive());

    // A missing output folder: only stop stays usable.
    chooseInterval(0);
    setOutputFolder(out / "gone");
    desktop.messageAnswers.push_back(MsgAnswer::OK);
    QTest::mouseClick(w.playAndSaveButton, Qt::LeftButton);
    ASSERT_EQ(desktop.messages.size(), 3u);
    EXPECT_EQ(desktop.messages[2].prompt,
              QStringLiteral(" The output folder doesn't exist,please change the output folder"));
    EXPECT_EQ(enabledControls(w), QStringLiteral("stopButton"));
    EXPECT_FALSE(w.playAndSaveTimer->isActive());
    EXPECT_FALSE(fs::exists(out / "gone"));
    EXPECT_TRUE(filesIn(out).empty());
}

TEST_F(PlayAndSaveTest, NothingIsSavedUnderTheNameOfARefusedFile) {
    open(Fixture::MjpegAvi, "clip.avi");
    chooseInterval(0);
    const fs::path refused = work / "videos" / "notes.avi";
    std::ofstream(refused) << "not a video";
    desktop.fileAnswers.push_back(FileDialogAnswer{QString::fromStdString(refused.string()), 1});
    desktop.messageAnswers.push_back(MsgAnswer::OK);
    QTest::mouseClick(w.browseVideoButton, Qt::LeftButton);
    ASSERT_FALSE(w.preview().videoOpen());

    QTest::mouseClick(w.playAndSaveButton, Qt::LeftButton);
    for (int tick = 0; tick < 5; ++tick)
        tickPlayAndSaveTimer();
    QTest::mouseClick(w.stopButton, Qt::LeftButton);
    tickPlayAndSaveTimer();
    EXPECT_TRUE(filesIn(out).empty());
    EXPECT_EQ(desktop.messages.size(), 1u) << "the refusal only";
}

TEST_F(PlayAndSaveTest, AFailedSaveEndsTheRunWithItsMessage) {
    open(Fixture::MjpegAvi, "clip.avi");
    chooseInterval(0);
    fs::create_directories(out / "clip" / "Frame11.bmp");
    bool tickingDuringMessage = true;
    desktop.whileMessageIsUp = [&] { tickingDuringMessage = w.playAndSaveTimer->isActive(); };
    desktop.messageAnswers.push_back(MsgAnswer::OK);
    QTest::mouseClick(w.playAndSaveButton, Qt::LeftButton);
    EXPECT_LE(tickUntilStopped(40), 13);

    ASSERT_EQ(desktop.messages.size(), 1u);
    const QString failing = QString::fromStdString((out / "clip" / "Frame11.bmp").string());
    EXPECT_TRUE(desktop.messages[0].prompt.contains(failing)) << desktop.messages[0].prompt.toStdString();
    EXPECT_EQ(desktop.messages[0].icon, MsgIcon::Critical);
    EXPECT_FALSE(tickingDuringMessage) << "no tick may stack a second message on it";
    EXPECT_EQ(enabledControls(w), AllEnabled);
    EXPECT_EQ(filesIn(out / "clip"), frameNames({1, 11}, ".bmp"));
    EXPECT_FALSE(w.playAndSaveTimer->isActive());
}

} // namespace
} // namespace strovane::test
